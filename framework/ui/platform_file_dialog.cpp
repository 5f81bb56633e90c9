/*
 * Sets up Qt's file dialog from a request and, for an Open request without OFN_FILEMUSTEXIST,
 * overrides Qt's check that a typed file exists. In that mode the name box is the main source:
 * TypedPaths turns its text into absolute paths, TypedNamesAcceptable decides whether the Open
 * button is forced on, and accept() repeats the folder test before closing. Chosen() goes through
 * the same parse, so it returns what accept() judged. Other requests keep Qt's own handling.
 */
#include "framework/ui/platform_file_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>

namespace fw::ui {
namespace {

// "*.AVI" as "*.[aA][vV][iI]": Qt's filters follow the file system's letter case, the
// platform's do not.
QString CaseBlind(const std::string& pattern)
{
    // In a Qt filter "*.*" would demand a dot, so a name such as README would be left out.
    if (pattern == "*.*") return QStringLiteral("*");
    QString out;
    for (const QChar c : QString::fromStdString(pattern)) {
        // Digits, dots and wildcards have no second case and are copied, so "*.mp3" becomes
        // "*.[mM][pP]3".
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QFileDialog::FileMode ModeFor(const FileDialogRequest& request)
{
    if (!request.open) return QFileDialog::AnyFile;
    // Tested before OFN_FILEMUSTEXIST, so a request with both flags still allows several files.
    if (request.flags & OFN_ALLOWMULTISELECT) return QFileDialog::ExistingFiles;
    if (request.flags & OFN_FILEMUSTEXIST) return QFileDialog::ExistingFile;
    return QFileDialog::AnyFile;
}

}  // namespace

QStringList PlatformFileDialog::NameFilters(const std::vector<FileDialogFilter>& filters)
{
    QStringList out;
    for (const FileDialogFilter& f : filters) {
        QStringList patterns;
        for (const std::string& p : f.patterns) patterns << CaseBlind(p);
        out << QString::fromStdString(f.name).trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
    }
    return out;
}

PlatformFileDialog::PlatformFileDialog(const FileDialogRequest& request)
    : QFileDialog(nullptr, QString::fromStdString(request.title), QDir::currentPath()),
      m_bFolderMustExistOnly(request.open && !(request.flags & OFN_FILEMUSTEXIST))
{
    // The name box and buttons are looked up by object name below; a native dialog would not offer
    // them as child widgets.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);  // the names as the program gives them
    setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(ModeFor(request));
    if (request.flags & OFN_HIDEREADONLY) setOption(QFileDialog::ReadOnly, false);
    if (!request.defaultExtension.empty()) setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.filters.empty()) setNameFilters(NameFilters(request.filters));
    if (!request.initialName.empty()) selectFile(QString::fromStdString(request.initialName));
    // Qt greys its Open button while a typed file is missing; the platform's needs the folder only.
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (m_bFolderMustExistOnly && buttons && edit) {
        m_openButton = buttons->button(QDialogButtonBox::Open);
        if (m_openButton) m_openButton->installEventFilter(this);
        // After Qt's own check of the same change, which was connected first.
        connect(edit, &QLineEdit::textChanged, this, [this] { EnableOpenForTypedNames(); });
    }
}

bool PlatformFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enabling the button sends another EnabledChange through here; EnableOpenForTypedNames ends
    // the recursion because it does nothing to an enabled button.
    if (watched == m_openButton && event->type() == QEvent::EnabledChange) EnableOpenForTypedNames();
    return QFileDialog::eventFilter(watched, event);
}

void PlatformFileDialog::EnableOpenForTypedNames()
{
    if (m_openButton && !m_openButton->isEnabled() && TypedNamesAcceptable()) m_openButton->setEnabled(true);
}

bool PlatformFileDialog::TypedNamesAcceptable() const
{
    const QStringList files = TypedPaths();
    // A single folder passes because accept() then moves into it; among several names a folder
    // rejects them all.
    if (files.size() == 1 && QFileInfo(files.front()).isDir()) return true;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (info.isDir() || (!info.exists() && !QFileInfo(info.absolutePath()).isDir())) return false;
    }
    return !files.isEmpty();
}

QStringList PlatformFileDialog::TypedPaths() const
{
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text() : QString();
    QStringList names;
    if (!text.contains(QLatin1Char('"'))) {
        if (!text.trimmed().isEmpty()) names << text;
    } else {
        const QStringList tokens = text.split(QLatin1Char('"'));
        // Splitting "a.avi" "b.avi" at the quotes gives an empty token, a.avi, a space, b.avi and
        // an empty token, so the odd indexes are the names.
        for (qsizetype i = 1; i < tokens.size(); i += 2)  // the quoted parts
            if (!tokens[i].isEmpty()) names << tokens[i];
    }
    QStringList paths;
    for (QString name : names) {
        // With suffix avi, clip becomes clip.avi, while clip.mov and an existing folder clip stay
        // as typed. Only the last path part is searched for a dot, so my.dir/clip still gets the
        // suffix.
        if (!defaultSuffix().isEmpty() && !QFileInfo(name).fileName().contains(QLatin1Char('.')) &&
            !QFileInfo(directory(), name).isDir())
            name += QLatin1Char('.') + defaultSuffix();
        paths << QDir::cleanPath(directory().absoluteFilePath(name));
    }
    return paths;
}

QStringList PlatformFileDialog::ChosenPaths() const
{
    // An empty name box falls back to the selection Qt reports.
    if (m_bFolderMustExistOnly) {
        const QStringList typed = TypedPaths();
        if (!typed.isEmpty()) return typed;
    }
    return selectedFiles();
}

std::vector<std::string> PlatformFileDialog::Chosen() const
{
    std::vector<std::string> chosen;
    for (const QString& path : ChosenPaths()) chosen.push_back(QDir::cleanPath(path).toStdString());
    return chosen;
}

void PlatformFileDialog::accept()
{
    if (!m_bFolderMustExistOnly) return QFileDialog::accept();
    const QStringList files = ChosenPaths();
    if (files.isEmpty()) return;
    if (files.size() == 1 && QFileInfo(files.front()).isDir()) {  // a folder is opened in the dialog
        setDirectory(files.front());
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->clear();
        return;
    }
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (info.isDir() || (!info.exists() && !QFileInfo(info.absolutePath()).isDir()))
            return QFileDialog::accept();  // refused by Qt's own handling, with its box
    }
    // Closes without QFileDialog::accept(), whose existence check would refuse missing names in
    // multi-select mode.
    QDialog::accept();  // every name is in an existing folder; a missing file is the program's to report
}

}  // namespace fw::ui
