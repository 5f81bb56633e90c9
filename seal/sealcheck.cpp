#include "seal/sealcheck.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>

#include "framework/command_line.h"
#include "framework/file.h"
#include "framework/file_find.h"
#include "seal/mesker_doc.h"

namespace seal {
namespace {

constexpr int kUnknownState = -1;

// Every entry the pattern matches, as the job document's own search finds them.
std::vector<std::string> Matches(const std::string& pattern)
{
    std::vector<std::string> found;
    CFileFind finder;
    for (BOOL more = finder.FindFile(pattern.c_str()); more;) {
        more = finder.FindNextFile();
        found.push_back(finder.GetFilePath());
    }
    return found;
}

// The files to check for one argument: a plain path as given, else its matches but "." and "..".
std::vector<std::string> Expand(const std::string& pattern)
{
    if (pattern.find_first_of("*?") == std::string::npos) return {pattern};
    std::vector<std::string> found;
    for (const std::string& path : Matches(pattern)) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (name != "." && name != "..") found.push_back(path);
    }
    return found;
}

const char* CheckOne(CMeskerDoc& doc, const std::string& path)
{
    doc.m_nSealState = kUnknownState;
    if (!doc.ProbeSeal(path) || doc.m_nSealState == kUnknownState) return "ERROR";
    if (doc.m_nSealState == SEAL_NONE) return "NONE";
    if (!doc.VerifySeal(path)) return "ERROR";
    return doc.m_nSealState == SEAL_GOOD ? "GOOD" : "BAD";
}

uint64_t SizeOf(const std::string& path)
{
    CFileStatus st;
    return CFile::GetStatus(path.c_str(), st) ? st.m_size : 0;
}

// Prints the outcome of each file as the runner reports it.
class PrintingSink : public IItemStatusSink {
public:
    PrintingSink(const CMeskerDoc& doc, std::ostream& out) : m_doc(doc), m_out(out) {}

    void SetItemStatus(int index, int status) override
    {
        const std::string path = m_doc.GetPath(UINT(index));
        switch (status) {
        case ITEM_PROCESSING:
            m_sizeBefore[index] = SizeOf(path);
            return;
        case ITEM_SUCCESS:
            m_out << (SizeOf(path) > m_sizeBefore[index] ? "SEALED" : "SKIPPED");
            break;
        case ITEM_ABORTED:
            m_out << "ABORTED";
            m_failed = true;
            break;
        default:
            m_out << "FAILED";
            m_failed = true;
            break;
        }
        m_out << '\t' << path << '\n';
    }

    bool failed() const { return m_failed; }

private:
    const CMeskerDoc& m_doc;
    std::ostream& m_out;
    std::map<int, uint64_t> m_sizeBefore;
    bool m_failed = false;
};

void Usage(std::ostream& out)
{
    out << "Usage: sealcheck FILE...\n"
           "       sealcheck --seal [--force] FILE...\n"
           "\n"
           "Without --seal, probes each file for a seal and verifies it, printing one line per\n"
           "file: NONE (no seal), GOOD (the file is as it was when sealed), BAD (changed since,\n"
           "or unreadable) or ERROR (cannot be opened or read), a tab and the path.\n"
           "Exit status: 0 when no file is BAD or ERROR, 1 when one is BAD, 2 for an ERROR.\n"
           "\n"
           "With --seal, appends a seal to every file that has none, printing SEALED, SKIPPED\n"
           "(already sealed), ABORTED or FAILED, a tab and the path. --force seals sealed files\n"
           "again. Exit status: 0 when none failed, else 1.\n"
           "\n"
           "FILE may hold * and ? in its last component (quote it; the program matches it,\n"
           "without regard to letter case). Problems are reported on standard error.\n";
}

}  // namespace

int CheckFiles(const std::vector<std::string>& paths, std::ostream& out)
{
    CMeskerDoc doc;
    doc.OnNewDocument();
    int status = 0;
    for (const std::string& pattern : paths) {
        const auto files = Expand(pattern);
        if (files.empty()) {
            out << "ERROR\t" << pattern << '\n';
            status = 2;
        }
        for (const std::string& path : files) {
            const char* state = CheckOne(doc, path);
            out << state << '\t' << path << '\n';
            if (!std::strcmp(state, "ERROR")) status = 2;
            if (!std::strcmp(state, "BAD") && status == 0) status = 1;
        }
    }
    return status;
}

int SealFiles(const std::vector<std::string>& patterns, std::ostream& out, std::ostream& err)
{
    bool failed = false;
    for (const std::string& pattern : patterns) {
        const auto matched = Matches(pattern);
        if (matched.empty()) {
            err << "sealcheck: no file matches " << pattern << '\n';
            out << "FAILED\t" << pattern << '\n';
            failed = true;
            continue;
        }
        CMeskerDoc doc;
        doc.OnOpenDocument(pattern.c_str());
        // What the job left out already carries a seal.
        const CStringArray& job = doc.m_arrPaths;
        for (const std::string& path : matched)
            if (std::find(job.begin(), job.end(), path) == job.end()) out << "SKIPPED\t" << path << '\n';
        PrintingSink sink(doc, out);
        doc.RunJob(&sink);
        failed = failed || sink.failed();
    }
    return failed ? 1 : 0;
}

int SealcheckMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    bool seal = false, force = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(out);
            return 0;
        }
        if (arg == "--seal") seal = true;
        else if (arg == "--force") force = true;
        else if (arg == "--") {
            for (++i; i < argc; ++i) files.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "sealcheck: unknown option " << arg << '\n';
            Usage(err);
            return 2;
        } else files.push_back(arg);
    }
    if (files.empty() || (force && !seal)) {
        Usage(err);
        return 2;
    }
    // The job document reads forced resealing from the command line's switches.
    fw::SetProcessCommandLine(argc > 0 ? argv[0] : "sealcheck", force ? std::vector<std::string>{"-/DO"} : std::vector<std::string>{});
    return seal ? SealFiles(files, out, err) : CheckFiles(files, out);
}

}  // namespace seal
