// Buffered reading of a file, one byte per request out of a buffer refilled by whole reads.
// Only loading is needed by the programs; a storing archive is refused.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/file.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive();  // an archive not closed is abandoned without raising
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // One byte; raises CArchiveException endOfFile when the file has no more.
    CArchive& operator>>(BYTE& b)
    {
        if (m_cur == m_max) FillBuffer();
        b = *m_cur++;
        return *this;
    }

    // Loading: seeks the file back over bytes buffered but not taken, and empties the buffer.
    void Flush();
    void Close();
    void Abort();

    BOOL IsLoading() const { return TRUE; }
    CFile* GetFile() const { return m_file; }

private:
    // Refills the empty buffer with one read of up to its size; raises endOfFile when none came.
    void FillBuffer();

    CFile* m_file;
    std::vector<BYTE> m_buffer;
    const BYTE* m_cur;
    const BYTE* m_max;
};
