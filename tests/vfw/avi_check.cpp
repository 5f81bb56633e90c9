/*
 * Examines AVI files in two independent ways and makes test pictures to compare with. The Probe,
 * Decode and Gst functions run outside tools through Run and parse their text output, and several
 * have command and parser apart so a caller can run the command itself. RiffFile reads the chunk
 * structure directly: its constructor walks the file into a tree of Chunks, and the tree's offsets
 * are then used to read data and header fields. SceneFrame and SceneFrameTopDown draw the same
 * scene in two memory layouts, and Psnr measures how far two buffers differ.
 */
#include "tests/vfw/avi_check.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/program.h"

namespace avi_check {

// A tool that can't be started shows up as exit code 127 with empty output. The parsers below look
// only at the output, so they then report nothing found.
ToolResult Run(const std::vector<std::string>& argv, const std::string& input)
{
    testing_support::Command command;
    command.argv = argv;
    command.input = input;
    const testing_support::ProgramResult r = testing_support::RunProgram(command);
    return {r.exitCode, r.out, r.err};
}

std::vector<std::map<std::string, std::string>> ProbeStreams(const std::string& path)
{
    const ToolResult r = Run({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                              "stream=index,codec_type,codec_name,codec_tag_string,width,height,r_frame_rate,"
                              "nb_frames,nb_read_packets",
                              "-of", "default", path});
    std::vector<std::map<std::string, std::string>> streams;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // Opens a new map for each stream. The closing tag has no '=' and is passed over, while
        // "width=320" becomes the key "width" with the value "320".
        if (line == "[STREAM]") streams.emplace_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos && !streams.empty()) streams.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return streams;
}

std::vector<Packet> ProbePackets(const std::string& path, const std::string& streamSelector)
{
    return ParsePackets(Run(ProbePacketsCommand(path, streamSelector)).out);
}

std::vector<std::string> ProbePacketsCommand(const std::string& path, const std::string& streamSelector)
{
    return {"ffprobe", "-v", "error", "-select_streams", streamSelector, "-show_entries", "packet=pts,size,flags",
            "-of", "csv=p=0", path};
}

// Expects one packet per line as pts, size and flags: "4,5120,K__" gives pts 4, size 5120 and a
// key frame. A line without a number in the first two fields makes the conversion throw.
std::vector<Packet> ParsePackets(const std::string& ffprobeOutput)
{
    std::vector<Packet> packets;
    std::istringstream lines(ffprobeOutput);
    for (std::string line; std::getline(lines, line);) {
        Packet p;
        std::istringstream fields(line);
        std::string pts, size, flags;
        std::getline(fields, pts, ',');
        std::getline(fields, size, ',');
        std::getline(fields, flags, ',');
        // A packet without a timestamp gets -1.
        p.pts = pts == "N/A" ? -1 : std::stoll(pts);
        p.size = std::stoi(size);
        p.key = !flags.empty() && flags[0] == 'K';
        packets.push_back(p);
    }
    return packets;
}

