/*
 * Turns the face name and point size of a dialog template into an installed font, and measures
 * dialog base units from it. DialogFont asks ResolveFontFamily for the family, which tries the
 * substitution table, then the face itself, and last Qt's general font. DialogBaseUnits measures
 * whatever font it is given, so it needs the one the dialog will really use.
 */
#include "framework/ui/dialog_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <map>

namespace fw::ui {
namespace {

constexpr int kSystemPointSize = 8;
constexpr int kScreenDpi = 96;

const QStringList kSans = {"Liberation Sans", "DejaVu Sans"};
const QStringList kSerif = {"Liberation Serif", "DejaVu Serif"};
const QStringList kMono = {"Liberation Mono", "DejaVu Sans Mono"};
const QStringList kChinese = {"WenQuanYi Micro Hei", "Noto Sans CJK TC", "DejaVu Sans"};

// Faces of the original platform and the installed families of close metrics, best first.
const std::map<std::string, QStringList>& Substitutes()
{
    static const std::map<std::string, QStringList> table = {
        {"", kSans},
        {"system", kSans},
        {"ms sans serif", kSans},
        {"ms shell dlg", kSans},
        {"ms shell dlg 2", kSans},
        {"microsoft sans serif", kSans},
        {"tahoma", kSans},
        {"arial", kSans},
        {"times new roman", kSerif},
        {"courier new", kMono},
        {"courier", kMono},
        {"\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", kChinese},  // 新細明體
        {"\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", kChinese},              // 細明體
        {"pmingliu", kChinese},
        {"mingliu", kChinese},
    };
    return table;
}

}  // namespace

QString ResolveFontFamily(const std::string& faceName)
{
    const QStringList installed = QFontDatabase::families();
    const QString face = QString::fromStdString(faceName);
    // The keys are in lower case, so "Tahoma" has to be folded to find "tahoma".
    auto it = Substitutes().find(face.toLower().toStdString());
    if (it == Substitutes().end()) {
        if (installed.contains(face, Qt::CaseInsensitive)) return face;
        // The empty key must stay in the table: the loop below uses this iterator without testing
        // it.
        it = Substitutes().find("");
    }
    for (const QString& family : it->second)
        if (installed.contains(family, Qt::CaseInsensitive)) return family;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont DialogFont(const std::string& faceName, int pointSize)
{
    QFont font(ResolveFontFamily(faceName));
    // An empty face overrides the size too: "" with 12 points gives 8.
    const int points = faceName.empty() || pointSize <= 0 ? kSystemPointSize : pointSize;
    // 8 points are 8 * 96 / 72 = 10.67, rounded to 11 pixels.
    font.setPixelSize(MulDiv(points, kScreenDpi, 72));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

SIZE DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average of the 52 letters; adding 1 before halving rounds it:
    // 338 gives 13, then 7.
    return SIZE{(width / 26 + 1) / 2, metrics.height()};
}

}  // namespace fw::ui
