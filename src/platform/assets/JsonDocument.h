// JSON text to a document without exceptions, refusing texts nested deeper than a limit:
// a hostile text of brackets would otherwise cost memory many times its own size.
// Thread-safe (JSON data assets are parsed on worker threads).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quodra {

class JsonDocument {
public:
    struct Result {
        nlohmann::json value;  // null on failure
        std::string error;     // "line 3, column 7: ..." or the depth refusal; empty on success

        bool Ok() const { return error.empty(); }
    };

    static Result Parse(std::string_view text, std::size_t maxDepth);
};

}  // namespace quodra
