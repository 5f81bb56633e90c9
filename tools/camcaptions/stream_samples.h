// The samples of one stream, found segment by segment: how many there are (empty ones count as
// time too) and, when asked, where each non-empty one's data lies.
#pragma once

#include <cstdint>
#include <vector>

namespace camcaptions {

struct SampleData {
    uint64_t position = 0;  // stream position: the stream's dwStart plus the samples before it
    uint64_t offset = 0;    // of the data in the file
    uint32_t size = 0;      // of the data, more than 0
};

class StreamSamples {
public:
    StreamSamples(int stream, uint64_t start, bool keepData) : m_stream(stream), m_next(start), m_keep(keepData) {}

    int Stream() const { return m_stream; }
    bool KeepsData() const { return m_keep; }
    void Add(uint64_t offset, uint32_t size)
    {
        if (m_keep && size > 0) m_data.push_back({m_next, offset, size});
        ++m_next;
    }
    // Position after the last sample.
    uint64_t End() const { return m_next; }
    const std::vector<SampleData>& Data() const { return m_data; }

private:
    int m_stream;
    uint64_t m_next;
    bool m_keep;
    std::vector<SampleData> m_data;
};

}  // namespace camcaptions
