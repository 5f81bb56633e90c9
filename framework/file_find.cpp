#include "framework/file_find.h"
#include "framework/wildcard_match.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "platform/win32/safe_open.h"

namespace {

// The collation of the user's locale (LC_ALL, LC_COLLATE, LANG), without touching the process's
// own; the C locale's when that one is not installed, as a shell falls back.
using Collation = std::unique_ptr<std::remove_pointer_t<locale_t>, void (*)(locale_t)>;
Collation UsersCollation()
{
    locale_t users = newlocale(LC_COLLATE_MASK, "", locale_t(0));
    return Collation(users ? users : newlocale(LC_COLLATE_MASK, "C", locale_t(0)), freelocale);
}

}  // namespace

bool CFileFind::Matches(const std::string& pattern, const std::string& name)
{
    return fw::WildcardMatch(pattern, name);
}

BOOL CFileFind::FindFile(const char* pattern, DWORD)
{
    Close();
    const std::string text = pattern && *pattern ? pattern : "*.*";
    const auto slash = text.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    if (last.empty()) return FALSE;

    // The folder comes from outside: another user's link in any of its components is not followed.
    win32::OpenedFolder opened = win32::OpenNamedFolder(folder.c_str());
    if (!opened.fd.Valid()) return FALSE;
    m_strRoot = opened.path;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(opened.fd.Get()), closedir);
    if (!dir) return FALSE;
    opened.fd.Release();
    while (const dirent* d = readdir(dir.get())) {
        if (!Matches(last, d->d_name)) continue;
        Entry e{d->d_name};
        struct stat st;
        const int at = dirfd(dir.get());
        if (fstatat(at, d->d_name, &st, 0) == 0 || fstatat(at, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            e.directory = S_ISDIR(st.st_mode);
            e.size = e.directory ? 0 : uint64_t(st.st_size);  // a folder reports no size, as on the platform
        }
        m_entries.push_back(std::move(e));
    }
    // In the order a shell lists the same pattern's matches; byte order where the collation sees
    // two names as equal.
    const Collation collation = UsersCollation();
    std::sort(m_entries.begin(), m_entries.end(), [&](const Entry& a, const Entry& b) {
        const int order = collation ? strcoll_l(a.name.c_str(), b.name.c_str(), collation.get()) : 0;
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return m_entries.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile()
{
    // With two matches the first call gives TRUE and the second FALSE, yet the second entry is
    // then current, so a caller must still handle it after FALSE.
    if (m_next < m_entries.size()) ++m_next;
    return m_next < m_entries.size() ? TRUE : FALSE;
}

void CFileFind::Close()
{
    m_entries.clear();
    m_next = 0;
    m_strRoot.clear();
}

const CFileFind::Entry& CFileFind::Current() const
{
    if (m_next == 0 || m_next > m_entries.size()) throw std::logic_error("no current entry of the file search");
    return m_entries[m_next - 1];
}

CString CFileFind::GetFilePath() const
{
    return (m_strRoot == "/" ? "" : m_strRoot) + "/" + Current().name;
}

BOOL CFileFind::IsDots() const
{
    return Current().name == "." || Current().name == "..";
}
