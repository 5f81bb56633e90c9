// winmsg: finds windows of the calling user's programs by caption and sends or posts them
// messages, as a controlling application does.
#include <cstdio>

#include "platform/win32/standard_descriptors.h"
#include "tools/common/options.h"
#include "tools/winmsg/winmsg_command.h"

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return winmsg::kExitFailed;
    const auto parsed = winmsg::ParseCommand(cli::ArgumentsOf(argc, argv));
    if (const auto* command = std::get_if<winmsg::Command>(&parsed)) return winmsg::RunCommand(*command, stdout, stderr);
    return cli::Answered(winmsg::kTool, parsed, stdout, stderr);
}
