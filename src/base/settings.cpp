#include "base/settings.h"

#include <QSettings>
#include <array>
#include <utility>

namespace kormilus::base {
namespace {

const std::array<QString, 15> kSectionNames = {
    QStringLiteral("Data"),
    QStringLiteral("Documents"),
    QStringLiteral("Bl"),
    QStringLiteral("Prod"),
    QStringLiteral("MB"),
    QStringLiteral("Language"),
    QStringLiteral("Losses"),
    QStringLiteral("HelpSystem"),
    QStringLiteral("User"),
    QStringLiteral("UserInterface"),
    QStringLiteral("Documents\\TTK"),
    QStringLiteral("Documents\\TTKk"),
    QStringLiteral("Documents\\TK"),
    QStringLiteral("Documents\\TTKk_prom"),
    QStringLiteral("Documents\\Label"),
};

// Per user, under the XDG config folder: $XDG_CONFIG_HOME/Кормилус.conf.
// A backslash in a section name stays part of one group on this platform.
QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
}

std::optional<QString> valueOf(QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

StoredServerAddress readAddressFrom(QSettings& settings) {
    settings.setFallbacksEnabled(false);
    settings.beginGroup(SettingsSectionName(kServerHostSetting.section));
    return {valueOf(settings, kServerHostSetting.key), valueOf(settings, kServerPortSetting.key)};
}

}  // namespace

QString SettingsSectionName(int section) {
    Q_ASSERT(section >= 0 && section < int(kSectionNames.size()));
    return kSectionNames.at(std::size_t(section));
}

QString GetSettingValue(int section, const QString& key, const QString& defaultValue) {
    QSettings settings = store();
    settings.beginGroup(SettingsSectionName(section));
    const QVariant value = settings.value(key);
    if (!value.isValid()) {
        return defaultValue;
    }
    // A text with commas written without quotes (say "10,5" by another program of
    // the product) reads back as a list; the value is still that one text.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(u',');
    }
    return value.toString();
}

void SaveSettingValue(int section, const QString& key, const QString& value) {
    QSettings settings = store();
    settings.beginGroup(SettingsSectionName(section));
    // The font size is stored again at every start. A value already stored as
    // it is in the user's own file leaves the file alone: writing it locks the
    // file and waits for the disk twice, which on a busy machine holds the
    // start for tens of ms. (The system-wide file, which QSettings would fall
    // back on, stores nothing for this user.)
    settings.setFallbacksEnabled(false);
    const QVariant stored = settings.value(key);
    if (stored.typeId() == QMetaType::QString && stored.toString() == value) {
        return;
    }
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

QString GetSettingValue(const SettingKey& setting) {
    return GetSettingValue(setting.section, setting.key, setting.defaultValue);
}

void SaveSettingValue(const SettingKey& setting, const QString& value) {
    SaveSettingValue(setting.section, setting.key, value);
}

StoredServerAddress readLastConnection() {
    QSettings settings = store();
    return readAddressFrom(settings);
}

StoredServerAddress readServerPreset() {
    QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, kSettingsApplication);
    return readAddressFrom(settings);
}

void saveLastConnection(const QString& host, const QString& port) {
    // The pair worked together: it goes into the file in one write, so that
    // the end of the program between two writes, or another instance writing
    // the file meanwhile, cannot leave an address with another one's port.
    QSettings settings = store();
    settings.setFallbacksEnabled(false);
    settings.beginGroup(SettingsSectionName(kServerHostSetting.section));
    bool changed = false;
    for (const auto& [setting, value] :
         {std::pair{&kServerHostSetting, &host}, std::pair{&kServerPortSetting, &port}}) {
        const QVariant stored = settings.value(setting->key);
        if (stored.typeId() == QMetaType::QString && stored.toString() == *value) continue;
        settings.setValue(setting->key, *value);
        changed = true;
    }
    settings.endGroup();
    if (changed) settings.sync();
}

}  // namespace kormilus::base
