#include "platform/net/web_request.h"

#include "platform/core/compat.h"

// The desktop's transfers: libcurl's multi interface, polled once per frame.
#if !defined(GW_PLATFORM_WEB)
#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/core/log.h"
#include "platform/net/data_files.h"

namespace gw {

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    std::vector<std::uint8_t> body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct WebRequests::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->body.size() + n > t->request->bodyLimit()) {
            t->tooLarge = true;
            return 0;  // makes curl stop the transfer
        }
        t->body.insert(t->body.end(), data, data + n);
        return n;
    }

    void Remove(Transfer* t) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                       [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; }),
                        transfers.end());
    }
};

WebRequests::WebRequests() : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    impl_->multi = curl_multi_init();
    previous_ = CurrentSlot();
    CurrentSlot() = this;
}

WebRequests::~WebRequests() {
    OnQuit();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    if (CurrentSlot() == this) CurrentSlot() = previous_;
}

std::shared_ptr<WebRequest> WebRequests::Start(const std::string& url, WebRequest::Kind kind,
                                               WebRequestOptions options) {
    auto request = std::make_shared<WebRequest>(url, kind, options);
    if (!IsWebAddress(url)) {
        request->Finish(0, {}, "refused address (only http and https): " + url);
        return request;
    }
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->easy = curl_easy_init();
    if (!t->easy || !impl_->multi) {
        request->Finish(0, {}, "could not start a web request");
        if (t->easy) curl_easy_cleanup(t->easy);
        return request;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->bodyLimit()));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Groundworks/1.0");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        request->Finish(0, {}, "could not start a web request");
        return request;
    }
    impl_->transfers.push_back(std::move(t));
    Poll();  // gets the connection going without waiting for the next frame
    return request;
}

void WebRequests::Poll() {
    if (!impl_->multi || impl_->transfers.empty()) return;
    int stillRunning = 0;
    curl_multi_perform(impl_->multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        long status = 0;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        const CURLcode code = msg->data.result;
        std::string error;
        if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            error = fmt::format("{}: body larger than {} bytes", t->request->url(), t->request->bodyLimit());
        } else if (code != CURLE_OK) {
            error = fmt::format("{}: {}", t->request->url(),
                                t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code));
        } else if (status < 200 || status >= 300) {
            error = fmt::format("{}: HTTP {}", t->request->url(), status);
        }
        t->request->Finish(status, std::move(t->body), std::move(error));
        impl_->Remove(t);
    }
}

int WebRequests::running() const {
    return static_cast<int>(impl_->transfers.size());
}

void WebRequests::OnQuit() {
    while (!impl_->transfers.empty()) {
        Transfer* t = impl_->transfers.back().get();
        t->request->Finish(0, {}, t->request->url() + ": cancelled at quit");
        impl_->Remove(t);
    }
    // What was downloaded is on disk before the game ends.
    DataFiles::FinishBackgroundWrites();
}

}  // namespace gw
#endif
