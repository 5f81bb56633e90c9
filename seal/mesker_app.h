// The seal tool's application: one copy at a time, the job template, the main window, the job
// named on the command line, the launch word, and the unattended run ("/ARUN", "/ADEL").
#pragma once

#include <memory>

#include "framework/win_app.h"
#include "platform/win32/system_services.h"

class CMeskerView;

class CMeskerApp : public CWinApp {
    DECLARE_MESSAGE_MAP()
public:
    CMeskerApp();

    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    // What the last run of each job came to (seal/run_outcomes.h), unless the framework ends
    // with a code of its own.
    int ExitInstance() override;

    // The single-instance marker, held for the life of the process.
    std::unique_ptr<win32::NamedEvent> m_hInstanceEvent;
    BOOL m_bStarted = FALSE;  // start-up went through: the exit status is what the runs came to

    // The marker's name: a blank and the tool's GUID in braces.
    static constexpr const char* kInstanceEventName = " {6F1B7C2E-93A4-4D58-B0E1-2C7A5D94E8F3}";

protected:
    void OnAppAbout();

private:
    // FALSE when another copy runs.
    BOOL ClaimSingleInstance();
    BOOL CreateMainWindow();
    BOOL HasLaunchWord() const;
    // Shows and places the main window, empties its menu bar and gives it its small icon.
    void DressMainWindow();
    // Runs every job's views once, and with "/ADEL" closes the tool after a complete run.
    void RunJobsUnattended();
    void RunJobUnattended(CMeskerView& view);
};
