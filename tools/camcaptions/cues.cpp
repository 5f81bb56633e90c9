#include "tools/camcaptions/cues.h"

#include <algorithm>

namespace camcaptions {

// GCC and Clang offer 128-bit integers as an extension; marked as one, pedantic builds take it.
__extension__ using Uint128 = unsigned __int128;

uint64_t PositionMs(uint64_t position, TimeBase time)
{
    // 128 bits: positions, scales and the factor 1000 together pass 64 bits on hostile headers.
    const Uint128 scaled = Uint128(position) * time.scale * 1000u;
    const Uint128 ms = (scaled + time.rate / 2) / time.rate;
    return ms > UINT64_MAX ? UINT64_MAX : uint64_t(ms);
}

std::vector<std::string> SplitTexts(std::string_view sample)
{
    std::vector<std::string> texts;
    while (!sample.empty()) {
        const size_t zero = std::min(sample.find('\0'), sample.size());
        if (zero > 0) texts.emplace_back(sample.substr(0, zero));
        sample.remove_prefix(std::min(zero + 1, sample.size()));
    }
    return texts;
}

uint64_t CueReader::EndMs(size_t sample) const
{
    const std::vector<SampleData>& all = m_samples.captions;
    if (sample + 1 < all.size()) return PositionMs(all[sample + 1].position, m_samples.captionTime);
    const uint64_t startMs = PositionMs(all[sample].position, m_samples.captionTime);
    const uint64_t videoEndMs = m_samples.hasVideo ? PositionMs(m_samples.videoEnd, m_samples.videoTime) : 0;
    // A caption at or after the last frame stays for one caption sample's time.
    if (videoEndMs > startMs) return videoEndMs;
    return PositionMs(all[sample].position + 1, m_samples.captionTime);
}

bool CueReader::Next(Cue& cue)
{
    const std::vector<SampleData>& all = m_samples.captions;
    while (m_next < all.size()) {
        const size_t at = m_next++;
        const SampleData& sample = all[at];
        const uint32_t readBytes = std::min(sample.size, kMaxCaptionBytes);
        const std::vector<uint8_t> bytes = m_file.Copy(sample.offset, readBytes);
        std::vector<std::string> texts =
            SplitTexts(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (texts.empty()) continue;
        cue.position = sample.position;
        cue.startMs = PositionMs(sample.position, m_samples.captionTime);
        cue.endMs = EndMs(at);
        cue.texts = std::move(texts);
        cue.storedBytes = sample.size;
        cue.cut = sample.size > readBytes;
        return true;
    }
    return false;
}

}  // namespace camcaptions
