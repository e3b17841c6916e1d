#pragma once
// References that know when their target has been destroyed: to an object, to a component found
// on one, and the handles of a sprite and a sound clip.
#include <cstdint>
#include <memory>

namespace tt {

class Object;
class Component;

// Liveness token: a Ref holds a weak copy and sees the target die.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<char> token() const { return token_; }

  private:
    std::shared_ptr<char> token_;
};

// A reference to an object, or to a component found on an object, that knows when its target
// has been destroyed.
class RefBase {
  public:
    virtual ~RefBase() = default;
    Object* object() const { return life_.expired() ? nullptr : obj_; }
    // For component references: the component itself (nullptr for object references).
    virtual Component* component() const { return nullptr; }
    // Points at `o` (or at the first component of the wanted type on it). False when `o` does not
    // carry that type; the reference is then cleared.
    virtual bool assign(Object* o) = 0;
    // Points at exactly this component (used by cloning to keep the same component index).
    virtual bool assign_component(Component* c) { return false; }
    virtual const char* wanted_type() const = 0;
    void reset() {
        obj_ = nullptr;
        life_.reset();
    }
    explicit operator bool() const { return object() != nullptr; }

  protected:
    Object* obj_ = nullptr;
    std::weak_ptr<char> life_;
};

// Implemented in Object.h, where Object is complete.
std::weak_ptr<char> lifetime_of(const Object* o);
std::weak_ptr<char> lifetime_of(const Component* c);
Object* object_of(const Component* c);

template <class T>
class Ref;

template <>
class Ref<Object> : public RefBase {
  public:
    Ref() = default;
    Ref(Object* o) { assign(o); }  // NOLINT: a Ref stands in for a pointer
    bool assign(Object* o) override {
        obj_ = o;
        life_ = o ? lifetime_of(o) : std::weak_ptr<char>{};
        return true;
    }
    const char* wanted_type() const override { return "Object"; }
    Object* get() const { return object(); }
    Object* operator->() const { return object(); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
};

template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(T* c) { set(c); }  // NOLINT
    void set(T* c) {
        comp_ = c;
        obj_ = c ? object_of(c) : nullptr;
        comp_life_ = c ? lifetime_of(c) : std::weak_ptr<char>{};
        life_ = comp_life_;
    }
    bool assign(Object* o) override;  // defined in Object.h
    bool assign_component(Component* c) override {
        T* t = dynamic_cast<T*>(c);
        set(t);
        return t != nullptr;
    }
    Component* component() const override { return get(); }
    const char* wanted_type() const override { return T::kTypeName; }
    T* get() const { return comp_life_.expired() ? nullptr : comp_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    T* comp_ = nullptr;
    std::weak_ptr<char> comp_life_;
};

using ObjRef = Ref<Object>;

struct SpriteRef {
    int32_t id = -1;
    explicit operator bool() const { return id >= 0; }
    friend bool operator==(SpriteRef, SpriteRef) = default;
};

struct ClipRef {
    int32_t id = -1;
    explicit operator bool() const { return id >= 0; }
};

}  // namespace tt
