// Probe, verification and sealing on arbitrary file contents: never a crash, and the sealing
// pass keeps every byte of the file it was given.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/message_box.h"
#include "seal/mesker_doc.h"
#include "seal/engine/seal_trailer.h"

namespace {

// Answers each message box with its default button, so that no box can hold up a run.
class QuietPresenter : public fw::MessagePresenter {
public:
    int Present(const fw::MessageBoxRequest& r) override { return fw::DefaultButton(r.type); }
};

std::string ScratchFile()
{
    // The path is built once per process, and the process id keeps fuzzers running side by side
    // off each other's file. An unset or empty TMPDIR falls back to /tmp.
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/seal_fuzz." + std::to_string(getpid());
    }();
    return path;
}

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    // An empty input still leaves an empty file behind, since opening with "wb" creates or cuts
    // it.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::string Read(const std::string& path)
{
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietPresenter quiet;
    fw::SetMessagePresenter(&quiet);
    const std::string path = ScratchFile();
    Write(path, data, size);

    CMeskerDoc doc;
    doc.OnNewDocument();
    doc.m_nSealState = SEAL_NONE;
    doc.ProbeSeal(path);
    if (doc.m_nSealState == SEAL_PRESENT) doc.VerifySeal(path);

    // The input's lowest bit picks forced resealing; the size test comes first because an empty
    // input has no data[0].
    doc.m_bForceReseal = size > 0 && (data[0] & 1);
    const BOOL sealed = doc.SealFile(path);
    const std::string after = Read(path);
    if (after.size() < size || after.compare(0, size, reinterpret_cast<const char*>(data), size) != 0) std::abort();
    // SealFile may also succeed without adding anything, so only growth by exactly one trailer
    // counts as a fresh seal. The state is reset so that SEAL_GOOD can come from this verification
    // alone.
    if (sealed && after.size() == size + kSealTrailerSize) {
        doc.m_nSealState = SEAL_NONE;
        doc.VerifySeal(path);
        if (doc.m_nSealState != SEAL_GOOD) std::abort();  // a fresh seal always verifies
    }
    unlink(path.c_str());
    return 0;
}
