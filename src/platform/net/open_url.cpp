/*
 * Hands a web or store address to whatever shows it: window.open in a page, a spawned opener
 * program elsewhere. OpenPage sorts out empty addresses and calls OpenUrl, which checks the
 * address with IsOpenableUrl before anything else and then logs it (headless) or launches it. The
 * opener's name is one process-wide string read at each launch, so a change through SetUrlOpener
 * applies from the next one on.
 */
#include "platform/net/open_url.h"

#include "platform/core/compat.h"

#if defined(GW_PLATFORM_WEB)
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;
#endif

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"
#include "platform/core/run_config.h"

namespace gw {

namespace {
std::string& Opener() {
    static std::string program = "xdg-open";
    return program;
}
}  // namespace

bool IsOpenableUrl(std::string_view address) {
    if (address.empty()) return false;
    // Unsigned, so that bytes from 0x80 up pass; as negative chars they would compare below 0x20
    // and be refused.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme(address.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view rest = address.substr(colon + 1);
    if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//";
    if (scheme == "market") return !rest.empty();
    return false;
}

void SetUrlOpener(std::string program) {
    Opener() = std::move(program);
}
const std::string& UrlOpener() {
    return Opener();
}

bool OpenUrl(std::string_view address) {
    if (!IsOpenableUrl(address)) {
        log::Error("Refused to open address: {}", address);
        return false;
    }
    // A view need not end in a null byte, which the calls taking a C string below rely on.
    std::string url(address);
    if (RunConfig::Current().headless) {
        log::Info("Open address (headless): {}", url);
        return true;
    }
#if defined(GW_PLATFORM_WEB)
    // In a page the browser opens it (a new tab, or the phone's handler for the address), with no way
    // back into this page.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    log::Info("Opening address: {}", url);
    return true;
#else
    std::string program = Opener();
    // argv[1] is the address itself: no shell ever parses it.
    char* argv[] = {program.data(), url.data(), nullptr};
    pid_t pid = 0;
    const bool searchPath = program.find('/') == std::string::npos;
    // Both calls return the error number itself instead of setting errno, so rc is what gets
    // logged.
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                        : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log::Error("Could not start {} to open {}: error {}", program, url, rc);
        return false;
    }
    log::Info("Opening address: {}", url);
    // Reap the opener so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        // Blocks until the opener exits, hence the detached thread. The exit status is dropped:
        // true from OpenUrl means the opener started, not that a page appeared.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
#endif
}

void OpenPage(const std::string& address, const char* what) {
    if (address.empty()) {
        log::Info("No address set for {}", what);
        return;
    }
    if (!OpenUrl(address)) log::Error("Cannot open {} address {}", what, address);
}

}  // namespace gw
