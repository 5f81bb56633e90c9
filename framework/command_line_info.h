// What the command line asks the framework to do at start-up: open the document it names, or
// make a new one. Arguments are told apart by the switch rule of framework/command_line.h; the
// first one that is not a switch argument is the document's path. The framework here knows no
// switches of its own (it has no printing, DDE, automation or registration), so switches are
// left to the program.
#pragma once

#include "framework/strings.h"
#include "platform/win32/types.h"

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };

    virtual ~CCommandLineInfo() = default;
    // One argument: bFlag for a switch argument (then without its leading '/' or '-').
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    ShellCommand m_nShellCommand = FileNew;
    CString m_strFileName;
};
