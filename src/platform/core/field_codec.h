#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/json_doc.h"
#include "platform/core/json_out.h"

namespace engine {

// What a field's check may ask of the file being loaded. `reference` answers
// whether a path leads to an object (carrying a component of `required`,
// unless that is void) with an empty string, or says what is wrong.
struct FieldChecks {
    // Must be set before a handle field is checked: the handle codecs call it for every string
    // value, and calling an empty std::function throws.
    std::function<std::string(std::string_view path, std::type_index required)> reference;
    const AssetLibrary* assets = nullptr;
};

// What a field's assignment links to: built objects by path, shared assets.
struct FieldLinks {
    // May return null for a path that leads nowhere; the handle codecs then leave the field empty.
    std::function<GameObject*(std::string_view path)> object;
    const AssetLibrary* assets = nullptr;
};

// How one C++ field type reads from scene JSON (check, then assign) and writes its value out
// (read, for state dumps). Only the project's own document view and writer appear here, so the
// component headers that include this stay clear of the JSON library.
template <class V>
struct FieldCodec;

namespace codec_detail {
inline std::string expect(bool ok, const char* what) {
    return ok ? "" : std::string("expected ") + what;
}
}  // namespace codec_detail

template <>
struct FieldCodec<float> {
    static std::string type_name() { return "float"; }
    static std::string check(const JsonValue& v, const FieldChecks&) {
        return codec_detail::expect(v.is_float(), "a number that fits a float");
    }
    static void assign(float& f, const JsonValue& v, const FieldLinks&) { f = v.get<float>(); }
    static void read(float f, JsonOut out) { out.set_float(f); }
};

template <>
struct FieldCodec<int> {
    static std::string type_name() { return "int"; }
    static std::string check(const JsonValue& v, const FieldChecks&) {
        return codec_detail::expect(v.is_int(), "a whole number that fits an int");
    }
    static void assign(int& i, const JsonValue& v, const FieldLinks&) { i = v.get<int>(); }
    static void read(int i, JsonOut out) { out.set_int(i); }
};

template <>
struct FieldCodec<bool> {
    static std::string type_name() { return "bool"; }
    static std::string check(const JsonValue& v, const FieldChecks&) {
        return codec_detail::expect(v.is_boolean(), "true or false");
    }
    static void assign(bool& b, const JsonValue& v, const FieldLinks&) { b = v.get<bool>(); }
    static void read(bool b, JsonOut out) { out.set_bool(b); }
};

template <>
struct FieldCodec<std::string> {
    static std::string type_name() { return "string"; }
    static std::string check(const JsonValue& v, const FieldChecks&) {
        return codec_detail::expect(v.is_string(), "a string");
    }
    static void assign(std::string& s, const JsonValue& v, const FieldLinks&) {
        s.assign(v.string());
    }
    static void read(const std::string& s, JsonOut out) { out.set_string(s); }
};

// Vectors and colours, written as arrays of N numbers.
template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using Vec = glm::vec<N, float, glm::defaultp>;
    static std::string type_name() { return "vector of " + std::to_string(N); }
    static std::string check(const JsonValue& v, const FieldChecks&) {
        bool ok = v.is_array() && v.size() == N;
        for (std::size_t i = 0; ok && i < N; ++i) ok = v[i].is_float();
        return codec_detail::expect(ok, N == 2   ? "an array of two numbers that fit a float"
                                        : N == 3 ? "an array of three numbers that fit a float"
                                                 : "an array of four numbers that fit a float");
    }
    static void assign(Vec& p, const JsonValue& v, const FieldLinks&) {
        for (int i = 0; i < N; ++i) p[i] = v[static_cast<std::size_t>(i)].get<float>();
    }
    static void read(const Vec& p, JsonOut out) {
        out.set_empty_array();
        for (int i = 0; i < N; ++i) out.append().set_float(p[i]);
    }
};

// A reference to a scene object, written as its path or null.
template <>
struct FieldCodec<Handle<GameObject>> {
    static std::string type_name() { return "reference to an object"; }
    static std::string check(const JsonValue& v, const FieldChecks& refs) {
        if (v.is_null()) return "";
        if (!v.is_string()) return "expected an object path or null";
        return refs.reference(v.string(), typeid(void));
    }
    static void assign(Handle<GameObject>& h, const JsonValue& v, const FieldLinks& refs) {
        GameObject* target = v.is_null() ? nullptr : refs.object(v.string());
        h = target ? target->handle() : Handle<GameObject>();
    }
    static void read(const Handle<GameObject>& h, JsonOut out) {
        if (h) {
            out.set_string(h->path());
        } else {
            out.set_null();
        }
    }
};

