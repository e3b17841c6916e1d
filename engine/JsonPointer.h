#pragma once
// The loader's words for a place in a data file and for a value found there.
#include <string>

#include <nlohmann/json.hpp>

namespace tt {

// A key as one token of a JSON pointer ("a/b" -> "a~1b").
std::string escape_token(const std::string& s);
// A value in a few words, for "expected ..., found <this>".
std::string describe_value(const nlohmann::json& v);

}  // namespace tt
