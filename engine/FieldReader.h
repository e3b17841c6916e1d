#pragma once
// The loader's field reader: scene data into the fields a component describes.
#include <string>

#include <nlohmann/json.hpp>

#include "Fields.h"
#include "Math.h"

namespace tt {

class Component;
class Engine;
class Object;
class Validation;

// What the reader needs of the loader: the engine, where errors go, and how a path in the data
// finds an object.
class FieldReaderHost {
  public:
    virtual ~FieldReaderHost() = default;
    virtual Engine& engine() = 0;
    virtual void fail(const std::string& file, const std::string& pointer,
                      const std::string& message) = 0;
    virtual Object* resolve(Object* owner, const std::string& path) = 0;
};

// Reads `fields` (an object of field values, at `pointer` in `file`) into what `component`
// describes; a key it does not describe is an error.
void read_fields(FieldReaderHost& host, Component& component, Object* owner,
                 const nlohmann::json* fields, const std::string& file, const std::string& pointer);

// Reports every reference or sprite that `component` describes as required and finds empty;
// true when there was one.
bool report_missing_required(Validation& v, Component& component);

// [x, y] or [x, y, z] (z = fill_z when left out), or one number for all three.
bool read_vec3(const nlohmann::json& v, Vec3& out, float fill_z);

}  // namespace tt
