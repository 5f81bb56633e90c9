#include "tools/sealcheck/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "framework/file_find.h"
#include "platform/win32/safe_open.h"

namespace sealcheck {
namespace {

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names in `folder`, opened as a name from outside: another user's link in any of its
// components is not followed. 0 or the errno.
int ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    win32::OpenedFolder opened = win32::OpenNamedFolder(folder.c_str());
    if (!opened.fd.Valid()) return opened.error;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(opened.fd.Get()), ::closedir);
    if (!dir) return errno;
    opened.fd.Release();
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
        errno = 0;
    }
    return errno;
}

std::string CannotRead(const std::string& folder, int error)
{
    return "cannot read the folder " + folder + ": " + std::strerror(error);
}

// The .avi files below `folder`, in name order. Links met on the way are not followed, so a
// walk stays inside the folder and never loops; things that are neither files nor folders are
// named with the reason they are left alone.
void Walk(const std::string& folder, std::vector<NamedFile>& out)
{
    std::vector<std::string> names;
    if (const int error = ListFolder(folder, names); error != 0) {
        out.push_back({folder, CannotRead(folder, error)});
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = Join(folder, name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (HasAviExtension(name)) out.push_back({path, path + ": " + std::strerror(errno)});
        } else if (S_ISDIR(st.st_mode)) {
            Walk(path, out);
        } else if (!HasAviExtension(name) || S_ISLNK(st.st_mode)) {
            continue;
        } else {
            // Pipes and devices go to the file layer too: it refuses them without blocking.
            out.push_back({path, ""});
        }
    }
}

// One path named by the user or matched by a pattern. A missing file is left to the probe, so it
// reads the same whether checked or sealed.
void Classify(const std::string& path, const ExpandRules& rules, std::vector<NamedFile>& out)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        out.push_back({path, ""});
    } else if (S_ISDIR(st.st_mode)) {
        if (!rules.recursive) {
            out.push_back({path, path + " is a folder; -r takes the .avi files in it."});
            return;
        }
        const size_t before = out.size();
        Walk(path, out);
        // An empty walk may be a mistyped folder: it is not passed over in silence.
        if (out.size() == before) out.push_back({path, "no .avi file in " + path});
    } else {
        out.push_back({path, ""});
    }
}

// A pattern whose folder cannot be read matches nothing: say why.
std::string NoMatchReason(const std::string& pattern)
{
    const auto slash = pattern.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : pattern.substr(0, slash);
    const win32::OpenedFolder opened = win32::OpenNamedFolder(folder.c_str());
    if (!opened.fd.Valid()) return "no file matches " + pattern + ": " + CannotRead(folder, opened.error);
    return "no file matches " + pattern;
}

std::vector<NamedFile> Matches(const std::string& pattern, const ExpandRules& rules)
{
    std::vector<NamedFile> found;
    CFileFind finder;
    for (BOOL more = finder.FindFile(pattern.c_str()); more;) {
        more = finder.FindNextFile();
        if (!finder.IsDots()) Classify(finder.GetFilePath(), rules, found);
    }
    if (found.empty()) found.push_back({pattern, NoMatchReason(pattern)});
    return found;
}

}  // namespace

bool HasAviExtension(const std::string& name)
{
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'a' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'v' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'i';
}

std::vector<NamedFile> ExpandArgument(const std::string& arg, const ExpandRules& rules)
{
    if (!rules.literal && arg.find_first_of("*?") != std::string::npos) return Matches(arg, rules);
    std::vector<NamedFile> found;
    Classify(arg, rules, found);
    return found;
}

ListReading ReadPathList(std::istream& in, char separator, std::vector<std::string>& paths)
{
    // getline stores at most size - 1 bytes and the closing zero byte, and fails without the
    // separator when they do not reach it.
    std::vector<char> entry(kLongestListEntry + 1);
    for (size_t number = 1;; ++number) {
        in.getline(entry.data(), std::streamsize(entry.size()), separator);
        if (in.bad()) return {ListReading::End::kUnreadable, number};
        if (in.fail() && !in.eof()) return {ListReading::End::kEntryTooLong, number};
        // The count holds the separator when one was taken, which is so unless the list ended.
        const size_t length = size_t(in.gcount()) - (in.eof() ? 0 : 1);
        if (length > 0) paths.emplace_back(entry.data(), length);
        if (in.eof()) return {};
    }
}

}  // namespace sealcheck
