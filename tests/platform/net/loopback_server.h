#pragma once
// A real HTTP server on 127.0.0.1 for tests of downloads, on its own thread for the test's lifetime.
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/needs.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace gw::test {

class LoopbackServer {
public:
    // Where the platform cannot run it, nothing is served: the tests that ask it for something skip there
    // (GW_TEST_NEEDS(LoopbackServer)), and the others of their fixture still run.
    LoopbackServer() {
        if (UnmetNeed(Need::LoopbackServer)) return;
        // One request per connection, so stopping never waits for an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        server_.set_read_timeout(0, 200000);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    void Serve(const std::string& path, std::string body, std::string type = "text/plain") {
        server_.Get(path, [body = std::move(body), type](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, type);
        });
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Steps frames (with real time passing, for servers and time-outs) until pred() holds or seconds run out.
template <class World, class P>
bool StepUntilReal(World& world, P pred, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A PNG of w x h pixels of one colour.
inline std::string MakePng(int w, int h, std::uint8_t r = 200, std::uint8_t g = 100, std::uint8_t b = 50) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

}  // namespace gw::test
