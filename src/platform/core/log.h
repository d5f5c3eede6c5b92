#pragma once

#include <functional>
#include <string_view>

// The engine's log: one line per call, one sink. The default sink prints to
// standard output; tests swap in their own to capture lines.
namespace engine::log {

using Sink = std::function<void(std::string_view line)>;

void write(std::string_view line);

// Replaces the sink and returns the previous one. An empty sink restores stdout.
Sink set_sink(Sink sink);

}  // namespace engine::log
