// Qt's file dialog set up for one request as the platform's is: its filters under their own
// names (Qt's pattern is not appended), matched without regard to letter case; and an Open
// dialog that asks only for the folder (OFN_PATHMUSTEXIST without OFN_FILEMUSTEXIST) takes a
// typed name that does not exist, so the program can report it itself.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <string>
#include <vector>

#include "framework/file_dialog.h"
#include "framework/ui/dialog_state.h"

namespace fw::ui {

// The dialog's own state is discarded from before Qt's dialog reads it until after it is saved.
class PlatformFileDialog : private DialogStateDiscarded, public QFileDialog {
public:
    explicit PlatformFileDialog(const FileDialogRequest& request);

    // The chosen paths, cleaned, once the dialog was accepted.
    std::vector<std::string> Chosen() const;

    // The Qt name filters for the request's filters ("name (patterns)"), patterns made
    // case-blind and "*.*" made "*".
    static QStringList NameFilters(const std::vector<FileDialogFilter>& filters);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Typed names that Qt would refuse only because a file does not exist yet, or because it
    // took a typed folder's name for a file's.
    bool TypedNamesAcceptable() const;
    void EnableOpenForTypedNames();
    // The paths in the name box ("a.avi" or "\"a.avi\" \"b.avi\""), made absolute in the shown
    // folder, with the default extension added to a name without one; Qt keeps only the names
    // it finds in its list.
    QStringList TypedPaths() const;
    QStringList ChosenPaths() const;

    bool m_bFolderMustExistOnly = false;
    QPointer<QPushButton> m_openButton;
};

}  // namespace fw::ui
