// camexport: copies a Camrelay recording into a Matroska file that every player opens, the video
// as stored and the captions as a subtitle track.
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "platform/win32/standard_descriptors.h"
#include "tools/camexport/camexport_command.h"

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return camexport::kExitFailed;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = camexport::ParseCommand(args);
    if (const auto* usage = std::get_if<camexport::UsageError>(&parsed)) {
        std::fprintf(stderr, "camexport: %s\nTry 'camexport --help'.\n", usage->text.c_str());
        return camexport::kExitUsage;
    }
    return camexport::RunCommand(std::get<camexport::Command>(parsed), stdout, stderr);
}
