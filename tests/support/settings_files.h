#pragma once

#include <QByteArray>
#include <QString>

#include "base/settings.h"

// The settings files of a test run: the main of every test binary points
// XDG_CONFIG_HOME and XDG_CONFIG_DIRS at fresh temporary folders.
namespace kormilus::testing {

// $XDG_CONFIG_HOME/Кормилус.conf: the user's file.
QString userSettingsFile();
// $XDG_CONFIG_DIRS/Кормилус.conf: the system-wide file of the administrator.
QString systemSettingsFile();
// Replaces the file with exactly these bytes, as another program of the
// product or an administrator writes it. False when it cannot be written.
bool writeSettingsFile(const QString& path, const QByteArray& text);

// The setting as the client reads it, or absent when nothing is stored.
QString storedText(const base::Setting<QString>& setting, const QString& absent);
// Removes the setting from the user's file, as on an account that never
// stored it.
void forgetSetting(const base::Setting<QString>& setting);

}  // namespace kormilus::testing
