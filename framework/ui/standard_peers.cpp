// The peers of plain windows, dialogs and the standard controls.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "framework/controls.h"
#include "framework/progress_ctrl.h"
#include "framework/ui/qt_icon.h"
#include "framework/ui/qt_peer.h"
#include "framework/ui/routed_widget.h"
#include "framework/ui/text_fit.h"

namespace fw::ui {
namespace {

CString TextOf(const CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text;
}

// Controls with WS_TABSTOP are in the tab order; others take the focus only when clicked.
void ApplyTabStop(QWidget* widget, const CWnd& wnd)
{
    widget->setFocusPolicy((wnd.GetStyle() & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

// A static's text without its mnemonic marks ("&&" is one '&'), unless SS_NOPREFIX.
QString StaticText(const CString& text, DWORD style)
{
    if (style & SS_NOPREFIX) return QString::fromStdString(text);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and copies the character after it: "&Save && exit" becomes "Save & exit".
        // A '&' at the very end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return QString::fromStdString(out);
}

// Has no look of its own: painting and input are routed to the window's message handlers.
class PlainPeer : public QtWindowPeer {
public:
    PlainPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new RoutedWidget<QWidget>(parent)) {}
};

// RoutedWidget passes keys it doesn't use to QWidget, not QDialog, so QDialog's own handling of
// Enter and Esc never closes the dialog behind the window's back.
class DialogPeer : public QtWindowPeer {
public:
    DialogPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new RoutedWidget<QDialog>(parent))
    {
        static_cast<QDialog*>(Widget())->setSizeGripEnabled(false);
    }
};

// The push button draws itself and handles its own mouse and keys; just the finished click is
// passed on, as a command to the parent window.
class ButtonPeer : public QtWindowPeer {
public:
    ButtonPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new QPushButton(parent))
    {
        Button()->setAutoDefault(false);  // Enter is the dialog's to handle
        // The lambda holds wnd by reference. Qt drops the connection when Context() is destroyed,
        // so that object must not outlive the window.
        QObject::connect(Button(), &QPushButton::clicked, Context(), [&wnd] {
            // The low word carries the control's id and the high word the notification, as in
            // Win32, but lParam is the CWnd's address and not a window handle. The handler may
            // destroy the button, so nothing touches wnd after the call.
            if (CWnd* owner = wnd.GetParent())
                fw::CallWindowProc(owner, WM_COMMAND, MAKEWPARAM(WORD(wnd.GetDlgCtrlID()), WORD(BN_CLICKED)),
                                   reinterpret_cast<LPARAM>(&wnd));
        });
    }

protected:
    QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
    void ApplyText() override { Button()->setText(QString::fromStdString(TextOf(Wnd()))); }
    void ApplyStyle() override
    {
        ApplyTabStop(Button(), Wnd());
        // The button type is a number in the masked bits, not a flag, so the whole field is
        // compared. Testing a single bit would also accept other types.
        Button()->setDefault((Wnd().GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    }
};

// A static's label. With an ellipsis style it shows one line cut to its width (again whenever
// its width changes), and the whole text as its tooltip while the text is cut.
class StaticLabel : public QLabel {
public:
    using QLabel::QLabel;

    void Show(const QString& text, DWORD ellipsis)
    {
        m_text = text;
        m_ellipsis = ellipsis;
        Fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        if (m_ellipsis) Fit();
    }

private:
    void Fit()
    {
        const int width = contentsRect().width();
        const QString shown = m_ellipsis == 0                ? m_text
                              : m_ellipsis == SS_PATHELLIPSIS ? ElidedPath(m_text, fontMetrics(), width)
                                                              : fontMetrics().elidedText(m_text, Qt::ElideRight, width);
        setText(shown);
        setToolTip(shown == m_text ? QString() : m_text);
    }

    QString m_text;
    DWORD m_ellipsis = 0;
};

class StaticPeer : public QtWindowPeer {
public:
    StaticPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new StaticLabel(parent))
    {
        Label()->setFocusPolicy(Qt::NoFocus);
    }

protected:
    StaticLabel* Label() const { return static_cast<StaticLabel*>(Widget()); }
    bool IsIcon() const { return (Wnd().GetStyle() & SS_TYPEMASK) == SS_ICON; }
    DWORD Ellipsis() const { return Wnd().GetStyle() & SS_ELLIPSISMASK; }
    void ApplyText() override
    {
        if (!IsIcon()) Label()->Show(StaticText(TextOf(Wnd()), Wnd().GetStyle()), Ellipsis());
    }
    void ApplyStyle() override
    {
        const DWORD kind = Wnd().GetStyle() & SS_TYPEMASK;
        const Qt::Alignment across = kind == SS_RIGHT ? Qt::AlignRight : kind == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
        Label()->setAlignment(across | Qt::AlignTop);
        Label()->setWordWrap(!Ellipsis() && (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT));
        ApplyText();
    }
    void ApplyIcon() override
    {
        if (!IsIcon()) return;
        const auto* icon = dynamic_cast<const CStatic*>(&Wnd());
        const QImage image = IconImageOfSize(icon ? icon->GetIcon() : nullptr, ::GetSystemMetrics(SM_CXICON));
        Label()->setPixmap(QPixmap::fromImage(image));
    }
};

class EditPeer : public QtWindowPeer {
public:
    EditPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new QLineEdit(parent))
    {
        // textEdited fires for the user's edits but not for setText, so text set by the program in
        // ApplyText doesn't come back as a user change.
        QObject::connect(Edit(), &QLineEdit::textEdited, Context(),
                         [&wnd](const QString& text) { UserChanges::TextEdited(wnd, text.toStdString()); });
    }

protected:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(Widget()); }
    void ApplyText() override
    {
        const QString text = QString::fromStdString(TextOf(Wnd()));
        // setText moves the cursor to the end and clears the selection and undo history, even for
        // equal text, so it is called just when the text differs.
        if (Edit()->text() != text) Edit()->setText(text);
    }
    void ApplyStyle() override
    {
        const DWORD style = Wnd().GetStyle();
        ApplyTabStop(Edit(), Wnd());
        Edit()->setReadOnly((style & ES_READONLY) != 0);
        // Either style asks for an edge; Qt has one kind of frame for both.
        Edit()->setFrame((style & WS_BORDER) || (Wnd().GetExStyle() & WS_EX_CLIENTEDGE));
        // The alignment is a two-bit number: 0 is left, 1 is ES_CENTER and 2 is ES_RIGHT. The
        // remaining value, 3, is treated as left.
        const DWORD align = style & 0x3;
        Edit()->setAlignment((align == ES_RIGHT ? Qt::AlignRight : align == ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
                             Qt::AlignVCenter);
    }
};

// The bar shows the control's range and position.
class ProgressPeer : public QtWindowPeer {
public:
    ProgressPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new QProgressBar(parent))
    {
        Bar()->setTextVisible(false);
        // Inside a constructor this call reaches ProgressPeer's own version; an override in a
        // derived class would not run here.
        ApplyContent();
    }

protected:
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(Widget()); }
    void ApplyContent() override
    {
        const auto* control = dynamic_cast<const CProgressCtrl*>(&Wnd());
        // A window of this class that isn't a CProgressCtrl gets an empty bar from 0 to 100.
        const int low = control ? control->GetLower() : 0;
        const int high = control ? control->GetUpper() : 100;
        // Qt repaints a bar at once for every new value; here it is painted when the window
        // asks (UpdateWindow) or the loop runs, like every other control.
        Bar()->setUpdatesEnabled(false);
        // The range goes in before the value, because QProgressBar ignores a value outside its
        // range: on a bar of 0 to 100 that grows to 500, position 300 would be lost if set first.
        // A reversed range such as 100 to 0 is turned round.
        Bar()->setRange(std::min(low, high), std::max(low, high));
        Bar()->setValue(control ? control->GetPos() : 0);
        Bar()->setUpdatesEnabled(true);  // schedules the paint
    }
};

