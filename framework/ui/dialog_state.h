// Qt's file dialog keeps its own state (last folder, history, view) in the user's
// QtProject.conf and reads it back, which would be a second file of settings the programs never
// asked for. While a DialogStateDiscarded lives, the folder of the user's settings is one that
// cannot exist, so that state is neither read nor written; the programs' own settings still go
// to the user's folder (UserSettings).
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace fw::ui {

class DialogStateDiscarded {
public:
    DialogStateDiscarded();
    ~DialogStateDiscarded();
    DialogStateDiscarded(const DialogStateDiscarded&) = delete;
    DialogStateDiscarded& operator=(const DialogStateDiscarded&) = delete;
};

// The user's settings of `organisation` and `application`, where they are also while a
// DialogStateDiscarded lives.
std::unique_ptr<QSettings> UserSettings(const QString& organisation, const QString& application);

}  // namespace fw::ui
