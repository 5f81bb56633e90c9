#include "framework/ui/message_box_qt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>
#include <vector>

#include "framework/ui/input_gate.h"
#include "framework/ui/text_fit.h"

namespace fw::ui {
namespace {

// The order matters: DefaultButtonOfType uses the MB_DEFBUTTON number as an index into this list.
// The list must never be empty, since index 0 is the fallback.
std::vector<QMessageBox::StandardButton> ButtonList(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE:
        return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO:
        return {QMessageBox::Yes, QMessageBox::No};
    case MB_RETRYCANCEL:
        return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
        return {QMessageBox::Ok};
    }
}

// The platform makes a box wide enough for its caption; Qt sizes it by its text alone, so a
// window manager cuts a long caption of a short message ("Qu...mblex"). A spacer as wide as the
// caption in a bold face, with room for the caption's icon and buttons, widens the box.
void MakeRoomForCaption(QMessageBox& box, const QString& caption)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // Without a grid layout the box simply keeps the width Qt gives it.
    if (!grid) return;
    QFont title = box.font();
    title.setBold(true);
    const int width = QFontMetrics(title).horizontalAdvance(caption) + kCaptionExtrasPixels;
    // rowCount() is the index just past the last row, so the spacer gets a row of its own across
    // all columns, with no height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// Qt wraps a box's text at word boundaries only, and widens the box for a long word until the
// screen cuts it (a path with a long folder name); such a word may break anywhere, as the
// platform's boxes break it. Words wider than the text's usual room (half the screen, at most
// 500 pixels, as Qt keeps it) are given the places to break.
QString WrappableText(const QString& text, const QFont& font)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = std::min(screen ? screen->availableGeometry().width() / 2 : 500, 500);
    return BreakableLongWords(text, QFontMetrics(font), room);
}

}  // namespace

QMessageBox::Icon IconOfType(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOfType(UINT type)
{
    QMessageBox::StandardButtons buttons;
    for (QMessageBox::StandardButton b : ButtonList(type)) buttons |= b;
    return buttons;
}

QMessageBox::StandardButton DefaultButtonOfType(UINT type)
{
    const std::vector<QMessageBox::StandardButton> list = ButtonList(type);
    // MB_DEFBUTTON2 is 0x100 and gives index 1, which is No for MB_YESNO. MB_DEFBUTTON3 gives 2,
    // past the end of that list, so Yes is taken.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return list[index < list.size() ? index : 0];
}

int AnswerOfButton(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDOK;
    }
}

bool QtMessagePresenter::ScreenAvailable()
{
    // Widgets need a QApplication; a plain QCoreApplication, or no application object at all,
    // counts as no screen.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int QtMessagePresenter::Present(const MessageBoxRequest& request)
{
    const bool screen = m_mode == Mode::Screen ? qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
                                               : ScreenAvailable();
    if (!screen) return m_stderr.Present(request);

    QMessageBox box(IconOfType(request.type), QString::fromStdString(request.caption), QString(),
                    ButtonsOfType(request.type));
    box.setText(WrappableText(QString::fromStdString(request.text), box.font()));
    box.setDefaultButton(DefaultButtonOfType(request.type));
    MakeRoomForCaption(box, box.windowTitle());
    box.setWindowModality(Qt::ApplicationModal);
    ModalLoopScope modal;
    const int pressed = box.exec();
    QAbstractButton* clicked = box.clickedButton();
    const auto button = clicked ? box.standardButton(clicked) : QMessageBox::StandardButton(pressed);
    if (button == QMessageBox::NoButton) return AnswerOfButton(box.escapeButton() ? box.standardButton(box.escapeButton())
                                                                                 : DefaultButtonOfType(request.type));
    return AnswerOfButton(button);
}

}  // namespace fw::ui
