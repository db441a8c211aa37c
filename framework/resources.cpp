/*
 * Locates the program on disk and reads its texts from its resources. A string request goes
 * through FindProgramResource to a table block, LoadWideResourceString decodes that block, and the
 * result is narrowed or has its numbered places filled. The lookups share one language setting,
 * read anew each time, so a change leaves texts already returned as they are.
 */
#include "framework/resources.h"

#include "framework/wide_text.h"
#include "framework/win_app.h"

namespace {

LANGID resourceLanguage = 0;

}  // namespace

std::wstring ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A full buffer may hold a cut path; only a shorter result is whole.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // A path of exactly 260 characters needs this second round: its terminator does not fit
        // the first buffer.
        path.resize(path.size() * 2);
    }
}

std::wstring ProgramDirectory() {
    std::wstring path = ModuleFileName(nullptr);
    const std::size_t backslash = path.rfind(L'\\');
    if (backslash == std::wstring::npos) return {};
    path.resize(backslash + 1);
    return path;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(ExtendedLengthPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void SetResourceLanguage(LANGID language) { resourceLanguage = language; }

LANGID ResourceLanguage() { return resourceLanguage; }

HRSRC FindProgramResource(LPCSTR type, LPCSTR name) {
    HMODULE program = AppInstanceHandle();
    if (resourceLanguage != 0) {
        // FindResourceExA takes the type before the name, FindResourceA below the name before the
        // type.
        if (HRSRC found = FindResourceExA(program, type, name, resourceLanguage)) return found;
    }
    return FindResourceA(program, name, type);
}

std::wstring LoadWideResourceString(UINT id) {
    // Strings are stored sixteen to a block, each as a length and UTF-16 text.
    HMODULE program = AppInstanceHandle();
    // Id 37 is in block 37 / 16 + 1 = 3, behind 37 % 16 = 5 other strings.
    HRSRC block = FindProgramResource(RT_STRING, MAKEINTRESOURCEA(id / 16 + 1));
    if (block == nullptr) return {};
    HGLOBAL loaded = LoadResource(program, block);
    const auto* words = static_cast<const WCHAR*>(LockResource(loaded));
    if (words == nullptr) return {};
    const WCHAR* end = words + SizeofResource(program, block) / sizeof(WCHAR);
    for (UINT skip = id % 16; skip > 0 && words < end; --skip) words += 1 + *words;
    // The bounds test comes first because *words may be read only inside the block. A zero length
    // marks an id without text; no other language is tried for it.
    if (words >= end || *words == 0 || words + 1 + *words > end) return {};
    return std::wstring(words + 1, *words);
}

std::string LoadResourceString(UINT id) { return Windows1252From(LoadWideResourceString(id)); }

std::wstring FormatText(std::wstring_view pattern, const std::vector<std::wstring>& arguments) {
    std::wstring text;
    // One pass: an argument that holds "%2" stays as it is.
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        std::size_t number = 0;
        std::size_t end = at + 1;
        while (pattern[at] == L'%' && end < pattern.size() && pattern[end] >= L'0' &&
               pattern[end] <= L'9') {
            number = number * 10 + static_cast<std::size_t>(pattern[end++] - L'0');
        }
        if (number >= 1 && number <= arguments.size()) {
            text += arguments[number - 1];
            // The loop's ++at then lands on the first character after the digits.
            at = end - 1;
        } else {
            // For a number without an argument only the percent sign is copied here; its digits
            // follow as plain characters.
            text += pattern[at];
        }
    }
    return text;
}

std::wstring FormatResourceString(UINT id, const std::vector<std::wstring>& arguments) {
    return FormatText(LoadWideResourceString(id), arguments);
}
