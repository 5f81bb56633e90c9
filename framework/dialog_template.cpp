/*
 * Builds control descriptions, stores dialog templates by id and language, and turns them into
 * child windows. The statement-like helpers all go through Make, which settles the style bits. A
 * dialog looks its template up, asks for the base units of its font, and passes both to
 * CreateTemplateControls, which converts each place and size to pixels.
 */
#include "framework/dialog_template.h"

#include <map>
#include <utility>

#include "framework/controls.h"
#include "framework/window.h"
#include "framework/window_backend.h"

namespace fw {
namespace {

constexpr DWORD kImplied = WS_CHILD | WS_VISIBLE;

ControlTemplate Make(const std::string& cls, const std::string& text, int id, int x, int y, int cx, int cy,
                     DWORD style, DWORD add, DWORD remove)
{
    ControlTemplate c;
    c.className = cls;
    c.text = text;
    c.id = id;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    // Removal comes before addition, so a bit in both stays set. Removal also reaches the implied
    // bits: taking out WS_VISIBLE gives a control that starts hidden.
    c.style = ((kImplied | style) & ~remove) | add;
    return c;
}

// Built on first use, so templates can be registered during static initialisation.
std::map<UINT, std::map<LANGID, DialogTemplate>>& Templates()
{
    static std::map<UINT, std::map<LANGID, DialogTemplate>> templates;
    return templates;
}

}  // namespace

ControlTemplate PushButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD add, DWORD remove)
{
    return Make(kButtonClass, text, id, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP, add, remove);
}

ControlTemplate DefPushButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD add,
                              DWORD remove)
{
    return Make(kButtonClass, text, id, x, y, cx, cy, BS_DEFPUSHBUTTON | WS_TABSTOP, add, remove);
}

ControlTemplate LText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD add, DWORD remove)
{
    return Make(kStaticClass, text, id, x, y, cx, cy, SS_LEFT | WS_GROUP, add, remove);
}

ControlTemplate RText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD add, DWORD remove)
{
    return Make(kStaticClass, text, id, x, y, cx, cy, SS_RIGHT | WS_GROUP, add, remove);
}

ControlTemplate EditText(int id, int x, int y, int cx, int cy, DWORD add, DWORD remove)
{
    return Make(kEditClass, "", id, x, y, cx, cy, ES_LEFT | WS_BORDER | WS_TABSTOP, add, remove);
}

ControlTemplate Icon(UINT iconId, int id, int x, int y, int cx, int cy, DWORD add, DWORD remove)
{
    ControlTemplate c = Make(kStaticClass, "", id, x, y, cx, cy, SS_ICON, add, remove);
    c.iconId = iconId;
    return c;
}

ControlTemplate Control(const std::string& text, int id, const std::string& className, DWORD style, int x, int y,
                        int cx, int cy, DWORD exStyle, DWORD remove)
{
    ControlTemplate c = Make(className, text, id, x, y, cx, cy, style, 0, remove);
    c.exStyle = exStyle;
    return c;
}

void RegisterDialogTemplate(UINT id, LANGID lang, DialogTemplate dialog)
{
    // Registering the same id and language again overwrites the entry in place: pointers from
    // FindDialogTemplate stay valid but show the new contents.
    Templates()[id][lang] = std::move(dialog);
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    auto it = Templates().find(id);
    if (it == Templates().end() || it->second.empty()) return nullptr;
    const auto& byLang = it->second;
    for (LANGID lang : {UserLanguage(), kLangEnglish}) {
        auto t = byLang.find(lang);
        if (t != byLang.end()) return &t->second;
    }
    // Neither preferred language exists, so the entry with the lowest language id is taken.
    return &byLang.begin()->second;
}

SIZE TemplateBaseUnits(const DialogTemplate& dialog)
{
    WindowBackend* backend = CurrentWindowBackend();
    if (!backend) return kHeadlessDialogBaseUnits;
    // A template without its own font asks for an empty name and size 0. Both the style bit and a
    // name are needed, the same test CDialog uses before setting its font.
    const bool ownFont = (dialog.style & DS_SETFONT) != 0 && !dialog.fontName.empty();
    return backend->DialogBaseUnits(ownFont ? dialog.fontName : std::string(), ownFont ? dialog.pointSize : 0);
}

RECT DialogUnitsToPixels(int x, int y, int cx, int cy, SIZE base)
{
    // MulDiv rounds to the nearest pixel. With a base width of 6, x = 1 and cx = 1 each turn 1.5
    // into 2, so right is 4; converting the sum of 2 units would give 3.
    const int left = MulDiv(x, base.cx, 4);
    const int top = MulDiv(y, base.cy, 8);
    return RECT{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

bool CreateTemplateControls(CWnd& parent, const DialogTemplate& dialog, SIZE baseUnits)
{
    for (const ControlTemplate& c : dialog.controls) {
        // The unique_ptr holds the control until creation has succeeded, so an early return frees
        // the one that failed.
        std::unique_ptr<CWnd> control = CreateControlObject(c.className);
        control->SetOwnedByParent(true);
        const RECT px = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, baseUnits);
        // WS_CHILD is put back even if the template removed it.
        if (!control->CreateEx(c.exStyle, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD, px.left, px.top,
                               px.right - px.left, px.bottom - px.top, &parent, UINT(c.id)))
            return false;
        CWnd* made = control.release();  // the parent owns it now
        // The icon is sent once the window exists, because an SS_ICON static resizes itself on
        // this message and so overrides the template's size.
        if (c.iconId) made->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(LoadIconResource(c.iconId)));
    }
    return true;
}

}  // namespace fw
