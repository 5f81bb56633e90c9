// camexport: copies a Camrelay recording into a Matroska file that every player opens, the video
// as stored and the captions as a subtitle track.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "tools/camexport/camexport_command.h"

namespace {

// A program started with 0, 1 or 2 closed would otherwise hand that number to the new file,
// and its messages would go into the copy.
bool StandardDescriptorsOpen()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!StandardDescriptorsOpen()) return camexport::kExitFailed;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = camexport::ParseCommand(args);
    if (const auto* usage = std::get_if<camexport::UsageError>(&parsed)) {
        std::fprintf(stderr, "camexport: %s\nTry 'camexport --help'.\n", usage->text.c_str());
        return camexport::kExitUsage;
    }
    return camexport::RunCommand(std::get<camexport::Command>(parsed), stdout, stderr);
}
