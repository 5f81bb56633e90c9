// Judging AVI files in tests: ffprobe and ffmpeg run as separate programs, a small RIFF walker
// of our own for the byte layout, and a generated moving scene to feed writers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace avi_check {

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs a program with these arguments (no shell) and collects what it prints.
ToolResult Run(const std::vector<std::string>& argv, const std::string& input = {});

// One map of key=value per stream, from ffprobe's stream entries.
std::vector<std::map<std::string, std::string>> ProbeStreams(const std::string& path);

struct Packet {
    long long pts = -1;
    int size = 0;
    bool key = false;
};
// The packets of one stream ("v" or "s") in file order, as ffprobe reads them.
std::vector<Packet> ProbePackets(const std::string& path, const std::string& streamSelector);
// The data of the text stream's packets.
std::vector<std::string> ProbeTextPackets(const std::string& path);
// The same from what `ffprobe -select_streams s -show_entries packet=data -show_data` printed.
std::vector<std::string> ParseTextPackets(const std::string& ffprobeOutput);
// What `ffmpeg -v error -i path -f null -` prints; empty when every frame decodes.
std::string DecodeErrors(const std::string& path);
// The programs behind ProbePackets and DecodeErrors and the readings of what they printed, for
// judges run side by side.
std::vector<std::string> ProbePacketsCommand(const std::string& path, const std::string& streamSelector);
std::vector<Packet> ParsePackets(const std::string& ffprobeOutput);
std::vector<std::string> DecodeCommand(const std::string& path);
std::string DecodeErrorsIn(const ToolResult& decode);
// Decoded frames as top-down BGR24 bytes.
std::vector<uint8_t> DecodeBgr(const std::string& path);

// Video frames that GStreamer's avidemux delivers; it goes by the indexes when a file has them.
int GstVideoFrames(const std::string& path);
// The video stream as MediaInfo sees it; -1 for what it does not say.
struct MediaInfoVideo {
    long long frames = -1;
    long long durationMs = -1;
};
MediaInfoVideo ProbeMediaInfo(const std::string& path);

// A RIFF chunk or list as found in the file.
struct Chunk {
    std::string id;    // "RIFF", "LIST", "avih", "00dc", ...
    std::string type;  // list type ("AVI ", "movi", ...), empty for plain chunks
    uint64_t offset = 0;  // of the chunk header
    uint32_t size = 0;    // as stored
    std::vector<Chunk> children;

    const Chunk* Find(const std::string& idOrType) const;  // first child with this id or list type
    std::vector<const Chunk*> All(const std::string& id) const;
};

class RiffFile {
public:
    explicit RiffFile(const std::string& path);
    const std::vector<Chunk>& Top() const { return m_top; }
    uint64_t FileSize() const { return m_size; }
    std::vector<uint8_t> Data(const Chunk& c) const;  // the chunk's data bytes
    uint32_t U32(uint64_t at) const;
    uint16_t U16(uint64_t at) const;
    std::string FourCC(uint64_t at) const;
    std::string Problem() const { return m_problem; }  // empty when the layout nests cleanly

private:
    void Walk(uint64_t begin, uint64_t end, std::vector<Chunk>& out, int depth);
    std::vector<uint8_t> Read(uint64_t at, size_t n) const;

    std::string m_path;
    uint64_t m_size = 0;
    std::vector<Chunk> m_top;
    std::string m_problem;
};

// strh fields by name, read from a stream header chunk.
struct StreamHeaderFields {
    std::string type, handler;
    uint32_t flags, scale, rate, start, length, suggestedBufferSize, quality, sampleSize;
    int16_t left, top, right, bottom;
};
StreamHeaderFields ReadStreamHeader(const RiffFile& file, const Chunk& strh);

// Frame n of a moving test scene: bottom-up BGR rows of `bits` (24 or 32) padded to 4 bytes.
std::vector<uint8_t> SceneFrame(int n, int width, int height, int bits = 24);
// The same frame top-down and unpadded BGR24, as ffmpeg's rawvideo takes it.
std::vector<uint8_t> SceneFrameTopDown(int n, int width, int height);
// Peak signal-to-noise ratio of b against a, in dB.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace avi_check
