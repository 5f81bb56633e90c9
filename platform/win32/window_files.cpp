/*
 * Names, publishes, lists and removes the pair of files that stands for a window: a socket and a
 * caption, joined by a random id. NewWindowFiles only chooses the names; WriteCaptionFile makes
 * the window findable, because ListPublishedWindows goes by caption files alone. Searchers read
 * captions with ReadCaptionFile, under the same size limit that the writer keeps. There is no
 * state in memory, so processes meet only through the folder.
 */
#include "platform/win32/window_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/win32/retry.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_fd.h"

namespace win32 {
namespace {

constexpr const char* kPrefix = "win-";
constexpr const char* kSocketSuffix = ".sock";
constexpr const char* kCaptionSuffix = ".caption";
constexpr const char* kPendingSuffix = ".tmp";
// 64 random bits in hex; must match the "%016llx" in NewWindowFiles, or CaptionFileId would not
// recognise the names.
constexpr size_t kIdDigits = 16;

// Lower case only, as NewWindowFiles writes its ids.
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The id of "win-<16 hex digits>.caption", or nullopt for any other name.
std::optional<std::string> CaptionFileId(const std::string& name)
{
    const std::string prefix = kPrefix, suffix = kCaptionSuffix;
    // The exact length, 4 + 16 + 8 = 28, keeps the comparisons below in range and rules out
    // pending files, whose names end in ".caption.tmp".
    if (name.size() != prefix.size() + kIdDigits + suffix.size()) return std::nullopt;
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return std::nullopt;
    std::string id = name.substr(prefix.size(), kIdDigits);
    if (!std::all_of(id.begin(), id.end(), IsHexDigit)) return std::nullopt;
    return id;
}

WindowFiles FilesFor(const std::string& dir, const std::string& id)
{
    const std::string base = dir + "/" + kPrefix + id;
    return {base + kSocketSuffix, base + kCaptionSuffix};
}

// A write may take only part of the bytes, so the rest is offered again. On failure errno is left
// for the caller.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = RetryOnInterrupt([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::optional<WindowFiles> NewWindowFiles(const std::string& dir, std::string* error)
{
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != ssize_t(sizeof bits)) {
        Fail(error, ErrnoText("getrandom", "", errno));
        return std::nullopt;
    }
    char id[kIdDigits + 1];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(bits));
    return FilesFor(dir, id);
}

// Writes a pending file and renames it over the caption, so a reader sees the old caption or the
// whole new one, never a part.
bool WriteCaptionFile(const WindowFiles& files, const std::string& caption, std::string* error)
{
    if (caption.size() > kMaxCaptionBytes)
        return Fail(error, "caption longer than " + std::to_string(kMaxCaptionBytes) + " bytes");
    const std::string pending = files.captionPath + kPendingSuffix;
    UniqueFd fd(::open(pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) return Fail(error, ErrnoText("create", pending, errno));
    if (!WriteAll(fd.Get(), caption)) {
        // Saved first, since unlink may change errno.
        const int err = errno;
        ::unlink(pending.c_str());
        return Fail(error, ErrnoText("write", pending, err));
    }
    fd.Reset();
    if (::rename(pending.c_str(), files.captionPath.c_str()) != 0) {
        const int err = errno;
        ::unlink(pending.c_str());
        return Fail(error, ErrnoText("rename", pending, err));
    }
    return true;
}

std::optional<std::string> ReadCaptionFile(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) return std::nullopt;
    // One byte more than allowed, so that a caption that is too long shows itself instead of being
    // cut off.
    std::string caption(kMaxCaptionBytes + 1, '\0');
    size_t done = 0;
    while (done < caption.size()) {
        const ssize_t n =
            RetryOnInterrupt([&] { return ::read(fd.Get(), caption.data() + done, caption.size() - done); });
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += size_t(n);
    }
    if (done > kMaxCaptionBytes) return std::nullopt;
    caption.resize(done);
    return caption;
}

std::vector<WindowFiles> ListPublishedWindows(const std::string& dir)
{
    std::vector<std::string> ids;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), ::closedir);
    if (!listing) return {};
    while (const dirent* entry = ::readdir(listing.get())) {
        if (auto id = CaptionFileId(entry->d_name)) ids.push_back(*id);
    }
    // readdir gives no fixed order; sorting makes searches go through the same windows in the same
    // order.
    std::sort(ids.begin(), ids.end());
    std::vector<WindowFiles> windows;
    for (const auto& id : ids) windows.push_back(FilesFor(dir, id));
    return windows;
}

// Hides the window from searches, while its socket file stays for clients that already know the
// path.
void RemoveCaptionFile(const WindowFiles& files)
{
    ::unlink(files.captionPath.c_str());
}

// The caption goes first, so that a window is no longer listed by the time its socket disappears.
// Files already gone are no error.
void RemoveWindowFiles(const WindowFiles& files)
{
    ::unlink(files.captionPath.c_str());
    ::unlink(files.socketPath.c_str());
}

}  // namespace win32
