#include "platform/net/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/net/data_files.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace gw {

namespace {

WebRequests* g_current = nullptr;

bool HasWebScheme(std::string_view url) {
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

WebRequest::WebRequest(std::string url, Kind kind, WebRequestOptions options)
    : url_(std::move(url)), kind_(kind), options_(options) {}

std::size_t WebRequest::bodyLimit() const {
    if (options_.maxBodyBytes) return options_.maxBodyBytes;
    return kind_ == Kind::Image ? kMaxImageBytes : kMaxTextBytes;
}

void WebRequest::Finish(long status, std::vector<std::uint8_t> body, std::string error) {
    status_ = status;
    error_ = std::move(error);
    if (error_.empty()) {
        body_ = std::move(body);
        if (kind_ == Kind::Image) {
            image_ = DecodeDownloadedImage(body_, error_);
            if (!error_.empty()) error_ = url_ + ": " + error_;
        }
    }
    done_ = true;
}

ImagePixels DecodeDownloadedImage(const std::vector<std::uint8_t>& bytes, std::string& error, int maxSide) {
    ImagePixels out;
    if (bytes.empty()) {
        error = "empty image";
        return out;
    }
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "image too large";
        return out;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // Read the size first so a hostile header cannot make us allocate gigabytes.
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) {
        error = std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")";
        return out;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = fmt::format("image of {}x{} pixels exceeds the limit of {}x{}", w, h, maxSide, maxSide);
        return out;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
    if (!pixels) {
        error = std::string("image decode failed (") + stbi_failure_reason() + ")";
        return out;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return out;
}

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
    previous_ = g_current;
    g_current = this;
}

WebRequests::~WebRequests() {
    OnQuit();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    if (g_current == this) g_current = previous_;
}

WebRequests* WebRequests::Current() {
    return g_current;
}

std::shared_ptr<WebRequest> WebRequests::GetText(const std::string& url, WebRequestOptions options) {
    if (WebRequests* w = Current()) return w->Start(url, WebRequest::Kind::Text, options);
    auto r = std::make_shared<WebRequest>(url, WebRequest::Kind::Text, options);
    r->Finish(0, {}, "web requests are not running");
    return r;
}

std::shared_ptr<WebRequest> WebRequests::GetImage(const std::string& url, WebRequestOptions options) {
    if (WebRequests* w = Current()) return w->Start(url, WebRequest::Kind::Image, options);
    auto r = std::make_shared<WebRequest>(url, WebRequest::Kind::Image, options);
    r->Finish(0, {}, "web requests are not running");
    return r;
}

std::shared_ptr<WebRequest> WebRequests::Start(const std::string& url, WebRequest::Kind kind,
                                               WebRequestOptions options) {
    auto request = std::make_shared<WebRequest>(url, kind, options);
    if (!HasWebScheme(url)) {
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

REGISTER_SYSTEM(WebRequests, 150, [](const RunConfig&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<WebRequests>();
});

}  // namespace gw
