/*
 * Draws synthetic camera pictures that depend only on the camera number and the frame number. The
 * constructor paints the still room once; Compose copies it for each frame, draws two walkers over
 * the copy, then applies brightness and noise while writing the rows out. Room and Walker seed
 * generators of their own, so frames can be asked for in any order and come out the same. The
 * noise table is shared by all scenes and built on first use.
 */
#include "bench/camera_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bench {
namespace {

constexpr int kW = CameraScene::kWidth, kH = CameraScene::kHeight;
constexpr size_t kNoiseSpan = 1 << 16;  // frames read the noise from a shifting start

// A small deterministic generator, so every run encodes the same frames.
struct Random {
    // Must not start at zero: the shifts and xors would then yield zero for ever.
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Both ends are included: Between(-3, 3) takes the remainder by 7, giving 0 to 6, and adds -3.
    int Between(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
};

// The sensor's noise: the sum of two even draws of -3..3, about 2.4 levels of spread.
const std::vector<int8_t>& Noise()
{
    // Longer than an image by kNoiseSpan, so a start anywhere below kNoiseSpan still leaves a full
    // image of noise to read.
    static const std::vector<int8_t> noise = [] {
        std::vector<int8_t> v(CameraScene::kImageBytes + kNoiseSpan);
        Random r{0x9e3779b9u};
        for (int8_t& x : v) x = int8_t(r.Between(-3, 3) + r.Between(-3, 3));
        return v;
    }();
    return noise;
}

struct Colour {
    int b, g, r;
};

void Put(std::vector<uint8_t>& img, int x, int y, Colour c)
{
    // Clipping here lets the callers draw partly or wholly outside the picture, as a walker does
    // at the sides.
    if (x < 0 || x >= kW || y < 0 || y >= kH) return;
    uint8_t* p = &img[size_t(y) * CameraScene::kRowBytes + size_t(x) * 3];
    p[0] = uint8_t(std::clamp(c.b, 0, 255));
    p[1] = uint8_t(std::clamp(c.g, 0, 255));
    p[2] = uint8_t(std::clamp(c.r, 0, 255));
}

Colour Scaled(Colour c, double f)
{
    // Factors above 1 may push a channel past 255; Put clamps it when the pixel is stored.
    return {int(c.b * f), int(c.g * f), int(c.r * f)};
}

void Box(std::vector<uint8_t>& img, int x0, int y0, int x1, int y1, Colour c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Put(img, x, y, c);
}

// Walls lit from above, a window, a floor of tiles, a table and a shelf, a poster of fine print.
std::vector<uint8_t> Room(int camera)
{
    Random r{uint32_t(camera) * 2654435761u + 12345u};
    std::vector<uint8_t> img(CameraScene::kImageBytes);
    // Braced initialisers are evaluated left to right, so the draws have a fixed order. Adding or
    // moving a draw changes everything drawn after it, and so the frames.
    const Colour wall{r.Between(120, 190), r.Between(130, 190), r.Between(140, 200)};
    const Colour tileA{r.Between(60, 110), r.Between(70, 110), r.Between(80, 120)};
    const Colour tileB = Scaled(tileA, 1.25);
    const int horizon = r.Between(120, 150);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (y < horizon) {
                // Brightness falls from 1.1 at the top centre to about 0.75 at the horizon, and by
                // up to 0.075 more towards the sides.
                const double light = 1.1 - 0.35 * y / horizon - 0.15 * std::abs(x - kW / 2) / kW;
                Put(img, x, y, Scaled(wall, light));
            } else {
                // Tiles are 12 rows high and 24 pixels wide, slanting one pixel every three rows.
                // With the horizon at 120, the pixel x = 30, y = 135 has row 15 / 12 = 1 and col
                // (30 + 5) / 24 = 1; the sum is even, so it takes tileB.
                const int row = (y - horizon) / 12, col = (x + (y - horizon) / 3) / 24;
                const bool grout = (y - horizon) % 12 == 0 || (x + (y - horizon) / 3) % 24 == 0;
                Colour c = ((row + col) & 1) ? tileA : tileB;
                if (grout) c = Scaled(c, 0.6);
                Put(img, x, y, Scaled(c, 0.8 + 0.2 * (y - horizon) / (kH - horizon)));
            }
        }
    const int wx = r.Between(10, 180);  // a window, bright, with bars
    Box(img, wx, 20, wx + 90, 90, {235, 240, 245});
    Box(img, wx + 44, 20, wx + 47, 90, {60, 60, 60});
    Box(img, wx, 54, wx + 90, 57, {60, 60, 60});
    const int tx = r.Between(0, 220);  // a table with a lit edge
    Box(img, tx, horizon + 20, tx + 100, horizon + 30, {40, 60, 90});
    Box(img, tx, horizon + 20, tx + 100, horizon + 22, {120, 150, 190});
    Box(img, tx + 5, horizon + 30, tx + 10, horizon + 70, {30, 40, 60});
    Box(img, tx + 90, horizon + 30, tx + 95, horizon + 70, {30, 40, 60});
    const int px = r.Between(200, 290);  // a poster of fine print
    for (int y = 30; y < 100; ++y)
        for (int x = px; x < px + 28; ++x) {
            const bool ink = ((y / 3) & 1) && ((x * 7 + y * 3) % 5 != 0);
            Put(img, x, y, ink ? Colour{30, 30, 40} : Colour{220, 225, 230});
        }
    return img;
}

// A person walking across: a shaded body and a head, their legs swinging.
void Walker(std::vector<uint8_t>& img, int n, int camera, int which)
{
    Random r{uint32_t(camera * 31 + which) * 40503u + 7u};
    const Colour coat{r.Between(20, 200), r.Between(20, 200), r.Between(20, 200)};
    const Colour skin{r.Between(90, 140), r.Between(120, 170), r.Between(160, 220)};
    const int speed = r.Between(2, 5) * (which ? -1 : 1);
    const int span = kW + 80;
    // The second remainder is for walkers going left, whose sum turns negative: start 10, speed
    // -3, frame 10 gives -20, then 380, then x = 340. x stays within -40 to 359, so the jump from
    // one side to the other happens out of sight.
    const int x = ((r.Between(0, span) + speed * n) % span + span) % span - 40;
    const int feet = r.Between(200, 235);
    const int top = feet - 78;
    for (int y = top + 16; y < feet - 26; ++y)  // the body, rounder at its edges
        for (int dx = -13; dx <= 13; ++dx) {
            const double edge = std::cos(dx / 13.0 * 1.2);
            Put(img, x + dx, y, Scaled(coat, 0.55 + 0.45 * edge));
        }
    const int swing = int(8 * std::sin(n * 0.9 + which));
    for (int y = feet - 26; y < feet; ++y) {
        // No shift at the hip, nearly the full swing at the foot; the two legs take it with
        // opposite signs.
        const int reach = swing * (y - (feet - 26)) / 26;
        for (int dx = -4; dx <= 4; ++dx) {
            Put(img, x - 6 + reach + dx, y, {25, 25, 35});
            Put(img, x + 6 - reach + dx, y, {25, 25, 35});
        }
    }
    for (int dy = -8; dy <= 8; ++dy)  // the head
        for (int dx = -8; dx <= 8; ++dx)
            if (dx * dx + dy * dy <= 64) Put(img, x + dx, top + 8 + dy, Scaled(skin, 1.0 - 0.02 * (dx + dy)));
}

}  // namespace

