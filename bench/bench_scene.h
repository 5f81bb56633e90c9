// The moving 320 x 240 scene the benchmarks encode: a drifting gradient with a moving block and a
// little texture, frame n as top-down BGR24.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

constexpr int kSceneWidth = 320, kSceneHeight = 240, kSceneRow = kSceneWidth * 3;

inline std::vector<uint8_t> Scene(int n)
{
    std::vector<uint8_t> f(size_t(kSceneRow) * kSceneHeight);
    const int bx = (n * 3) % kSceneWidth, by = (n * 2) % kSceneHeight;
    for (int y = 0; y < kSceneHeight; ++y)
        for (int x = 0; x < kSceneWidth; ++x) {
            uint8_t* p = &f[size_t(y) * kSceneRow + x * 3];
            const bool block = x >= bx && x < bx + 64 && y >= by && y < by + 48;
            const int texture = ((x * 7 + y * 13) % 17) - 8;
            p[0] = uint8_t(block ? 40 : ((x + n) & 0xFF));
            p[1] = uint8_t(block ? 200 : std::clamp((y * 2 + n / 2) % 256 + texture, 0, 255));
            p[2] = uint8_t(block ? 220 : (((x + y) / 2 + 64) & 0xFF));
        }
    return f;
}

}  // namespace bench
