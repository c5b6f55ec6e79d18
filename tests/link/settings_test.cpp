/*
 * Saves settings and reads them back, through GetSettingValue or through a QSettings object opened
 * separately, so both the round trip and the place on disk are covered. The tests write to the
 * user-scope store itself, so what one saves is still there for the next.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "link/settings.h"

namespace kormilus::link {
namespace {

TEST(SettingsTest, MissingKeyYieldsTheDefaultAndCreatesNothing) {
    EXPECT_EQ(GetSettingValue(kSectionData, QStringLiteral("NeverWritten"), QStringLiteral("0")),
              QStringLiteral("0"));
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
    EXPECT_FALSE(store.contains(QStringLiteral("Data/NeverWritten")));
}

TEST(SettingsTest, EverySectionRoundTripsUnderItsOwnName) {
    // Everything is written before anything is read: if two sections shared a name, the later
    // value would replace the earlier one and the second loop would see it.
    for (int section = 0; section <= kSectionDocumentsLabel; ++section) {
        // Cyrillic letters and outer spaces have to survive storage unchanged.
        const QString value = QStringLiteral(" значение %1 ").arg(section);
        SaveSettingValue(section, QStringLiteral("Key"), value);
    }
    for (int section = 0; section <= kSectionDocumentsLabel; ++section) {
        EXPECT_EQ(GetSettingValue(section, QStringLiteral("Key"), QString()),
                  QStringLiteral(" значение %1 ").arg(section))
            << SettingsSectionName(section).toStdString();
    }
    EXPECT_EQ(SettingsSectionName(kSectionUserInterface), QStringLiteral("UserInterface"));
    EXPECT_EQ(SettingsSectionName(kSectionDocumentsTTKkProm), QStringLiteral("Documents\\TTKk_prom"));
}

TEST(SettingsTest, StoredUnderTheProductNameInTheUserConfigFolder) {
    SaveSettingValue(kSectionUserInterface, kKeyFontSize, QStringLiteral("20"));
    // XDG_CONFIG_HOME must be set; if unset, the path would begin at the root folder.
    const QString file =
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Кормилус.conf");
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    // Another program of the product reads what this one wrote.
    QSettings other(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Кормилус"));
    EXPECT_EQ(other.value(QStringLiteral("UserInterface/Zavrel.FontSize")).toString(),
              QStringLiteral("20"));
}

}  // namespace
}  // namespace kormilus::link
