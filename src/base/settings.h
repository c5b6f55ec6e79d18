#pragma once

#include <QString>
#include <optional>

namespace kormilus::base {

// The product's common table of settings sections, chosen by number. This client
// uses only Data and UserInterface.
enum SettingsSection : int {
    kSectionData = 0,
    kSectionDocuments = 1,
    kSectionBl = 2,
    kSectionProd = 3,
    kSectionMB = 4,
    kSectionLanguage = 5,
    kSectionLosses = 6,
    kSectionHelpSystem = 7,
    kSectionUser = 8,
    kSectionUserInterface = 9,
    kSectionDocumentsTTK = 10,
    kSectionDocumentsTTKk = 11,
    kSectionDocumentsTK = 12,
    kSectionDocumentsTTKkProm = 13,
    kSectionDocumentsLabel = 14,
};

// The application name under which every product program keeps its settings.
inline const QString kSettingsApplication = QStringLiteral("Кормилус");

QString SettingsSectionName(int section);

// The stored text of the key, or the default; reading never writes.
QString GetSettingValue(int section, const QString& key, const QString& defaultValue);
// Stores the text unchanged, creating section and key as needed.
void SaveSettingValue(int section, const QString& key, const QString& value);

// A setting this client uses: its section, its key, and the text that stands
// for it while nothing is stored.
struct SettingKey {
    int section;
    QString key;
    QString defaultValue;
};

// The font size of the calorie window: written by the main window's font box,
// read by both windows (each reads the number its own way).
inline const SettingKey kFontSizeSetting{kSectionUserInterface, QStringLiteral("Zavrel.FontSize"),
                                         QStringLiteral("24")};
// The state in which the calorie window opens: 0 normal, 1 minimized,
// 2 maximized. This client only reads it.
inline const SettingKey kResizeStatusSetting{kSectionData, QStringLiteral("TobrikResizeStatus"),
                                             QStringLiteral("0")};

// The recipe server's address: in the per-user store the last connection that
// succeeded, in the system-wide store the preset of the site's administrator.
// Both keys stand in the same section. They have no default: a key without a
// value is absent (StoredServerAddress).
inline const SettingKey kServerHostSetting{kSectionData, QStringLiteral("Server.IP"), QString()};
inline const SettingKey kServerPortSetting{kSectionData, QStringLiteral("Server.Port"), QString()};

// GetSettingValue and SaveSettingValue for a setting declared above.
QString GetSettingValue(const SettingKey& setting);
void SaveSettingValue(const SettingKey& setting, const QString& value);

// The server address that presets tIP and tPort.
struct ServerAddress {
    QString host;
    QString port;
};
// The server when nothing names one: this machine, on the product's port. The
// port also stands for a stored address that has none.
inline const QString kDefaultServerHost = QStringLiteral("127.0.0.1");
inline const QString kDefaultServerPort = QStringLiteral("400");

// The two texts of the address in one store, absent where a key has no value.
struct StoredServerAddress {
    std::optional<QString> host;
    std::optional<QString> port;
};
// The per-user store alone, without the system-wide fallback.
StoredServerAddress readLastConnection();
// The system-wide store alone ($XDG_CONFIG_DIRS/Кормилус.conf, /etc/xdg by default).
StoredServerAddress readServerPreset();
// Written to the file at once, so that a program ended by log-off or a signal
// keeps it, and both keys in one write: the file never holds an address with
// a port it did not work with.
void saveLastConnection(const QString& host, const QString& port);

}  // namespace kormilus::base
