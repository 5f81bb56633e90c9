#include "framework/ui/dialog_state.h"

#include <QFileInfo>

namespace fw::ui {
namespace {

// Not a folder for anyone, root included: a file below it can be neither read nor made.
const QString kNowhere = QStringLiteral("/dev/null");

int g_discarding = 0;  // DialogStateDiscarded objects alive (all on the user-interface thread)
QString g_userFolder;  // the user's settings folder while they live

QString UserFolder()
{
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QtProject"));
    return QFileInfo(probe.fileName()).absolutePath();
}

}  // namespace

DialogStateDiscarded::DialogStateDiscarded()
{
    if (g_discarding++ > 0) return;
    g_userFolder = UserFolder();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, kNowhere);
}

DialogStateDiscarded::~DialogStateDiscarded()
{
    if (--g_discarding > 0) return;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, g_userFolder);
}

std::unique_ptr<QSettings> UserSettings(const QString& organisation, const QString& application)
{
    if (g_discarding == 0) return std::make_unique<QSettings>(organisation, application);
    const QString file = application.isEmpty() ? organisation : organisation + QLatin1Char('/') + application;
    return std::make_unique<QSettings>(g_userFolder + QLatin1Char('/') + file + QStringLiteral(".conf"),
                                       QSettings::NativeFormat);
}

}  // namespace fw::ui
