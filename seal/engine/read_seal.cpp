// Probe, verification and check: what a file's seal says, read without changing the file.
#include <cerrno>
#include <new>

#include "seal/engine/content_reader.h"
#include "seal/engine/engine_io.h"
#include "seal/engine/seal_engine.h"
#include "seal/engine/trailer_reader.h"

namespace seal {
namespace {

constexpr size_t kPassBuffer = 4096;

enum class Look { kFooter, kRecord, kBoth };

Failure Failed(Step step, const std::string& path, int error)
{
    return Failure{step, path, error, win32::OpenFailure::kNone};
}

// The CRC over content and stamp against the record at the end; `found` has read the trailer.
void VerifyRecord(int fd, const std::string& path, const TrailerAtEnd& found, const ReadOptions& options,
                  Finding& finding)
{
    finding.state = SEAL_BAD;
    if (!found.hasRecord) {
        // Too short for a record, or cut while it was read: nothing to verify against.
        finding.failure = Failed(found.tooShort ? Step::kTooShort : Step::kChanged, path, found.tooShort ? EINVAL : 0);
        return;
    }
    finding.hasRecord = true;
    finding.stamp = found.record.dwTimeStamp;
    finding.crc = found.record.dwCrc;

    InOrderReads fallback(kPassBuffer);
    Reading& reading = options.reading ? *options.reading : fallback;
    const uint64_t content = finding.length - kSealTrailerSize;
    CCrc32 crc(kCrc32Seed);
    const ContentRead read = ReadContent(fd, finding.length, content, reading, crc, options.consumers);
    if (read.error) {
        finding.failure = Failed(Step::kReadContent, path, read.error);
        return;
    }
    if (read.bytes != content) {
        finding.failure = Failed(Step::kChanged, path, 0);
        return;
    }
    // The consumers have seen the content; the trailer makes it the whole file.
    for (BlockConsumer* consumer : options.consumers) consumer->Consume(found.bytes);
    const auto stamp = found.record.StampBytes();
    crc.UpdateRun(stamp.data(), stamp.size());
    if (found.record.dwCrc == ~crc.m_dwCrc) finding.state = SEAL_GOOD;
}

Finding ReadSeal(const std::string& path, Look look, const ReadOptions& options)
{
    Finding finding;
    win32::OpenedFile opened = OpenForReading(path);
    if (!opened.fd.Valid()) {
        finding.failure = Failure{Step::kOpen, path, opened.error, opened.failure};
        return finding;
    }
    const int fd = opened.fd.Get();
    finding.length = uint64_t(opened.status.st_size);
    try {
        const TrailerAtEnd found = ReadTrailerAtEnd(fd, finding.length, look != Look::kFooter);
        if (look == Look::kRecord) {
            if (found.error) {
                finding.state = SEAL_BAD;
                finding.failure = Failed(Step::kReadTrailer, path, found.error);
            } else {
                VerifyRecord(fd, path, found, options, finding);
            }
            return finding;
        }
        // The footer alone decides whether there is a seal; a file of 8 to 55 bytes may have one
        // that cannot verify.
        const TrailerAtEnd footer = found.tooShort && look == Look::kBoth ? ReadTrailerAtEnd(fd, finding.length, false) : found;
        if (footer.tooShort) {
            finding.failure = Failed(Step::kTooShort, path, EINVAL);
        } else if (footer.error) {
            finding.failure = Failed(Step::kReadTrailer, path, footer.error);
        } else if (footer.footer.dwMagic != options.magic) {
            finding.state = SEAL_NONE;
        } else if (look == Look::kFooter) {
            finding.state = SEAL_PRESENT;
        } else {
            VerifyRecord(fd, path, found, options, finding);
        }
    } catch (const std::bad_alloc&) {
        finding.state = SEAL_BAD;
        finding.failure = Failed(Step::kReadContent, path, ENOMEM);
    }
    return finding;
}

}  // namespace

Finding Probe(const std::string& path, DWORD magic)
{
    ReadOptions options;
    options.magic = magic;
    return ReadSeal(path, Look::kFooter, options);
}

Finding Verify(const std::string& path, const ReadOptions& options)
{
    return ReadSeal(path, Look::kRecord, options);
}

Finding Check(const std::string& path, const ReadOptions& options)
{
    return ReadSeal(path, Look::kBoth, options);
}

}  // namespace seal
