// The file dialog on a screen: Qt's own file dialog (the same on every desktop) set up as the
// platform's (platform_file_dialog.h), run in its own modal loop. Where no screen can show it (Qt's "offscreen" or "minimal" platform) the dialog
// writes one line "[title] ..." to standard error and answers as cancelled, so unattended runs
// never wait.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "framework/file_dialog.h"

class QFileDialog;

namespace fw::ui {

class QtFileDialogPresenter : public FileDialogPresenter {
public:
    bool Present(const FileDialogRequest& request, std::vector<std::string>& chosen) override;
    void CancelShown() override;

    // As PlatformFileDialog::NameFilters.
    static QStringList NameFilters(const std::vector<FileDialogFilter>& filters);

private:
    QPointer<QFileDialog> m_shown;
};

}  // namespace fw::ui
