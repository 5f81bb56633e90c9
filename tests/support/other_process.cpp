/*
 * Forks a child that opens a file and keeps it open: one pipe tells the parent how the open went,
 * a second holds the child until the destructor closes it.
 */
#include "tests/support/other_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include "framework/file.h"

namespace testing_support {

OtherProcessHolding::OtherProcessHolding(const std::string& path, UINT flags)
{
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    m_child = fork();
    if (m_child == 0) {
        close(ready[0]);
        // If the child kept its own copy of this end, its read would never see the end of the pipe
        // and it would never finish.
        close(release[1]);
        CFile file;
        char c = file.Open(path.c_str(), flags) ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char c = 0;
    m_opened = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
    m_release = release[1];
}

OtherProcessHolding::~OtherProcessHolding()
{
    if (m_release >= 0) close(m_release);  // the child's read returns: it closes and ends
    if (m_child > 0) waitpid(m_child, nullptr, 0);
}

}  // namespace testing_support
