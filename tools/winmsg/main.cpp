// winmsg: finds windows of the calling user's programs by caption and sends or posts them
// messages, as a controlling application does.
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "platform/win32/standard_descriptors.h"
#include "tools/winmsg/winmsg_command.h"

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return winmsg::kExitFailed;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = winmsg::ParseCommand(args);
    if (const auto* usage = std::get_if<winmsg::UsageError>(&parsed)) {
        std::fprintf(stderr, "winmsg: %s\nTry 'winmsg --help'.\n", usage->text.c_str());
        return winmsg::kExitFailed;
    }
    return winmsg::RunCommand(std::get<winmsg::Command>(parsed), stdout, stderr);
}
