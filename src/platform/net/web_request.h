#pragma once
// Web GET for text and images. Requests run in the background (libcurl's multi interface on a desktop, opened
// at the first request; the browser's fetch in a page) and are polled once per frame by the WebRequests system (rank 150); results
// are only ever read on the main thread.
//
//   auto req = gw::WebRequests::GetText("https://example.com/settings.xml");
//   co_await *req;                       // or: co_await Until([&] { return req->done(); });
//   if (req->ok()) Use(req->text()); else gw::log::Error("{}", req->error());
//
// Every request has a connect and a total time-out and a body-size limit; TLS peers are always verified.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/system.h"

namespace gw {

// Decoded RGBA pixels, 4 bytes per pixel, rows top to bottom.
struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

struct WebRequestOptions {
    double connectTimeoutSeconds = 10;
    double totalTimeoutSeconds = 30;
    std::size_t maxBodyBytes = 0;  // 0: the default of the kind (1 MiB text, 4 MiB image)
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Kind { Text, Image };
    static constexpr std::size_t kMaxTextBytes = 1u << 20;
    static constexpr std::size_t kMaxImageBytes = 4u << 20;
    // Larger images are refused before decoding.
    static constexpr int kMaxImageSide = 4096;

    const std::string& url() const { return url_; }
    Kind kind() const { return kind_; }
    bool done() const { return done_; }
    bool ready() const { return done_; }
    // Finished with a 2xx status, within the limits, and (for images) decoded.
    bool ok() const { return done_ && error_.empty(); }
    // Empty while running and on success; otherwise what went wrong, for the log.
    const std::string& error() const { return error_; }
    long statusCode() const { return status_; }
    const std::vector<std::uint8_t>& bytes() const { return body_; }
    std::string text() const { return std::string(body_.begin(), body_.end()); }
    // The decoded image of a successful image request.
    const ImagePixels& image() const { return image_; }

    // `co_await *request` inside a routine resumes in the first frame after the request has ended.
    UntilAwaiter operator co_await() {
        auto self = shared_from_this();
        return Until([self] { return self->done(); });
    }

    // Internal: filled by WebRequests.
    WebRequest(std::string url, Kind kind, WebRequestOptions options);
    void Finish(long status, std::vector<std::uint8_t> body, std::string error);
    const WebRequestOptions& options() const { return options_; }
    std::size_t bodyLimit() const;

private:
    std::string url_;
    Kind kind_;
    WebRequestOptions options_;
    bool done_ = false;
    long status_ = 0;
    std::string error_;
    std::vector<std::uint8_t> body_;
    ImagePixels image_;
};

// The engine system that runs the requests. The newest one alive serves the class-level operations; without
// one, a request ends at once with an error.
class WebRequests : public EngineSystem {
public:
    WebRequests();
    ~WebRequests() override;
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    static std::shared_ptr<WebRequest> GetText(const std::string& url, WebRequestOptions options = {});
    static std::shared_ptr<WebRequest> GetImage(const std::string& url, WebRequestOptions options = {});
    static WebRequests* Current();
    // The desktop's transfer library, opened at the first request (libcurl.so.4); takes effect only before
    // that. Without it every request ends with an error that names the file.
    static void SetTransferLibrary(std::string file);

    std::shared_ptr<WebRequest> Start(const std::string& url, WebRequest::Kind kind,
                                      WebRequestOptions options);
    // Moves transfers on and finishes the ended ones; the engine calls it at the start of every frame.
    void Poll();
    int running() const;

    void OnBeginFrame() override { Poll(); }
    void OnQuit() override;

private:
    struct Impl;
    // Each back end's start of a request whose address has been accepted.
    void Submit(const std::shared_ptr<WebRequest>& request);
    // The newest live one; each transfer file's constructor and destructor keep it.
    static WebRequests*& CurrentSlot();
    std::unique_ptr<Impl> impl_;
    WebRequests* previous_ = nullptr;
};

// Whether the address is one web requests accept: scheme http or https, in any case.
bool IsWebAddress(std::string_view url);

// Decodes PNG or JPEG bytes, refusing images wider or higher than maxSide. Empty pixels and an error text on
// failure.
ImagePixels DecodeDownloadedImage(const std::vector<std::uint8_t>& bytes, std::string& error,
                                  int maxSide = WebRequest::kMaxImageSide);

}  // namespace gw