CameraScene::CameraScene(int camera) : m_camera(camera), m_room(Room(camera)) {}

void CameraScene::BottomUp(int n, uint8_t* out) const
{
    Compose(n, out, true);
}

void CameraScene::TopDown(int n, uint8_t* out) const
{
    Compose(n, out, false);
}

void CameraScene::Compose(int n, uint8_t* out, bool bottomUp) const
{
    std::vector<uint8_t> img = m_room;
    Walker(img, n, m_camera, 0);
    Walker(img, n, m_camera, 1);
    // Mains flicker beating with the frame rate: a few percent of brightness.
    const int gain = 256 + int(6 * std::sin(n * 1.7 + m_camera));
    // The unsigned products wrap harmlessly. The multiplier is odd, so a camera's start does not
    // recur within 65536 frames: camera 0 begins at 0, then 31153, then 62306.
    const int8_t* noise = Noise().data() + (uint32_t(n) * 2654435761u + uint32_t(m_camera) * 97u) % kNoiseSpan;
    for (int y = 0; y < kH; ++y) {
        const uint8_t* in = &img[size_t(y) * kRowBytes];
        // Only the output row is flipped; picture and noise are both read by y, so BottomUp and
        // TopDown give the same pixels for the same n.
        uint8_t* row = out + size_t(bottomUp ? kH - 1 - y : y) * kRowBytes;
        const int8_t* nz = noise + size_t(y) * kRowBytes;
        for (int i = 0; i < kRowBytes; ++i) row[i] = uint8_t(std::clamp(((in[i] * gain) >> 8) + nz[i], 0, 255));
    }
}

}  // namespace bench
