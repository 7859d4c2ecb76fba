// The page's transfers: the browser's fetch (emscripten's), with the desktop's limits. The browser follows
// redirects and verifies TLS itself; a server on another origin must allow the page's origin (CORS).
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"
#include "platform/net/data_files.h"
#include "platform/net/web_request.h"

namespace gw {

namespace {

struct Transfer {
    std::shared_ptr<WebRequest> request;
    emscripten_fetch_t* fetch = nullptr;
    double started = 0;
    bool answered = false;  // the response headers arrived (the connection stands)
    bool ended = false;
    bool failed = false;
    bool tooLarge = false;
    unsigned short status = 0;
    std::vector<std::uint8_t> body;
};

Transfer* Of(emscripten_fetch_t* f) { return static_cast<Transfer*>(f->userData); }

// The browser's fetch goes through XMLHttpRequest; a host without it (node, which runs the unit suite) would
// stop the program with a script error at the first request, so there every request ends with an error.
bool HostMakesRequests() {
    static const bool has = EM_ASM_INT({ return typeof XMLHttpRequest !== 'undefined' ? 1 : 0; }) != 0;
    return has;
}

// The callbacks run between frames; the frame's Poll finishes what they recorded.
void OnSuccess(emscripten_fetch_t* f) {
    Transfer* t = Of(f);
    t->ended = true;
    t->status = f->status;
    if (f->numBytes > t->request->bodyLimit()) {
        t->tooLarge = true;
        return;
    }
    t->body.assign(reinterpret_cast<const std::uint8_t*>(f->data),
                   reinterpret_cast<const std::uint8_t*>(f->data) + f->numBytes);
}

void OnError(emscripten_fetch_t* f) {
    Transfer* t = Of(f);
    t->ended = true;
    t->failed = true;
    t->status = f->status;
}

void OnProgress(emscripten_fetch_t* f) {
    Transfer* t = Of(f);
    t->answered = true;
    // A declared or received size over the limit ends the transfer at the next poll.
    if (f->totalBytes > t->request->bodyLimit() || f->dataOffset + f->numBytes > t->request->bodyLimit())
        t->tooLarge = true;
}

void OnReadyState(emscripten_fetch_t* f) {
    if (f->readyState >= 2) Of(f)->answered = true;
}

}  // namespace

struct WebRequests::Impl {
    std::vector<std::unique_ptr<Transfer>> transfers;

    void Remove(Transfer* t) {
        if (t->fetch) emscripten_fetch_close(t->fetch);  // aborts one still running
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
    if (CurrentSlot() == this) CurrentSlot() = previous_;
}

void WebRequests::Submit(const std::shared_ptr<WebRequest>& request) {
    const std::string& url = request->url();
    const WebRequestOptions& options = request->options();
    if (!HostMakesRequests()) {
        request->Finish(0, {}, url + ": this host makes no web requests");
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->started = emscripten_get_now();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(options.totalTimeoutSeconds * 1000);
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.onreadystatechange = OnReadyState;
    attr.userData = t.get();
    t->fetch = emscripten_fetch(&attr, url.c_str());
    if (!t->fetch) {
        request->Finish(0, {}, "could not start a web request");
        return;
    }
    impl_->transfers.push_back(std::move(t));
}

void WebRequests::Poll() {
    const double now = emscripten_get_now();
    for (std::size_t i = 0; i < impl_->transfers.size();) {
        Transfer* t = impl_->transfers[i].get();
        const WebRequestOptions& o = t->request->options();
        const double seconds = (now - t->started) / 1000;
        std::string error;
        const std::string& url = t->request->url();
        if (t->tooLarge) {
            error = fmt::format("{}: body larger than {} bytes", url, t->request->bodyLimit());
        } else if (!t->ended && !t->answered && seconds > o.connectTimeoutSeconds) {
            error = fmt::format("{}: no answer within {} s", url, o.connectTimeoutSeconds);
        } else if (!t->ended && seconds > o.totalTimeoutSeconds) {
            error = fmt::format("{}: not finished within {} s", url, o.totalTimeoutSeconds);
        } else if (!t->ended) {
            ++i;
            continue;
        } else if (t->failed && t->status == 0) {
            // The browser says no more than this (a refused connection, a time-out, or CORS).
            error = fmt::format("{}: the request failed (no connection, or the server does not allow this page)", url);
        } else if (t->status < 200 || t->status >= 300) {
            error = fmt::format("{}: HTTP {}", url, t->status);
        }
        t->request->Finish(t->status, std::move(t->body), std::move(error));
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
