// Checking: the probe, then for a file that carries a seal the verification.
#include "framework/file.h"
#include "seal/mesker_doc.h"
#include "seal/sealcheck_reasons.h"
#include "seal/sealcheck_work.h"
#include "seal/seal_trailer.h"

namespace seal {
namespace {

// Lies outside SealState's 0 to 3, so a probe that never reached a verdict can be told from one
// that did.
constexpr int kUnknownState = -1;

// The record of the trailer at the file's end, when it can be read.
std::optional<Outcome::Seal> ReadSeal(const std::string& path)
{
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite)) return std::nullopt;
    try {
        const uint64_t length = file.GetLength();
        // Tested before the subtraction below, which is unsigned: a 55-byte file would wrap to a
        // huge offset.
        if (length < kSealTrailerSize) return std::nullopt;
        BYTE bytes[kSealRecordSize];
        file.Seek(int64_t(length - kSealTrailerSize), CFile::begin);
        if (ReadUpTo(file, bytes, kSealRecordSize) != kSealRecordSize) return std::nullopt;
        const SealRecord record = SealRecord::Decode(bytes);
        return Outcome::Seal{record.dwTimeStamp, record.dwCrc};
    } catch (CException* e) {
        e->Delete();
        return std::nullopt;
    }
}

Outcome CheckOne(CMeskerDoc& doc, BoxCatcher& boxes, const std::string& path, bool withSeal)
{
    // The catcher and the document serve all files in turn, so what the last file left is wiped
    // first.
    boxes.Clear();
    doc.m_nSealState = kUnknownState;
    if (!doc.ProbeSeal(path)) return {path, "ERROR", boxes.Reason(path), {}};
    // ProbeSeal returns TRUE even when reading throws; it then leaves the state alone, and the
    // marker set above is still there.
    if (doc.m_nSealState == kUnknownState) return {path, "ERROR", ProbeFailure(path, boxes), {}};
    if (doc.m_nSealState == SEAL_NONE) return {path, "NONE", "", {}};
    if (!doc.VerifySeal(path)) return {path, "ERROR", boxes.Reason(path), {}};
    Outcome outcome{path, doc.m_nSealState == SEAL_GOOD ? "GOOD" : "BAD", "", {}};
    // The file is opened again because VerifySeal keeps only the state, not the record it decoded.
    if (withSeal) outcome.seal = ReadSeal(path);
    return outcome;
}

}  // namespace

int CheckNamedFiles(const std::vector<NamedFile>& files, bool withSeals, Reporter& reporter)
{
    CMeskerDoc doc;
    doc.OnNewDocument();
    BoxCatcher boxes;
    int status = 0;
    for (const NamedFile& file : files) {
        const Outcome outcome =
            file.error.empty() ? CheckOne(doc, boxes, file.path, withSeals) : Outcome{file.path, "ERROR", file.error, {}};
        // The worst outcome wins whatever the order: BAD lifts 0 to 1 but never lowers a 2, so
        // BAD, ERROR, BAD ends as 2.
        if (outcome.word == "ERROR") status = 2;
        else if (outcome.word == "BAD" && status == 0) status = 1;
        if (!reporter.Report(outcome)) return 2;
    }
    return status;
}

}  // namespace seal
