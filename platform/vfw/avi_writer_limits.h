// Limits and small helpers the parts of the AVI writer share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/vfw/avi_writer.h"
#include "platform/vfw/failure.h"

namespace vfw {

inline HRESULT Refuse(HRESULT hr, const std::string& path, const char* why)
{
    SetFailure("write", path, 0, why);
    return hr;
}

inline size_t MaxSampleBytes()
{
    return size_t(std::min<uint64_t>(uint64_t(256) << 20, SegmentLimit() / 4));
}

// Room a new sample leaves free in its segment, so that the captions of its position can
// still be added to the caption sample that follows it.
inline uint64_t GrowthRoom()
{
    return std::min<uint64_t>(64 * 1024, SegmentLimit() / 16);
}

inline uint64_t Padded(uint64_t size)
{
    return size + (size & 1);
}

}  // namespace vfw
