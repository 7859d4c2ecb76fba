/*
 * The part of web requests that does not depend on how bytes are transferred: checking addresses,
 * creating requests, recording results and decoding images. GetText and GetImage go through the
 * current WebRequests system to Start, which refuses a non-web address on the spot or passes the
 * request to Submit. The transfer's end arrives through Finish, which also decodes images, so by
 * the time done() is true the request holds either its final data or an error.
 */
#include "platform/net/web_request.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/run_config.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace gw {

bool IsWebAddress(std::string_view url) {
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

WebRequest::WebRequest(std::string url, Kind kind, WebRequestOptions options)
    : url_(std::move(url)), kind_(kind), options_(options) {}

std::size_t WebRequest::bodyLimit() const {
    // A non-zero option replaces the kind's default even when it is larger.
    if (options_.maxBodyBytes) return options_.maxBodyBytes;
    return kind_ == Kind::Image ? kMaxImageBytes : kMaxTextBytes;
}

void WebRequest::Finish(long status, std::vector<std::uint8_t> body, std::string error) {
    status_ = status;
    error_ = std::move(error);
    // With an error the body is dropped, so bytes() and text() stay empty after an HTTP 404, while
    // statusCode() still reports it.
    if (error_.empty()) {
        body_ = std::move(body);
        if (kind_ == Kind::Image) {
            // error_ is empty here and the decoder writes it only on failure, so it doubles as the
            // success flag. The undecoded bytes stay in body_ either way.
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
    // stb takes the length as an int, which a larger size would not fit.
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
    // At the default limit of 4096 a side, the decoded pixels take at most 4096 * 4096 * 4 bytes,
    // 64 MiB.
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = fmt::format("image of {}x{} pixels exceeds the limit of {}x{}", w, h, maxSide, maxSide);
        return out;
    }
    // The last argument asks for four channels whatever the file holds, so a JPEG comes out as
    // RGBA too; comp receives the file's own channel count.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
    if (!pixels) {
        error = std::string("image decode failed (") + stbi_failure_reason() + ")";
        return out;
    }
    out.width = w;
    out.height = h;
    // Widened before multiplying, since a caller's larger maxSide could overflow int. The pixels
    // are copied because stb's buffer is freed next.
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return out;
}

WebRequests*& WebRequests::CurrentSlot() {
    static WebRequests* current = nullptr;
    return current;
}

WebRequests* WebRequests::Current() {
    return CurrentSlot();
}

std::shared_ptr<WebRequest> WebRequests::Start(const std::string& url, WebRequest::Kind kind,
                                               WebRequestOptions options) {
    auto request = std::make_shared<WebRequest>(url, kind, options);
    if (!IsWebAddress(url)) {
        // The caller gets a finished request rather than null, so a refusal is handled like any
        // failed transfer.
        request->Finish(0, {}, "refused address (only http and https): " + url);
        return request;
    }
    Submit(request);
    return request;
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

REGISTER_SYSTEM(WebRequests, 150, [](const RunConfig&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<WebRequests>();
});

}  // namespace gw
