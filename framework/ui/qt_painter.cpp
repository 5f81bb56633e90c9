#include "framework/ui/qt_painter.h"

#include "framework/ui/qt_icon.h"
#include "framework/ui/text_fit.h"
#include "framework/window.h"
#include "platform/win32/window_styles.h"

namespace fw::ui {

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QRect ToQRect(const RECT& rect)
{
    // Right and bottom are exclusive: left 10 and right 30 make a width of 20.
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void QtPainter::FillRect(const RECT& rect, COLORREF color)
{
    m_painter.fillRect(ToQRect(rect), ToQColor(color));
}

void QtPainter::DrawText(const std::string& text, const RECT& rect, UINT format, const TextStyle& style)
{
    int flags = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop | Qt::TextWordWrap;
    }
    if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    const QRect box = ToQRect(rect);
    QString qtext = QString::fromStdString(text);
    if (format & DT_SINGLELINE) {
        const QFontMetrics metrics = m_painter.fontMetrics();
        if (format & DT_PATH_ELLIPSIS)
            qtext = ElidedPath(qtext, metrics, box.width());
        else if (format & DT_END_ELLIPSIS)
            qtext = metrics.elidedText(qtext, Qt::ElideRight, box.width());
    }
    m_painter.save();
    m_painter.setClipRect(box);
    if (style.backMode == OPAQUE) m_painter.fillRect(m_painter.boundingRect(box, flags, qtext), ToQColor(style.backColor));
    m_painter.setPen(ToQColor(style.textColor));
    m_painter.drawText(box, flags, qtext);
    m_painter.restore();
}

void QtPainter::DrawIcon(int x, int y, HICON icon)
{
    const int size = ::GetSystemMetrics(SM_CXICON);
    const QImage image = IconImageOfSize(icon, size);
    // A null image means there is no icon to draw.
    if (!image.isNull()) m_painter.drawImage(x, y, image);
}

}  // namespace fw::ui
