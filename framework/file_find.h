// Wildcard search: * and ? in the last path component, matched without regard to letter case,
// hidden entries included, in the order a shell lists matches (the collation of the user's
// locale). The folder must exist.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/object.h"
#include "framework/strings.h"

class CFileFind : public CObject {
public:
    // TRUE when at least one entry matches; the first comes with the first FindNextFile.
    BOOL FindFile(const char* pattern = "*.*", DWORD flags = 0);
    // Moves to the next match; FALSE when the entry it moved to is the last one.
    BOOL FindNextFile();
    void Close();

    CString GetFilePath() const;  // the folder's full path and the entry's name
    DWORD GetLength() const { return DWORD(Current().size); }  // the low 32 bits
    uint64_t GetLength64() const { return Current().size; }
    BOOL IsDirectory() const { return Current().directory; }
    BOOL IsDots() const;

    // The case-insensitive match of one name against a pattern of * and ?.
    static bool Matches(const std::string& pattern, const std::string& name);

private:
    struct Entry {
        CString name;
        uint64_t size = 0;
        bool directory = false;
    };
    const Entry& Current() const;

    CString m_strRoot;
    std::vector<Entry> m_entries;
    size_t m_next = 0;  // index of the entry the next FindNextFile moves to
};
