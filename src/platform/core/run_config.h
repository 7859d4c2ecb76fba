#pragma once
// What the runner was asked to do, for the systems that need it (window, input replay, screenshots,
// scene start). Filled once at start-up.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/system.h"

namespace gw {

struct ScreenshotRequest {
    double at = 0;  // unscaled seconds since launch
    std::string file;
};

struct RunConfig {
    bool headless = true;
    std::filesystem::path assets;      // the assets folder (scenes, prefabs, resources, data, fonts)
    std::filesystem::path dataFolder;  // the persistent data folder
    std::optional<std::string> startScene;  // --scene; else the first scene of the build
    std::optional<std::string> inputFile;
    std::vector<ScreenshotRequest> screenshots;
    bool autopilot = false;
    int screenWidth = 1280;
    int screenHeight = 720;
    std::optional<bool> highQuality;  // --quality: the graphics quality for this run, not stored
    std::optional<float> timeOfDay;   // --time-of-day: the hour every scene's sky starts at
    bool gles = false;                // --gles: an OpenGL ES 3.0 context, as phones and browsers have
    bool unpaced = false;             // --unpaced: drawn frames are held neither to vsync nor to 60 Hz

    static const RunConfig& Current();
    static void SetCurrent(RunConfig config);
};

// Modules add their engine systems to every run from a static registration, so the runner needs no edit
// for each new service:
//   REGISTER_SYSTEM(PhysicsWorld, 200, [](const RunConfig&) { return std::make_unique<PhysicsWorld>(); });
// Systems are created in order of rank (lower first) and run in that order each frame. A factory may return
// null to stay out of a run (the window in headless runs).
using SystemFactory = std::unique_ptr<EngineSystem> (*)(const RunConfig&);

struct SystemRegistration {
    std::string name;
    int rank = 0;
    SystemFactory factory = nullptr;
};

class SystemRegistry {
public:
    static std::vector<SystemRegistration>& All();
    struct Registrar {
        Registrar(const char* name, int rank, SystemFactory f) { All().push_back({name, rank, f}); }
    };
    // Creates every registered system, in rank order.
    static std::vector<std::unique_ptr<EngineSystem>> CreateAll(const RunConfig& config);
};

}  // namespace gw

#define REGISTER_SYSTEM(Name, rank, factory) \
    static const ::gw::SystemRegistry::Registrar gw_system_registrar_##Name(#Name, rank, factory)
