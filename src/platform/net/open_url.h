#pragma once
// Opening an address in the desktop's browser or store handler. Only http, https and market addresses are
// accepted; the opener (xdg-open) is started with an argument vector, never through a shell. Headless runs
// only log the address.
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// True when the address was accepted (and, outside headless runs, the opener was started).
bool OpenUrl(std::string_view address);

// A page the game links to ("privacy policy", "store page"...): OpenUrl, with an unset (empty) address
// logged as such and a refused one logged as an error.
void OpenPage(const std::string& address, const char* what);

// Whether OpenUrl would accept the address: scheme http, https or market (any case), and no spaces or
// control characters.
bool IsOpenableUrl(std::string_view address);

// The program OpenUrl starts ("xdg-open"); tests point it at a recorder. Searched on PATH when it has no
// slash.
void SetUrlOpener(std::string program);
const std::string& UrlOpener();

}  // namespace gw
