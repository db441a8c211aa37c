#include "framework/resources.h"

namespace {

LANGID resourceLanguage = 0;

}  // namespace

std::string ModuleFileName(HMODULE module) {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A full buffer may hold a cut path; only a shorter result is whole.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string ProgramDirectory() {
    std::string path = ModuleFileName(nullptr);
    const std::size_t backslash = path.rfind('\\');
    if (backslash == std::string::npos) return {};
    path.resize(backslash + 1);
    return path;
}

void SetResourceLanguage(LANGID language) { resourceLanguage = language; }

LANGID ResourceLanguage() { return resourceLanguage; }

HRSRC FindProgramResource(LPCSTR type, LPCSTR name) {
    HMODULE program = GetModuleHandleA(nullptr);
    if (resourceLanguage != 0) {
        if (HRSRC found = FindResourceExA(program, type, name, resourceLanguage)) return found;
    }
    return FindResourceA(program, name, type);
}

std::string LoadResourceString(UINT id) {
    // Strings are stored sixteen to a block, each as a length and UTF-16 text.
    HMODULE program = GetModuleHandleA(nullptr);
    HRSRC block = FindProgramResource(RT_STRING, MAKEINTRESOURCEA(id / 16 + 1));
    if (block == nullptr) return {};
    HGLOBAL loaded = LoadResource(program, block);
    const auto* words = static_cast<const WCHAR*>(LockResource(loaded));
    if (words == nullptr) return {};
    const WCHAR* end = words + SizeofResource(program, block) / sizeof(WCHAR);
    for (UINT skip = id % 16; skip > 0 && words < end; --skip) words += 1 + *words;
    if (words >= end || *words == 0 || words + 1 + *words > end) return {};
    const int wideLength = *words;
    const WCHAR* text = words + 1;
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, wideLength, narrow.data(), length, nullptr, nullptr);
    return narrow;
}
