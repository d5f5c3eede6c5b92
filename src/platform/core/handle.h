#pragma once

#include <memory>

namespace engine {

// Each scene object and component owns one of these; handles share it so they
// can tell when the target has gone without ever touching freed memory.
using LifeToken = std::shared_ptr<bool>;

inline LifeToken make_life_token() { return std::make_shared<bool>(true); }

// A reference to a scene object or component that reads as empty once the
// target is destroyed. Cheap to copy; never dangles.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target, LifeToken token) : target_(target), token_(std::move(token)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : target_(other.target_), token_(other.token_) {}

    T* get() const { return token_ && *token_ ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }

private:
    template <class U>
    friend class Handle;
    T* target_ = nullptr;
    LifeToken token_;
};

}  // namespace engine
