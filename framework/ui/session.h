// The window layer's session over a QApplication: installs the Qt window backend, message boxes
// and file dialogs on the screen (or on standard error), settings in QSettings, the real message
// check of long work, and the close request on SIGTERM, SIGINT and SIGHUP; removes them again
// when it ends.
//
// A program's main calls AfxWinMain, which creates the QApplication and a session and runs the
// one application object: the process's command line is set and copied into m_lpCmdLine, then
// InitInstance runs; FALSE ends the program (its main window, if any, is destroyed), TRUE runs
// the message loop until the main window is destroyed or WM_QUIT arrives. The exit code is
// ExitInstance's.
#pragma once

#include <memory>

#include "framework/ui/message_box_qt.h"
#include "platform/win32/message_check.h"

class CWinApp;

namespace fw {
class WindowBackend;
class MessagePresenter;
class FileDialogPresenter;
class ProfileStore;
}  // namespace fw

namespace fw::ui {

class InputGate;
class QtBackend;
class QtFileDialogPresenter;
class QtProfileStore;
class SignalCloseRequests;

class Session {
public:
    struct Options {
        bool closeOnSignals = true;
        QtMessagePresenter::Mode boxes = QtMessagePresenter::Mode::Auto;
    };

    // Needs a QApplication.
    Session();
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // InitInstance, then the message loop or the end; an exception that leaves either is
    // reported and ends the program with exit code 1.
    int RunApplication(CWinApp& app);

private:
    std::unique_ptr<QtBackend> m_backend;
    std::unique_ptr<InputGate> m_gate;
    std::unique_ptr<QtMessagePresenter> m_presenter;
    std::unique_ptr<SignalCloseRequests> m_signals;
    std::unique_ptr<QtFileDialogPresenter> m_fileDialogs;
    std::unique_ptr<QtProfileStore> m_profile;
    WindowBackend* m_previousBackend = nullptr;
    MessagePresenter* m_previousPresenter = nullptr;
    FileDialogPresenter* m_previousFileDialogs = nullptr;
    ProfileStore* m_previousProfile = nullptr;
    win32::MessageCheck m_previousCheck;
};

}  // namespace fw::ui

// The programs' entry: main returns AfxWinMain(argc, argv).
int AfxWinMain(int argc, char** argv);
