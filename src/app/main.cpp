/*
 * Turns the command line into options, then hands the run to the headless or windowed runner,
 * whose result becomes the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/runner/headless_runner.h"
#include "app/runner/options.h"
#include "app/runner/windowed_runner.h"

int main(int argc, char** argv) {
    // argv[0] is the program's own name, so the options begin at argv + 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = game::parse_options(args);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "game: %s\n%s", problem->c_str(), game::kUsage);
        // Bad options exit with 2, a help request with 0.
        return 2;
    }
    const game::Options& options = std::get<game::Options>(parsed);
    if (options.help) {
        std::fputs(game::kUsage, stdout);
        return 0;
    }
    return options.headless ? game::run_headless(options) : game::run_windowed(options);
}
