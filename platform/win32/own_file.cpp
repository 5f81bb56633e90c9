/*
 * Judges from a file's owner and mode bits whether another account may write it, and words the
 * reason for an error message.
 */
#include "platform/win32/own_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace win32 {
namespace {

// "nobody (65534)", or the number alone for a user without an account entry.
std::string UserName(uid_t uid)
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report, hence the fallback size. A buffer too small
    // makes the lookup fail, leaving the bare number.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    const std::string number = std::to_string(uid);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return number;
    return std::string(found->pw_name) + " (" + number + ")";
}

}  // namespace

bool WritableByUserAlone(const struct stat& status)
{
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string WhyNotUserAlone(const struct stat& status)
{
    // The first match wins, so a file open to both group and others reports its group.
    if (status.st_uid != ::geteuid()) return "belongs to user " + UserName(status.st_uid);
    if (status.st_mode & S_IWGRP) return "is writable by its group (mode " + OctalMode(status.st_mode) + ")";
    if (status.st_mode & S_IWOTH) return "is writable by others (mode " + OctalMode(status.st_mode) + ")";
    return {};
}

std::string OctalMode(mode_t mode)
{
    char text[8];
    // The mask drops the file type: 0100644 gives "0644".
    std::snprintf(text, sizeof text, "0%03o", unsigned(mode & 07777));
    return text;
}

}  // namespace win32
