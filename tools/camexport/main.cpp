// camexport: copies a Camrelay recording into a Matroska file that every player opens, the video
// as stored and the captions as a subtitle track.
#include <cstdio>

#include "platform/win32/standard_descriptors.h"
#include "tools/camexport/camexport_command.h"
#include "tools/camexport/interruption.h"
#include "tools/common/options.h"

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return camexport::kExitFailed;
    const auto parsed = camexport::ParseCommand(cli::ArgumentsOf(argc, argv));
    if (const auto* command = std::get_if<camexport::Command>(&parsed)) {
        const int status = camexport::RunCommand(*command, stdout, stderr);
        camexport::EndByInterruption();
        return status;
    }
    return cli::Answered(camexport::kTool, parsed, stdout, stderr);
}
