#pragma once
// Calls wired in the scene data, as a button's click.
#include <cstdint>
#include <string>
#include <vector>

#include "Ref.h"

namespace tt {

// A list of calls to named operations, wired in the scene data (a button's click, a tween's end,
// a link tap). Each call names a component on a target object and one of its operations.
struct BoundCall {
    enum class Arg : uint8_t { None, Object, String, Forwarded };
    Ref<Object> target;
    std::string component;  // the component's type name; empty: the first that has `op`
    std::string op;
    Arg arg = Arg::None;
    Ref<Object> object_arg;
    std::string string_arg;
};

class Binding {
  public:
    std::vector<BoundCall> calls;
    // Calls every bound operation; a call whose target died is skipped. `forwarded` fills the
    // argument of calls whose argument comes from the event (a link name).
    void invoke(const std::string* forwarded = nullptr) const;
    bool empty() const { return calls.empty(); }
};

}  // namespace tt
