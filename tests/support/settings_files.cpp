/*
 * Builds settings paths from the XDG variables, writes raw files there, and reads or removes
 * single settings through the settings API. The variables are read on each call, so they must be
 * set beforehand.
 */
#include "support/settings_files.h"

#include <QFile>
#include <QSettings>

namespace kormilus::testing {
namespace {

QString settingsFileUnder(const char* variable) {
    return QString::fromLocal8Bit(qgetenv(variable)) + u'/' + base::kSettingsApplication +
           QStringLiteral(".conf");
}

}  // namespace

QString userSettingsFile() { return settingsFileUnder("XDG_CONFIG_HOME"); }

QString systemSettingsFile() { return settingsFileUnder("XDG_CONFIG_DIRS"); }

bool writeSettingsFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QString storedText(const base::Setting<QString>& setting, const QString& absent) {
    return base::GetSettingValue({setting.section, setting.key, absent});
}

void forgetSetting(const base::Setting<QString>& setting) {
    // The temporary QSettings writes the removal out when it is destroyed, at the end of this
    // statement.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, base::kSettingsApplication)
        .remove(base::SettingsSectionName(setting.section) + u'/' + setting.key);
}

}  // namespace kormilus::testing
