/*
 * Keeps one factory per name in a map: both add overloads fill it, a later add under the same name
 * replaces the earlier one, and create runs the factory it finds.
 */
#pragma once
// Component types by name, for the scene data and for cloning.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Object.h"

namespace tt {

class Registry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    template <class T>
    void add() {
        factories_[T::kTypeName] = [] { return std::make_unique<T>(); };
    }
    void add(const std::string& name, Factory f) { factories_[name] = std::move(f); }
    // An unknown name gives nullptr, which the scene loader reports as an unknown component type.
    std::unique_ptr<Component> create(const std::string& name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : it->second();
    }
    bool has(const std::string& name) const { return factories_.count(name) != 0; }
    const std::map<std::string, Factory>& all() const { return factories_; }

  private:
    std::map<std::string, Factory> factories_;
};

}  // namespace tt
