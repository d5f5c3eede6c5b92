/*
 * Passes each line to one process-wide sink, built on first use so early callers find it ready.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <utility>

namespace engine::log {
namespace {

void write_stdout(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Sink& current_sink() {
    static Sink sink = write_stdout;
    return sink;
}

}  // namespace

void write(std::string_view line) { current_sink()(line); }

Sink set_sink(Sink sink) {
    // Calling an empty std::function throws, so the default takes its place.
    if (!sink) sink = write_stdout;
    return std::exchange(current_sink(), std::move(sink));
}

}  // namespace engine::log
