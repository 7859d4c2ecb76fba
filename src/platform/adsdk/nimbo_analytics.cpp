/*
 * Writes each analytics call as one JSON line and appends it to a local file. The public methods
 * build the line and hand it to Write, which adds both clocks and asks outputFile() for the
 * destination on each call. One static Client holds the session flag, the file override and the
 * start times of open timed events. Events are written whether or not a session has been started.
 */
#include "platform/adsdk/nimbo_analytics.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/data_files.h"

namespace gw::adsdk {

namespace {

struct Client {
    bool started = false;
    std::optional<std::filesystem::path> file;
    std::map<std::string, double> timed;  // name → unscaled start time
};

Client& C() {
    static Client c;
    return c;
}

// Without a running engine the time reads 0, so events can still be written from tools.
double Now() {
    Engine* e = Engine::TryGet();
    return e ? e->unscaledTime() : 0.0;
}

void Write(nlohmann::json line) {
    line["time"] = Now();
    line["unix_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    const auto file = NimboAnalytics::outputFile();
    // An empty path means neither an override nor a persistent folder is set; the event is lost,
    // not queued.
    if (file.empty()) {
        log::Error("Analytics has no data folder; event dropped");
        return;
    }
    DataFiles::AppendLine(file, line.dump());
}

}  // namespace

void NimboAnalytics::StartSession(const std::string& apiKey) {
    // Only the first call writes session_start; later ones are ignored until Reset. An empty key
    // is reported but the session still starts.
    if (C().started) return;
    C().started = true;
    if (apiKey.empty()) log::Error("Analytics session started without a key");
    Write({{"kind", "session_start"}});
}

bool NimboAnalytics::sessionStarted() {
    return C().started;
}

void NimboAnalytics::LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    nlohmann::json line{{"kind", "event"}, {"name", name}};
    if (!parameters.empty()) line["parameters"] = parameters;
    Write(std::move(line));
}

void NimboAnalytics::BeginTimedEvent(const std::string& name) {
    // Beginning the same name again overwrites its start time, so the duration counts from the
    // latest begin.
    C().timed[name] = Now();
    Write({{"kind", "timed_begin"}, {"name", name}});
}

void NimboAnalytics::EndTimedEvent(const std::string& name) {
    nlohmann::json line{{"kind", "timed_end"}, {"name", name}};
    auto it = C().timed.find(name);
    if (it != C().timed.end()) {
        // A begin at 12.0 and an end at 15.5 record 3.5. The entry is then erased, so a second end
        // has no duration.
        line["duration"] = Now() - it->second;
        C().timed.erase(it);
    }
    Write(std::move(line));
}

void NimboAnalytics::SetOutputFile(std::filesystem::path file) {
    C().file = std::move(file);
}

std::filesystem::path NimboAnalytics::outputFile() {
    if (C().file) return *C().file;
    // Quietly: the folder may simply not be set in tools and tests.
    const auto folder = DataFiles::PersistentFolder();
    return folder.empty() ? std::filesystem::path() : folder / "analytics.jsonl";
}

void NimboAnalytics::Reset() {
    C() = Client{};
}

}  // namespace gw::adsdk
