// The sealing engine: probe, verify and seal one file, each in one open through the guarded
// open, each returning what it found as a value. It knows no window, no box and no text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seal/engine/reading.h"
#include "seal/engine/seal_failure.h"
#include "seal/engine/seal_state.h"
#include "seal/engine/seal_trailer.h"

namespace seal {

// What a file's seal says.
struct Finding {
    SealState state = SEAL_NONE;
    uint64_t length = 0;     // the file's length when it was opened
    bool hasRecord = false;  // the record was read: stamp and crc are its fields
    DWORD stamp = 0;
    DWORD crc = 0;           // the CRC stored in the record
    // Probe: set when no state was found. Verification: SEAL_BAD, and why it could not pass.
    Failure failure;
};

struct ReadOptions {
    DWORD magic = kSealMagic;
    Reading* reading = nullptr;  // none: in order, 4096 bytes at a time
    std::vector<BlockConsumer*> consumers;
};

// The last 8 bytes: SEAL_PRESENT when they begin with the magic, else SEAL_NONE.
Finding Probe(const std::string& path, DWORD magic = kSealMagic);
// The CRC over the content and the stamp against the record: SEAL_GOOD or SEAL_BAD. Does not
// look at the magic again (the caller has probed).
Finding Verify(const std::string& path, const ReadOptions& options);
// The probe, then for a file with the magic the verification, in one open.
Finding Check(const std::string& path, const ReadOptions& options);

// The step after the trailer: work on a file whose trailer is durable, done before the file
// counts as sealed (a detached signature beside it, over the digest a consumer took in the
// same read). Its failure fails the file; the trailer stays.
class AfterTrailer {
public:
    virtual ~AfterTrailer() = default;
    // `path` names the sealed file, now `sealedLength` bytes long with its trailer.
    virtual Failure Finish(const std::string& path, uint64_t sealedLength) = 0;
};

enum class SealResult {
    kSealed,         // the trailer was appended and is durable
    kAlreadySealed,  // the file carries a seal and was left alone
    kStopped,        // the reading said stop before the end; the file is unchanged
    kFailed,
};

struct SealOutcome {
    SealResult result = SealResult::kFailed;
    uint64_t length = 0;          // the file's length when opened; once read, the bytes read
    bool trailerWritten = false;  // the trailer is in the file (sealed, or failed after it)
    DWORD stamp = 0;              // of the trailer written
    DWORD crc = 0;
    Failure failure;
    // After a failure, bytes of this pass's own trailer that could not be taken off again without
    // a risk to another program's bytes: where they begin, and how many.
    std::optional<uint64_t> recordLeftAt;
    size_t recordLeftBytes = 0;
};

struct SealOptions {
    DWORD magic = kSealMagic;
    bool force = false;    // files that carry a seal are sealed again, after their old trailer
    bool onlyAvi = false;  // a file that does not begin "RIFF"...."AVI " is refused
    Reading* reading = nullptr;  // none: in order, 4096 bytes at a time
    std::vector<BlockConsumer*> consumers;
    AfterTrailer* afterTrailer = nullptr;
};

// Reads the file once, feeding the CRC (and the consumers), and appends the trailer at its end.
SealOutcome Seal(const std::string& path, const SealOptions& options);

}  // namespace seal
