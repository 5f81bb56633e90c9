#include "tools/camexport/export_recording.h"

#include <cstring>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "tools/camcaptions/avi_structure.h"
#include "tools/camcaptions/caption_samples.h"
#include "tools/camcaptions/cue_lines.h"
#include "tools/camcaptions/cues.h"
#include "tools/camexport/export_error.h"
#include "tools/camexport/interruption.h"
#include "tools/camexport/matroska_output.h"
#include "tools/camexport/recording_input.h"

namespace camexport {
namespace {

constexpr int64_t kMsPerSecond = 1000;

// A packet that frees itself.
class Packet {
public:
    Packet() : m_packet(av_packet_alloc())
    {
        if (!m_packet) throw std::bad_alloc();
    }
    ~Packet() { av_packet_free(&m_packet); }
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;
    AVPacket* get() const { return m_packet; }

private:
    AVPacket* m_packet;
};

// The text of a cue as its SubRip packet holds it: the lines camcaptions prints for it.
std::string CueText(const camcaptions::Cue& cue)
{
    std::string text;
    for (const std::string& line : camcaptions::CueLines(cue.texts, camcaptions::CaptionFormat::kSrt))
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Feeds the cues in time order, one ahead.
class CueFeed {
public:
    CueFeed(camcaptions::ReadOnlyFile& file, const camcaptions::CaptionSamples& samples, int stream)
        : m_reader(file, samples), m_stream(stream)
    {
        Advance();
    }
    // Writes every cue that starts at or before `ms` (all of them for no limit).
    void WriteUntil(MatroskaOutput& out, std::optional<int64_t> ms)
    {
        while (m_pending && (!ms || int64_t(m_cue.startMs) <= *ms)) {
            const std::string text = CueText(m_cue);
            Packet packet;
            if (av_new_packet(packet.get(), int(text.size())) < 0) throw std::bad_alloc();
            std::memcpy(packet.get()->data, text.data(), text.size());
            packet.get()->stream_index = m_stream;
            packet.get()->pts = packet.get()->dts = int64_t(m_cue.startMs);
            packet.get()->duration = int64_t(m_cue.endMs - m_cue.startMs);
            packet.get()->flags |= AV_PKT_FLAG_KEY;
            out.Write(packet.get(), 1, kMsPerSecond);
            ++m_written;
            Advance();
        }
    }
    uint64_t Written() const { return m_written; }

private:
    void Advance() { m_pending = m_reader.Next(m_cue); }

    camcaptions::CueReader m_reader;
    int m_stream;
    camcaptions::Cue m_cue;
    bool m_pending = false;
    uint64_t m_written = 0;
};

// An export interrupted by a signal gives its copy up, which would otherwise play in part and
// look like a whole one.
void StopWhenInterrupted(MatroskaOutput& out, const std::string& outPath)
{
    const int signal = Interruption();
    if (signal == 0) return;
    const std::string why = "interrupted by SIG" + std::string(sigabbrev_np(signal));
    if (const int error = out.Discard(); error != 0)
        throw ExportError(outPath, why + "; the unfinished copy cannot be removed", error);
    throw ExportError(outPath, why + "; the unfinished copy is removed");
}

AVCodecParameters SubtitleParameters()
{
    AVCodecParameters p{};
    p.codec_type = AVMEDIA_TYPE_SUBTITLE;
    p.codec_id = AV_CODEC_ID_SUBRIP;
    return p;
}

}  // namespace

ExportSummary ExportRecording(camcaptions::ReadOnlyFile& recording, const std::string& outPath)
{
    // libavformat would print its own notes on standard error; what matters returns as results.
    av_log_set_level(AV_LOG_QUIET);
    const camcaptions::AviStructure avi = camcaptions::ReadAviStructure(recording);
    const camcaptions::CaptionSamples samples = camcaptions::FindCaptionSamples(recording, avi);
    RecordingInput input(recording);
    const AVStream* video = input.Video();

    // Nothing is written before this; from here on a signal ends the export between packets.
    NoteInterruptions();
    MatroskaOutput out(outPath);
    const int videoOut = out.AddStream(*video->codecpar);
    std::optional<CueFeed> cues;
    if (samples.hasCaptionStream) {
        const AVCodecParameters subtitles = SubtitleParameters();
        cues.emplace(recording, samples, out.AddStream(subtitles));
    }
    out.WriteHeader();

    ExportSummary summary;
    Packet packet;
    while (input.NextVideoPacket(packet.get())) {
        AVPacket* p = packet.get();
        if (p->pts == AV_NOPTS_VALUE) p->pts = p->dts;
        if (cues) cues->WriteUntil(out, av_rescale_q(p->pts, video->time_base, AVRational{1, int(kMsPerSecond)}));
        p->stream_index = videoOut;
        out.Write(p, video->time_base.num, video->time_base.den);
        ++summary.frames;
        StopWhenInterrupted(out, outPath);
    }
    if (cues) {
        cues->WriteUntil(out, std::nullopt);
        summary.cues = cues->Written();
    }
    out.Finish();
    StopWhenInterrupted(out, outPath);
    out.Keep();
    return summary;
}

}  // namespace camexport
