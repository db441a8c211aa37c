#include "app/project_jobs.h"

#include <cstdint>
#include <sstream>
#include <utility>

#include "files/output_file.h"
#include "framework/wide_text.h"
#include "pronto/ir_formats.h"

namespace {

using lumitel::project::CodeRowOptions;
using lumitel::project::CodeRows;
using lumitel::project::EtsExport;

enum class Read { Whole, Failed, TooLarge };

// All bytes of a file by its wide path. Failed when it cannot be read (a
// folder, a file held open for writing by another program, a read error),
// TooLarge past MaxExportBytes, however the file grows while it is read.
Read ReadWholeFile(const std::wstring& path, std::string& bytes) {
    HANDLE file = CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Read::Failed;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        if (static_cast<std::uint64_t>(size.QuadPart) > lumitel::project::MaxExportBytes) {
            CloseHandle(file);
            return Read::TooLarge;
        }
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char buffer[1 << 16];
    DWORD got = 0;
    Read read = Read::Whole;
    for (;;) {
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            read = Read::Failed;
            break;
        }
        if (got == 0) break;
        if (bytes.size() + got > lumitel::project::MaxExportBytes) {
            read = Read::TooLarge;
            break;
        }
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return read;
}

std::wstring LastPart(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::unique_ptr<LoadedProject> LoadProject(const std::wstring& path) {
    auto loaded = std::make_unique<LoadedProject>();
    loaded->path = path;
    loaded->fileName = LastPart(path);
    std::string bytes;
    switch (ReadWholeFile(path, bytes)) {
        case Read::Whole:
            break;
        case Read::Failed:
            loaded->problem = LoadedProject::Problem::Unreadable;
            return loaded;
        case Read::TooLarge:
            loaded->problem = LoadedProject::Problem::NotRead;
            loaded->error = "the file is larger than " +
                            std::to_string(lumitel::project::MaxExportBytes >> 20) +
                            " MiB; not read";
            return loaded;
    }
    std::optional<EtsExport> exported = lumitel::project::ReadEtsExport(bytes, loaded->error);
    if (!exported) {
        loaded->problem = LoadedProject::Problem::NotRead;
        return loaded;
    }
    loaded->rows = lumitel::project::MakeCodeRows(*exported, {});
    loaded->valueTypes = lumitel::project::TypesTakingValues(*exported);
    if (loaded->rows.rows.empty() && loaded->valueTypes.empty()) {
        // No values could help: say what each address lacks, as ets does.
        loaded->problem = LoadedProject::Problem::NoCodes;
        for (const lumitel::project::SkippedAddress& skipped : loaded->rows.skipped) {
            loaded->error += lumitel::project::SkippedText(skipped) + '\n';
        }
    }
    loaded->exported = std::make_shared<const EtsExport>(std::move(*exported));
    return loaded;
}

std::unique_ptr<MadeRows> MakeRows(const EtsExport& exported, const CodeRowOptions& options) {
    auto made = std::make_unique<MadeRows>();
    made->rows = lumitel::project::MakeCodeRows(exported, options);
    return made;
}

std::unique_ptr<SavedCodes> SaveCodes(const SaveRequest& request) {
    auto saved = std::make_unique<SavedCodes>();
    saved->path = request.path;
    CodeRowOptions options = request.options;
    // The named formats take fewer characters; names are made unique in the
    // form they go out in, as ets makes them.
    options.documentNames = lumitel::IsDocumentFormat(request.batch.format);
    CodeRows made = lumitel::project::MakeCodeRows(*request.exported, options);
    std::vector<lumitel::project::CodeRow> rows;
    if (request.only) {
        for (std::size_t index : *request.only) {
            if (index < made.rows.size()) rows.push_back(std::move(made.rows[index]));
        }
    } else {
        rows = std::move(made.rows);
    }
    saved->codes = rows.size();

    // Whole or not at all, as lumitel-cli writes: a save that fails leaves
    // the file that was there as it was.
    std::string bytes;
    std::ostringstream errors;
    lumitel::project::WriteCodeRows(
        rows, request.batch,
        [&bytes](std::string_view part) {
            bytes += part;
            return true;
        },
        errors);
    const lumitel::files::OutputOutcome outcome = lumitel::files::WriteOutputFile(
        Utf8FromWide(request.path), bytes, lumitel::files::Existing::Replace);
    saved->written = outcome.result == lumitel::files::OutputResult::Written;
    // What the pipeline reports are rows it could not make.
    if (saved->written) saved->problems = errors.str();
    return saved;
}
