/*
 * Checks the settings functions both through themselves and against the QSettings store beneath
 * them. Values go in with SaveSettingValue and come back with GetSettingValue, while other tests
 * open the same store directly or handle the .conf file on disk. The tests share that store and do
 * not clean up after themselves, except that the comma test truncates the file. The file path is
 * built from XDG_CONFIG_HOME, so that variable has to name the folder QSettings uses before the
 * run starts.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "link/base/settings.h"

namespace kormilus::link {
namespace {

TEST(SettingsTest, MissingKeyYieldsTheDefaultAndCreatesNothing) {
    EXPECT_EQ(GetSettingValue(kSectionData, QStringLiteral("NeverWritten"), QStringLiteral("0")),
              QStringLiteral("0"));
    // GetSettingValue would return the default whether or not it had stored it, so the store
    // itself is asked.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
    EXPECT_FALSE(store.contains(QStringLiteral("Data/NeverWritten")));
}

TEST(SettingsTest, EverySectionRoundTripsUnderItsOwnName) {
    for (int section = 0; section <= kSectionDocumentsLabel; ++section) {
        const QString value = QStringLiteral(" значение %1 ").arg(section);
        SaveSettingValue(section, QStringLiteral("Key"), value);
    }
    // Reading starts after all sections are written: two sections sharing a stored name would then
    // show the later number in the earlier one. The spaces around each value must survive too.
    for (int section = 0; section <= kSectionDocumentsLabel; ++section) {
        EXPECT_EQ(GetSettingValue(section, QStringLiteral("Key"), QString()),
                  QStringLiteral(" значение %1 ").arg(section))
            << SettingsSectionName(section).toStdString();
    }
    EXPECT_EQ(SettingsSectionName(kSectionUserInterface), QStringLiteral("UserInterface"));
    EXPECT_EQ(SettingsSectionName(kSectionDocumentsTTKkProm),
              QStringLiteral("Documents\\TTKk_prom"));
}

TEST(SettingsTest, StoredUnderTheProductNameInTheUserConfigFolder) {
    SaveSettingValue(kSectionUserInterface, kKeyFontSize, QStringLiteral("20"));
    const QString file =
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Кормилус.conf");
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    // Another program of the product reads what this one wrote.
    QSettings other(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Кормилус"));
    EXPECT_EQ(other.value(QStringLiteral("UserInterface/Zavrel.FontSize")).toString(),
              QStringLiteral("20"));
}

TEST(SettingsTest, CommaValueWrittenWithoutQuotesReadsBackWhole) {
    const QString file =
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Кормилус.conf");
    QFile conf(file);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written by hand, because QSettings would quote a value with a comma. Unquoted, it reads 10,5
    // as a list of "10" and "5", which GetSettingValue must give back as one string.
    conf.write("[UserInterface]\nZavrel.FontSize=10,5\n");
    conf.close();
    EXPECT_EQ(GetSettingValue(kSectionUserInterface, kKeyFontSize, QStringLiteral("24")),
              QStringLiteral("10,5"));
    // What we write ourselves comes back unchanged too.
    SaveSettingValue(kSectionUserInterface, kKeyFontSize, QStringLiteral("12,5"));
    EXPECT_EQ(GetSettingValue(kSectionUserInterface, kKeyFontSize, QString()),
              QStringLiteral("12,5"));
}

}  // namespace
}  // namespace kormilus::link
