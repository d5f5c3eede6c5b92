#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Shared content that scene files name rather than contain: materials,
// sounds, fonts. Each kind has a loader that finds an asset by name the first
// time it is asked for; the asset is then shared by everyone who names it.
class AssetLibrary {
public:
    // Returns the asset, or null and says why in `error`.
    using Loader = std::function<std::shared_ptr<void>(std::string_view name, std::string& error)>;

    void add_kind(std::string kind, Loader loader);
    void add(std::string_view kind, std::string_view name, std::shared_ptr<void> asset);

    // Null (with `error` set, when given) if the kind or the asset is unknown.
    std::shared_ptr<void> find(std::string_view kind, std::string_view name,
                               std::string* error = nullptr) const;

    // T names its kind in `static constexpr const char* kAssetKind`.
    template <class T>
    std::shared_ptr<T> get(std::string_view name) const {
        return std::static_pointer_cast<T>(find(T::kAssetKind, name));
    }

private:
    std::map<std::string, Loader, std::less<>> loaders_;
    mutable std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache_;
};

}  // namespace engine
