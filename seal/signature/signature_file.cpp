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

// A new file of this user's under a name nobody else has, made through the guarded open (no link
// in any folder of the path that another user planted), with the folder it was made in.
struct NewFile {
    std::string name;
    win32::UniqueFd fd;
    win32::UniqueFd folder;
};

bool CreateTemporary(const Place& place, const std::string& path, NewFile& made, SignatureError& error)
{
    for (int tries = 0; tries < kTemporaryTries; ++tries) {
        made.name = TemporaryName(place);
        if (made.name.empty()) {
            error = MakeError(SignatureFailure::kCrypto, path, 0, "no random name for a new file");
            return false;
        }
        win32::OpenedFile opened = win32::OpenNamedFile(InFolder(place, made.name).c_str(), O_WRONLY | O_CREAT | O_EXCL,
                                                        0666, std::nullopt, win32::KeepFolder::kYes);
        if (!opened.fd.Valid()) {
            if (opened.error == EEXIST) continue;
            error = WriteFailed(path, "create", opened.error);
            return false;
        }
        made.fd = std::move(opened.fd);
        made.folder = std::move(opened.folder);
        if (made.folder.Valid()) return true;
        // The folder lets us make a file but not read it: it could be neither checked nor synced.
        ::unlink(InFolder(place, made.name).c_str());
        error = WriteFailed(path, "open folder", EACCES);
        return false;
    }
    error = WriteFailed(path, "create", EEXIST);
    return false;
}

// Writes and syncs the new file; the failed step, or null.
const char* WriteAndSync(win32::UniqueFd& fd, std::string_view armored)
{
    if (!WriteAll(fd.Get(), armored)) return "write";
    if (win32::RetryOnInterrupt([&] { return ::fsync(fd.Get()); }) != 0) return "fsync";
    if (::close(fd.Release()) != 0) return "close";
    return nullptr;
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
    NewFile made;
    SignatureError error;
    if (!CreateTemporary(place, path, made, error)) return error;
    // From here on every step works in the folder the new file was made in.
    const int folder = made.folder.Get();
    auto failed = [&](SignatureError e) {
        ::unlinkat(folder, made.name.c_str(), 0);
        return e;
    };
    bool exists = false;
    if (auto refused = CheckPlace(folder, place, path, exists)) return failed(refused);
    if (const char* step = WriteAndSync(made.fd, armored)) return failed(WriteFailed(path, step, errno));
    if (const int moved = MoveIntoPlace(folder, made.name, place, exists); moved != 0) {
        if (moved == EEXIST) return failed(MakeError(SignatureFailure::kSignatureRefused, path, 0, "appeared while it was written"));
        return failed(WriteFailed(path, "rename", moved));
    }
    if (win32::RetryOnInterrupt([&] { return ::fsync(folder); }) != 0) return WriteFailed(path, "fsync folder", errno);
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
