#include "framework/ui/profile_qt.h"

#include <QSettings>

#include "framework/ui/dialog_state.h"

namespace fw::ui {
namespace {

QString KeyOf(const ProfileKey& key)
{
    return QString::fromStdString(key.section) + QLatin1Char('/') + QString::fromStdString(key.entry);
}

}  // namespace

std::optional<std::string> QtProfileStore::Read(const ProfileKey& key)
{
    const auto settings = UserSettings(QString::fromStdString(key.organisation), QString::fromStdString(key.application));
    const QVariant value = settings->value(KeyOf(key));
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

bool QtProfileStore::Write(const ProfileKey& key, const std::string* value)
{
    const auto settings = UserSettings(QString::fromStdString(key.organisation), QString::fromStdString(key.application));
    if (value)
        settings->setValue(KeyOf(key), QString::fromStdString(*value));
    else
        settings->remove(KeyOf(key));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

}  // namespace fw::ui
