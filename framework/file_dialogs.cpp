/*
 * Shows the platform's Open and Save dialogs and turns drops and the command line into lists of
 * wide strings. Both Ask functions build a FileDialog, add their own flag, and read Chosen only
 * after the call succeeds. The OPENFILENAMEW inside points into that object and into the caller's
 * title and types, so all of them must outlive the call.
 */
#include "framework/file_dialogs.h"

#include <commdlg.h>
#include <shellapi.h>

namespace {

// The longest path the wide calls take, with its terminator.
constexpr std::size_t PathBufferLength = 32768;

// "Name\0*.csv;*.xml\0...\0\0", as the dialogs take their filter.
std::wstring FilterText(const std::vector<FileType>& types) {
    std::wstring filter;
    for (const FileType& type : types) {
        filter += type.name;
        filter += L'\0';
        filter += type.patterns;
        filter += L'\0';
    }
    // Closes the list after the last pair. With no types, this null and the string's own
    // terminator still make the double null of an empty list.
    filter += L'\0';
    return filter;
}

// Must stay where it was built: the dialog structure points at this object's own filter and path,
// and a copy would still point at the first one's.
struct FileDialog {
    OPENFILENAMEW dialog{};
    std::wstring filter;
    std::wstring path;

    FileDialog(HWND owner, const std::wstring& title, const std::vector<FileType>& types,
               std::size_t type, const std::wstring& name)
        : filter(FilterText(types)), path(name) {
        // The name offered stays at the front, and the nulls behind it end it and leave room for
        // the path that the dialog writes over it.
        path.resize(PathBufferLength, L'\0');
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = owner;
        dialog.lpstrFilter = filter.c_str();
        // The platform counts filters from 1, so type 0 becomes 1; AskFileToSave takes the 1 off
        // again.
        dialog.nFilterIndex = static_cast<DWORD>(type) + 1;
        dialog.lpstrFile = path.data();
        dialog.nMaxFile = static_cast<DWORD>(path.size());
        dialog.lpstrTitle = title.c_str();
        dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                       OFN_DONTADDTORECENT | OFN_ENABLESIZING;
        // The chosen type's own extension replaces this one (documented so).
        if (type < types.size() && !types[type].extension.empty()) {
            dialog.lpstrDefExt = types[type].extension.c_str();
        }
    }

    // The buffer up to the path's terminator.
    std::wstring Chosen() const { return path.substr(0, path.find(L'\0')); }
};

}  // namespace

std::optional<std::wstring> AskFileToOpen(HWND owner, const std::wstring& title,
                                          const std::vector<FileType>& types) {
    FileDialog open(owner, title, types, 0, L"");
    open.dialog.Flags |= OFN_FILEMUSTEXIST;
    // A failure of the dialog gives the same empty answer as a cancel.
    if (!GetOpenFileNameW(&open.dialog)) return std::nullopt;
    return open.Chosen();
}

std::optional<std::wstring> AskFileToSave(HWND owner, const std::wstring& title,
                                          const std::vector<FileType>& types, std::size_t& type,
                                          const std::wstring& name) {
    FileDialog save(owner, title, types, type, name);
    save.dialog.Flags |= OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&save.dialog)) return std::nullopt;
    // With three types, 1 to 3 become 0 to 2; an index outside that range leaves the caller's type
    // as it was.
    if (save.dialog.nFilterIndex >= 1 && save.dialog.nFilterIndex <= types.size()) {
        type = save.dialog.nFilterIndex - 1;
    }
    return save.Chosen();
}

std::vector<std::wstring> TakeDroppedFiles(HDROP drop) {
    std::vector<std::wstring> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Read by its length: a path may pass MAX_PATH.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The length leaves out the terminator, but the copy writes one: a path of 300 letters
        // needs 301, and the resize below cuts back to 300. A failed copy gives 0 and the entry is
        // skipped.
        std::wstring file(static_cast<std::size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, file.data(), length + 1);
        file.resize(copied);
        if (!file.empty()) files.push_back(file);
    }
    // Frees the drop's memory, so it comes after the last query, and the caller must not use the
    // handle again.
    DragFinish(drop);
    return files;
}

std::vector<std::wstring> CommandLineArguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> result;
    if (arguments == nullptr) return result;
    // Argument 0 is the program's own name. The strings are copied because the array and its text
    // are one block, freed next.
    for (int i = 1; i < count; ++i) result.emplace_back(arguments[i]);
    LocalFree(arguments);
    return result;
}
