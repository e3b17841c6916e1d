#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace tt {
class Object;
class Component;
class Engine;
// "/Root/a/b": the absolute path of an object, as references are written.
std::string path_of(const Object* o);
nlohmann::json dump_component_fields(const Engine& e, Component& c);
}  // namespace tt
