/*
 * Vets an external address and passes it to a replaceable opener. open_url asks url_refusal for a
 * reason, which relies on https_host to cut out the host and compares that with the caller's list;
 * an empty reason means the address goes on. The opener is one process-wide function that
 * set_url_opener swaps, so a replacement sees only addresses that passed the checks.
 */
#include "platform/os/open_url.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>

#include "platform/core/ascii_case.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"

#ifdef __EMSCRIPTEN__
// A new tab with no handle back to the game's page (SDL's own open keeps one).
EM_JS(void, open_in_new_tab, (const char* url),
      { window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer'); });
#endif

namespace engine {
namespace {

bool sdl_open(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // With noopener the browser returns no window, so a blocked tab cannot be told apart.
    open_in_new_tab(url.c_str());
    return true;
#else
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    log::write("Cannot open \"" + clip_text(url) + "\": " + SDL_GetError());
    return false;
#endif
}

// A function-local static is built on first use, so the default is in place however early a caller
// arrives.
UrlOpener& opener() {
    static UrlOpener current = sdl_open;
    return current;
}

}  // namespace

// After the scheme, "Ab.c:80/x" gives the authority "Ab.c:80", the port "80" and the result
// "ab.c".
std::string https_host(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || ascii_lower(url.substr(0, scheme.size())) != scheme)
        return "";
    std::string_view rest = url.substr(scheme.size());
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return "";
    // Only the last colon is split off: "a:b:80" leaves "a:b", which the plain-name test below
    // then rejects.
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(),
                                         [](unsigned char c) { return std::isdigit(c); })) {
            return "";
        }
        authority = authority.substr(0, colon);
    }
    const bool plain =
        !authority.empty() && std::all_of(authority.begin(), authority.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '-' || c == '.';
        });
    return plain ? ascii_lower(authority) : "";
}

namespace {

// Why open_url refuses `url`, or empty when it hands it on.
std::string url_refusal(std::string_view url, const std::vector<std::string>& allowed_hosts) {
    constexpr std::string_view scheme = "https://";
    // Taken as unsigned char, since a signed byte above 0x7f would be negative and count as a
    // control character.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return "an address with a space or a control character is not opened";
    // https_host also returns empty for a wrong scheme; testing it first gives the log the precise
    // reason.
    if (url.size() <= scheme.size() || ascii_lower(url.substr(0, scheme.size())) != scheme)
        return "only HTTPS addresses are opened";
    const std::string host = https_host(url);
    if (host.empty()) {
        return "the host must be a plain name (letters, digits, '-' and '.', an optional numeric "
               "port, no user name)";
    }
    // Whole names must match: an entry "a.b" does not admit "x.a.b", and an empty list admits
    // nothing.
    const bool allowed = std::any_of(allowed_hosts.begin(), allowed_hosts.end(),
                                     [&](const std::string& h) { return ascii_lower(h) == host; });
    if (!allowed) return "the host \"" + clip_text(host) + "\" is not in the allowed list";
    return "";
}

}  // namespace

bool open_url(std::string_view url, const std::vector<std::string>& allowed_hosts) {
    if (const std::string refusal = url_refusal(url, allowed_hosts); !refusal.empty()) {
        log::write("Not opening \"" + clip_text(url) + "\": " + refusal);
        return false;
    }
    return opener()(std::string(url));
}

UrlOpener set_url_opener(UrlOpener replacement) {
    UrlOpener previous = std::move(opener());
    // An empty replacement brings back sdl_open, so the stored function is never empty when
    // open_url calls it.
    opener() = replacement ? std::move(replacement) : UrlOpener(sdl_open);
    return previous;
}

}  // namespace engine
