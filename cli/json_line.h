#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

namespace lumitel::cli {

using Json = nlohmann::ordered_json;

// One JSON object on a line of its own. Codes come from outside: bytes
// that are no UTF-8 are replaced rather than stop the output.
inline void WriteJsonLine(std::ostream& out, const Json& json) {
    out << json.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace lumitel::cli
