/*
 * Turns scene and template JSON into live objects in a World, in two stages: a document is first
 * checked as a whole, and only a document that passed is built. The checker gathers every object's
 * path before it looks at components, so references may point forwards, and the builder likewise
 * creates all objects and components before it assigns any field. Code after the check relies on
 * it and dereferences lookups without testing them again. Scenes replace the world's content,
 * while templates add one object tree at a given pose. Checked documents are cached by scene index
 * or template name.
 */
#include "platform/scene_io/scene_loader.h"

#include <set>

#include "platform/core/json_doc.h"
#include "platform/core/log.h"
#include "platform/core/string_hash.h"
#include "platform/os/paths.h"
#include "platform/os/read_file.h"

namespace engine {
namespace {

// What the checker knows about one path. When several objects share a path, `object` stays the
// first of them and only `count` grows.
struct ObjectEntry {
    JsonValue object;
    int count = 0;  // more than one: the path is ambiguous
};

// Thrown inside the checker only, caught in check_text.
struct Refusal {
    std::string message;
};

// The game scene is a few megabytes; a file far beyond that is not content of ours.
constexpr std::size_t kMaxSceneFileBytes = std::size_t{64} << 20;
// A refusal quotes names from the file; a message stays one readable line whatever they were.
constexpr std::size_t kMaxMessageBytes = 400;

bool is_vec3(const JsonValue& v) {
    return v.is_array() && v.size() == 3 && v[0].is_float() && v[1].is_float() && v[2].is_float();
}

// Reads three elements without testing them, so the value must have passed is_vec3 first, as
// collect sees to for position, euler and scale.
glm::vec3 to_vec3(const JsonValue& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Joins a name to its parent's path: "Door" under "House/Hall" gives "House/Hall/Door", and under
// an empty parent path just "Door". The checker, the template walk and the builder all use it, so
// a path that was checked is the same string the builder looks up later.
std::string child_path(std::string_view name, const std::string& parent_path) {
    std::string path;
    path.reserve(parent_path.size() + 1 + name.size());
    if (!parent_path.empty()) {
        path += parent_path;
        path += '/';
    }
    path += name;
    return path;
}

class Checker {
public:
    // The callback in `refs_` captures `this`, so a copied or moved Checker would still ask the
    // old one; check_text uses a single temporary. `refs_` also reads `assets_`, which works
    // because `assets_` is declared before it.
    Checker(const ClassRegistry& registry, const AssetLibrary* assets, std::string file)
        : registry_(registry),
          assets_(assets),
          file_(std::move(file)),
          refs_{[this](std::string_view p, std::type_index t) { return check_reference(p, t); },
                assets_} {}

    void check(const JsonValue& document) {
        if (!document.is_object()) refuse("", "the file must hold a JSON object");
        for (const auto& [key, value] : document.members()) {
            if (key != "objects") refuse("", "unknown key \"" + std::string(key) + "\"");
        }
        const auto objects = document.find("objects");
        if (!objects || !objects->is_array()) {
            refuse("", "\"objects\" must be a list of objects");
        }
        // All objects must be collected before the first component is checked: a field may refer
        // to an object further down the file, and its path has to be in `paths_` by then.
        for (const JsonValue object : objects->elements()) collect(object, "");
        for (const auto& [object, path] : collected_) check_components(object, *path);
    }

private:
    // Throws out of any depth of recursion, so the first problem found ends the check. The message
    // reads like: level.json: object "House/Door": unknown key "colour". An empty path leaves the
    // object part out, for faults of the document itself.
    [[noreturn]] void refuse(const std::string& path, const std::string& what) const {
        std::string message = file_;
        if (!path.empty()) message += ": object \"" + path + "\"";
        throw Refusal{message + ": " + what};
    }

    // First pass: the shape of every object, and the paths references may use.
    void collect(const JsonValue& object, const std::string& parent_path) {
        // Until the object's own name is known to be good, a fault can only be placed at its
        // parent, or at "(root)" for a top-level object.
        const std::string where = parent_path.empty() ? "(root)" : parent_path;
        if (!object.is_object()) refuse(where, "an object must be a JSON object");
        const auto name = object.find("name");
        if (!name || !name->is_string() || name->string().empty()) {
            refuse(where, "every object needs a non-empty \"name\"");
        }
        // The slash separates the steps of a path. A root object named "A/B" would otherwise have
        // the same path as a child B of A.
        if (name->string().find('/') != std::string_view::npos) {
            refuse(where, "the name \"" + name->get<std::string>() + "\" may not contain '/'");
        }
        const std::string path = child_path(name->string(), parent_path);
        std::optional<JsonValue> children;
        for (const auto& [key, value] : object.members()) {
            if (key == "name") continue;
            bool ok = true;
            if (key == "tag") {
                ok = value.is_string();
            } else if (key == "layer") {
                ok = value.is_int();
                // The range is tested only once the value is known to be an integer; a value of
                // another type falls through to the wrong type message below.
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
                // Only remembered here. The children are visited after the loop, once this
                // object's other keys have passed and it is registered, so parents come before
                // their children in `collected_`.
                children = value;
            } else {
                refuse(path, "unknown key \"" + std::string(key) + "\"");
            }
            if (!ok) refuse(path, "\"" + std::string(key) + "\" has the wrong type");
        }
        // A repeated path is not refused here: try_emplace keeps the first object, and the count
        // goes to 2. Two siblings named "Lamp" are fine as long as nothing refers to them by path;
        // check_reference refuses the reference instead.
        const auto entry = paths_.try_emplace(path, ObjectEntry{object}).first;
        ++entry->second.count;
        collected_.emplace_back(object, &entry->first);
        if (children) {
            for (const JsonValue child : children->elements()) collect(child, path);
        }
    }

    // Returns an empty string when the reference holds, otherwise the problem in words. A
    // `required` type of void accepts an object with any components or none. Any other type must
    // match a component's registered type exactly, so a component of a derived class does not
    // satisfy a reference to its base.
    std::string check_reference(std::string_view path, std::type_index required) const {
        const auto found = paths_.find(path);
        if (found == paths_.end()) return "reference to nothing: \"" + std::string(path) + "\"";
        if (found->second.count > 1) {
            return "ambiguous reference: several objects have the path \"" + std::string(path) +
                   "\"";
        }
        if (required == typeid(void)) return "";
        const ClassInfo* wanted = registry_.find(required);
        if (const auto components = found->second.object.find("components")) {
            for (const auto& [class_name, fields] : components->members()) {
                const ClassInfo* info = registry_.find(class_name);
                // An unknown class name is passed over here, since check_components refuses it
                // when it reaches the object that holds it.
                if (info && info->type == required) return "";
            }
        }
        return "\"" + std::string(path) + "\" has no " + (wanted ? wanted->name : "such") +
               " component";
    }

    // A control's target, component class and operation must meet: an object
    // with that component, whose class has that operation.
    void check_binding(const std::string& path, std::string_view class_name,
                       const BindingInfo& binding, const JsonValue& fields) const {
        const std::string where = "component \"" + std::string(class_name) + "\"";
        // Missing, not a string and empty are all refused alike, so a control cannot be left half
        // bound. The returned view outlives the local value because it points into the document's
        // text.
        auto text_of = [&](const std::string& field) -> std::string_view {
            const auto value = fields.find(field);
            if (!value || !value->is_string() || value->string().empty()) {
                refuse(path, where + ": \"" + field + "\" must name what the control calls");
            }
            return value->string();
        };
        const std::string_view target = text_of(binding.target_field);
        const std::string_view component = text_of(binding.component_field);
        const std::string_view operation = text_of(binding.operation_field);
        const ClassInfo* info = registry_.find(component);
        if (!info) {
            refuse(path, where + ": unknown component class \"" + std::string(component) + "\"");
        }
        // Without an argument field, the default CallArgument goes to check_call, which then
        // decides whether the operation can be called that way.
        CallArgument argument;
        if (const auto given = fields.find(binding.argument_field)) {
            if (!FieldCodec<CallArgument>::check(*given, {}).empty()) {
                refuse(path, where + ": \"" + binding.argument_field +
                                 "\" must be a number that fits a float, true or false");
            }
            FieldCodec<CallArgument>::assign(argument, *given, {});
        }
        if (const std::string problem = check_call(*info, operation, argument); !problem.empty()) {
            refuse(path, where + ": " + problem);
        }
        const JsonValue target_object = paths_.find(target)->second.object;  // a checked reference
        if (const auto components = target_object.find("components");
            components && components->contains(component)) {
            return;
        }
        refuse(path, where + ": \"" + std::string(target) + "\" has no " + std::string(component) +
                         " to call " + std::string(operation));
    }

    static std::string where(std::string_view class_name, std::string_view field_name) {
        return "component \"" + std::string(class_name) + "\", field \"" + std::string(field_name) +
               "\"";
    }

    // Second pass, object by object: components, fields and bindings.
    void check_components(const JsonValue& object, const std::string& path) {
        if (const auto components = object.find("components")) {
            for (const auto& [class_name, fields] : components->members()) {
                const ClassInfo* info = registry_.find(class_name);
                if (!info) {
                    refuse(path, "unknown component class \"" + std::string(class_name) + "\"");
                }
                if (!fields.is_object()) {
                    refuse(path, "component \"" + std::string(class_name) +
                                     "\" must hold an object of fields");
                }
                for (const auto& [field_name, value] : fields.members()) {
                    // Fields are looked up from the file's side, so a misspelt name is refused,
                    // while a field the file leaves out is not reported by this loop.
                    const FieldInfo* field = info->field(field_name);
                    if (!field) refuse(path, where(class_name, field_name) + ": unknown field");
                    const std::string problem = field->check(value, refs_);
                    if (!problem.empty()) {
                        refuse(path, where(class_name, field_name) + " (" + field->type_name +
                                         "): " + problem);
                    }
                }
                // Bindings come after all fields of the component, since check_binding builds on
                // the target having passed as a reference. An empty `list_field` means the
                // component itself is one control. Otherwise each list item is one: a list of
                // three gives three calls, and a missing or empty list gives none.
                for (const BindingInfo& binding : info->bindings) {
                    if (binding.list_field.empty()) {
                        check_binding(path, class_name, binding, fields);
                        continue;
                    }
                    // Each item was checked by its field as an object of the three.
                    if (const auto list = fields.find(binding.list_field)) {
                        for (const JsonValue item : list->elements())
                            check_binding(path, class_name, binding, item);
                    }
                }
            }
        }
    }

    const ClassRegistry& registry_;
    const AssetLibrary* assets_;
    std::string file_;
    FieldChecks refs_;
    // Keyed by full path. `collected_` points at these keys, so entries must not be erased while
    // the second pass runs.
    StringMap<ObjectEntry> paths_;
    // Every object in file order with its path (a key of paths_, which stays put).
    std::vector<std::pair<JsonValue, const std::string*>> collected_;
};

// One place a document names a template its component instantiates.
struct TemplateUse {
    // The path is put together during the walk and so is owned here. The views below are not, and
    // the document must outlive them.
    std::string object_path;
    std::string_view class_name;
    std::string_view field_name;
    std::string_view template_name;
};

// Walks one object and then its children, parents first. It needs a checked document: the name,
// the class and the field are all dereferenced without a test.
void collect_template_uses(const ClassRegistry& registry, const JsonValue& object,
                           const std::string& parent_path, std::vector<TemplateUse>& uses) {
    const std::string path = child_path(object.find("name")->string(), parent_path);
    if (const auto components = object.find("components")) {
        for (const auto& [class_name, fields] : components->members()) {
            const ClassInfo* info = registry.find(class_name);
            for (const auto& [field_name, value] : fields.members()) {
                // Only fields flagged as naming templates count. Such a field holds one name or a
                // list of names, and both forms go through `use`, which skips empty names because
                // they lead nowhere.
                if (!info->field(field_name)->names_templates) continue;
                // Structured bindings are not captured by every compiler we build with.
                auto use = [&, &component = class_name,
                            &field = field_name](const JsonValue& name) {
                    if (!name.string().empty()) {
                        uses.push_back({path, component, field, name.string()});
                    }
                };
                if (value.is_string()) use(value);
                for (const JsonValue name : value.elements()) use(name);
            }
        }
    }
    if (const auto children = object.find("children")) {
        for (const JsonValue child : children->elements())
            collect_template_uses(registry, child, path, uses);
    }
}

// Every template a checked document names, in file order.
std::vector<TemplateUse> template_uses(const ClassRegistry& registry, const JsonDoc& document) {
    std::vector<TemplateUse> uses;
    for (const JsonValue object : document.root().find("objects")->elements())
        collect_template_uses(registry, object, "", uses);
    return uses;
}

// Builds one checked document, in two steps: create for every root, then attach_components once.
// `built` pairs each JSON object with its game object for the second step, and `by_path` resolves
// references between them.
struct Builder {
    World& world;
    StringMap<GameObject*> by_path;
    std::vector<std::pair<JsonValue, GameObject*>> built;

    // Creates the object and its whole subtree, without components. Values are read with no type
    // tests because collect has made them. The keys may stand in any order in the file, so
    // "active" and "children" are held back until the loop is over.
    GameObject& create(const JsonValue& object, GameObject* parent,
                       const std::string& parent_path) {
        const std::string_view name = object.find("name")->string();
        GameObject& o =
            world.create_object(std::string(name), parent ? &parent->transform() : nullptr);
        std::string path = child_path(name, parent_path);
        built.emplace_back(object, &o);
        Transform& t = o.transform();
        bool active = true;
        std::optional<JsonValue> children;
        for (const auto& [key, value] : object.members()) {
            if (key == "tag") {
                o.set_tag(value.get<std::string>());
            } else if (key == "layer") {
                o.set_layer(value.get<int>());
            } else if (key == "position") {
                t.set_local_position(to_vec3(value));
            } else if (key == "euler") {
                t.set_local_euler(to_vec3(value));
            } else if (key == "scale") {
                t.set_local_scale(to_vec3(value));
            } else if (key == "active") {
                active = value.get<bool>();
            } else if (key == "children") {
                children = value;
            }
        }
        // Deactivate before any component attaches, so inactive objects do not wake.
        if (!active) o.set_active(false);
        if (children) {
            for (const JsonValue child : children->elements()) create(child, &o, path);
        }
        // Comes last because the children still need `path`, which is moved away here. For a
        // repeated path emplace keeps the object that was there first; the checker has refused
        // references to such paths.
        by_path.emplace(std::move(path), &o);
        return o;
    }

    // Two passes over the components: the first creates them all, the second assigns their fields.
    // With a single pass, a field that refers to a component on a later object would be resolved
    // before that component exists.
    void attach_components() {
        const ClassRegistry& registry = world.registry();
        std::vector<std::pair<Component*, JsonValue>> with_fields;
        for (auto& [object, o] : built) {
            const auto components = object.find("components");
            if (!components) continue;
            for (const auto& [class_name, fields] : components->members()) {
                Component& c = registry.find(class_name)->create(*o);
                with_fields.emplace_back(&c, fields);
            }
        }
        const FieldLinks resolve{[this](std::string_view path) -> GameObject* {
                                     const auto found = by_path.find(path);
                                     return found == by_path.end() ? nullptr : found->second;
                                 },
                                 &world.assets()};
        for (auto& [c, fields] : with_fields) {
            for (const auto& [field_name, value] : fields.members()) {
                c->class_info()->field(field_name)->assign(*c, value, resolve);
            }
        }
    }
};

}  // namespace

SceneLoader::SceneLoader(std::vector<std::filesystem::path> scene_files,
                         std::filesystem::path template_dir)
    : scene_files_(std::move(scene_files)), template_dir_(std::move(template_dir)) {}

// Returns either a document with an empty error or no document with the reason, so callers test
// `document` alone. The temporary Checker is gone before the document is moved out, and with it
// every value that pointed into it.
SceneLoader::Checked SceneLoader::check_text(const ClassRegistry& registry, const std::string& text,
                                             const std::string& file_label,
                                             const AssetLibrary* assets) {
    // Nesting is bounded here, so the checker's and builder's recursion over children is too.
    JsonParse<JsonDoc> parsed = parse_json_doc(text);
    if (!parsed.document) return {std::nullopt, file_label + ": " + clip_text(parsed.error, 160)};
    try {
        Checker(registry, assets, file_label).check(parsed.document->root());
    } catch (const Refusal& refusal) {
        return {std::nullopt, clip_text(refusal.message, kMaxMessageBytes)};
    }
    return {std::move(parsed.document), ""};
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

// Needs a checked document, as "objects" is dereferenced untested.
std::size_t SceneLoader::root_count(const JsonDoc& document) {
    return document.root().find("objects")->size();
}

// The document must have been checked. Returns the root objects in file order, which may be an
// empty list. Creation and field assignment both happen inside the one construction scope.
std::vector<GameObject*> SceneLoader::build(World& world, const JsonDoc& document,
                                            const std::optional<Pose>& first_root_pose) {
    World::ConstructionScope scope(world);
    Builder builder{world, {}, {}};
    std::vector<GameObject*> roots;
    for (const JsonValue object : document.root().find("objects")->elements()) {
        roots.push_back(&builder.create(object, nullptr, {}));
    }
    // Placed between creating and attaching, so the root already stands at its final pose when
    // components are attached and their fields assigned. Only the first root is moved; its scale
    // stays as the file gave it.
    if (first_root_pose && !roots.empty()) {
        roots.front()->transform().set_position(first_root_pose->position);
        roots.front()->transform().set_rotation(first_root_pose->rotation);
    }
    builder.attach_components();
    return roots;
}

// The check comes before unload_all, so a refused file leaves the current world as it was. Unlike
// load_scene, this neither caches the document nor sets the scene index.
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
    // A scene is read and checked on its first load only, so later edits to its file are not
    // picked up by this loader. A refusal is not cached: the next call reads the file again.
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

// Caches refusals as well as documents, so each name is read at most once. Callers hold the
// returned reference while further calls add entries, so the map must keep its entries in place.
const SceneLoader::Checked& SceneLoader::checked_template(World& world, std::string_view name) {
    auto cached = checked_templates_.find(name);
    if (cached == checked_templates_.end()) {
        const std::filesystem::path file = template_dir_ / (std::string(name) + ".json");
        Checked checked =
            is_plain_file_name(name)
                ? check_file(world.registry(), file, &world.assets())
                : Checked{std::nullopt, "\"" + clip_text(name) +
                                            "\" is not a template name (a "
                                            "file name in " +
                                            template_dir_.string() + ", without the .json)"};
        // instantiate poses and returns a single object, so none or several roots would leave it
        // without a clear result.
        if (checked.document && root_count(*checked.document) != 1) {
            checked = {std::nullopt, file.string() + ": a template holds exactly one root object"};
        }
        cached = checked_templates_.emplace(std::string(name), std::move(checked)).first;
    }
    return cached->second;
}

// Returns an empty string, or a message if instantiating `name` could lead to `name` again.
// Searches depth first through the templates each document names. If a names b, b names c and c
// names a, the message ends in a -> b -> c -> a. The document of `name` must already have passed
// its check, since it is dereferenced below.
std::string SceneLoader::self_instantiation(World& world, const std::string& name) {
    const ClassRegistry& registry = world.registry();
    std::set<std::string, std::less<>> seen;
    std::vector<std::string_view> chain;
    // Whether `from` leads back to `name`; `chain` then holds the way there.
    auto leads_back = [&](std::string_view from, auto& self) -> bool {
        const Checked& checked = checked_template(world, from);
        if (!checked.document) return false;  // refused on its own when instantiated
        for (const TemplateUse& use : template_uses(registry, *checked.document)) {
            chain.push_back(use.template_name);
            if (use.template_name == name) return true;
            // Each template is entered once, which ends the walk even on a loop that does not pass
            // through `name`. With a naming b, and b and c naming each other, a passes; b and c
            // are refused when they are instantiated themselves.
            if (seen.emplace(use.template_name).second && self(use.template_name, self)) {
                return true;
            }
            // A dead end is taken off again, so on success `chain` holds just the route that led
            // back.
            chain.pop_back();
        }
        return false;
    };
    for (const TemplateUse& use :
         template_uses(registry, *checked_template(world, name).document)) {
        // Starts a fresh route for each use. A template that names itself directly is caught by
        // the first comparison below, giving a -> a, without entering the walk.
        chain.assign({name, use.template_name});
        const bool back = use.template_name == name || (seen.emplace(use.template_name).second &&
                                                        leads_back(use.template_name, leads_back));
        if (!back) continue;
        std::string way;
        for (const std::string_view step : chain)
            way += (way.empty() ? "" : " -> ") + std::string(step);
        return clip_text((template_dir_ / (name + ".json")).string() + ": object \"" +
                             use.object_path + "\": component \"" + std::string(use.class_name) +
                             "\", field \"" + std::string(use.field_name) +
                             "\": the template instantiates itself (" + way + ")",
                         kMaxMessageBytes);
    }
    return "";
}

GameObject* SceneLoader::instantiate(World& world, std::string_view template_name,
                                     const glm::vec3& position, const glm::quat& rotation) {
    // The verdict is kept per name, with null for a refused template, so the checks run and the
    // refusal is logged only the first time. Later calls for a refused name return null without a
    // message. The stored pointer refers to the document held in `checked_templates_`, which
    // therefore must not drop or replace entries.
    auto decided = templates_.find(template_name);
    if (decided == templates_.end()) {
        const Checked& checked = checked_template(world, template_name);
        const std::string error = checked.document
                                      ? self_instantiation(world, std::string(template_name))
                                      : checked.error;
        if (!error.empty()) log::write("Template refused: " + error);
        decided =
            templates_
                .emplace(std::string(template_name), error.empty() ? &*checked.document : nullptr)
                .first;
    }
    if (!decided->second) return nullptr;
    // There is a front element because checked_template accepts only documents with exactly one
    // root.
    return build(world, *decided->second, Pose{position, rotation}).front();
}

}  // namespace engine
