#include "platform/scene_io/scene_loader.h"

#include <set>

#include "platform/core/json_input.h"
#include "platform/core/log.h"
#include "platform/os/read_file.h"

namespace engine {
namespace {

// Objects keep the file's key order, so components attach (and start) in the
// order the file lists them.
using json = nlohmann::ordered_json;

struct ObjectEntry {
    const json* object;
    int count = 0;  // more than one: the path is ambiguous
};

// Thrown inside the checker only, caught in check_text.
struct Refusal {
    std::string message;
};

// The game scene is a few hundred kilobytes; a file far beyond that is not content of ours.
constexpr std::size_t kMaxSceneFileBytes = std::size_t{64} << 20;
// A refusal quotes names from the file; a message stays one readable line whatever they were.
constexpr std::size_t kMaxMessageBytes = 400;

bool is_vec3(const json& v) {
    return v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() &&
           v[2].is_number();
}

glm::vec3 to_vec3(const json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

class Checker {
public:
    Checker(const ClassRegistry& registry, const AssetLibrary* assets, std::string file)
        : registry_(registry), assets_(assets), file_(std::move(file)) {}

    void check(const json& document) {
        if (!document.is_object()) refuse("", "the file must hold a JSON object");
        for (const auto& [key, value] : document.items()) {
            if (key != "objects") refuse("", "unknown key \"" + key + "\"");
        }
        const auto objects = document.find("objects");
        if (objects == document.end() || !objects->is_array()) {
            refuse("", "\"objects\" must be a list of objects");
        }
        for (const json& object : *objects) collect(object, "");
        for (const json& object : *objects) check_components(object, "");
    }

private:
    [[noreturn]] void refuse(const std::string& path, const std::string& what) const {
        std::string message = file_;
        if (!path.empty()) message += ": object \"" + path + "\"";
        throw Refusal{message + ": " + what};
    }

    std::string child_path(const json& object, const std::string& parent_path) const {
        const std::string& name = object.at("name").get_ref<const std::string&>();
        return parent_path.empty() ? name : parent_path + "/" + name;
    }

    // First pass: the shape of every object, and the paths references may use.
    void collect(const json& object, const std::string& parent_path) {
        const std::string where = parent_path.empty() ? "(root)" : parent_path;
        if (!object.is_object()) refuse(where, "an object must be a JSON object");
        const auto name = object.find("name");
        if (name == object.end() || !name->is_string() || name->get<std::string>().empty()) {
            refuse(where, "every object needs a non-empty \"name\"");
        }
        if (name->get<std::string>().find('/') != std::string::npos) {
            refuse(where, "the name \"" + name->get<std::string>() + "\" may not contain '/'");
        }
        const std::string path = child_path(object, parent_path);
        for (const auto& [key, value] : object.items()) {
            if (key == "name") continue;
            bool ok = true;
            if (key == "tag") {
                ok = value.is_string();
            } else if (key == "layer") {
                ok = is_json_int(value);
                if (ok && (value.get<int>() < 0 || value.get<int>() >= GameObject::kLayerCount)) {
                    refuse(path, "\"layer\" " + std::to_string(value.get<int>()) +
                                     " is out of range 0.." +
                                     std::to_string(GameObject::kLayerCount - 1));
                }
            } else if (key == "active") {
                ok = value.is_boolean();
            } else if (key == "position" || key == "euler" || key == "scale") {
                ok = is_vec3(value);
            } else if (key == "components") {
                ok = value.is_object();
            } else if (key == "children") {
                ok = value.is_array();
            } else {
                refuse(path, "unknown key \"" + key + "\"");
            }
            if (!ok) refuse(path, "\"" + key + "\" has the wrong type");
        }
        ObjectEntry& entry = paths_[path];
        entry.object = &object;
        ++entry.count;
        if (const auto children = object.find("children"); children != object.end()) {
            for (const json& child : *children) collect(child, path);
        }
    }

    std::string check_reference(std::string_view path, std::type_index required) const {
        const auto found = paths_.find(std::string(path));
        if (found == paths_.end()) return "reference to nothing: \"" + std::string(path) + "\"";
        if (found->second.count > 1) {
            return "ambiguous reference: several objects have the path \"" + std::string(path) +
                   "\"";
        }
        if (required == typeid(void)) return "";
        const ClassInfo* wanted = registry_.find(required);
        const json& target = *found->second.object;
        if (const auto components = target.find("components"); components != target.end()) {
            for (const auto& [class_name, fields] : components->items()) {
                const ClassInfo* info = registry_.find(class_name);
                if (info && info->type == required) return "";
            }
        }
        return "\"" + std::string(path) + "\" has no " + (wanted ? wanted->name : "such") +
               " component";
    }

    // A control's target, component class and operation must meet: an object
    // with that component, whose class has that operation.
    void check_binding(const std::string& path, const std::string& class_name,
                       const BindingInfo& binding, const json& fields) const {
        const std::string where = "component \"" + class_name + "\"";
        auto text_of = [&](const std::string& field) -> std::string {
            const auto value = fields.find(field);
            if (value == fields.end() || !value->is_string() ||
                value->get_ref<const std::string&>().empty()) {
                refuse(path, where + ": \"" + field + "\" must name what the control calls");
            }
            return value->get<std::string>();
        };
        const std::string target = text_of(binding.target_field);
        const std::string component = text_of(binding.component_field);
        const std::string operation = text_of(binding.operation_field);
        const ClassInfo* info = registry_.find(component);
        if (!info) refuse(path, where + ": unknown component class \"" + component + "\"");
        CallArgument argument;
        if (const auto given = fields.find(binding.argument_field); given != fields.end()) {
            if (!FieldCodec<CallArgument>::check(*given, {}).empty()) {
                refuse(path, where + ": \"" + binding.argument_field +
                                 "\" must be a number, true or false");
            }
            FieldCodec<CallArgument>::assign(argument, *given, {});
        }
        if (const std::string problem = check_call(*info, operation, argument); !problem.empty()) {
            refuse(path, where + ": " + problem);
        }
        const json& target_object = *paths_.at(target).object;  // checked as a reference
        if (const auto components = target_object.find("components");
            components != target_object.end() && components->contains(component)) {
            return;
        }
        refuse(path, where + ": \"" + target + "\" has no " + component + " to call " + operation);
    }

    void check_components(const json& object, const std::string& parent_path) {
        const std::string path = child_path(object, parent_path);
        const FieldChecks refs{
            [this](std::string_view p, std::type_index t) { return check_reference(p, t); },
            assets_};
        if (const auto components = object.find("components"); components != object.end()) {
            for (const auto& [class_name, fields] : components->items()) {
                const ClassInfo* info = registry_.find(class_name);
                if (!info) refuse(path, "unknown component class \"" + class_name + "\"");
                if (!fields.is_object()) {
                    refuse(path, "component \"" + class_name + "\" must hold an object of fields");
                }
                for (const auto& [field_name, value] : fields.items()) {
                    const FieldInfo* field = info->field(field_name);
                    const std::string where =
                        "component \"" + class_name + "\", field \"" + field_name + "\"";
                    if (!field) refuse(path, where + ": unknown field");
                    const std::string problem = field->check(nlohmann::json(value), refs);
                    if (!problem.empty()) {
                        refuse(path, where + " (" + field->type_name + "): " + problem);
                    }
                }
                for (const BindingInfo& binding : info->bindings) {
                    if (binding.list_field.empty()) {
                        check_binding(path, class_name, binding, fields);
                        continue;
                    }
                    // Each item was checked by its field as an object of the three.
                    if (const auto list = fields.find(binding.list_field); list != fields.end()) {
                        for (const json& item : *list)
                            check_binding(path, class_name, binding, item);
                    }
                }
            }
        }
        if (const auto children = object.find("children"); children != object.end()) {
            for (const json& child : *children) check_components(child, path);
        }
    }

    const ClassRegistry& registry_;
    const AssetLibrary* assets_;
    std::string file_;
    std::map<std::string, ObjectEntry> paths_;
};

struct Builder {
    World& world;
    std::map<std::string, GameObject*, std::less<>> by_path;
    std::vector<std::pair<const json*, GameObject*>> built;

    GameObject& create(const json& object, GameObject* parent) {
        GameObject& o = world.create_object(object.at("name").get<std::string>(),
                                            parent ? &parent->transform() : nullptr);
        by_path.emplace(o.path(), &o);
        built.emplace_back(&object, &o);
        o.set_tag(object.value("tag", std::string("Untagged")));
        o.set_layer(object.value("layer", 0));
        Transform& t = o.transform();
        if (object.contains("position")) t.set_local_position(to_vec3(object["position"]));
        if (object.contains("euler")) t.set_local_euler(to_vec3(object["euler"]));
        if (object.contains("scale")) t.set_local_scale(to_vec3(object["scale"]));
        // Deactivate before any component attaches, so inactive objects do not wake.
        if (!object.value("active", true)) o.set_active(false);
        if (const auto children = object.find("children"); children != object.end()) {
            for (const json& child : *children) create(child, &o);
        }
        return o;
    }

    void attach_components() {
        const ClassRegistry& registry = world.registry();
        std::vector<std::pair<Component*, const json*>> with_fields;
        for (auto& [object, o] : built) {
            const auto components = object->find("components");
            if (components == object->end()) continue;
            for (const auto& [class_name, fields] : components->items()) {
                Component& c = registry.find(class_name)->create(*o);
                with_fields.emplace_back(&c, &fields);
            }
        }
        const FieldLinks resolve{[this](std::string_view path) -> GameObject* {
                                     const auto found = by_path.find(path);
                                     return found == by_path.end() ? nullptr : found->second;
                                 },
                                 &world.assets()};
        for (auto& [c, fields] : with_fields) {
            for (const auto& [field_name, value] : fields->items()) {
                c->class_info()->field(field_name)->assign(*c, nlohmann::json(value), resolve);
            }
        }
    }
};

}  // namespace

SceneLoader::SceneLoader(std::vector<std::filesystem::path> scene_files,
                         std::filesystem::path template_dir)
    : scene_files_(std::move(scene_files)), template_dir_(std::move(template_dir)) {}

SceneLoader::Checked SceneLoader::check_text(const ClassRegistry& registry, const std::string& text,
                                             const std::string& file_label,
                                             const AssetLibrary* assets) {
    // Nesting is bounded here, so the checker's and builder's recursion over children is too.
    JsonParse<json> parsed = parse_json<json>(text);
    if (!parsed.document) return {std::nullopt, file_label + ": " + parsed.error};
    json& document = *parsed.document;
    try {
        Checker(registry, assets, file_label).check(document);
    } catch (const Refusal& refusal) {
        return {std::nullopt, clip_text(refusal.message, kMaxMessageBytes)};
    }
    return {std::move(document), ""};
}

SceneLoader::Checked SceneLoader::check_file(const ClassRegistry& registry,
                                             const std::filesystem::path& file,
                                             const AssetLibrary* assets) {
    const FileRead read = read_file(file, kMaxSceneFileBytes);
    if (read.status != FileRead::Status::kOk) {
        return {std::nullopt, file.string() + ": cannot open the file (" + read.error + ")"};
    }
    return check_text(registry, read.text, file.string(), assets);
}

std::vector<GameObject*> SceneLoader::build(World& world, const nlohmann::ordered_json& document,
                                            const std::optional<Pose>& first_root_pose) {
    World::ConstructionScope scope(world);
    Builder builder{world, {}, {}};
    std::vector<GameObject*> roots;
    for (const json& object : document.at("objects")) {
        roots.push_back(&builder.create(object, nullptr));
    }
    if (first_root_pose && !roots.empty()) {
        roots.front()->transform().set_position(first_root_pose->position);
        roots.front()->transform().set_rotation(first_root_pose->rotation);
    }
    builder.attach_components();
    return roots;
}

bool SceneLoader::load_file(World& world, const std::filesystem::path& file) {
    Checked checked = check_file(world.registry(), file, &world.assets());
    if (!checked.document) {
        log::write("Scene refused: " + checked.error);
        return false;
    }
    world.unload_all();
    build(world, *checked.document);
    return true;
}

bool SceneLoader::load_scene(World& world, int index) {
    if (index < 0 || index >= scene_count()) {
        log::write("Scene " + std::to_string(index) + " is not in the scene list");
        return false;
    }
    auto cached = scenes_.find(index);
    if (cached == scenes_.end()) {
        Checked checked = check_file(
            world.registry(), scene_files_[static_cast<std::size_t>(index)], &world.assets());
        if (!checked.document) {
            log::write("Scene refused: " + checked.error);
            return false;
        }
        cached = scenes_.emplace(index, std::move(*checked.document)).first;
    }
    world.unload_all();
    build(world, cached->second);
    world.set_scene_index(index);
    log::write("Scene " + std::to_string(index) + " loaded");
    return true;
}

GameObject* SceneLoader::instantiate(World& world, std::string_view template_name,
                                     const glm::vec3& position, const glm::quat& rotation) {
    auto cached = templates_.find(template_name);
    if (cached == templates_.end()) {
        const std::filesystem::path file = template_dir_ / (std::string(template_name) + ".json");
        Checked checked = check_file(world.registry(), file, &world.assets());
        if (checked.document && checked.document->at("objects").size() != 1) {
            checked = {std::nullopt, file.string() + ": a template holds exactly one root object"};
        }
        if (!checked.document) log::write("Template refused: " + checked.error);
        cached =
            templates_
                .emplace(std::string(template_name), std::move(checked.document).value_or(nullptr))
                .first;
    }
    if (cached->second.is_null()) return nullptr;
    return build(world, cached->second, Pose{position, rotation}).front();
}

}  // namespace engine
