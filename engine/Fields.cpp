/*
 * Runs the calls wired in scene data, handing each to the first live component on its target that
 * fits the type name and has the operation.
 */
#include "Fields.h"

#include "Object.h"

namespace tt {

void Binding::invoke(const std::string* forwarded) const {
    // A call may destroy the object holding this binding: work on a copy.
    const std::vector<BoundCall> copy = calls;
    for (const BoundCall& call : copy) {
        Object* target = call.target.get();
        // Checked per call, as an earlier one may have destroyed this target.
        if (!target || target->destroyed()) continue;
        for (auto& comp : target->components()) {
            Component* c = comp.get();
            if (c->destroyed()) continue;
            if (!call.component.empty() && call.component != c->type_name()) continue;
            if (!c->ops().find(call.op)) continue;
            switch (call.arg) {
                case BoundCall::Arg::None:
                    c->call(call.op);
                    break;
                case BoundCall::Arg::Object:
                    c->call(call.op, call.object_arg.get());
                    break;
                case BoundCall::Arg::String:
                    c->call(call.op, call.string_arg);
                    break;
                case BoundCall::Arg::Forwarded:
                    c->call(call.op, forwarded ? *forwarded : std::string{});
                    break;
            }
            // Leaves the component loop: a call reaches one component at most, and the operation
            // may have changed the list being walked.
            break;
        }
    }
}

}  // namespace tt
