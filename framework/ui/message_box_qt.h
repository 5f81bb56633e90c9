// Message boxes on a screen: a QMessageBox captioned as asked, with the icon and the buttons of
// the box's type, run in its own loop (in which the window transport and posted messages are
// served). Where no screen can show it (Qt's "offscreen" or "minimal" platform, or no
// application object) the box is the one line on standard error, answered with its default
// button, so unattended runs never wait.
#pragma once

#include <QMessageBox>

#include "framework/message_box.h"

namespace fw::ui {

class QtMessagePresenter : public MessagePresenter {
public:
    enum class Mode { Auto, Screen };
    explicit QtMessagePresenter(Mode mode = Mode::Auto) : m_mode(mode) {}

    int Present(const MessageBoxRequest& request) override;

    // True when boxes are shown on a screen in Auto mode.
    static bool ScreenAvailable();

private:
    Mode m_mode;
    StderrPresenter m_stderr;
};

// Beside its text, a box's caption needs room for the window manager's icon and buttons.
constexpr int kCaptionExtrasPixels = 120;

// The parts of a box's type as Qt's.
QMessageBox::Icon IconOfType(UINT type);
QMessageBox::StandardButtons ButtonsOfType(UINT type);
// The button MB_DEFBUTTONn names, of the buttons of the type.
QMessageBox::StandardButton DefaultButtonOfType(UINT type);
// The answer (IDOK, IDCANCEL, ...) for a button pressed.
int AnswerOfButton(QMessageBox::StandardButton button);

}  // namespace fw::ui
