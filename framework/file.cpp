#include "framework/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"
#include "platform/win32/share_lock.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// The bits of the open flags that choose modeRead, modeWrite or modeReadWrite.
constexpr UINT kAccessModeBits = 0x3;

struct Access {
    int openFlags;
    unsigned share;  // what this opener accesses
    unsigned deny;   // what it refuses others
};

Access AccessFor(UINT flags)
{
    Access a{};
    switch (flags & kAccessModeBits) {
    case CFile::modeWrite:
        // Opened for reading too, so the share-mode locks can be taken on it.
        a = {O_RDWR, win32::kShareWrite, 0};
        break;
    case CFile::modeReadWrite:
        a = {O_RDWR, win32::kShareRead | win32::kShareWrite, 0};
        break;
    default:
        a = {O_RDONLY, win32::kShareRead, 0};
        break;
    }
    switch (flags & 0x70) {
    case CFile::shareDenyWrite:
        a.deny = win32::kShareWrite;
        break;
    case CFile::shareDenyRead:
        a.deny = win32::kShareRead;
        break;
    case CFile::shareDenyNone:
        a.deny = 0;
        break;
    default:  // compatibility and exclusive
        a.deny = win32::kShareRead | win32::kShareWrite;
        break;
    }
    return a;
}

std::string FullPath(const char* path)
{
    char resolved[PATH_MAX];
    if (realpath(path, resolved)) return resolved;
    return path;
}

}  // namespace

CFile::CFile(const char* path, UINT flags)
{
    CFileException error;
    if (!Open(path, flags, &error)) CFileException::Throw(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    Abort();
}

BOOL CFile::Open(const char* path, UINT flags, CFileException* error)
{
    auto fail = [&](int cause, int err) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (error) {
            error->m_cause = cause;
            error->m_lOsError = err;
            error->m_strFileName = path ? path : "";
        }
        return FALSE;
    };
    if (m_fd >= 0) Abort();
    m_strFileName.clear();
    m_bWritten = false;
    if (!path || !*path) return fail(CFileException::badPath, ENOENT);

    const Access access = AccessFor(flags);
    int openFlags = access.openFlags;
    if (flags & modeCreate) openFlags |= O_CREAT;
    if ((flags & modeCreate) && !(flags & modeNoTruncate)) openFlags |= O_TRUNC;
    if (flags & osNoFollow) openFlags |= O_NOFOLLOW;

    // The name comes from outside: another user's link, a pipe, a device or a folder is refused,
    // and so is a read-only file opened to write.
    const win32::ShareMode share{access.share, access.deny};
    win32::OpenedFile opened = win32::OpenNamedFile(path, openFlags, 0666, share);
    if (opened.failure == win32::OpenFailure::kOpen && opened.error == EACCES && (flags & kAccessModeBits) == modeWrite) {
        // A file that may be written but not read: open it write-only, without share checks.
        opened = win32::OpenNamedFile(path, (openFlags & ~O_RDWR) | O_WRONLY, 0666, share);
    }
    if (!opened.fd.Valid()) return fail(CauseOfRefusal(opened.failure, opened.error, flags), opened.error);
    m_fd = opened.fd.Release();
    m_bWritten = (openFlags & O_TRUNC) != 0;
    m_strFileName = path;
    return TRUE;
}

void CFile::ThrowErrno(int err) const
{
    CFileException::ThrowOsError(err, m_strFileName);
}

// An operation on a file that is not open: on the platform an invalid handle, reported as a
// file that was not found, and without a name since none was opened.
void CFile::ThrowNotOpen() const
{
    CFileException::Throw(CFileException::fileNotFound, EBADF, {});
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0) ThrowNotOpen();
    const ssize_t n = win32::RetryOnInterrupt([&] { return ::read(m_fd, buffer, count); });
    if (n < 0) ThrowErrno(errno);
    return UINT(n);
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0) ThrowNotOpen();
    m_bWritten = true;
    const char* p = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::write(m_fd, p, count); });
        if (n < 0) ThrowErrno(errno);
        if (n == 0) CFileException::Throw(CFileException::diskFull, ENOSPC, m_strFileName);
        p += n;
        count -= UINT(n);
    }
}

uint64_t CFile::Seek(int64_t offset, UINT from)
{
    if (m_fd < 0) ThrowNotOpen();
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0) {
        // A position before the start is a failed seek, as on the platform.
        const int err = errno;
        CFileException::Throw(err == EINVAL ? int(CFileException::badSeek) : CFileException::OsErrorToException(err),
                              err, m_strFileName);
    }
    return uint64_t(pos);
}

uint64_t CFile::GetLength() const
{
    struct stat st;
    if (m_fd < 0) ThrowNotOpen();
    if (::fstat(m_fd, &st) != 0) ThrowErrno(errno);
    return uint64_t(st.st_size);
}

uint64_t CFile::GetPosition() const
{
    if (m_fd < 0) ThrowNotOpen();
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) ThrowErrno(errno);
    return uint64_t(pos);
}

void CFile::SetLength(uint64_t length)
{
    if (m_fd < 0) ThrowNotOpen();
    m_bWritten = true;
    if (win32::RetryOnInterrupt([&] { return ::ftruncate(m_fd, off_t(length)); }) != 0) ThrowErrno(errno);
}

// A file nothing was written to is left alone: syncing it would wait for other programs' data.
void CFile::Flush()
{
    if (m_fd < 0 || !m_bWritten) return;
    if (::fsync(m_fd) != 0 && errno != EINVAL) ThrowErrno(errno);
    m_bWritten = false;
}

void CFile::Close()
{
    if (m_fd < 0) return;
    const int fd = m_fd;
    m_fd = -1;
    m_bWritten = false;
    const CString name = std::move(m_strFileName);
    m_strFileName.clear();
    if (::close(fd) != 0 && errno != EINTR) CFileException::ThrowOsError(errno, name);
}

void CFile::Abort()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_bWritten = false;
    m_strFileName.clear();
}

// What the name-checked open refused, in the file layer's causes.
int CFile::CauseOfRefusal(win32::OpenFailure failure, int error, UINT flags)
{
    switch (failure) {
    case win32::OpenFailure::kReadOnly:
        return CFileException::accessDenied;
    case win32::OpenFailure::kShareViolation:
        return CFileException::sharingViolation;
    case win32::OpenFailure::kShareLock:
        // The share mode's locks could not be taken or looked at, whatever errno says.
        return CFileException::lockViolation;
    default:
        break;
    }
    // Every link is refused with osNoFollow; folders, pipes and devices are not files to open.
    if (error == ELOOP && (flags & osNoFollow)) return CFileException::accessDenied;
    return CFileException::OsErrorToException(error);
}

BOOL CFile::GetStatus(const char* path, CFileStatus& status)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0) return FALSE;
    status.m_size = uint64_t(st.st_size);
    status.m_mtime = st.st_mtime;
    status.m_attribute = 0;
    if (S_ISDIR(st.st_mode)) status.m_attribute |= directory;
    if (win32::ReadOnlyByPermission(st)) status.m_attribute |= readOnly;
    const char* base = std::strrchr(path, '/');
    if ((base ? base[1] : path[0]) == '.') status.m_attribute |= hidden;
    status.m_szFullName = FullPath(path);
    return TRUE;
}

UINT ReadUpTo(CFile& file, void* buffer, UINT count)
{
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        const UINT n = file.Read(out + done, count - done);
        if (n == 0) break;
        done += n;
    }
    return done;
}
