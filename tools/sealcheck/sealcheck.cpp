#include "tools/sealcheck/sealcheck.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <variant>

#include "tools/sealcheck/options.h"
#include "tools/sealcheck/paths.h"
#include "tools/sealcheck/report.h"
#include "tools/sealcheck/work.h"

namespace sealcheck {
namespace {

constexpr int kExitUsage = 2;

// Arguments first, then the list's paths, taken as they are.
bool CollectFiles(const SealcheckOptions& o, std::istream& in, std::ostream& err, std::vector<NamedFile>& files)
{
    for (const std::string& arg : o.files) {
        auto named = ExpandArgument(arg, {o.recursive, false});
        files.insert(files.end(), named.begin(), named.end());
    }
    if (!o.hasFileList) return true;

    std::vector<std::string> listed;
    const char separator = o.nulSeparated ? '\0' : '\n';
    bool read = false;
    errno = 0;
    if (o.fileList == "-") {
        read = ReadPathList(in, separator, listed);
    } else {
        std::ifstream list(o.fileList, std::ios::binary);
        read = list.is_open() && ReadPathList(list, separator, listed);
    }
    if (!read) {
        err << "sealcheck: cannot read the list " << o.fileList << ": " << std::strerror(errno ? errno : EIO) << '\n';
        return false;
    }
    for (const std::string& path : listed) {
        auto named = ExpandArgument(path, {o.recursive, true});
        files.insert(files.end(), named.begin(), named.end());
    }
    return true;
}

}  // namespace

int SealcheckMain(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = ParseSealcheckOptions(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        err << "sealcheck: " << usage->text << "\nTry 'sealcheck --help'.\n";
        return kExitUsage;
    }
    const SealcheckOptions& o = std::get<SealcheckOptions>(parsed);
    if (o.help || o.version) {
        errno = 0;
        out << (o.help ? SealcheckUsage() : SealcheckVersion()) << std::flush;
        if (out) return 0;
        err << "sealcheck: cannot write the results to standard output: " << std::strerror(errno ? errno : EIO) << '\n';
        return kExitUsage;
    }
    std::vector<NamedFile> files;
    if (!CollectFiles(o, in, err, files)) return kExitUsage;
    Reporter reporter(o, out, err);
    const Work work;
    int status = o.seal ? SealNamedFiles(files, o.force, true, work, reporter) : CheckNamedFiles(files, o.json, work, reporter);
    if (!reporter.FinishOutput()) return o.seal ? 1 : 2;
    reporter.Summary();
    return status;
}

}  // namespace sealcheck
