#include "framework/message_box.h"

#include <cstdio>

#include "framework/command_line.h"
#include "framework/string_table.h"
#include "framework/win_app.h"

namespace fw {
namespace {

StderrPresenter g_stderr;
MessagePresenter* g_presenter = &g_stderr;

UINT WithDefaultIcon(UINT type)
{
    if (type & MB_ICONMASK) return type;
    switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
        return type | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case 0x3:  // yes, no, cancel
        return type | MB_ICONQUESTION;
    default:
        return type;
    }
}

}  // namespace

int DefaultButton(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case 0x3:
        return IDYES;
    default:
        return IDOK;
    }
}

int StderrPresenter::Present(const MessageBoxRequest& request)
{
    // Line feeds inside the text become blanks so the report stays one line.
    std::string line = "[" + request.caption + "] ";
    for (char c : request.text) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return DefaultButton(request.type);
}

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter)
{
    MessagePresenter* previous = g_presenter == &g_stderr ? nullptr : g_presenter;
    g_presenter = presenter ? presenter : &g_stderr;
    return previous;
}

int ShowMessageBox(const std::string& caption, const std::string& text, UINT type)
{
    return g_presenter->Present({caption, text, type});
}

std::string AppTitle()
{
    if (const CWinApp* app = AfxGetApp(); app && !app->m_strAppName.empty()) return app->m_strAppName;
    std::string title;
    if (LoadString(AFX_IDS_APP_TITLE, title)) return title;
    return ProgramName();
}

}  // namespace fw

int AfxMessageBox(const std::string& text, UINT type, UINT)
{
    return fw::ShowMessageBox(fw::AppTitle(), text, fw::WithDefaultIcon(type));
}

int AfxMessageBox(UINT idPrompt, UINT type, UINT)
{
    return AfxMessageBox(AfxLoadString(idPrompt), type);
}
