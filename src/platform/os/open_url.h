#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The host of an absolute HTTPS address ("https://host[:port]/..."), lower
// case, or empty when `url` is not one or carries user information.
std::string https_host(std::string_view url);

// Opens an external address in the system's browser or store application,
// through SDL (never a shell). Refused with a log line unless the address is
// HTTPS and its host is one of `allowed_hosts` (compared without case). True
// when the system took the address.
bool open_url(std::string_view url, const std::vector<std::string>& allowed_hosts);

// Where open_url hands an allowed address; SDL_OpenURL unless a test replaces
// it. Returns false when the system refused it. Returns the previous opener.
using UrlOpener = std::function<bool(const std::string& url)>;
UrlOpener set_url_opener(UrlOpener opener);

}  // namespace engine
