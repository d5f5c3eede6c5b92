// The input-script parser: any text is a script or a "FILE:LINE: why" refusal, and a script it
// accepts plays into a world without crashing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "app/runner/input_script.h"
#include "fuzz_support.h"
#include "platform/core/class_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::silence_log(), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = game::InputScript::parse(text, "input");
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        fuzzing::require(problem->starts_with("input:"));
        return 0;
    }
    game::InputScript& script = std::get<game::InputScript>(parsed);

    // An empty world: presses find no control and stop the script, like in a run.
    engine::ClassRegistry registry;
    engine::World world(registry);
    engine::Input input;
    world.set_input(&input);
    for (double now = 0.0; now < 30.0 && !script.finished(); now += 0.5) {
        input.begin_frame();
        if (!script.apply_due(world, input, now).empty()) break;
    }
    return 0;
}
