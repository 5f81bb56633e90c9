#include "tools/sealcheck/sealcheck.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <thread>
#include <variant>

#include "seal/signing/signing_setting.h"
#include "tools/sealcheck/format.h"
#include "tools/sealcheck/options.h"
#include "tools/sealcheck/paths.h"
#include "tools/sealcheck/progress.h"
#include "tools/sealcheck/report.h"
#include "tools/sealcheck/work.h"

namespace sealcheck {
namespace {

// Reads of 1 MiB: larger ones read no faster from the page cache (seal_bench measures it), smaller
// ones cost more system calls.
constexpr size_t kBlockSize = size_t(1) << 20;
// Threads that read one large file side by side: past four, memory is the limit, not the CRC.
constexpr unsigned kThreadsForOneFile = 4;

unsigned Processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Files one after the other by default, as other checksum tools go: a recordings disk that spins
// is read fastest one file at a time. Helpers read each large file's blocks side by side with
// the thread working on it; job threads out of files help too.
Work WorkFor(const SealcheckOptions& o)
{
    const unsigned processors = Processors();
    Work work;
    work.jobs = o.jobs ? o.jobs : processors;
    const unsigned threads = std::min(processors, kThreadsForOneFile);
    work.helpers = threads > work.jobs ? threads - work.jobs : 0;
    work.blockSize = kBlockSize;
    return work;
}

uint64_t TotalSize(const std::vector<NamedFile>& files)
{
    uint64_t total = 0;
    for (const NamedFile& f : files) {
        struct stat st;
        if (f.error.empty() && ::stat(f.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += uint64_t(st.st_size);
    }
    return total;
}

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
    const std::string listName = o.fileList == "-" ? std::string("on standard input") : o.fileList;
    ListReading read{ListReading::End::kUnreadable};
    errno = 0;
    if (o.fileList == "-") {
        read = ReadPathList(in, separator, listed);
    } else if (std::ifstream list(o.fileList, std::ios::binary); list.is_open()) {
        read = ReadPathList(list, separator, listed);
    }
    if (read.end == ListReading::End::kEntryTooLong) {
        err << "sealcheck: cannot read the list " << listName << ": entry " << read.entry
            << " is longer than a path can be (" << kLongestListEntry << " bytes)\n";
        return false;
    }
    if (read.end != ListReading::End::kWhole) {
        err << "sealcheck: cannot read the list " << o.fileList << ": " << std::strerror(errno ? errno : EIO) << '\n';
        return false;
    }
    // A list that names nothing (a find that failed, a mistyped folder) is not passed over in
    // silence, as an empty folder under -r is not.
    if (listed.empty()) files.push_back({o.fileList, "no file is named in the list " + listName});
    for (const std::string& path : listed) {
        auto named = ExpandArgument(path, {o.recursive, true});
        files.insert(files.end(), named.begin(), named.end());
    }
    return true;
}

bool PrepareSigning(const SealcheckOptions& o, std::ostream& err, seal_signing::PreparedSigner& signer)
{
    seal_signing::SigningSetting setting;
    if (!o.signKey.empty()) {
        setting.source = seal_signing::SigningSetting::Source::kKeyFile;
        setting.keyFile = o.signKey;
    } else if (o.signAgent) {
        setting.source = seal_signing::SigningSetting::Source::kAgent;
        setting.agentKey = o.signAgentKey;
    }
    if (!setting.Signs()) return true;
    signer = seal_signing::PrepareSigner(setting);
    if (signer.signer) return true;
    err << "sealcheck: " << EscapeName(seal_signature::Describe(signer.error)) << " Nothing was sealed.\n";
    return false;
}

// The allowed signers; a line that cannot be read allows nobody, and is told.
bool LoadSigners(const SealcheckOptions& o, std::ostream& err, seal_signature::LoadedSigners& allowed)
{
    if (o.allowedSigners.empty()) return true;
    allowed = seal_signature::LoadAllowedSigners(o.allowedSigners);
    if (allowed.error) {
        err << "sealcheck: " << EscapeName(seal_signature::Describe(allowed.error)) << '\n';
        return false;
    }
    if (o.form != OutputForm::kStatus)
        for (const std::string& problem : allowed.list.problems)
            err << "sealcheck: " << EscapeName(o.allowedSigners + ":" + problem) << "; the line allows nobody.\n";
    return true;
}

}  // namespace

int SealcheckMain(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
                  bool errIsTerminal)
{
    const std::vector<std::string> args = cli::ArgumentsOf(argc, argv);
    const auto parsed = ParseSealcheckOptions(args);
    if (!std::holds_alternative<SealcheckOptions>(parsed)) return cli::Answered(kTool, parsed, out, err);
    const SealcheckOptions& o = std::get<SealcheckOptions>(parsed);
    std::vector<NamedFile> files;
    if (!CollectFiles(o, in, err, files)) return kExitUsage;
    // Who signs, and who may have signed, is settled before any file is looked at.
    seal_signing::PreparedSigner signer;
    if (!PrepareSigning(o, err, signer)) return kExitUsage;
    seal_signature::LoadedSigners allowed;
    if (!LoadSigners(o, err, allowed)) return kExitUsage;
    SignatureCheck signatures;
    if (!o.allowedSigners.empty()) signatures = {&allowed.list, o.requireSignature, std::time(nullptr)};
    Reporter reporter(o, out, err);
    Work work = WorkFor(o);
    int status = 0;
    {
        std::optional<Progress> progress;
        if (errIsTerminal && o.form == OutputForm::kLines) {
            progress.emplace(err, TotalSize(files), Progress::Timing{});
            work.bytesDone = &progress->Done();
            reporter.SetProgress(&*progress);
        }
        status = o.seal ? SealNamedFiles(files, o.force, o.anyFile, work, reporter, signer.signer.get())
                        : CheckNamedFiles(files, o.json, o.ignoreUnsealed, work, reporter, signatures);
        reporter.SetProgress(nullptr);
    }
    if (!reporter.FinishOutput()) return o.seal ? 1 : 2;
    reporter.Summary();
    return status;
}

}  // namespace sealcheck
