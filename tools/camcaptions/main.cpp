// camcaptions: prints the captions of a Camrelay recording as SRT, WebVTT or JSON lines, so
// that ordinary players show them beside the video.
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "platform/win32/standard_descriptors.h"
#include "tools/camcaptions/camcaptions_command.h"

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return camcaptions::kExitUnreadable;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = camcaptions::ParseCommand(args);
    if (const auto* usage = std::get_if<camcaptions::UsageError>(&parsed)) {
        std::fprintf(stderr, "camcaptions: %s\nTry 'camcaptions --help'.\n", usage->text.c_str());
        return camcaptions::kExitUsage;
    }
    return camcaptions::RunCommand(std::get<camcaptions::Command>(parsed), stdout, stderr);
}
