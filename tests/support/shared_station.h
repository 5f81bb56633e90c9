// A station folder shared with another user, and that user's way into this one's files:
// `share` (mode 2775, group of the other user) holds the folder `day1`; `private` (mode 0700)
// is this user's own and holds the files worth reaching. ReplaceDay1ByLink makes `share/day1` a
// link to `private`, as the other user would: from a child process switched to that user, or as
// a link given to that user (lchown).
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/hostile_names.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

enum class Planter { kChildAsOtherUser, kLinkGivenToOtherUser };

inline const char* PlanterName(Planter how)
{
    return how == Planter::kChildAsOtherUser ? "a child process as the other user" : "a link given to the other user";
}

class SharedStation {
public:
    SharedStation()
    {
        // The other user may pass through the test's folder, but not look into `private`.
        ::chmod(dir.path().c_str(), 0711);
        std::filesystem::create_directories(dir.path() / "share" / "day1");
        std::filesystem::create_directory(dir.path() / "private");
        ::chmod(Private("").c_str(), 0700);
        m_grouped = ::chown(Share("").c_str(), ::geteuid(), OtherUser()) == 0;
        ::chmod(Share("").c_str(), 02775);
        ::chmod(Share("day1").c_str(), 02775);
    }

    std::string Share(const std::string& name) const { return dir.File("share/" + name); }
    std::string Private(const std::string& name) const { return dir.File("private/" + name); }

    // Empty when `share/day1` now is the other user's link to `private`, else why not (a skip).
    std::string ReplaceDay1ByLink(Planter how) const
    {
        const std::string day1 = Share("day1"), target = Private("");
        if (how == Planter::kLinkGivenToOtherUser) {
            std::filesystem::rename(day1, Share("day1.old"));
            return PlantForeignLink(target, day1);
        }
        if (!m_grouped) return "share/ cannot be given to the other user's group (not root)";
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t group = gid_t(OtherUser());
            const bool other = ::setgroups(1, &group) == 0 && ::setgid(group) == 0 && ::setuid(OtherUser()) == 0;
            const bool planted = other && ::rename(day1.c_str(), Share("day1.old").c_str()) == 0 &&
                                 ::symlink(target.c_str(), day1.c_str()) == 0;
            ::_exit(!other ? 2 : planted ? 0 : 3);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return "the other user's process did not run";
        if (WEXITSTATUS(status) == 2) return "cannot switch to another user (not root)";
        if (WEXITSTATUS(status) != 0) return std::string("the other user could not replace share/day1");
        struct stat st {};
        if (::lstat(day1.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != OtherUser())
            return "share/day1 is not the other user's link";
        return {};
    }

    TempDir dir;

private:
    bool m_grouped = false;  // the other user's group may write share/
};

}  // namespace testing_support
