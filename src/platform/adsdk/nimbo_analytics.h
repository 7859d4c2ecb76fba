#pragma once
// The analytics client: events and timed events appended as JSON lines to analytics.jsonl in the persistent
// data folder. The API key identifies the session; it is never written or logged.
#include <filesystem>
#include <map>
#include <string>

namespace gw::adsdk {

class NimboAnalytics {
public:
    static void StartSession(const std::string& apiKey);
    static bool sessionStarted();
    static void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters = {});
    static void BeginTimedEvent(const std::string& name);
    // Ends a timed event begun earlier (its duration in unscaled seconds is recorded); an unknown name is
    // recorded without a duration.
    static void EndTimedEvent(const std::string& name);

    // Where the lines go; defaults to <persistent data folder>/analytics.jsonl.
    static void SetOutputFile(std::filesystem::path file);
    static std::filesystem::path outputFile();
    static void Reset();  // tests
};

}  // namespace gw::adsdk
