#include "framework/message_box.h"

#include <cstdio>
#include <utility>

#include "framework/command_line.h"
#include "framework/string_table.h"

namespace fw {
namespace {

StderrPresenter g_stderr;
MessagePresenter* g_presenter = &g_stderr;

// Made on first use: an application object defined at namespace scope installs its source during
// static initialisation, possibly before this file's globals are initialised.
std::function<std::string()>& CaptionSource()
{
    static std::function<std::string()> source;
    return source;
}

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

void SetCaptionSource(std::function<std::string()> source)
{
    CaptionSource() = std::move(source);
}

std::string AppTitle()
{
    if (const auto& source = CaptionSource())
        if (std::string name = source(); !name.empty()) return name;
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
