// Sealing: every named file is probed first; those without a seal (all with --force) become one
// job for the runner, and each file's result is printed in the order the files were named.
#include <sys/stat.h>

#include "seal/mesker_doc.h"
#include "seal/sealcheck_reasons.h"
#include "seal/sealcheck_work.h"

namespace seal {
namespace {

constexpr int kUnknownState = -1;

struct Slot {
    Outcome outcome;
    bool decided = false;
};

uint64_t SizeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// SKIPPED only for a file that carries a seal; nullopt when it is to be sealed.
std::optional<Outcome> Prejudge(CMeskerDoc& doc, BoxCatcher& boxes, const NamedFile& file)
{
    if (!file.error.empty()) return Outcome{file.path, "FAILED", file.error, {}};
    boxes.Clear();
    doc.m_nSealState = kUnknownState;
    if (!doc.ProbeSeal(file.path)) return Outcome{file.path, "FAILED", boxes.Reason(file.path), {}};
    if (doc.m_nSealState == kUnknownState) return Outcome{file.path, "FAILED", ProbeFailure(file.path, boxes), {}};
    if (doc.m_nSealState == SEAL_PRESENT && !doc.m_bForceReseal) return Outcome{file.path, "SKIPPED", "", {}};
    return std::nullopt;
}

// Turns the runner's reports into results and prints every result as soon as those of all
// files named before it are known.
class ResultPrinter : public IItemStatusSink {
public:
    ResultPrinter(CMeskerDoc& doc, BoxCatcher& boxes, Reporter& reporter, std::vector<Slot>& slots,
                  std::vector<size_t>& jobSlots)
        : m_doc(doc), m_boxes(boxes), m_reporter(reporter), m_slots(slots), m_jobSlots(jobSlots)
    {
    }

    void SetItemStatus(int index, int status) override
    {
        const std::string path = m_doc.GetPath(UINT(index));
        if (status == ITEM_PROCESSING) {
            m_boxes.Clear();
            m_sizeBefore = SizeOf(path);
            return;
        }
        Slot& slot = m_slots[m_jobSlots[size_t(index)]];
        slot.outcome = Judge(path, status);
        slot.decided = true;
        PrintReady();
    }

    // Prints the results known so far, in order; stops the job when output fails.
    void PrintReady()
    {
        for (; m_next < m_slots.size() && m_slots[m_next].decided && !m_outputFailed; ++m_next) {
            const Outcome& o = m_slots[m_next].outcome;
            m_failed = m_failed || o.word == "FAILED" || o.word == "ABORTED";
            if (!m_reporter.Report(o)) {
                m_outputFailed = true;
                m_doc.m_bContinue = FALSE;  // the runner stops at the next file
            }
        }
    }

    bool failed() const { return m_failed || m_outputFailed; }
    bool outputFailed() const { return m_outputFailed; }

private:
    Outcome Judge(const std::string& path, int status)
    {
        switch (status) {
        case ITEM_SUCCESS: return Sealed(path);
        case ITEM_ABORTED: return {path, "ABORTED", path + ": not sealed: the run stopped after a seal could not be written", {}};
        default:
            return {path, "FAILED", m_boxes.Empty() ? WhyNotSealable(path) : m_boxes.Reason(path), {}};
        }
    }

    // The pass finished with the file: sealed now, or found sealed by the pass itself.
    Outcome Sealed(const std::string& path)
    {
        const bool grew = SizeOf(path) > m_sizeBefore;
        m_boxes.Clear();
        m_doc.m_nSealState = kUnknownState;
        if (!m_doc.ProbeSeal(path) || m_doc.m_nSealState == kUnknownState)
            return {path, "FAILED", m_boxes.Reason(path), {}};
        if (m_doc.m_nSealState == SEAL_NONE)
            return {path, "FAILED", path + " carries no seal after sealing: it was changed meanwhile.", {}};
        return {path, grew ? "SEALED" : "SKIPPED", "", {}};
    }

    CMeskerDoc& m_doc;
    BoxCatcher& m_boxes;
    Reporter& m_reporter;
    std::vector<Slot>& m_slots;
    std::vector<size_t>& m_jobSlots;
    size_t m_next = 0;
    uint64_t m_sizeBefore = 0;
    bool m_failed = false;
    bool m_outputFailed = false;
};

}  // namespace

int SealNamedFiles(const std::vector<NamedFile>& files, bool force, Reporter& reporter)
{
    CMeskerDoc doc;
    doc.OnNewDocument();
    doc.m_bForceReseal = force ? TRUE : FALSE;
    BoxCatcher boxes;

    std::vector<Slot> slots(files.size());
    std::vector<size_t> jobSlots;
    for (size_t i = 0; i < files.size(); ++i) {
        if (auto outcome = Prejudge(doc, boxes, files[i])) {
            slots[i] = {*outcome, true};
        } else {
            slots[i].outcome.path = files[i].path;
            doc.m_arrPaths.push_back(files[i].path);
            jobSlots.push_back(i);
        }
    }
    doc.m_nFileCount = UINT(jobSlots.size());

    ResultPrinter printer(doc, boxes, reporter, slots, jobSlots);
    printer.PrintReady();
    if (!printer.outputFailed()) doc.RunJob(&printer);
    // Files the run did not reach after a stop.
    for (Slot& slot : slots) {
        if (slot.decided) continue;
        slot.outcome = {slot.outcome.path, "ABORTED", slot.outcome.path + ": not sealed: the run stopped before this file", {}};
        slot.decided = true;
    }
    printer.PrintReady();
    return printer.failed() ? 1 : 0;
}

}  // namespace seal
