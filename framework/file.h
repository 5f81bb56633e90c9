// Files over POSIX descriptors, with the platform's share modes enforced between processes.
#pragma once

#include <cstdint>
#include <ctime>

#include "framework/file_exception.h"
#include "framework/object.h"
#include "framework/strings.h"
#include "platform/win32/safe_open.h"

struct CFileStatus {
    uint64_t m_size = 0;
    time_t m_mtime = 0;
    BYTE m_attribute = 0;  // CFile::Attribute bits
    CString m_szFullName;
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,  // treated as exclusive
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // Of this system: the last component must not be a symbolic link (it is refused). Without
        // it, only links of this user or of root are followed; other users' links are refused.
        osNoFollow = 0x00010000,
    };
    enum Attribute : BYTE { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, directory = 0x10 };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens at once; raises CFileException on failure.
    CFile(const char* path, UINT flags);
    ~CFile() override;  // closes without raising
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the reason in `error` when one is given; never raises. The path is
    // taken as named from outside: the open never blocks, and anything but a regular file (a
    // folder, a pipe, a device) and another user's link are refused with accessDenied.
    virtual BOOL Open(const char* path, UINT flags, CFileException* error = nullptr);

    virtual UINT Read(void* buffer, UINT count);
    // Writes all bytes; a short write raises cause diskFull.
    virtual void Write(const void* buffer, UINT count);
    virtual uint64_t Seek(int64_t offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
    virtual uint64_t GetLength() const;
    virtual uint64_t GetPosition() const;
    virtual void SetLength(uint64_t length);
    // Makes the data written through this object durable (fsync); does nothing when none was.
    virtual void Flush();
    virtual void Close();
    // Closes without raising.
    virtual void Abort();

    const CString& GetFilePath() const { return m_strFileName; }
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    static BOOL GetStatus(const char* path, CFileStatus& status);
    // Of this system: the file error's cause for an open that the guarded open refused, the open
    // having been asked for with `flags`.
    static int CauseOfRefusal(win32::OpenFailure failure, int error, UINT flags = 0);

protected:
    [[noreturn]] void ThrowErrno(int err) const;
    [[noreturn]] void ThrowNotOpen() const;

    int m_fd = -1;
    bool m_bWritten = false;  // written or cut since opened or last made durable
    CString m_strFileName;
};

// Reads until `count` bytes or the end of the file, so a short read of the system is not taken
// for the end; returns the bytes read.
UINT ReadUpTo(CFile& file, void* buffer, UINT count);
