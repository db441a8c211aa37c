#pragma once

// The project list's long work, done off the dialog's thread: reading an
// export, making its rows anew for other values or another filter, writing
// the codes to a file. Each job gets its inputs by value and runs through
// RunInBackground (framework/background_work.h).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "framework/background_work.h"
#include "project/project_codes.h"

// An export read and its rows made with no values and no filter.
struct LoadedProject {
    enum class Problem { None, Unreadable, NotRead, NoCodes };
    Problem problem = Problem::None;
    std::string error;      // the reader's message (UTF-8), or the skip lines for NoCodes
    std::wstring path;      // as given
    std::wstring fileName;  // the path's last part
    std::shared_ptr<const lumitel::project::EtsExport> exported;
    lumitel::project::CodeRows rows;
    std::vector<lumitel::DatapointType> valueTypes;  // the types the user can give values for
};

std::unique_ptr<LoadedProject> LoadProject(const std::wstring& path);

// The rows of an export for the values and filter given.
struct MadeRows {
    lumitel::project::CodeRows rows;
};

std::unique_ptr<MadeRows> MakeRows(const lumitel::project::EtsExport& exported,
                                   const lumitel::project::CodeRowOptions& options);

// The codes written as `lumitel-cli ets` writes them with the same options:
// every row, or the rows at `only` (their indices in the list).
struct SaveRequest {
    std::shared_ptr<const lumitel::project::EtsExport> exported;
    lumitel::project::CodeRowOptions options;
    std::optional<std::vector<std::size_t>> only;
    lumitel::BatchOptions batch;
    std::wstring path;
};

struct SavedCodes {
    bool written = false;
    std::size_t codes = 0;
    std::string problems;  // the rows that gave no code, one line each (UTF-8)
    std::wstring path;
};

std::unique_ptr<SavedCodes> SaveCodes(const SaveRequest& request);
