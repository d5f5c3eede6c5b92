// Saves to the PrefStore in FOLDER in an endless loop, so a test can SIGKILL it mid-write.
//
// On start it carries on from the saved "counter" (each run continues where the last one was
// killed), fills in a set of fixed "garage_slot_NN" keys if they are missing so the file is a few
// kilobytes, then keeps raising "counter" by one per save, each followed by a save of "lap_time"
// = counter / 4. Once its first counter save is on disk it writes one byte to standard output,
// so the test knows a save has been completed and the kill lands inside the save loop rather than
// during start-up: '1' when it saves, '0' when it found the folder taken by another writer and
// only keeps its values in memory.

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/prefs/pref_store.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Never outlive the test that started us, even if it dies without killing us.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);

    // Standard output is the ready signal; diagnostics go to stderr.
    engine::log::set_sink([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });

    engine::PrefStore store(argv[1]);
    for (int slot = 0; slot < 64; ++slot) {
        const std::string key = "garage_slot_" + std::to_string(slot);
        if (!store.has_key(key)) store.set_float(key, static_cast<float>(slot) * 1.5f);
    }

    bool ready_sent = false;
    for (float counter = store.get_float("counter") + 1.0f;; counter += 1.0f) {
        store.set_float("counter", counter);
        store.set_float("lap_time", counter * 0.25f);
        if (!ready_sent) {
            store.flush();
            const char ready = store.saving() ? '1' : '0';
            if (::write(STDOUT_FILENO, &ready, 1) != 1) return 1;
            ready_sent = true;
        }
    }
}