// A reference to a component, written as the path of the object carrying it.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Handle<T>> {
    static std::string type_name() { return "reference to a component"; }
    static std::string check(const JsonValue& v, const FieldChecks& refs) {
        if (v.is_null()) return "";
        if (!v.is_string()) return "expected an object path or null";
        return refs.reference(v.string(), typeid(T));
    }
    static void assign(Handle<T>& h, const JsonValue& v, const FieldLinks& refs) {
        GameObject* target = v.is_null() ? nullptr : refs.object(v.string());
        T* component = target ? target->get_component<T>() : nullptr;
        h = component ? component->template handle_as<T>() : Handle<T>();
    }
    static void read(const Handle<T>& h, JsonOut out) {
        if (h) {
            out.set_string(h->game_object().path());
        } else {
            out.set_null();
        }
    }
};

// A shared asset, written as its name or null. T names its kind in kAssetKind.
template <class T>
requires requires { T::kAssetKind; }
struct FieldCodec<std::shared_ptr<T>> {
    static std::string type_name() { return std::string(T::kAssetKind); }
    static std::string check(const JsonValue& v, const FieldChecks& refs) {
        if (v.is_null()) return "";
        if (!v.is_string()) return std::string("expected a ") + T::kAssetKind + " name or null";
        if (!refs.assets) return std::string("no ") + T::kAssetKind + " assets are available";
        std::string problem;
        refs.assets->find(T::kAssetKind, v.string(), &problem);
        return problem;
    }
    static void assign(std::shared_ptr<T>& asset, const JsonValue& v, const FieldLinks& refs) {
        asset = v.is_null() || !refs.assets ? nullptr : refs.assets->get<T>(v.string());
    }
    static void read(const std::shared_ptr<T>& asset, JsonOut out) {
        if (asset) {
            out.set_string(asset->name);
        } else {
            out.set_null();
        }
    }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static std::string type_name() { return "list of " + FieldCodec<V>::type_name(); }
    static std::string check(const JsonValue& v, const FieldChecks& refs) {
        if (!v.is_array()) return "expected a list";
        std::size_t i = 0;
        for (const JsonValue item : v.elements()) {
            std::string problem = FieldCodec<V>::check(item, refs);
            if (!problem.empty()) return "item " + std::to_string(i) + ": " + problem;
            ++i;
        }
        return "";
    }
    static void assign(std::vector<V>& list, const JsonValue& v, const FieldLinks& refs) {
        list.assign(v.size(), V{});
        std::size_t i = 0;
        for (const JsonValue item : v.elements()) FieldCodec<V>::assign(list[i++], item, refs);
    }
    static void read(const std::vector<V>& list, JsonOut out) {
        out.set_empty_array();
        for (const V& item : list) FieldCodec<V>::read(item, out.append());
    }
};

// An enumeration, written as its underlying number; the class checks its range.
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static std::string type_name() { return "enumeration number"; }
    static std::string check(const JsonValue& v, const FieldChecks&) {
        return codec_detail::expect(v.is_int(), "a whole number that fits an int");
    }
    static void assign(E& e, const JsonValue& v, const FieldLinks&) {
        e = static_cast<E>(v.get<int>());
    }
    static void read(E e, JsonOut out) { out.set_int(static_cast<int>(e)); }
};

}  // namespace engine

namespace engine {

// A JSON object whose every value is a V: the check of any named-values field.
template <class V>
std::string check_object_of(const JsonValue& v, const FieldChecks& refs) {
    if (!v.is_object()) return "expected an object";
    for (const auto& [key, item] : v.members()) {
        std::string problem = FieldCodec<V>::check(item, refs);
        // Stops at the first bad value and names its key, as in "speed: expected a number".
        if (!problem.empty()) return std::string(key) + ": " + problem;
    }
    return "";
}

// Named values, as a JSON object.
template <class V>
struct FieldCodec<std::map<std::string, V, std::less<>>> {
    static std::string type_name() { return "map of " + FieldCodec<V>::type_name(); }
    static std::string check(const JsonValue& v, const FieldChecks& refs) {
        return check_object_of<V>(v, refs);
    }
    static void assign(std::map<std::string, V, std::less<>>& map, const JsonValue& v,
                       const FieldLinks& refs) {
        map.clear();
        for (const auto& [key, item] : v.members()) {
            FieldCodec<V>::assign(map[std::string(key)], item, refs);
        }
    }
    static void read(const std::map<std::string, V, std::less<>>& map, JsonOut out) {
        out.set_empty_object();
        for (const auto& [key, item] : map) FieldCodec<V>::read(item, out.member(key));
    }
};

}  // namespace engine
