// Another process that holds a file open through the file layer until it is let go.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/win32/types.h"

namespace testing_support {

class OtherProcessHolding {
public:
    // Opens `path` with CFile `flags` in a child process and waits until that open is done.
    OtherProcessHolding(const std::string& path, UINT flags);
    ~OtherProcessHolding();  // lets the child close the file and end
    OtherProcessHolding(const OtherProcessHolding&) = delete;
    OtherProcessHolding& operator=(const OtherProcessHolding&) = delete;

    bool opened() const { return m_opened; }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_opened = false;
};

}  // namespace testing_support
