// Scene and template files: the checker must refuse or accept any bytes without crashing, and
// whatever it accepts must build into the real game's world and run.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/runner/game_session.h"
#include "fuzz_support.h"
#include "platform/scene_io/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::silence_log(), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // One session for the whole run, wired as the game wires it (class catalog, content,
    // physics, saved progress), so an accepted file meets everything a scene file can reach.
    // Making one per input would spend most of the time synthesising the built-in sounds. It is
    // never destroyed: at exit the engine's own class-wide lists may already be gone.
    static game::GameSession& session = *new game::GameSession([] {
        game::GameSession::Config config;
        config.content_dir = GAME_CONTENT_DIR;
        config.data_dir = fuzzing::scratch_dir() / "data";
        return config;
    }());
    engine::World& world = session.world();

    engine::SceneLoader::Checked checked =
        engine::SceneLoader::check_text(world.registry(), text, "input", &world.assets());
    fuzzing::require(checked.document.has_value() == checked.error.empty());
    if (!checked.document) return 0;

    // As a scene, then its first root once more as a template placed in the world.
    world.unload_all();
    engine::SceneLoader::build(world, *checked.document);
    if (engine::SceneLoader::root_count(*checked.document) == 1) {
        engine::SceneLoader::build(
            world, *checked.document,
            engine::SceneLoader::Pose{glm::vec3(3, 0, 4), glm::quat(1, 0, 0, 0)});
    }
    for (int frame = 0; frame < 3; ++frame) session.run_frame(1.0f / 60.0f);
    return 0;
}
