#include "framework/ui/text_fit.h"

#include <QTextBoundaryFinder>

namespace fw::ui {
namespace {

const QChar kEllipsis(0x2026);
const QChar kZeroWidthSpace(0x200B);

// The word with a zero-width space between its characters (whole graphemes, so no accent is
// parted from its letter).
QString WithBreaks(const QString& word)
{
    QString out;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        if (start > 0) out += kZeroWidthSpace;
        out += word.mid(start, end - start);
        start = end;
    }
    return out;
}

}  // namespace

QString ElidedPath(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width) return text;
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString last = text.mid(slash);
        const int room = width - metrics.horizontalAdvance(last);
        const QString head = metrics.elidedText(text.left(slash), Qt::ElideRight, room);
        if (head.endsWith(kEllipsis) && metrics.horizontalAdvance(head + last) <= width) return head + last;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

QString BreakableLongWords(const QString& text, const QFontMetrics& metrics, int width)
{
    QString out;
    QString word;
    const auto flush = [&] {
        out += metrics.horizontalAdvance(word) > width ? WithBreaks(word) : word;
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

}  // namespace fw::ui
