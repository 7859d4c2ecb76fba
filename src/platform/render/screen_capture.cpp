/*
 * Queues screenshot requests and writes finished pixels as PNG files. CaptureScreenshot resolves
 * the path and appends to a queue shared by the whole process; TakePending hands that queue over
 * and leaves it empty. WritePng does not touch the queue: it checks the pixels, writes a temporary
 * file beside the target and then has it replace the target.
 */
#include "platform/render/screen_capture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <system_error>

#include "platform/core/durable_file.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"

namespace gw {

namespace {
std::vector<CaptureRequest>& Pending() {
    static std::vector<CaptureRequest> p;
    return p;
}
}  // namespace

std::filesystem::path ScreenCapture::ResolvePath(const std::string& file) {
    std::filesystem::path p(file);
    if (p.is_absolute()) return p;
    std::filesystem::path base = RunConfig::Current().dataFolder;
    if (base.empty()) base = std::filesystem::current_path();
    return base / "screenshots" / p;
}

void ScreenCapture::CaptureScreenshot(const std::string& file, int superSize) {
    if (file.empty()) {
        log::Error("Screen capture refused: no file name");
        return;
    }
    if (superSize < 1) {
        log::Error("Screen capture {}: size factor {} is below 1, using 1", file, superSize);
        superSize = 1;
    }
    Pending().push_back({ResolvePath(file), superSize});
}

const std::vector<CaptureRequest>& ScreenCapture::pending() { return Pending(); }

std::vector<CaptureRequest> ScreenCapture::TakePending() {
    std::vector<CaptureRequest> out;
    // Swapping means a capture asked for while the taken ones are being written waits for the next
    // take.
    out.swap(Pending());
    return out;
}

bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba,
              std::string& error) {
    // A negative size wraps to a huge unsigned value here; the sign tests below refuse it whatever
    // the product is.
    const auto expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (width <= 0 || height <= 0 || rgba.size() != expected) {
        error = "no image to write";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // "shot.png" is written first as "shot.png.part", in the same folder, so a failed write leaves
    // an existing "shot.png" untouched.
    std::filesystem::path temp = file;
    temp += ".part";
    if (!stbi_write_png(temp.c_str(), width, height, 4, rgba.data(), width * 4)) {
        std::filesystem::remove(temp, ec);
        error = "cannot write " + temp.string();
        return false;
    }
    if (!durable::ReplaceWith(temp, file, error)) return false;
    return true;
}

}  // namespace gw
