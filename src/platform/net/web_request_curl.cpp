#include "platform/net/web_request.h"

#include "platform/core/compat.h"

// The desktop's transfers: libcurl's multi interface, polled once per frame. libcurl (and the thirty-odd
// libraries it brings: TLS, HTTP/2, name lookup) is loaded for the first request, on a worker thread begun by
// the next frame's poll: a start that asks nothing from the web never maps them, and the frame that asks
// first (the splash's, for the ad settings) is not held up by their mapping.
#if !defined(GW_PLATFORM_WEB)
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

#include "platform/core/log.h"
#include "platform/net/data_files.h"

namespace gw {

namespace {

std::string& CurlLibraryName() {
    static std::string name = "libcurl.so.4";
    return name;
}

// The libcurl calls made here, looked up once in the loaded library.
struct CurlApi {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    std::string error;  // why the library cannot be used; empty once loaded
};

CurlApi LoadCurl() {
    CurlApi api;
    const std::string& file = CurlLibraryName();
    // Kept for the life of the process: handles may be cleaned up as late as static destruction.
    void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        api.error = fmt::format("web requests need {} (libcurl 7.85 or newer), which could not be loaded: {}",
                                file, why ? why : "not found");
        return api;
    }
    bool complete = true;
    auto find = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        if (!fn) complete = false;
    };
    find(api.global_init, "curl_global_init");
    find(api.easy_init, "curl_easy_init");
    find(api.easy_setopt, "curl_easy_setopt");
    find(api.easy_getinfo, "curl_easy_getinfo");
    find(api.easy_cleanup, "curl_easy_cleanup");
    find(api.easy_strerror, "curl_easy_strerror");
    find(api.multi_init, "curl_multi_init");
    find(api.multi_add_handle, "curl_multi_add_handle");
    find(api.multi_remove_handle, "curl_multi_remove_handle");
    find(api.multi_perform, "curl_multi_perform");
    find(api.multi_info_read, "curl_multi_info_read");
    find(api.multi_cleanup, "curl_multi_cleanup");
    if (!complete) {
        api.error = fmt::format("web requests cannot use {}: it lacks a function they call", file);
        return api;
    }
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        api.error = fmt::format("web requests cannot use {}: it did not start", file);
    return api;
}

// The library, loaded once per process by the first request that needs it.
std::shared_future<CurlApi>& CurlLoad() {
    static std::shared_future<CurlApi> load;
    return load;
}

void StartLoadingCurl() {
    static std::once_flag once;
    std::call_once(once, [] { CurlLoad() = std::async(std::launch::async, LoadCurl).share(); });
}

// The library once it has been tried (its error says whether it can be used); nullptr while it is loading or,
// unless load is set, not yet asked for.
const CurlApi* Curl(bool load) {
    if (load) StartLoadingCurl();
    const std::shared_future<CurlApi>& loading = CurlLoad();
    if (!loading.valid() || loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
    return &loading.get();
}

}  // namespace

void WebRequests::SetTransferLibrary(std::string file) {
    CurlLibraryName() = std::move(file);
}

struct Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    std::vector<std::uint8_t> body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct WebRequests::Impl {
    const CurlApi* curl = nullptr;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    // Requests made while the library was still loading; they start at the first poll after it is.
    std::vector<std::shared_ptr<WebRequest>> waiting;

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

    // Starts the waiting requests once the library has been loaded (or fails them when it cannot be).
    // With load set, begins loading the library if no request has yet.
    void StartWaiting(bool load);
    void Perform();
    void Begin(const std::shared_ptr<WebRequest>& request);

    void Remove(Transfer* t) {
        curl->multi_remove_handle(multi, t->easy);
        curl->easy_cleanup(t->easy);
        transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                       [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; }),
                        transfers.end());
    }
};

WebRequests::WebRequests() : impl_(std::make_unique<Impl>()) {
    previous_ = CurrentSlot();
    CurrentSlot() = this;
}

