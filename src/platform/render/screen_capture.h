#pragma once
// Screenshots. A capture asked for during a frame is written at the end of that frame, after the UI,
// as a PNG superSize times the screen resolution. A relative file name goes below "screenshots" in the
// data folder; the folder is made when needed. A file is written whole or not at all.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace gw {

struct CaptureRequest {
    std::filesystem::path file;
    int superSize = 1;
};

struct ScreenCapture {
    static void CaptureScreenshot(const std::string& file, int superSize = 1);
    static std::filesystem::path ResolvePath(const std::string& file);

    // The captures asked for and not yet written; the renderer takes them at the end of the frame.
    static const std::vector<CaptureRequest>& pending();
    static std::vector<CaptureRequest> TakePending();
};

// Writes rgba (rows from the top, 4 bytes a pixel) as a PNG through a temporary file renamed into place;
// false with the reason in error.
bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba,
              std::string& error);

}  // namespace gw
