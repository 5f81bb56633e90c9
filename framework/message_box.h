// Message boxes. Every box goes to the current presenter: a real window on a screen, one line on
// standard error where no screen can show it, or a recorder in tests.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/types.h"

namespace fw {

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    UINT type = MB_OK;  // button set and icon, as given by the caller (icon defaults applied)
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows the box until it is dismissed and returns the button pressed (IDOK, IDCANCEL, ...).
    virtual int Present(const MessageBoxRequest& request) = 0;
};

// The answer an unattended box gives: its default button.
int DefaultButton(UINT type);

// Writes "[caption] text" as one line to standard error and answers with the default button.
class StderrPresenter : public MessagePresenter {
public:
    int Present(const MessageBoxRequest& request) override;
};

// Installs a presenter (not owned) and returns the previous one; null restores standard error.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);

// Shows a box with an explicit caption (the window's own message box).
int ShowMessageBox(const std::string& caption, const std::string& text, UINT type);

// Where the application's name comes from: installed by the application object while it exists,
// so that boxes need nothing above this layer. An empty source, or an empty name, means none.
void SetCaptionSource(std::function<std::string()> source);

// The application's title: the name its application object was given, else string 57344 when
// the program has one, else its file name.
std::string AppTitle();

}  // namespace fw

// A box captioned with the application's title. An OK box without an icon gets the exclamation
// icon, a Yes/No box the question mark.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK, UINT helpId = UINT(-1));
