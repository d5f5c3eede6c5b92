/*
 * Builds one JSON value from the state of a world and its stored preferences. Field and class
 * values come through the reflection tables of the class registry, so a field listed there appears
 * in the dump without a change here. Objects form an array in hierarchy order; the rest is keyed
 * by name, and nlohmann::json sorts those keys, so registration order doesn't affect the output.
 */
#include "app/runner/state_dump.h"

namespace game {

nlohmann::json dump_state(const engine::World& world, const engine::PrefStore& prefs) {
    using nlohmann::json;
    json objects = json::array();
    for (engine::GameObject* object : world.objects_in_hierarchy_order()) {
        const engine::Transform& t = object->transform();
        // Floats widen to double in the JSON, so 0.1f prints as 0.10000000149011612; compare with
        // a tolerance.
        const glm::vec3 p = t.position();
        const glm::vec3 e = t.euler();
        const glm::quat q = t.local_rotation();
        json components = json::object();
        for (const auto& component : object->components()) {
            const engine::ClassInfo* info = component->class_info();
            if (!info) continue;
            json fields = json::object();
            // Indexing with a new name creates a null entry, which the field's reader then fills
            // through JsonOut.
            for (const engine::FieldInfo& field : info->fields)
                field.read(*component, engine::JsonOut(fields[field.name]));
            components[info->name] = std::move(fields);
        }
        objects.push_back({{"path", object->path()},
                           {"name", object->name()},
                           {"tag", object->tag()},
                           {"layer", object->layer()},
                           {"active", object->active_self()},
                           {"position", {p.x, p.y, p.z}},
                           {"euler", {e.x, e.y, e.z}},
                           {"local_rotation", {q.w, q.x, q.y, q.z}},
                           {"components", std::move(components)}});
    }
    json statics = json::object();
    for (const auto& info : world.registry().classes()) {
        // Class values belong to no object, so they are dumped even when no object has such a
        // component.
        if (info->class_values.empty()) continue;
        json values = json::object();
        for (const engine::ClassValueInfo& value : info->class_values)
            value.read(engine::JsonOut(values[value.name]));
        statics[info->name] = std::move(values);
    }
    json stored = json::object();
    for (const auto& [key, value] : prefs.values()) stored[key] = value;
    return {{"scene", world.scene_index()},
            {"time", world.time().time},
            {"unscaled_time", world.time().unscaled_time},
            {"time_scale", world.time().time_scale},
            {"held", world.time().held},
            {"objects", std::move(objects)},
            {"statics", std::move(statics)},
            {"prefs", std::move(stored)}};
}

}  // namespace game
