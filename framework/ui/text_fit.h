// Texts fitted to a width: a path shortened in its middle, and a long word given places where a
// line may break.
#pragma once

#include <QFontMetrics>
#include <QString>

namespace fw::ui {

// The text itself when it fits; else, as the platform's path ellipsis does, its start, an
// ellipsis and its last component ("/srv/rec…/cam01"), or its start and end around an ellipsis
// when not even the last component fits.
QString ElidedPath(const QString& text, const QFontMetrics& metrics, int width);

// The text with a zero-width space between the characters of each word wider than `width`, so
// that word wrapping breaks such a word rather than letting it run past the line.
QString BreakableLongWords(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace fw::ui
