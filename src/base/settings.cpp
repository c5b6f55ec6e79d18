#include "base/settings.h"

#include <QSettings>
#include <array>
#include <initializer_list>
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

// One section of the store of a scope. Per user under the XDG config folder:
// $XDG_CONFIG_HOME/Кормилус.conf, with the system-wide
// $XDG_CONFIG_DIRS/Кормилус.conf behind it for UserWithSystem. A backslash in
// a section name stays part of one group on this platform.
class SectionOf {
public:
    SectionOf(SettingsScope scope, int section)
        : m_settings(
              QSettings::NativeFormat,
              scope == SettingsScope::SystemOnly ? QSettings::SystemScope : QSettings::UserScope,
              kSettingsApplication) {
        if (scope != SettingsScope::UserWithSystem) m_settings.setFallbacksEnabled(false);
        m_settings.beginGroup(SettingsSectionName(section));
    }
    QSettings* operator->() { return &m_settings; }
    QSettings& operator*() { return m_settings; }

private:
    QSettings m_settings;
};

// The typed readings, from a store open in the setting's section.
QString readFrom(QSettings& settings, const Setting<QString>& setting) {
    const QVariant value = settings.value(setting.key);
    if (!value.isValid()) {
        return setting.defaultValue;
    }
    // A text with commas written without quotes (say "10,5" by another program of
    // the product) reads back as a list; the value is still that one text.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(u',');
    }
    return value.toString();
}

std::optional<QString> readFrom(QSettings& settings,
                                const Setting<std::optional<QString>>& setting) {
    const QVariant value = settings.value(setting.key);
    if (!value.isValid()) return setting.defaultValue;
    return value.toString();
}

// Stores each text unchanged in the section, and writes the file once, at
// once, when any of them changed. A value already stored as it is in the
// user's own file leaves the file alone: writing it locks the file and waits
// for the disk twice, which on a busy machine holds the start for tens of ms
// (the font size is stored again at every start). The system-wide file, which
// QSettings would fall back on, stores nothing for this user.
void storeTexts(SettingsSection section,
                std::initializer_list<std::pair<const QString*, const QString*>> keyValues) {
    SectionOf settings(SettingsScope::UserOnly, section);
    bool changed = false;
    for (const auto& [key, value] : keyValues) {
        const QVariant stored = settings->value(*key);
        if (stored.typeId() == QMetaType::QString && stored.toString() == *value) continue;
        settings->setValue(*key, *value);
        changed = true;
    }
    settings->endGroup();
    if (changed) settings->sync();
}

}  // namespace

QString SettingsSectionName(int section) {
    Q_ASSERT(section >= 0 && section < int(kSectionNames.size()));
    return kSectionNames.at(std::size_t(section));
}

template <class T>
T Setting<T>::read(SettingsScope scope) const {
    SectionOf settings(scope, section);
    return readFrom(*settings, *this);
}

template struct Setting<QString>;
template struct Setting<std::optional<QString>>;

QString GetSettingValue(const Setting<QString>& setting) { return setting.read(); }

void SaveSettingValue(const Setting<QString>& setting, const QString& value) {
    storeTexts(setting.section, {{&setting.key, &value}});
}

namespace {

// Both texts of the address from one reading of the store.
StoredServerAddress readAddress(SettingsScope scope) {
    SectionOf settings(scope, kServerHostSetting.section);
    return {readFrom(*settings, kServerHostSetting), readFrom(*settings, kServerPortSetting)};
}

}  // namespace

StoredServerAddress readLastConnection() { return readAddress(SettingsScope::UserOnly); }

StoredServerAddress readServerPreset() { return readAddress(SettingsScope::SystemOnly); }

void saveLastConnection(const QString& host, const QString& port) {
    // The pair worked together: it goes into the file in one write, so that
    // the end of the program between two writes, or another instance writing
    // the file meanwhile, cannot leave an address with another one's port.
    storeTexts(kServerHostSetting.section,
               {{&kServerHostSetting.key, &host}, {&kServerPortSetting.key, &port}});
}

}  // namespace kormilus::base
