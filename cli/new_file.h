#pragma once

#include <string>
#include <string_view>

namespace lumitel::cli {

enum class NewFileResult { Written, Exists, Failed };

// Creates the file only if nothing is there yet (never overwrites, not
// even a file made a moment ago by someone else) and writes the bytes; on a
// failed write the partial file is removed again.
NewFileResult WriteNewFile(const std::string& path, std::string_view bytes);

// Removes a file this program created.
void RemoveCreatedFile(const std::string& path);

}  // namespace lumitel::cli
