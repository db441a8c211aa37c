#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lumitel::files {

// What becomes of a file that is there already.
enum class Existing {
    Replace,  // the new file takes its place in one step
    Keep,     // it is never replaced, not even when it appears while this runs
};

enum class OutputResult { Written, Exists, Failed, CheckFailed };

struct OutputOutcome {
    OutputResult result = OutputResult::Failed;
    std::string why;  // the system's reason or the check's answer; empty when written
};

// Every file the tool writes goes this way: the bytes go to a new
// temporary file in the same folder, are flushed to the disk, then check
// (if given) looks at the temporary file by its path, and only when all of
// that went well is the file moved to its name. Whatever fails, the
// temporary file is removed and a file of that name is as it was. A
// target that is no plain file (a device, a pipe) is written directly.
OutputOutcome WriteOutputFile(
    const std::string& path, std::string_view bytes, Existing existing,
    const std::function<std::string(const std::string& temporary)>& check = {});

// True when something, of whatever kind, stands at the path.
bool PathExists(const std::string& path);

}  // namespace lumitel::files
