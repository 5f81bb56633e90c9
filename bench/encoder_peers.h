// What Camrelay's encoding is measured against, on the same frames of 32 cameras: the compute
// limit (libyuv's conversion and libavcodec's mpeg4 encoder alone, one encoder per camera, in
// this process, with Camrelay's settings), and 32 separate `ffmpeg -threads 1` processes with
// the same settings, one per camera.
#pragma once

#include <string>

namespace bench {

// CPU per frame of the conversion and encoding alone, cameras taken in turn without a pause.
double LimitCpuPerFrameUs(int framesPerCamera);
// The same, each frame at its camera's tick of 10 frames per second with the phases spread over
// the period, as Camrelay's paced runs receive them: what the encoding alone costs when the
// caches have cooled between frames.
double PacedLimitCpuPerFrameUs(int framesPerCamera);

struct FfmpegFigures {
    double cpuPerFrameUs = 0;         // the 32 processes' whole CPU time, their start-up included
    double startUpCpuPerStreamMs = 0; // of one process that encodes one frame
};

// The 32 processes write their AVI files into `folder`; they are fed a frame each in turn.
FfmpegFigures RunFfmpegStreams(int framesPerCamera, const std::string& folder);

}  // namespace bench
