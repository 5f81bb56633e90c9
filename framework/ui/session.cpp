#include "framework/ui/session.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/command_line.h"
#include "framework/exception.h"
#include "framework/file_dialog.h"
#include "framework/profile.h"
#include "framework/ui/file_dialog_qt.h"
#include "framework/ui/input_gate.h"
#include "framework/ui/profile_qt.h"
#include "framework/ui/qt_backend.h"
#include "framework/ui/signal_close.h"
#include "framework/win_app.h"

namespace fw::ui {

Session::Session() : Session(Options{}) {}

Session::Session(const Options& options)
    : m_backend(std::make_unique<QtBackend>()),
      m_gate(std::make_unique<InputGate>()),
      m_presenter(std::make_unique<QtMessagePresenter>(options.boxes)),
      m_fileDialogs(std::make_unique<QtFileDialogPresenter>()),
      m_profile(std::make_unique<QtProfileStore>())
{
    // The program's windows end when the program says so, not when the last one is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    m_previousBackend = SetWindowBackend(m_backend.get());
    m_previousPresenter = SetMessagePresenter(m_presenter.get());
    m_previousFileDialogs = SetFileDialogPresenter(m_fileDialogs.get());
    m_previousProfile = SetProfileStore(m_profile.get());
    InputGate* gate = m_gate.get();
    // The check holds a bare pointer to the gate, so it has to be replaced before m_gate is
    // destroyed.
    m_previousCheck = win32::SetMessageCheck([gate] { return gate->Check(); });
    if (options.closeOnSignals) m_signals = std::make_unique<SignalCloseRequests>();
}

Session::~Session()
{
    // Signals go first, so that no close request arrives while the services are being taken out.
    // The members themselves are destroyed after this body, when the previous services are back in
    // place.
    m_signals.reset();
    win32::SetMessageCheck(std::move(m_previousCheck));
    SetProfileStore(m_previousProfile);
    SetFileDialogPresenter(m_previousFileDialogs);
    SetMessagePresenter(m_previousPresenter);
    SetWindowBackend(m_previousBackend);
}

int Session::RunApplication(CWinApp& app)
{
    // An exception that gets this far belongs to no single message, so an empty one is reported
    // with it.
    const MSG none{};
    try {
        if (app.InitInstance()) return app.Run();
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        return app.ExitInstance();
    } catch (CException* e) {
        app.ProcessWndProcException(e, &none);
        if (e) e->Delete();
    } catch (...) {
        // This one lives on the stack and is not deleted, unlike the thrown pointer above, which
        // is freed here with Delete.
        CException plain;
        app.ProcessWndProcException(&plain, &none);
    }
    return 1;
}

}  // namespace fw::ui

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// With no display to reach and no platform asked for, Qt would abort; the programs run on the
// offscreen platform instead (message boxes on standard error) and say so once.
bool WithoutDisplay(const char* program)
{
    if (Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return false;
    const char* slash = std::strrchr(program, '/');
    std::fprintf(stderr, "%s: no display (DISPLAY and WAYLAND_DISPLAY are not set): running offscreen, as with "
                 "QT_QPA_PLATFORM=offscreen\n", slash ? slash + 1 : program);
    return true;
}

}  // namespace

int AfxWinMain(int argc, char** argv)
{
    fw::SetProcessCommandLine(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    app->m_lpCmdLine = fw::ProcessCommandLine().Text();  // the object was made before main
    // A peer that goes away mid-write must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Qt sees only the program's path (and the platform it is given): the arguments are the
    // program's own.
    char* program = argc > 0 ? argv[0] : const_cast<char*>("program");
    std::vector<char*> qtArgv = {program};
    if (WithoutDisplay(program)) qtArgv.insert(qtArgv.end(), {const_cast<char*>("-platform"), const_cast<char*>("offscreen")});
    int qtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication qapp(qtArgc, qtArgv.data());
    fw::ui::Session session;
    return session.RunApplication(*app);
}
