#pragma once

// Reads the fields of an extended dialog template (DLGTEMPLATEEX and its
// items) in their order, for the tests that check a built template.

#include <windows.h>

#include <cstring>
#include <string>

class DialogTemplateReader {
public:
    explicit DialogTemplateReader(const BYTE* bytes) : m_at(bytes), m_start(bytes) {}

    template <class T>
    T Get() {
        T value;
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    // A string, or an ordinal written as "#n".
    std::wstring SzOrOrd() {
        if (Get<WORD>() == 0xFFFF) return L"#" + std::to_wstring(Get<WORD>());
        m_at -= 2;
        return Sz();
    }
    std::wstring Sz() {
        std::wstring text;
        for (WCHAR c; (c = Get<WCHAR>()) != 0;) text += c;
        return text;
    }
    void AlignToDword() {
        while ((m_at - m_start) % 4 != 0) ++m_at;
    }
    void Skip(std::size_t bytes) { m_at += bytes; }

private:
    const BYTE* m_at;
    const BYTE* m_start;
};
