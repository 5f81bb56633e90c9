// The seal tool's windows in a test: its application object, its job template and main window
// made as the start-up makes them, jobs opened from patterns or made empty, a scripted file
// dialog, and a check of seals with zlib's CRC-32.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/doc_template.h"
#include "framework/file_dialog.h"
#include "framework/list_box.h"
#include "seal/main_frame.h"
#include "seal/mesker_app.h"
#include "seal/mesker_view.h"
#include "tests/support/temp_dir.h"

namespace mesker_testing {

// Answers every file dialog with the paths given (or as cancelled) and remembers what it was asked.
class ScriptedFileDialog : public fw::FileDialogPresenter {
public:
    ScriptedFileDialog() { m_previous = fw::SetFileDialogPresenter(this); }
    ~ScriptedFileDialog() override { fw::SetFileDialogPresenter(m_previous); }

    bool Present(const fw::FileDialogRequest& request, std::vector<std::string>& chosen) override
    {
        requests.push_back(request);
        if (whileShown) whileShown();
        if (!confirm) return false;
        chosen = answer;
        return true;
    }

    std::vector<std::string> answer;
    bool confirm = true;
    std::function<void()> whileShown;
    std::vector<fw::FileDialogRequest> requests;

private:
    fw::FileDialogPresenter* m_previous = nullptr;
};

class MeskerHarness {
public:
    // The process's command line is the program's name and these arguments.
    explicit MeskerHarness(std::vector<std::string> args = {"/MORVA"});
    ~MeskerHarness();

    // The job opened from a path as the command line's job is, or a new one; its first view.
    CMeskerView* OpenJob(const std::string& pattern);
    CMeskerView* NewJob();

    CMultiDocTemplate* Template() const { return m_template; }
    CMainFrame* Main() const { return m_main; }
    bool MainAlive() const;

    std::unique_ptr<CMeskerApp> app;

private:
    CMultiDocTemplate* m_template = nullptr;
    CMainFrame* m_main = nullptr;
};

// The view's controls.
CListBox* ListOf(const CMeskerView* view);
CString TextOf(const CWnd* view, int id);
bool Enabled(const CWnd* view, int id);
// The list's lines as "text=value".
std::vector<std::string> Lines(const CMeskerView* view);

// A file of `size` pattern bytes; SealNow seals it as the tool does.
std::string MakeFile(const testing_support::TempDir& dir, const std::string& name, size_t size, unsigned seed = 3);
void SealNow(const std::string& path);
// True when the file is `original` followed by one trailer whose check value zlib's CRC-32
// over the content and the time stamp confirms.
bool SealedOnceOver(const std::string& path, const std::vector<unsigned char>& original);

}  // namespace mesker_testing
