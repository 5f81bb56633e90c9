/*
 * Runs one file dialog modally and hands back the chosen names, or answers false at once when no
 * screen can show it. Present keeps the open dialog in m_shown, so that CancelShown, called while
 * exec runs, can reject it.
 */
#include "framework/ui/file_dialog_qt.h"

#include <cstdio>

#include "framework/ui/input_gate.h"
#include "framework/ui/message_box_qt.h"
#include "framework/ui/platform_file_dialog.h"

namespace fw::ui {

QStringList QtFileDialogPresenter::NameFilters(const std::vector<FileDialogFilter>& filters)
{
    return PlatformFileDialog::NameFilters(filters);
}

bool QtFileDialogPresenter::Present(const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    if (!QtMessagePresenter::ScreenAvailable()) {
        const std::string line = "[" + request.title + "] no screen to show the file dialog on; nothing chosen\n";
        std::fputs(line.c_str(), stderr);
        return false;
    }
    PlatformFileDialog dialog(request);
    dialog.setWindowModality(Qt::ApplicationModal);
    m_shown = &dialog;
    int result = QDialog::Rejected;
    {
        // The inner block ends the modal scope as soon as exec returns.
        ModalLoopScope modal;
        result = dialog.exec();
    }
    m_shown = nullptr;
    if (result != QDialog::Accepted) return false;
    chosen = dialog.Chosen();
    // Accepted without names counts as cancelled.
    return !chosen.empty();
}

void QtFileDialogPresenter::CancelShown()
{
    if (m_shown) m_shown->reject();
}

}  // namespace fw::ui
