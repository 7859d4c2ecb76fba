/*
 * Decodes images and caches them by name, making GL textures only while a context is attached.
 * Find loads an unknown name from disk, and Register and RegisterPixels put in-memory images into
 * the same map. Pixels wait in their entry until a Find after AttachGl uploads them, and are then
 * dropped. The GL context must be current for any call that may upload or delete a texture, and
 * ReleaseGl must run before the context is destroyed.
 */
#include "platform/render/textures.h"

#include <epoxy/gl.h>

// File-local, so other modules may carry their own decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/log.h"
#include "platform/core/run_config.h"

namespace gw {

namespace {
std::uint64_t& Decodes() {
    static std::uint64_t n = 0;
    return n;
}
}  // namespace

std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error) {
    // Counted before the checks, so refused images are included.
    ++Decodes();
    if (bytes.empty()) {
        error = "the image is empty";
        return std::nullopt;
    }
    if (bytes.size() > kMaxImageFileBytes) {
        error = "the image file is " + std::to_string(bytes.size()) + " bytes, over the limit of " +
                std::to_string(kMaxImageFileBytes);
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The limit of 4 MiB checked above keeps this conversion within int.
    const int len = static_cast<int>(bytes.size());
    // Read the header first so a huge image is refused before any pixel memory is taken.
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + ", over the limit of " +
                std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide);
        return std::nullopt;
    }
    // The final 4 asks for RGBA whatever the file holds, while channels reports the file's own
    // count. The result is therefore w * h * 4 bytes, at most 4096 * 4096 * 4 = 64 MiB.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("the image could not be decoded (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    DecodedImage out;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return out;
}

// Subfolders are allowed: "icons/coin" passes, while "icons/../coin" is refused at its middle
// part. The limit of 200 counts bytes, not characters.
bool IsSafeSpriteName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    // Without the unsigned cast, UTF-8 bytes above 0x7F could be negative and would be refused as
    // control characters.
    for (char c : name)
        if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == ".." || part == ".") return false;
    return true;
}

namespace {

struct Entry {
    bool failed = false;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // kept until uploaded
    GLuint texture = 0;
};

struct Cache {
    std::map<std::string, Entry, std::less<>> sprites;
    // Set between AttachGl and ReleaseGl; while it is false, no GL call is made.
    bool gl = false;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

void Upload(Entry& e) {
    // Makes repeated calls harmless, so Find can call this on every lookup.
    if (e.texture || e.rgba.empty()) return;
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows follow each other without padding; this says so whatever alignment other GL code has
    // left set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, e.rgba.data());
    // GL has its own copy by now. clear alone would keep the capacity, and from here the entry
    // cannot be uploaded again.
    e.rgba.clear();
    e.rgba.shrink_to_fit();
}

void Delete(Entry& e) {
    if (e.texture && TheCache().gl) glDeleteTextures(1, &e.texture);
    e.texture = 0;
}

Entry LoadSpriteFile(const std::string& name) {
    Entry e;
    // Starts as failed so that every early return gives an entry marked as refused; only a
    // complete decode clears the mark.
    e.failed = true;
    if (!IsSafeSpriteName(name)) {
        log::Error("Sprite \"{}\" refused: not a plain name below the sprites folder", name);
        return e;
    }
    std::filesystem::path file = RunConfig::Current().assets / "sprites" / (name + ".png");
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        log::Error("Sprite \"{}\" not found: {}", name, file.string());
        return e;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxImageFileBytes) {
        log::Error("Sprite \"{}\" refused: {} is {} bytes, over the limit of {}", name, file.string(), size,
                   kMaxImageFileBytes);
        return e;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // One test covers a file that did not open and one that came up short. An empty file passes
    // here and is refused by DecodeImage.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        log::Error("Sprite \"{}\" could not be read: {}", name, file.string());
        return e;
    }
    std::string why;
    auto image = DecodeImage(bytes, why);
    if (!image) {
        log::Error("Sprite \"{}\" refused: {}: {}", name, file.string(), why);
        return e;
    }
    e.failed = false;
    e.width = image->width;
    e.height = image->height;
    e.rgba = std::move(image->rgba);
    return e;
}

}  // namespace

std::optional<SpriteInfo> Textures::Find(const std::string& name) {
    Cache& c = TheCache();
    auto it = c.sprites.find(name);
    // Failures are stored as well, so a missing file is looked for and logged once, until its
    // entry is removed or replaced.
    if (it == c.sprites.end()) it = c.sprites.emplace(name, LoadSpriteFile(name)).first;
    Entry& e = it->second;
    if (e.failed) return std::nullopt;
    if (c.gl) Upload(e);
    SpriteInfo info;
    // The GL texture number travels as a pointer value. It is null until the upload, while the
    // width and height are already valid.
    info.texture = reinterpret_cast<void*>(static_cast<std::uintptr_t>(e.texture));
    info.width = e.width;
    info.height = e.height;
    return info;
}

bool Textures::Register(const std::string& name, std::span<const std::uint8_t> bytes) {
    std::string why;
    auto image = DecodeImage(bytes, why);
    if (!image) {
        log::Error("Image \"{}\" refused: {}", name, why);
        return false;
    }
    return RegisterPixels(name, image->width, image->height, std::move(image->rgba));
}

bool Textures::RegisterPixels(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        log::Error("Image \"{}\" refused: {}x{} pixels do not match {} bytes", name, width, height, rgba.size());
        return false;
    }
    Cache& c = TheCache();
    // A new name gets an empty entry, for which Delete does nothing. For an existing one the old
    // texture goes at once, so a SpriteInfo obtained earlier must be fetched again. The reset also
    // clears an earlier failure.
    Entry& e = c.sprites[name];
    Delete(e);
    e = Entry{};
    e.width = width;
    e.height = height;
    e.rgba = std::move(rgba);
    return true;
}

std::uint64_t Textures::decodeCount() { return Decodes(); }

void Textures::Forget(const std::string& name) {
    Cache& c = TheCache();
    auto it = c.sprites.find(name);
    if (it == c.sprites.end()) return;
    Delete(it->second);
    c.sprites.erase(it);
}

void Textures::AttachGl() { TheCache().gl = true; }

void Textures::ReleaseGl() {
    Cache& c = TheCache();
    // Uploaded pixels are not kept, so those entries go; sprite files load again if a renderer returns.
    for (auto it = c.sprites.begin(); it != c.sprites.end();) {
        // Entries still holding their pixels stay and can be uploaded to a later context. An
        // uploaded in-memory image is lost here and has to be registered again.
        if (it->second.texture) {
            Delete(it->second);
            it = c.sprites.erase(it);
        } else {
            ++it;
        }
    }
    // Cleared last, because Delete frees textures only while this is set.
    c.gl = false;
}

void Textures::Clear() {
    Cache& c = TheCache();
    // Textures are deleted before their entries go, as an Entry does not free its own. The gl flag
    // stays as it was, so later lookups can still upload.
    for (auto& [n, e] : c.sprites) Delete(e);
    c.sprites.clear();
}

}  // namespace gw
