#include "framework/ui/file_dialog_qt.h"

#include <QDir>
#include <QFileDialog>
#include <cstdio>

#include "framework/ui/input_gate.h"
#include "framework/ui/message_box_qt.h"

namespace fw::ui {
namespace {

// "*.AVI" as "*.[aA][vV][iI]": Qt's filters follow the file system's letter case, the
// platform's do not.
QString CaseBlind(const std::string& pattern)
{
    if (pattern == "*.*") return QStringLiteral("*");
    QString out;
    for (const QChar c : QString::fromStdString(pattern)) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

}  // namespace

QStringList QtFileDialogPresenter::NameFilters(const std::vector<FileDialogFilter>& filters)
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

bool QtFileDialogPresenter::Present(const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    if (!QtMessagePresenter::ScreenAvailable()) {
        const std::string line = "[" + request.title + "] no screen to show the file dialog on; nothing chosen\n";
        std::fputs(line.c_str(), stderr);
        return false;
    }
    QFileDialog dialog(nullptr, QString::fromStdString(request.title), QDir::currentPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (!request.open)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (request.flags & OFN_ALLOWMULTISELECT)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (request.flags & OFN_FILEMUSTEXIST)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    if (request.flags & OFN_HIDEREADONLY) dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.filters.empty()) dialog.setNameFilters(NameFilters(request.filters));
    if (!request.initialName.empty()) dialog.selectFile(QString::fromStdString(request.initialName));
    dialog.setWindowModality(Qt::ApplicationModal);
    m_shown = &dialog;
    int result = QDialog::Rejected;
    {
        ModalLoopScope modal;
        result = dialog.exec();
    }
    m_shown = nullptr;
    if (result != QDialog::Accepted) return false;
    for (const QString& path : dialog.selectedFiles()) chosen.push_back(QDir::cleanPath(path).toStdString());
    return !chosen.empty();
}

void QtFileDialogPresenter::CancelShown()
{
    if (m_shown) m_shown->reject();
}

}  // namespace fw::ui
