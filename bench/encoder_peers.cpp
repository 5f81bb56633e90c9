/*
 * Measures the CPU time of MPEG-4 encoding in two ways on the same synthetic frames. In this
 * process, one encoder per camera is opened and handed its frames in turn, and only the thread
 * time spent inside Encode is added up. With ffmpeg, each camera gets a child process fed through
 * a pipe, and its CPU time is collected when it is reaped. Every stream must go through
 * StartFfmpeg, Feed and Finish in that order. Errors go to Fail, and the code after it counts on
 * not being reached.
 */
#include "bench/encoder_peers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <libyuv/convert.h>

#include "bench/camera_scene.h"
#include "bench/export_bench_common.h"

namespace bench {
namespace {

// Camrelay's settings: quality 8500 is quantiser 5, a key frame every 20 frames, no B-frames,
// none added at scene changes, one thread.
constexpr int kQuantiser = 5;
// StartFfmpeg spells out the same settings as text (-g 20, -qscale:v 5), so a change here must be
// made there too or the two sides no longer compare.
constexpr int kKeyFrameEvery = 20;

// Owns its three libav objects and is held by unique_ptr; a copy would free them twice. The free
// functions accept null, so a partly filled one can be destroyed.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    ~Encoder()
    {
        avcodec_free_context(&codec);
        av_frame_free(&picture);
        av_packet_free(&packet);
    }
};

std::unique_ptr<Encoder> OpenEncoder()
{
    auto e = std::make_unique<Encoder>();
    const AVCodec* mpeg4 = avcodec_find_encoder_by_name("mpeg4");
    if (!mpeg4) Fail("libavcodec has no mpeg4 encoder");
    e->codec = avcodec_alloc_context3(mpeg4);
    e->picture = av_frame_alloc();
    e->packet = av_packet_alloc();
    if (!e->codec || !e->picture || !e->packet) Fail("out of memory");
    AVCodecContext* c = e->codec;
    c->width = CameraScene::kWidth;
    c->height = CameraScene::kHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, 10};
    c->framerate = AVRational{10, 1};
    c->gop_size = kKeyFrameEvery;
    c->max_b_frames = 0;
    // Keeps the encoding on the calling thread, where its CPU time is measured.
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // libavcodec counts quality in lambda units, FF_QP2LAMBDA (118) to one quantiser step, so 5
    // becomes 590.
    c->global_quality = kQuantiser * FF_QP2LAMBDA;
    c->qmin = 1;
    c->qmax = 31;
    av_opt_set_int(c, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
    if (avcodec_open2(c, mpeg4, nullptr) < 0) Fail("cannot open the mpeg4 encoder");
    e->picture->format = AV_PIX_FMT_YUV420P;
    e->picture->width = CameraScene::kWidth;
    e->picture->height = CameraScene::kHeight;
    // The buffer is sized from the format, width and height, so these must be set first.
    if (av_frame_get_buffer(e->picture, 0) < 0) Fail("out of memory");
    return e;
}

// Bottom-up BGR rows to YUV 4:2:0, then one packet out.
void Encode(Encoder& e, const uint8_t* bottomUp, int64_t pts)
{
    // The encoder may still hold a reference to the previous picture; this gives the frame a
    // buffer of its own before it is overwritten.
    if (av_frame_make_writable(e.picture) < 0) Fail("frame buffer");
    const int row = CameraScene::kRowBytes;
    // The last row in memory is the top of the picture. Starting there with a negative stride
    // turns the image upright during the conversion, without a separate copy.
    const uint8_t* last = bottomUp + size_t(CameraScene::kHeight - 1) * size_t(row);
    uint8_t* const* out = e.picture->data;
    const int* stride = e.picture->linesize;
    libyuv::RGB24ToI420(last, -row, out[0], stride[0], out[1], stride[1], out[2], stride[2], CameraScene::kWidth,
                        CameraScene::kHeight);
    e.picture->pts = pts;
    e.picture->quality = e.codec->global_quality;
    av_packet_unref(e.packet);
    // With no B-frames and one thread each frame yields its packet at once; a setting that delays
    // output would make the receive fail here.
    if (avcodec_send_frame(e.codec, e.picture) < 0 || avcodec_receive_packet(e.codec, e.packet) < 0)
        Fail("encoding failed");
}

struct Stream {
    pid_t pid = -1;
    int input = -1;
};

Stream StartFfmpeg(const std::string& output)
{
    int in[2];
    // Without close-on-exec, ffmpeg processes started later would inherit this write end, and
    // closing it in Finish would not give this one its end of input.
    if (::pipe2(in, O_CLOEXEC) != 0) Fail("pipe");
    ::fcntl(in[1], F_SETPIPE_SZ, 1 << 20);  // a whole frame fits: the feeder rarely waits
    const pid_t pid = ::fork();
    // dup2 leaves descriptor 0 open across the exec. Should the exec fail, the child exits with
    // 127, which Finish reports as a failure.
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::execlp("ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                 "320x240", "-r", "10", "-i", "-", "-c:v", "mpeg4", "-g", "20", "-bf", "0", "-sc_threshold",
                 "1000000000", "-qscale:v", "5", "-threads", "1", output.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    return {pid, in[1]};
}

void Feed(const Stream& s, const std::vector<uint8_t>& frame)
{
    // A write to a pipe may take only part of the 230400 bytes, so it goes on from where the last
    // one stopped.
    for (size_t done = 0; done < frame.size();) {
        const ssize_t k = ::write(s.input, frame.data() + done, frame.size() - done);
        if (k <= 0) Fail("ffmpeg stopped reading");
        done += size_t(k);
    }
}

// The process's whole CPU time, in seconds.
double Finish(const Stream& s)
{
    ::close(s.input);
    // The input is closed before the wait because ffmpeg finishes only at the end of its input;
    // the other way round, both would wait for ever.
    int status = 0;
    rusage usage{};
    ::wait4(s.pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("ffmpeg failed");
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// 32 encoders on their cameras' frames in turn, each frame at its camera's tick when `paced`.
double EncodersCpuPerFrameUs(int framesPerCamera, bool paced)
{
    std::vector<std::unique_ptr<Encoder>> encoders;
    std::vector<CameraScene> scenes;
    for (int cam = 0; cam < kCameras; ++cam) {
        encoders.push_back(OpenEncoder());
        scenes.emplace_back(cam);
    }
    std::vector<uint8_t> image(CameraScene::kImageBytes);
    double cpu = 0;
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
    for (int n = 0; n < framesPerCamera; ++n)
        for (int cam = 0; cam < kCameras; ++cam) {
            scenes[size_t(cam)].BottomUp(n, image.data());
            // With a period of 100 ms and 32 cameras, frame 3 of camera 8 is due 300 + 25 = 325 ms
            // after the start. The frame is composed before the sleep and outside the timing, so
            // its cost is not counted.
            if (paced) std::this_thread::sleep_until(start + kPeriod * n + kPeriod * cam / kCameras);
            const double cpu0 = ThreadCpuSeconds();
            Encode(*encoders[size_t(cam)], image.data(), n);
            cpu += ThreadCpuSeconds() - cpu0;
        }
    // 0.8 s over 80 frames of 32 cameras is 0.8 / 2560, or 312.5 us. framesPerCamera must be at
    // least 1.
    return cpu / (double(framesPerCamera) * kCameras) * 1e6;
}

}  // namespace

double LimitCpuPerFrameUs(int framesPerCamera)
{
    return EncodersCpuPerFrameUs(framesPerCamera, false);
}

double PacedLimitCpuPerFrameUs(int framesPerCamera)
{
    return EncodersCpuPerFrameUs(framesPerCamera, true);
}

// Ignores SIGPIPE for the whole process, and leaves it so, so that writing to an ffmpeg that has
// died returns an error to Feed instead of killing the benchmark.
FfmpegFigures RunFfmpegStreams(int framesPerCamera, const std::string& folder)
{
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<Stream> streams;
    std::vector<CameraScene> scenes;
    for (int cam = 0; cam < kCameras; ++cam) {
        streams.push_back(StartFfmpeg(folder + "/ffmpeg-cam" + std::to_string(cam) + ".avi"));
        scenes.emplace_back(cam);
    }
    std::vector<uint8_t> frame(CameraScene::kImageBytes);
    for (int n = 0; n < framesPerCamera; ++n)
        for (int cam = 0; cam < kCameras; ++cam) {
            scenes[size_t(cam)].TopDown(n, frame.data());
            Feed(streams[size_t(cam)], frame);
        }
    double cpu = 0;
    for (const Stream& s : streams) cpu += Finish(s);
    FfmpegFigures f;
    f.cpuPerFrameUs = cpu / (double(framesPerCamera) * kCameras) * 1e6;
    // Runs after the others have been reaped; with a single frame to encode, nearly all its CPU
    // time is start-up.
    const Stream one = StartFfmpeg(folder + "/ffmpeg-one.avi");
    scenes[0].TopDown(0, frame.data());
    Feed(one, frame);
    f.startUpCpuPerStreamMs = Finish(one) * 1e3;
    return f;
}

}  // namespace bench