WebRequests::~WebRequests() {
    OnQuit();
    if (impl_->multi) impl_->curl->multi_cleanup(impl_->multi);
    if (CurrentSlot() == this) CurrentSlot() = previous_;
}

void WebRequests::Submit(const std::shared_ptr<WebRequest>& request) {
    impl_->waiting.push_back(request);
    impl_->StartWaiting(false);
    impl_->Perform();  // gets the connection going without waiting for the next frame
}

void WebRequests::Impl::StartWaiting(bool load) {
    if (waiting.empty()) return;
    if (!curl && !(curl = Curl(load))) return;
    if (curl->error.empty() && !multi) multi = curl->multi_init();
    std::vector<std::shared_ptr<WebRequest>> now;
    now.swap(waiting);
    for (const auto& request : now) {
        if (!curl->error.empty()) {
            request->Finish(0, {}, request->url() + ": " + curl->error);
            // Said once in the log; each request still carries it.
            static std::once_flag logged;
            std::call_once(logged, [&] { log::Error("{}", curl->error); });
        } else {
            Begin(request);
        }
    }
}

void WebRequests::Impl::Begin(const std::shared_ptr<WebRequest>& request) {
    const WebRequestOptions& options = request->options();
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->easy = curl->easy_init();
    if (!t->easy || !multi) {
        request->Finish(0, {}, "could not start a web request");
        if (t->easy) curl->easy_cleanup(t->easy);
        return;
    }
    CURL* e = t->easy;
    auto set = curl->easy_setopt;
    set(e, CURLOPT_URL, request->url().c_str());
    set(e, CURLOPT_PROTOCOLS_STR, "http,https");
    set(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(e, CURLOPT_FOLLOWLOCATION, 1L);
    set(e, CURLOPT_MAXREDIRS, 5L);
    set(e, CURLOPT_SSL_VERIFYPEER, 1L);
    set(e, CURLOPT_SSL_VERIFYHOST, 2L);
    set(e, CURLOPT_NOSIGNAL, 1L);
    set(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutSeconds * 1000));
    set(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutSeconds * 1000));
    set(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->bodyLimit()));
    set(e, CURLOPT_USERAGENT, "Groundworks/1.0");
    set(e, CURLOPT_WRITEFUNCTION, &Impl::OnData);
    set(e, CURLOPT_WRITEDATA, t.get());
    set(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    set(e, CURLOPT_PRIVATE, t.get());
    if (curl->multi_add_handle(multi, e) != CURLM_OK) {
        curl->easy_cleanup(e);
        request->Finish(0, {}, "could not start a web request");
        return;
    }
    transfers.push_back(std::move(t));
}

void WebRequests::Poll() {
    impl_->StartWaiting(true);
    impl_->Perform();
}

void WebRequests::Impl::Perform() {
    if (!multi || transfers.empty()) return;
    const CurlApi& api = *curl;
    int stillRunning = 0;
    api.multi_perform(multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = api.multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        api.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        long status = 0;
        api.easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        const CURLcode code = msg->data.result;
        std::string error;
        if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            error = fmt::format("{}: body larger than {} bytes", t->request->url(), t->request->bodyLimit());
        } else if (code != CURLE_OK) {
            error = fmt::format("{}: {}", t->request->url(),
                                t->errorBuffer[0] ? t->errorBuffer : api.easy_strerror(code));
        } else if (status < 200 || status >= 300) {
            error = fmt::format("{}: HTTP {}", t->request->url(), status);
        }
        t->request->Finish(status, std::move(t->body), std::move(error));
        Remove(t);
    }
}

int WebRequests::running() const {
    return static_cast<int>(impl_->transfers.size() + impl_->waiting.size());
}

void WebRequests::OnQuit() {
    for (const auto& request : impl_->waiting) request->Finish(0, {}, request->url() + ": cancelled at quit");
    impl_->waiting.clear();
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
