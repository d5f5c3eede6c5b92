/*
 * Looks shared assets up by kind and name, asking the kind's loader on a miss and keeping what it
 * returns, so that later finds share one object. Assets put in directly are found first and need
 * no loader.
 */
#include "platform/core/assets.h"

namespace engine {

void AssetLibrary::add_kind(std::string kind, Loader loader) {
    loaders_[std::move(kind)] = std::move(loader);
}

void AssetLibrary::add(std::string_view kind, std::string_view name, std::shared_ptr<void> asset) {
    cache_[{std::string(kind), std::string(name)}] = std::move(asset);
}

std::shared_ptr<void> AssetLibrary::find(std::string_view kind, std::string_view name,
                                         std::string* error) const {
    const std::pair<std::string, std::string> key{std::string(kind), std::string(name)};
    if (const auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
    const auto loader = loaders_.find(kind);
    std::string problem;
    std::shared_ptr<void> asset;
    if (loader == loaders_.end()) {
        problem = "no " + std::string(kind) + " assets are available";
    } else {
        asset = loader->second(name, problem);
        if (!asset && problem.empty())
            problem = "no " + std::string(kind) + " named \"" + key.second + "\"";
    }
    // A failure is not cached, so the next find asks the loader again. On success `error` is left
    // untouched.
    if (!asset) {
        if (error) *error = problem;
        return nullptr;
    }
    cache_.emplace(key, asset);
    return asset;
}

}  // namespace engine
