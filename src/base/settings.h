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

// Where a setting is read from. Every program of the product reads the user's
// file, a key missing there from the system-wide file; the server address is
// read from each of the two alone.
enum class SettingsScope { UserWithSystem, UserOnly, SystemOnly };

// A setting this client uses, declared once: its section, its key, the type
// its readers get and the value that stands for it while nothing is stored.
// The file holds texts; T says how a missing key reads:
// - QString: the text as stored, else the default text;
// - std::optional<QString>: the text as stored, else no value.
// The operations below read and write through these declarations.
template <class T>
struct Setting {
    SettingsSection section;
    QString key;
    T defaultValue;

    // Reading never writes.
    T read(SettingsScope scope = SettingsScope::UserWithSystem) const;
};
extern template struct Setting<QString>;
extern template struct Setting<std::optional<QString>>;

// The font size of the calorie window, in points, as the main window's box
// wrote it: read by both windows (each reads the number its own way).
inline const Setting<QString> kFontSizeSetting{
    kSectionUserInterface, QStringLiteral("Zavrel.FontSize"), QStringLiteral("24")};
// The state in which the calorie window opens: 0 normal, 1 minimized,
// 2 maximized. This client only reads it.
inline const Setting<QString> kResizeStatusSetting{
    kSectionData, QStringLiteral("TobrikResizeStatus"), QStringLiteral("0")};

// The recipe server's address: in the per-user store the last connection that
// succeeded, in the system-wide store the preset of the site's administrator.
// Both keys stand in the same section. A key without a value is absent.
inline const Setting<std::optional<QString>> kServerHostSetting{
    kSectionData, QStringLiteral("Server.IP"), std::nullopt};
inline const Setting<std::optional<QString>> kServerPortSetting{
    kSectionData, QStringLiteral("Server.Port"), std::nullopt};

// The stored text of the setting, or its default.
QString GetSettingValue(const Setting<QString>& setting);
// Stores the text unchanged, creating section and key as needed.
void SaveSettingValue(const Setting<QString>& setting, const QString& value);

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
