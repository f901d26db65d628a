/*
 * Holds the process-wide program name and the address and screen-size parts of Application.
 * OpenURL puts an address through RefusalReason first: a refused one is reported on stderr, an
 * accepted one is remembered and handed to the hook stored by SetUrlOpener.
 */
#include "engine/Application.h"

#include <atomic>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace engine {

namespace {
// Read by the stores' writer thread too.
std::atomic<const char*> g_programName{"engine"};
}  // namespace

void SetProgramName(const char* name) { g_programName.store(name); }
const char* ProgramName() { return g_programName.load(); }

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix must be given in lower case. The cast keeps
        // bytes above 0x7F from reaching tolower as negative values.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Why the address may not be opened, or nullptr when it may. A settings button's address is
// authored data, but it ends up in the desktop's opener, so only plain web addresses pass.
const char* RefusalReason(std::string_view url) {
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F) return "it contains a control character";
        if (c == ' ') return "it contains a space";
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return "only http:// and https:// addresses are opened";
    }
    // Cut at the path, query or fragment first, so an '@' or ':' further on cannot be taken for
    // part of the host. From "u@h:80/p" this leaves "u@h:80", the next step "h:80", and the port
    // cut "h".
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    // A bracketed IPv6 host has colons of its own, so it ends at ']' and not at the last colon.
    // Without a ']' the host becomes empty and is refused below.
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        host = close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
    } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    if (host.empty()) return "it has no host";
    return nullptr;
}

}  // namespace

void Application::SetUrlOpener(UrlOpener opener, void* context) {
    _urlOpener = opener;
    _urlOpenerContext = context;
}

bool Application::OpenURL(const std::string& url) {
    if (const char* reason = RefusalReason(url)) {
        std::string shown;
        for (unsigned char c : url) {
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                shown += escaped;
            } else {
                shown += static_cast<char>(c);
            }
        }
        std::fprintf(stderr, "%s: not opening \"%s\": %s\n", ProgramName(), shown.c_str(), reason);
        return false;
    }
    // Recorded before the hook runs, so it stays set even when the hook returns false. With no
    // hook, an accepted address counts as opened.
    _lastOpenedUrl = url;
    return _urlOpener ? _urlOpener(_urlOpenerContext, url) : true;
}

void Application::SetScreenSize(int width, int height) {
    assert(width > 0 && height > 0 && "Application::SetScreenSize: the size must be positive");
    _screenWidth = width;
    _screenHeight = height;
}

}  // namespace engine
