#pragma once

// Callgrind's counts for the measured part of a benchmark only. Run a bench as
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=cg.out BENCH --quick
// and every CallgrindScope adds what ran inside it; each dump is one named
// part, read with callgrind_annotate. Outside valgrind all of this does nothing.

#include <string>
#include <utility>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAS_CALLGRIND 1
#else
#define BENCH_HAS_CALLGRIND 0
#endif

namespace bench_support {

// True when valgrind runs the bench: its time figures are valgrind's, not the machine's.
inline bool under_valgrind() {
#if BENCH_HAS_CALLGRIND
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

// Writes what has been collected since the last dump as a dump named `key`.
inline void dump_callgrind([[maybe_unused]] const std::string& key) {
#if BENCH_HAS_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(key.c_str());
#endif
}

// Collects while it lives; given a key, dumps what was collected under it at the end (without
// one, later scopes add to the same dump until dump_callgrind).
class CallgrindScope {
public:
    explicit CallgrindScope(std::string dump_key = "") : dump_key_(std::move(dump_key)) {
        toggle();
    }
    ~CallgrindScope() {
        toggle();
        if (!dump_key_.empty()) dump_callgrind(dump_key_);
    }
    CallgrindScope(const CallgrindScope&) = delete;
    CallgrindScope& operator=(const CallgrindScope&) = delete;

private:
    static void toggle() {
#if BENCH_HAS_CALLGRIND
        CALLGRIND_TOGGLE_COLLECT;
#endif
    }

    std::string dump_key_;
};

}  // namespace bench_support
