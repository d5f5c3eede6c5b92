#include "platform/core/class_registry.h"

#include <cassert>

namespace engine {

const FieldInfo* ClassInfo::field(std::string_view field_name) const {
    for (const FieldInfo& f : fields) {
        if (f.name == field_name) return &f;
    }
    return nullptr;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    const auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

void ClassRegistry::insert(std::unique_ptr<ClassInfo> info) {
    assert(!find(info->name) && "a component class registers once");
    by_name_.emplace(info->name, info.get());
    by_type_.emplace(info->type, info.get());
    classes_.push_back(std::move(info));
}

}  // namespace engine
