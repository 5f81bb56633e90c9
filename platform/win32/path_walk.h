// Walking a name from outside one folder at a time: any folder of the path may be a link that
// another user planted in a folder shared with them. A link is followed only when it belongs to
// this user or to root, checked on the link that is then read.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/win32/unique_fd.h"

namespace win32 {

// Links of this user and of root are followed; another user's are not.
bool TrustedLinkOwner(uid_t owner);

// openat2 with no link allowed anywhere on the way (RESOLVE_NO_SYMLINKS). `answered` is false
// when the kernel (or a filter of system calls) does not offer it: the walk must do the work.
// The descriptor, or -1 with errno set (ELOOP: a link was met).
int OpenNoLinks(int folder, const char* path, int flags, mode_t mode, bool& answered);

class PathWalk {
public:
    explicit PathWalk(const std::string& path);

    // Walks every folder of the path but the last component. 0, or the errno of the refusal:
    // EACCES for another user's link, ELOOP past the system's count of links, ENOTDIR, ...
    int ToLast();
    // Walks the last component too, as a folder.
    int ToEnd();
    // After ToLast: the last component is a link (an open without following it said ELOOP).
    // When trusted, its target takes its place and ToLast walks on to the target's last
    // component; a name that is no longer a link is tried again. 0 or the errno.
    int FollowLast();

    // The folder reached (AT_FDCWD while the walk is still in the starting folder) and the last
    // component's name in it ("." when the path names a folder).
    int Folder() const { return m_folder.Valid() ? m_folder.Get() : AT_FDCWD; }
    const std::string& Last() const { return m_last; }
    // The folder's absolute path with no link in it, as the walk reached it; empty (errno set)
    // when the current folder it started from has no path any more.
    std::string FolderPath() const;

private:
    int Step(const std::string& name);
    bool FoldersAtOnce();
    int Splice(const std::string& target);
    void Track(const std::string& name);

    UniqueFd m_folder;  // invalid while in the starting folder of a relative path
    int m_error = 0;    // of opening the root for an absolute path
    std::deque<std::string> m_pending;
    std::string m_last;
    int m_links = 0;
    bool m_afterLink = false;  // a link was just followed: the rest may well have none
    bool m_fromRoot = false;             // m_parts start at "/", else at the current folder
    std::vector<std::string> m_parts;    // the folder reached; leading ".." above a relative start
};

}  // namespace win32
