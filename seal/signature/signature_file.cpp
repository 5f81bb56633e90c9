#include "seal/signature/signature_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>

#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"
#include "platform/win32/unique_fd.h"
#include "seal/signature/bounded_read.h"

namespace seal_signature {
namespace {

constexpr std::string_view kSignatureSuffix = ".sig";
constexpr size_t kSignatureLimit = 64 * 1024;  // an Ed25519 signature file is about 300 bytes
constexpr int kTemporaryTries = 16;           // names taken by others before giving up

struct Place {
    std::string folder;  // "." for a bare name
    std::string name;    // NAME.sig
};

Place PlaceOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string InFolder(const Place& place, const std::string& name)
{
    return place.folder == "/" ? "/" + name : place.folder + "/" + name;
}

SignatureError WriteFailed(const std::string& path, const char* operation, int error)
{
    SignatureError e = MakeError(SignatureFailure::kSignatureWrite, path, error);
    e.operation = operation;
    return e;
}

// What is in NAME.sig's place now: nothing, this user's own earlier signature, or something
// that is left alone (the refusal says what).
SignatureError CheckPlace(int folder, const Place& place, const std::string& path, bool& exists)
{
    struct stat st;
    exists = false;
    if (::fstatat(folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return WriteFailed(path, "stat", errno);
    }
    exists = true;
    if (S_ISLNK(st.st_mode)) return MakeError(SignatureFailure::kSignatureRefused, path, 0, "is a symbolic link");
    if (!S_ISREG(st.st_mode)) return MakeError(SignatureFailure::kSignatureRefused, path, 0, "is not a regular file");
    if (st.st_uid != ::geteuid()) return MakeError(SignatureFailure::kSignatureRefused, path, 0, "belongs to another user");
    return {};
}

std::string TemporaryName(const Place& place)
{
    unsigned char random[6];
    if (RAND_bytes(random, sizeof random) != 1) return "";
    std::string name = "." + place.name + ".";
    char hex[3];
    for (const unsigned char b : random) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        name += hex;
    }
    return name;
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::write(fd, text.data(), text.size()); });
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        text.remove_prefix(size_t(n));
    }
    return true;
}

// A new file of this user's, written and synced, under a name nobody else has: its name.
std::string WriteTemporary(const Place& place, std::string_view armored, const std::string& path, SignatureError& error)
{
    for (int tries = 0; tries < kTemporaryTries; ++tries) {
        const std::string name = TemporaryName(place);
        if (name.empty()) {
            error = MakeError(SignatureFailure::kCrypto, path, 0, "no random name for a new file");
            return "";
        }
        win32::OpenedFile opened = win32::OpenNamedFile(InFolder(place, name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (!opened.fd.Valid()) {
            if (opened.error == EEXIST) continue;
            error = WriteFailed(path, "create", opened.error);
            return "";
        }
        const char* failed = nullptr;
        if (!WriteAll(opened.fd.Get(), armored)) failed = "write";
        else if (win32::RetryOnInterrupt([&] { return ::fsync(opened.fd.Get()); }) != 0) failed = "fsync";
        else if (::close(opened.fd.Release()) != 0) failed = "close";
        if (!failed) return name;
        error = WriteFailed(path, failed, errno);
        ::unlink(InFolder(place, name).c_str());
        return "";
    }
    error = WriteFailed(path, "create", EEXIST);
    return "";
}

// Moves the new file into NAME.sig's place. Where nothing was there, nothing that appears
// meanwhile is replaced.
int MoveIntoPlace(int folder, const std::string& from, const Place& place, bool replace)
{
    if (!replace) {
        if (::renameat2(folder, from.c_str(), folder, place.name.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return errno;  // a file system without the flag
    }
    return ::renameat(folder, from.c_str(), folder, place.name.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string SignaturePathFor(const std::string& sealedPath)
{
    return sealedPath + std::string(kSignatureSuffix);
}

SignatureError WriteSignatureFile(const std::string& sealedPath, std::string_view armored)
{
    const std::string path = SignaturePathFor(sealedPath);
    const Place place = PlaceOf(path);
    win32::UniqueFd folder(::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) return WriteFailed(path, "open folder", errno);
    bool exists = false;
    if (auto refused = CheckPlace(folder.Get(), place, path, exists)) return refused;
    SignatureError error;
    const std::string temporary = WriteTemporary(place, armored, path, error);
    if (temporary.empty()) return error;
    if (const int moved = MoveIntoPlace(folder.Get(), temporary, place, exists); moved != 0) {
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        if (moved == EEXIST) return MakeError(SignatureFailure::kSignatureRefused, path, 0, "appeared while it was written");
        return WriteFailed(path, "rename", moved);
    }
    if (win32::RetryOnInterrupt([&] { return ::fsync(folder.Get()); }) != 0) return WriteFailed(path, "fsync folder", errno);
    return {};
}

SignatureFileText ReadSignatureFile(const std::string& sealedPath)
{
    SignatureFileText result;
    const std::string path = SignaturePathFor(sealedPath);
    SmallFile file = ReadSmallFile(path, kSignatureLimit);
    if (file.missing) return result;
    result.present = true;
    // The guarded open refuses a folder with EISDIR and a pipe, socket or device with EPERM.
    if (file.error == EFBIG) result.error = MakeError(SignatureFailure::kSignatureRead, path, 0, "it is larger than 64 KiB");
    else if (file.error == EISDIR) result.error = MakeError(SignatureFailure::kSignatureRead, path, 0, "it is a folder");
    else if (file.error == EPERM) result.error = MakeError(SignatureFailure::kSignatureRead, path, 0, "it is not a regular file");
    else if (file.error != 0) result.error = MakeError(SignatureFailure::kSignatureRead, path, file.error);
    else result.text = std::move(file.text);
    return result;
}

}  // namespace seal_signature
