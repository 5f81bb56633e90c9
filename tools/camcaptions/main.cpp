// camcaptions: prints the captions of a Camrelay recording as SRT, WebVTT or JSON lines, so
// that ordinary players show them beside the video.
#include <cstdio>

#include "platform/win32/standard_descriptors.h"
#include "tools/camcaptions/camcaptions_command.h"
#include "tools/common/options.h"

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return camcaptions::kExitUnreadable;
    const auto parsed = camcaptions::ParseCommand(cli::ArgumentsOf(argc, argv));
    if (const auto* command = std::get_if<camcaptions::Command>(&parsed))
        return camcaptions::RunCommand(*command, stdout, stderr);
    return cli::Answered(camcaptions::kTool, parsed, stdout, stderr);
}
