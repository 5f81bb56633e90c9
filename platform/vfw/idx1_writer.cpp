#include "platform/vfw/idx1_writer.h"

#include <algorithm>

#include "platform/vfw/byte_writer.h"

namespace vfw {
namespace {

constexpr uint32_t kEntriesPerRead = 4096;
constexpr size_t kBytesPerWrite = 64 * 1024;

// Reads one stream's entries in order, a piece of a block at a time.
class EntryCursor {
public:
    explicit EntryCursor(const Idx1Source& source) : m_source(source) {}

    // False at the end or when the file cannot be read (then failed() is true).
    bool Next(FileSink& sink, StdIndexEntry& entry)
    {
        while (m_next >= m_loaded) {
            if (!Load(sink)) return false;
        }
        entry = ReadStdIndexEntry(&m_buffer[size_t(m_next++) * kStdIndexEntrySize]);
        return true;
    }
    bool Failed() const { return m_failed; }

private:
    bool Load(FileSink& sink)
    {
        while (m_block < m_source.blocks.size() && m_read >= m_source.blocks[m_block].used) {
            ++m_block;
            m_read = 0;
        }
        if (m_block >= m_source.blocks.size()) return false;
        const IndexBlock& block = m_source.blocks[m_block];
        const uint32_t n = std::min(kEntriesPerRead, block.used - m_read);
        m_buffer.resize(size_t(n) * kStdIndexEntrySize);
        const uint64_t at = block.at + kStdIndexFirstEntry + uint64_t(m_read) * kStdIndexEntrySize;
        if (!sink.Read(at, m_buffer.data(), m_buffer.size())) {
            m_failed = true;
            return false;
        }
        m_read += n;
        m_next = 0;
        m_loaded = n;
        return true;
    }

    const Idx1Source& m_source;
    size_t m_block = 0;
    uint32_t m_read = 0;  // entries of the block read so far
    std::vector<uint8_t> m_buffer;
    uint32_t m_next = 0, m_loaded = 0;
    bool m_failed = false;
};

}  // namespace

bool AppendIdx1(FileSink& sink, const std::vector<Idx1Source>& streams)
{
    uint64_t total = 0;
    for (const Idx1Source& s : streams)
        for (const IndexBlock& b : s.blocks) total += b.used;
    ByteWriter header;
    header.U32(MakeFourCC('i', 'd', 'x', '1'));
    header.U32(uint32_t(Idx1Bytes(total) - 8));
    if (!sink.Append(header.Data())) return false;

    std::vector<EntryCursor> cursors(streams.begin(), streams.end());
    std::vector<StdIndexEntry> heads(streams.size());
    std::vector<bool> live(streams.size());
    for (size_t i = 0; i < streams.size(); ++i) live[i] = cursors[i].Next(sink, heads[i]);
    std::vector<uint8_t> out;
    out.reserve(kBytesPerWrite);
    for (;;) {
        // The entry whose chunk comes first in the file.
        size_t first = streams.size();
        for (size_t i = 0; i < streams.size(); ++i)
            if (live[i] && (first == streams.size() || heads[i].dataOffset < heads[first].dataOffset)) first = i;
        if (first == streams.size()) break;
        const StdIndexEntry& e = heads[first];
        // Both count from the movi fourcc: idx1 to the chunk header, ix## to the chunk's data.
        PutIdx1Entry(out, streams[first].chunkId, e.key, e.dataOffset - 8, e.size);
        if (out.size() + kIdx1EntrySize > kBytesPerWrite) {
            if (!sink.Append(out)) return false;
            out.clear();
        }
        live[first] = cursors[first].Next(sink, heads[first]);
    }
    for (const EntryCursor& c : cursors)
        if (c.Failed()) return false;
    return out.empty() || sink.Append(out);
}

}  // namespace vfw
