#include "platform/win32/path_walk.h"

#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/win32/retry.h"

namespace win32 {
namespace {

constexpr int kMaxLinks = 40;  // the system's own limit on links followed in one lookup

// The components to walk; a name that ends in a folder ("a/", "a/.", "a/..", ".") ends in ".",
// so that its last component is the folder itself.
std::deque<std::string> Components(const std::string& path)
{
    std::deque<std::string> parts;
    std::string part;
    for (size_t start = 0; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        part = path.substr(start, slash - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = slash + 1;
    }
    if (parts.empty() || path.back() == '/' || part == "." || part == "..") parts.push_back(".");
    return parts;
}

int OpenRootFolder(UniqueFd& folder)
{
    folder.Reset(RetryOnInterrupt([] { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    return folder.Valid() ? 0 : errno;
}

enum class LinkRead { kTarget, kNotLink, kFailed };

// The target of the link `name` in `folder`, read through the link's own descriptor, so that
// the link whose owner was checked is the one read. `error` is set when it fails.
LinkRead ReadTrustedLink(int folder, const std::string& name, std::string& target, int& error)
{
    UniqueFd link(RetryOnInterrupt([&] { return ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    struct stat st;
    if (!link.Valid() || ::fstat(link.Get(), &st) != 0) {
        error = errno;
        return LinkRead::kFailed;
    }
    if (!S_ISLNK(st.st_mode)) return LinkRead::kNotLink;
    error = EACCES;
    if (!TrustedLinkOwner(st.st_uid)) return LinkRead::kFailed;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlinkat(link.Get(), "", buffer, sizeof buffer);
    error = n < 0 ? errno : ENAMETOOLONG;
    if (n < 0 || size_t(n) >= sizeof buffer) return LinkRead::kFailed;
    target.assign(buffer, size_t(n));
    return LinkRead::kTarget;
}

std::vector<std::string> PartsOf(const std::string& absolute)
{
    std::vector<std::string> parts;
    for (const std::string& part : Components(absolute))
        if (part != ".") parts.push_back(part);
    return parts;
}

}  // namespace

bool TrustedLinkOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

int OpenNoLinks(int folder, const char* path, int flags, mode_t mode, bool& answered)
{
    static std::atomic<bool> unavailable{false};
    answered = false;
    if (unavailable.load(std::memory_order_relaxed)) return -1;
    open_how how{};
    how.flags = uint64_t(unsigned(flags));
    how.mode = (flags & O_CREAT) ? uint64_t(mode) : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = RetryOnInterrupt([&] { return ::syscall(SYS_openat2, folder, path, &how, sizeof how); });
    if (fd >= 0) {
        answered = true;
        return int(fd);
    }
    const int error = errno;
    if (error == ENOSYS) unavailable.store(true, std::memory_order_relaxed);
    answered = error != ENOSYS && error != EPERM && error != EINVAL && error != E2BIG;
    errno = error;
    return -1;
}

PathWalk::PathWalk(const std::string& path) : m_pending(Components(path))
{
    if (!path.empty() && path[0] == '/') {
        m_fromRoot = true;
        m_error = OpenRootFolder(m_folder);
    }
}

int PathWalk::ToLast()
{
    if (m_error != 0) return m_error;
    while (m_pending.size() > 1) {
        if (m_afterLink && FoldersAtOnce()) break;
        const std::string name = m_pending.front();
        m_pending.pop_front();
        if (const int error = Step(name); error != 0) return error;
    }
    m_last = m_pending.empty() ? "." : m_pending.front();
    m_pending.clear();
    return 0;
}

int PathWalk::ToEnd()
{
    if (const int error = ToLast(); error != 0) return error;
    if (m_last == ".") return 0;
    const std::string name = m_last;
    m_last = ".";
    if (const int error = Step(name); error != 0) return error;
    // A link as the last component leaves its target's components to walk.
    return m_pending.empty() ? 0 : ToEnd();
}

int PathWalk::FollowLast()
{
    if (++m_links > kMaxLinks) return ELOOP;
    std::string target;
    int error = 0;
    switch (ReadTrustedLink(Folder(), m_last, target, error)) {
    case LinkRead::kNotLink:
        m_pending.push_back(m_last);  // replaced meanwhile: tried again as it is now
        return 0;
    case LinkRead::kFailed:
        return error;
    case LinkRead::kTarget:
        break;
    }
    return Splice(target);
}

// After a link, the folders left (all but the last component) in one call when none of them is
// a link; else the walk goes on one folder at a time until the next link.
bool PathWalk::FoldersAtOnce()
{
    m_afterLink = false;
    if (m_pending.size() < 3) return false;
    std::string folders;
    for (size_t i = 0; i + 1 < m_pending.size(); ++i) folders += (i ? "/" : "") + m_pending[i];
    bool answered = false;
    UniqueFd next(OpenNoLinks(Folder(), folders.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0, answered));
    if (!next.Valid()) return false;
    m_folder = std::move(next);
    while (m_pending.size() > 1) {
        Track(m_pending.front());
        m_pending.pop_front();
    }
    return true;
}

// One folder of the path, entered without following a link; a trusted link there is walked
// through its target instead.
int PathWalk::Step(const std::string& name)
{
    const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd next(RetryOnInterrupt([&] { return ::openat(Folder(), name.c_str(), flags); }));
    if (next.Valid()) {
        m_folder = std::move(next);
        Track(name);
        return 0;
    }
    if (errno != ENOTDIR && errno != ELOOP) return errno;
    std::string target;
    int error = 0;
    switch (ReadTrustedLink(Folder(), name, target, error)) {
    case LinkRead::kNotLink:
        return ENOTDIR;
    case LinkRead::kFailed:
        return error;
    case LinkRead::kTarget:
        break;
    }
    if (++m_links > kMaxLinks) return ELOOP;
    return Splice(target);
}

// The link's target is walked in its place: from the root when absolute, else from the folder
// that holds the link.
int PathWalk::Splice(const std::string& target)
{
    if (target.empty()) return ENOENT;
    const std::deque<std::string> parts = Components(target);
    m_pending.insert(m_pending.begin(), parts.begin(), parts.end());
    m_afterLink = true;
    if (target[0] != '/') return 0;
    m_fromRoot = true;
    m_parts.clear();
    return OpenRootFolder(m_folder);
}

void PathWalk::Track(const std::string& name)
{
    if (name != "..") {
        m_parts.push_back(name);
    } else if (!m_parts.empty() && m_parts.back() != "..") {
        m_parts.pop_back();
    } else if (!m_fromRoot) {
        m_parts.push_back(name);  // above the starting folder: resolved against it later
    }
}

std::string PathWalk::FolderPath() const
{
    std::vector<std::string> parts;
    if (!m_fromRoot) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return {};
        parts = PartsOf(cwd);
    }
    for (const std::string& part : m_parts) {
        if (part != "..")
            parts.push_back(part);
        else if (!parts.empty())
            parts.pop_back();
    }
    std::string path;
    for (const std::string& part : parts) path += "/" + part;
    return path.empty() ? "/" : path;
}

}  // namespace win32
