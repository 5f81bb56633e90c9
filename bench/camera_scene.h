// Frames that look like a station camera's, for the benchmarks that encode: a still room of the
// camera's own (lit walls, a window, a tiled floor, furniture with edges, a poster of fine
// print), people walking through it, light that flickers a little, and the sensor's noise on
// every pixel, different in every frame. 320 x 240, 24 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

class CameraScene {
public:
    static constexpr int kWidth = 320, kHeight = 240, kRowBytes = kWidth * 3;
    static constexpr size_t kImageBytes = size_t(kRowBytes) * kHeight;

    explicit CameraScene(int camera);

    // Frame n, rows bottom-up as a controlling application sends them (kImageBytes at `out`).
    void BottomUp(int n, uint8_t* out) const;
    // Frame n, rows top-down as ffmpeg's raw input takes them.
    void TopDown(int n, uint8_t* out) const;

private:
    void Compose(int n, uint8_t* out, bool bottomUp) const;

    int m_camera;
    std::vector<uint8_t> m_room;  // top-down BGR
};

}  // namespace bench
