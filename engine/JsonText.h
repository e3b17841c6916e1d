#pragma once
// Reading the JSON of a data file. Nesting is bounded before the parser sees the text: no file
// of the game nests deeper than a few dozen levels, while copying, dumping or freeing a value
// recurses once per level, so a file nested a hundred thousand deep would end the game on a
// stack overflow. A syntax error gives the line and column of the fault and the parser's reason.
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace tt {

// Objects and arrays inside one another, counting the outermost.
constexpr int kMaxJsonDepth = 256;

struct JsonFault {
    int line = 0, column = 0;
    std::string message;
};

std::optional<nlohmann::json> parse_json(const std::string& text, JsonFault& fault);

// 1-based line and column of a byte offset.
std::pair<int, int> line_column(const std::string& text, size_t offset);

// "file:line:column: /pointer: message", the one shape of every data error.
std::string located(const std::string& file, int line, int column, const std::string& pointer,
                    const std::string& message);

}  // namespace tt
