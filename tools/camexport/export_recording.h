// A recording copied into Matroska: its video stream packet by packet, as stored (no decoding),
// at the same times, and its captions as a SubRip subtitle track holding the cues camcaptions
// prints (camcaptions(1)), each from its start to its end.
#pragma once

#include <cstdint>
#include <string>

#include "tools/camcaptions/read_only_file.h"

namespace camexport {

struct ExportSummary {
    uint64_t frames = 0;  // video packets copied
    uint64_t cues = 0;
};

// Throws ExportError, or camcaptions::ReadError for a file that is no readable recording; the
// output is then not left behind. SIGINT, SIGTERM and SIGHUP are noted from the moment the output
// is made (interruption.h): one noted before the copy is whole throws ExportError.
ExportSummary ExportRecording(camcaptions::ReadOnlyFile& recording, const std::string& outPath);

}  // namespace camexport
