// Writes one AVI file: its streams' descriptions and formats, their samples as chunks, and the
// indexes. The head is written as soon as the file is created, and the head and the indexes are
// kept current in place after every sample, so the file is readable at any moment, also by
// readers that trust the indexes and also when the writer is killed. Nothing kept in memory
// grows with the recording.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vfw/avi_layout.h"
#include "platform/vfw/file_sink.h"
#include "platform/vfw/file_syncer.h"
#include "platform/vfw/stream_index.h"

namespace vfw {

// Largest RIFF segment: 1 GiB, which OpenDML readers expect. Tests may lower it (0: default).
uint64_t SegmentLimit();
void SetSegmentLimitForTesting(uint64_t bytes);

// Largest gap of empty samples one write may fill (about 29 hours at 10 per second).
constexpr uint64_t kMaxGapSamples = 1u << 20;
constexpr size_t kMaxFormatBytes = 64 * 1024;
constexpr int kMaxStreams = 100;  // chunk ids carry the stream number in two digits

class AviWriter {
public:
    // Creates the file; null with hr set when it cannot.
    static std::unique_ptr<AviWriter> Create(const std::string& path, HRESULT& hr);
    ~AviWriter();

    HRESULT AddStream(const AVISTREAMINFOA& info, int& index);
    HRESULT SetFormat(int stream, const uint8_t* format, size_t size);
    // Names the compressor and quality of a stream that a compressing stream feeds.
    HRESULT SetCompression(int stream, DWORD handler, DWORD quality);
    // Stores one sample at `position`, or after the stream's last sample when that is later.
    // Empty samples fill a gap up to `position`. In a text stream, data for the position of the
    // last sample is added to that sample. placedAt receives where the data went.
    HRESULT Write(int stream, LONG position, const uint8_t* data, size_t size, bool key, LONG& placedAt);

    const AVISTREAMINFOA& Info(int stream) const { return m_streams[stream].info; }
    bool HasFormat(int stream) const { return m_streams[stream].hasFormat; }
    // A sync beside the writer that failed and was not taken before (file_syncer.h).
    std::optional<Failure> TakeSyncFailure();
    // What Finish hands the outcome of the file's last sync to.
    void WhenDurable(DurableDone done) { m_whenDurable = std::move(done); }
    // Closes the last segment with its indexes and completes the head; then lets other writers
    // in and leaves it to the syncer's thread to make the file and its folder entry durable and
    // close it (WaitForFinishingFiles waits for that).
    void Finish();

private:
    // The stream's latest sample while its segment is open, so that it can still grow.
    struct LastSample {
        bool open = false;
        uint64_t chunkAt = 0;  // of the chunk header
        uint32_t size = 0;
        bool key = false;
    };
    struct Stream {
        AVISTREAMINFOA info{};
        std::vector<uint8_t> format;
        bool hasFormat = false;
        DWORD chunkId = 0;
        StreamIndex index;
        LastSample last;
    };
    struct Segment {
        int number = 0;
        uint64_t riffStart = 0;
        uint64_t moviSizeAt = 0;
        uint64_t moviFourcc = 0;
        uint64_t samples = 0;
    };
    // What a failed write sets back.
    struct Saved {
        Stream stream;
        Segment segment;
        DWORD firstSegmentFrames, totalFrames;
        uint64_t end;
    };

    AviWriter() = default;
    HRESULT CheckWrite(int stream, LONG position, size_t size, uint64_t& gap) const;
    HRESULT StoreSample(int stream, uint64_t gap, const uint8_t* data, size_t size, bool key);
    bool AppendChunks(int stream, uint64_t gap, const uint8_t* data, size_t size);
    void Record(int stream, uint64_t gap, size_t size);
    Saved Save(int stream) const;
    void Restore(int stream, const Saved& saved);
    bool AddsToLastSample(int stream, LONG position) const;
    HRESULT AddToLastSample(int stream, const uint8_t* data, size_t size);
    bool GrowLastChunk(int stream, const uint8_t* data, size_t size);
    bool MoveLastChunkToEnd(int stream, const uint8_t* data, size_t size);
    bool CopyToEnd(uint64_t from, uint64_t size);
    IndexPlace Place(int stream) const;
    HRESULT RewriteHead();
    MainHead CurrentMainHead() const;
    int VideoStream() const;
    bool FitsSegment(uint64_t bytes, uint64_t newEntries, uint64_t keepFree) const;
    HRESULT NextSegment();
    HRESULT CloseSegment();
    HRESULT OpenSegment();
    bool PatchCounters(int stream, bool suggestedSizeGrew);
    bool PatchSizes();  // RIFF and movi sizes of the open segment
    // Tells the syncer where the recording stands after a write its caller will be told of.
    void NoteWritten();
    // Runs `patches` with the head's rewrites held back, then sends those out together, after
    // what they point to; false, with none of them sent, when a patch failed.
    template <class Patches>
    bool Batched(Patches patches)
    {
        m_sink.BeginBatch();
        if (patches()) return m_sink.CommitBatch();
        m_sink.DropBatch();
        return false;
    }

    FileSink m_sink;
    std::vector<Stream> m_streams;
    HeadOffsets m_head;
    Segment m_segment;
    bool m_dataStarted = false;
    bool m_headInDoubt = false;  // a rewrite of the head failed: it must be written again
    bool m_segmentOpen = true;
    bool m_hasIdx1 = false;
    bool m_finished = false;
    DWORD m_firstSegmentFrames = 0;
    DWORD m_totalFrames = 0;
    uint64_t m_sampleBytes = 0;
    std::unique_ptr<FileSyncer> m_syncer;
    DurableDone m_whenDurable;
};

}  // namespace vfw
