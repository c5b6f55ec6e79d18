#pragma once

#include <QString>
#include <optional>

namespace kormilus::link {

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

// Keys used by this client.
inline const QString kKeyFontSize = QStringLiteral("Zavrel.FontSize");
inline const QString kKeyResizeStatus = QStringLiteral("TobrikResizeStatus");
// The recipe server's address, in the section Data: in the per-user store the
// last connection that succeeded, in the system-wide store the preset of the
// site's administrator.
inline const QString kKeyServerHost = QStringLiteral("Server.IP");
inline const QString kKeyServerPort = QStringLiteral("Server.Port");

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
// keeps it.
void saveLastConnection(const QString& host, const QString& port);

}  // namespace kormilus::link
