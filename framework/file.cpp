#include "framework/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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
    bool writes;
};

Access AccessFor(UINT flags)
{
    Access a{};
    switch (flags & kAccessModeBits) {
    case CFile::modeWrite:
        // Opened for reading too, so the share-mode locks can be taken on it.
        a = {O_RDWR, win32::kShareWrite, 0, true};
        break;
    case CFile::modeReadWrite:
        a = {O_RDWR, win32::kShareRead | win32::kShareWrite, 0, true};
        break;
    default:
        a = {O_RDONLY, win32::kShareRead, 0, false};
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

bool GrantsNoWrite(const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

CFileStamp StampOf(const struct stat& st)
{
    CFileStamp stamp;
    stamp.m_device = uint64_t(st.st_dev);
    stamp.m_inode = uint64_t(st.st_ino);
    stamp.m_size = uint64_t(st.st_size);
    stamp.m_mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

std::string FullPath(const char* path)
{
    char resolved[PATH_MAX];
    if (realpath(path, resolved)) return resolved;
    return path;
}

// What the name-checked open refused, in the file layer's causes.
int CauseOfRefusal(int err, UINT flags)
{
    // Every link is refused with osNoFollow; folders, pipes and devices are not files to open.
    if (err == ELOOP && (flags & CFile::osNoFollow)) return CFileException::accessDenied;
    return CFileException::OsErrorToException(err);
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
    if (flags & osNoFollow) openFlags |= O_NOFOLLOW;

    // The name comes from outside: another user's link, a pipe, a device or a folder is refused.
    win32::OpenedFile opened = win32::OpenNamedFile(path, openFlags);
    if (!opened.fd.Valid() && opened.error == EACCES && (flags & kAccessModeBits) == modeWrite) {
        // A file that may be written but not read: open it write-only, without share checks.
        opened = win32::OpenNamedFile(path, (openFlags & ~O_RDWR) | O_WRONLY);
    }
    if (!opened.fd.Valid()) return fail(CauseOfRefusal(opened.error, flags), opened.error);
    m_fd = opened.fd.Release();

    // A file whose permission bits grant no write access is read-only, also for root.
    if (access.writes && GrantsNoWrite(opened.status)) return fail(CFileException::accessDenied, EACCES);

    switch (win32::AcquireShareMode(m_fd, access.share, access.deny)) {
    case win32::ShareResult::kGranted:
        break;
    case win32::ShareResult::kViolation:
        return fail(CFileException::sharingViolation, EBUSY);
    case win32::ShareResult::kError:
        return fail(CFileException::OsErrorToException(errno), errno);
    }
    // Emptied only once the share check has passed, so a denied open never damages the file.
    if ((flags & modeCreate) && !(flags & modeNoTruncate)) {
        if (::ftruncate(m_fd, 0) != 0) return fail(CFileException::OsErrorToException(errno), errno);
        m_bWritten = true;
    }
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
    ssize_t n;
    do n = ::read(m_fd, buffer, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) ThrowErrno(errno);
    return UINT(n);
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0) ThrowNotOpen();
    m_bWritten = true;
    const char* p = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t n = ::write(m_fd, p, count);
        if (n < 0 && errno == EINTR) continue;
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
    int rc;
    do rc = ::ftruncate(m_fd, off_t(length));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) ThrowErrno(errno);
}

// A file nothing was written to is left alone: syncing it would wait for other programs' data.
void CFile::Flush()
{
    if (m_fd < 0 || !m_bWritten) return;
    if (::fsync(m_fd) != 0 && errno != EINVAL) ThrowErrno(errno);
    m_bWritten = false;
}

void CFile::Append(const void* buffer, UINT count)
{
    if (m_fd < 0) ThrowNotOpen();
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_APPEND) != 0) ThrowErrno(errno);
    struct Restore {
        int fd, flags;
        ~Restore() { ::fcntl(fd, F_SETFL, flags); }
    } restore{m_fd, flags};
    Write(buffer, count);
}

BOOL CFile::GetStamp(CFileStamp& stamp) const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return FALSE;
    stamp = StampOf(st);
    return TRUE;
}

BOOL CFile::IsNamedBy(const char* path) const
{
    struct stat named, open;
    if (m_fd < 0 || !path || ::stat(path, &named) != 0 || ::fstat(m_fd, &open) != 0) return FALSE;
    return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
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

BOOL CFile::GetStatus(const char* path, CFileStatus& status)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0) return FALSE;
    status.m_size = uint64_t(st.st_size);
    status.m_mtime = st.st_mtime;
    status.m_attribute = 0;
    if (S_ISDIR(st.st_mode)) status.m_attribute |= directory;
    if (GrantsNoWrite(st)) status.m_attribute |= readOnly;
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
