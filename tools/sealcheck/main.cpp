#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/win32/standard_descriptors.h"
#include "tools/sealcheck/sealcheck.h"

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return 2;
    // A closed pipe is a write error to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    int status = sealcheck::SealcheckMain(argc, argv, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    const bool written = bool(std::cout);  // else the failure is already reported
    if (std::fclose(stdout) != 0 && written) {
        std::fprintf(stderr, "sealcheck: cannot write the results to standard output: %s\n", std::strerror(errno));
        if (status == 0) status = 1;
    }
    // Whatever runs on the way out (destructors, a sanitizer's checks) must not be handed
    // descriptor 1 by its next open.
    win32::MakeStandardDescriptorsValid();
    return status;
}
