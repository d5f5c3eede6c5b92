// The store reader: any bytes in prefs.json open as a store (or are set aside), and whatever was
// read survives a save and a reopen unchanged.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "platform/prefs/pref_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::silence_log(), true);
    (void)quiet;
    namespace fs = std::filesystem;
    const fs::path folder = fuzzing::scratch_dir() / "store";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    {
        std::ofstream out(folder / "prefs.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    auto values = [&] {
        engine::PrefStore store(folder);
        fuzzing::require(store.saving());
        for (const auto& [key, value] : store.values()) fuzzing::require(std::isfinite(value));
        // A save rewrites the file from what was read.
        store.set_float("fuzz_marker", 1.0f);
        return store.values();
    }();
    engine::PrefStore reopened(folder);
    fuzzing::require(reopened.values() == values);
    return 0;
}