// Wraps a peer's constructor as a factory. Peer must be constructible from the window and the
// parent widget; the caller owns the result.
template <class Peer>
PeerFactory Make()
{
    return [](CWnd& wnd, QWidget* parent) -> std::unique_ptr<QtWindowPeer> { return std::make_unique<Peer>(wnd, parent); };
}

}  // namespace

std::unique_ptr<QtWindowPeer> MakeListBoxPeer(CWnd& wnd, QWidget* parent);
void RegisterFramePeers(bool replace);

// Classes registered before the first window keep their own peers.
void RegisterStandardPeers()
{
    // Passed as the argument that RegisterFramePeers calls replace, so false means that an
    // existing registration stays.
    constexpr bool keep = false;
    RegisterPeerClass("", Make<PlainPeer>(), keep);
    // The choice between the two peers is made for each window as its peer is created, since it
    // depends on that window's style.
    RegisterPeerClass(
        kDialogClass,
        [](CWnd& wnd, QWidget* parent) -> std::unique_ptr<QtWindowPeer> {
            // A dialog inside another window (a form) is a plain child.
            if (wnd.GetStyle() & WS_CHILD) return std::make_unique<PlainPeer>(wnd, parent);
            return std::make_unique<DialogPeer>(wnd, parent);
        },
        keep);
    RegisterPeerClass(kButtonClass, Make<ButtonPeer>(), keep);
    RegisterPeerClass(kStaticClass, Make<StaticPeer>(), keep);
    RegisterPeerClass(kEditClass, Make<EditPeer>(), keep);
    // MakeListBoxPeer already has a factory's signature, so it is registered without Make.
    RegisterPeerClass(kListBoxClass, MakeListBoxPeer, keep);
    RegisterPeerClass(kProgressClass, Make<ProgressPeer>(), keep);
    RegisterFramePeers(keep);
}

}  // namespace fw::ui
