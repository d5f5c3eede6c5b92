/*
 * Appends entries to one process-wide list, which both resets walk to run each chosen entry's
 * stored callback.
 */
#include "platform/core/shared_values.h"

namespace engine {
namespace {

std::vector<SharedValues::Entry>& registered() {
    static std::vector<SharedValues::Entry> list;
    return list;
}

}  // namespace

void SharedValues::add(Entry entry) { registered().push_back(std::move(entry)); }

void SharedValues::reset_all() {
    for (const Entry& entry : registered()) entry.reset();
}

void SharedValues::reset_group(std::string_view group) {
    for (const Entry& entry : registered()) {
        // The match is exact, so an unknown group resets nothing.
        if (entry.group == group) entry.reset();
    }
}

// This is the live list: a later add() may invalidate iterators into it.
const std::vector<SharedValues::Entry>& SharedValues::entries() { return registered(); }

}  // namespace engine