std::vector<std::string> ProbeTextPackets(const std::string& path)
{
    return ParseTextPackets(
        Run({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries", "packet=data", "-show_data", path}).out);
}

std::vector<std::string> ParseTextPackets(const std::string& ffprobeOutput)
{
    // Hex dump lines: "00000000: 6672 616d 6520 3000                      frame 0."
    std::vector<std::string> texts;
    std::istringstream lines(ffprobeOutput);
    for (std::string line; std::getline(lines, line);) {
        // Starts the text of the next packet. The dump lines after it are appended to that text,
        // so a packet longer than one line stays whole.
        if (line == "data=") texts.emplace_back();
        if (texts.empty() || line.size() < 10 || line[8] != ':') continue;
        // The hex part starts at column 10, after eight offset digits, a colon and a space. It is
        // 40 columns wide: eight groups of four digits and a space, or 16 bytes. The readable text
        // to its right is cut off.
        const std::string hex = line.substr(10, 40);
        for (size_t i = 0; i + 1 < hex.size(); ++i) {
            if (hex[i] == ' ') continue;
            // Two digits make one byte: "6672" gives 'f' and 'r'. A zero byte at the end of the
            // packet is kept in the text.
            texts.back().push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
            // Steps over the second digit, as the loop itself moves by only one.
            ++i;
        }
    }
    return texts;
}

std::string DecodeErrors(const std::string& path)
{
    return DecodeErrorsIn(Run(DecodeCommand(path)));
}

std::vector<std::string> DecodeCommand(const std::string& path)
{
    return {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"};
}

std::string DecodeErrorsIn(const ToolResult& decode)
{
    // Empty exactly when the tool printed nothing and exited with 0. The exit code is added so
    // that a silent failure isn't taken for success.
    return decode.err + decode.out + (decode.exitCode == 0 ? "" : "exit code " + std::to_string(decode.exitCode));
}

// Returns all frames back to back, three bytes per pixel, top row first and without row padding,
// which is the layout of SceneFrameTopDown.
std::vector<uint8_t> DecodeBgr(const std::string& path)
{
    const ToolResult r = Run(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    return {r.out.begin(), r.out.end()};
}

int GstVideoFrames(const std::string& path)
{
    // With silent=false the sink reports each buffer it receives in a "chain" message, and -v
    // prints it, so counting those lines counts the frames.
    const ToolResult r = Run({"gst-launch-1.0", "-v", "filesrc", "location=" + path, "!", "avidemux", "name=d",
                              "d.video_0", "!", "fakesink", "silent=false"});
    int frames = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("last-message = chain") != std::string::npos) ++frames;
    return frames;
}

MediaInfoVideo ProbeMediaInfo(const std::string& path)
{
    const ToolResult r = Run({"mediainfo", "--Inform=Video;%FrameCount% %Duration%", path});
    MediaInfoVideo v;
    std::istringstream fields(r.out);
    std::string frames, duration;
    fields >> frames >> duration;
    // A missing value becomes -1, and a fractional one is rounded to the nearest whole number.
    auto number = [](const std::string& s) { return s.empty() ? -1 : std::llround(std::stod(s)); };
    v.frames = number(frames);
    v.durationMs = number(duration);
    return v;
}

// Looks at direct children only and returns the first match. A list can be found by its type, such
// as "hdrl", as well as by "LIST". The pointer is valid only while the tree it points into lives.
const Chunk* Chunk::Find(const std::string& idOrType) const
{
    for (const Chunk& c : children)
        if (c.id == idOrType || c.type == idOrType) return &c;
    return nullptr;
}

std::vector<const Chunk*> Chunk::All(const std::string& wanted) const
{
    std::vector<const Chunk*> found;
    for (const Chunk& c : children)
        if (c.id == wanted || c.type == wanted) found.push_back(&c);
    return found;
}

RiffFile::RiffFile(const std::string& path) : m_path(path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot open " + path);
    m_size = uint64_t(in.tellg());
    // The whole file acts as the parent, so several RIFF chunks in a row all land in m_top.
    Walk(0, m_size, m_top, 0);
}

std::vector<uint8_t> RiffFile::Read(uint64_t at, size_t n) const
{
    std::ifstream in(m_path, std::ios::binary);
    in.seekg(std::streamoff(at));
    std::vector<uint8_t> bytes(n);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(n));
    // Near the end of the file the result is shorter than asked for. U32 and U16 check for that
    // and return 0.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

uint32_t RiffFile::U32(uint64_t at) const
{
    const std::vector<uint8_t> b = Read(at, 4);
    if (b.size() < 4) return 0;
    // Least significant byte first: 10 27 00 00 is 0x2710, or 10000.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t RiffFile::U16(uint64_t at) const
{
    const std::vector<uint8_t> b = Read(at, 2);
    return b.size() < 2 ? 0 : uint16_t(b[0] | b[1] << 8);
}

std::string RiffFile::FourCC(uint64_t at) const
{
    const std::vector<uint8_t> b = Read(at, 4);
    return std::string(b.begin(), b.end());
}

std::vector<uint8_t> RiffFile::Data(const Chunk& c) const
{
    // Skips the id and size fields. For a list, the data therefore begins with its four-character
    // type.
    return Read(c.offset + 8, c.size);
}

// Reads the chunks between begin and end into out and calls itself for lists. m_problem keeps only
// the first irregularity met, and the walk carries on after it.
void RiffFile::Walk(uint64_t begin, uint64_t end, std::vector<Chunk>& out, int depth)
{
    uint64_t at = begin;
    while (at + 8 <= end) {
        Chunk c;
        c.offset = at;
        c.id = FourCC(at);
        c.size = U32(at + 4);
        // Chunks are padded to an even length, and the pad byte isn't part of the size: at offset
        // 100 with size 5 the next one starts at 114. The sum is 64-bit, so a size near 4 GiB
        // can't wrap.
        const uint64_t next = at + 8 + c.size + (c.size & 1);
        if (next > end && m_problem.empty())
            m_problem = c.id + " at " + std::to_string(at) + " runs past its parent";
        const bool list = c.id == "RIFF" || c.id == "LIST";
        // Sample chunks inside movi are not descended into; nothing nests deeper than 4.
        if (list && c.size >= 4 && depth < 4) {
            c.type = FourCC(at + 8);
            // Children start after id, size and type, 12 bytes in. The end is clamped to the
            // parent's, so a list with too large a size can't pull in chunks from outside it.
            Walk(at + 12, std::min(next, end), c.children, depth + 1);
        }
        out.push_back(std::move(c));
        at = next;
    }
    // One to seven bytes are left over, too few for another chunk header.
    if (at != end && at < end && m_problem.empty()) m_problem = "stray bytes at " + std::to_string(at);
}

StreamHeaderFields ReadStreamHeader(const RiffFile& f, const Chunk& strh)
{
    // The offsets below count from the start of the chunk's data, past its id and size.
    const uint64_t p = strh.offset + 8;
    StreamHeaderFields h{};
    h.type = f.FourCC(p);
    h.handler = f.FourCC(p + 4);
    h.flags = f.U32(p + 8);
    // The step from 8 to 20 passes over the priority, language and initial frames fields. Rate
    // divided by scale gives the frames per second.
    h.scale = f.U32(p + 20);
    h.rate = f.U32(p + 24);
    h.start = f.U32(p + 28);
    h.length = f.U32(p + 32);
    h.suggestedBufferSize = f.U32(p + 36);
    h.quality = f.U32(p + 40);
    h.sampleSize = f.U32(p + 44);
    // The frame rectangle is stored as signed 16-bit values, so the cast restores negative
    // coordinates.
    h.left = int16_t(f.U16(p + 48));
    h.top = int16_t(f.U16(p + 50));
    h.right = int16_t(f.U16(p + 52));
    h.bottom = int16_t(f.U16(p + 54));
    return h;
}

namespace {

// Colour of pixel (x, y) in top-down coordinates: a drifting gradient and a moving block.
void ScenePixel(int n, int x, int y, int width, int height, uint8_t bgr[3])
{
    // The block moves 3 pixels right and 2 down per frame and wraps around. At 320x240, frame 10
    // has its corner at (30, 20), and the block covers x 30 to 93 and y 20 to 67.
    const int bx = (n * 3) % width, by = (n * 2) % height;
    const bool block = x >= bx && x < bx + width / 5 && y >= by && y < by + height / 5;
    bgr[0] = uint8_t(block ? 40 : (x + n) & 0xFF);
    bgr[1] = uint8_t(block ? 200 : (y * 2 + n / 2) & 0xFF);
    bgr[2] = uint8_t(block ? 220 : ((x + y) / 2 + 64) & 0xFF);
}

}  // namespace

// Draws one frame as a bottom-up bitmap. Three bytes are written per pixel, so bits must be 24 or
// 32. At 32 the fourth byte stays 0.
std::vector<uint8_t> SceneFrame(int n, int width, int height, int bits)
{
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits need 15 bytes and take 16.
    const size_t row = ((size_t(bits) * width + 31) / 32) * 4;
    std::vector<uint8_t> frame(row * height, 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* line = &frame[row * (height - 1 - y)];  // bottom-up
        for (int x = 0; x < width; ++x) ScenePixel(n, x, y, width, height, line + x * (bits / 8));
    }
    return frame;
}

std::vector<uint8_t> SceneFrameTopDown(int n, int width, int height)
{
    std::vector<uint8_t> frame(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ScenePixel(n, x, y, width, height, &frame[(size_t(y) * width + x) * 3]);
    return frame;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Buffers that can't be compared score 0, the worst value, so a check for a minimum quality
    // fails on them.
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    // Identical buffers would divide by zero, so they get a fixed 99. A mean squared error of
    // 65.025 gives 10 * log10(1000), or 30 dB.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace avi_check
