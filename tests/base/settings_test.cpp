#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

#include "base/settings.h"
#include "support/settings_files.h"

namespace kormilus::base {
namespace {

TEST(SettingsTest, MissingKeyYieldsTheDefaultAndCreatesNothing) {
    const Setting<QString> neverWritten{kSectionData, QStringLiteral("NeverWritten"),
                                        QStringLiteral("0")};
    EXPECT_EQ(GetSettingValue(neverWritten), QStringLiteral("0"));
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
    EXPECT_FALSE(store.contains(QStringLiteral("Data/NeverWritten")));
}

TEST(SettingsTest, EverySectionRoundTripsUnderItsOwnName) {
    for (int section = 0; section <= kSectionDocumentsLabel; ++section) {
        const QString value = QStringLiteral(" значение %1 ").arg(section);
        SaveSettingValue({SettingsSection(section), QStringLiteral("Key"), QString()}, value);
    }
    for (int section = 0; section <= kSectionDocumentsLabel; ++section) {
        EXPECT_EQ(GetSettingValue({SettingsSection(section), QStringLiteral("Key"), QString()}),
                  QStringLiteral(" значение %1 ").arg(section))
            << SettingsSectionName(section).toStdString();
    }
    EXPECT_EQ(SettingsSectionName(kSectionUserInterface), QStringLiteral("UserInterface"));
    EXPECT_EQ(SettingsSectionName(kSectionDocumentsTTKkProm),
              QStringLiteral("Documents\\TTKk_prom"));
}

TEST(SettingsTest, StoredUnderTheProductNameInTheUserConfigFolder) {
    SaveSettingValue(kFontSizeSetting, QStringLiteral("20"));
    const QString file = testing::userSettingsFile();
    ASSERT_TRUE(file.endsWith(QStringLiteral("/Кормилус.conf"))) << file.toStdString();
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    // Another program of the product reads what this one wrote.
    QSettings other(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Кормилус"));
    EXPECT_EQ(other.value(QStringLiteral("UserInterface/Zavrel.FontSize")).toString(),
              QStringLiteral("20"));
}

// The declared settings are the ones the other programs of the product write.
TEST(SettingsTest, DeclaredSettingsReadTheirDefaultThenWhatTheProductWrote) {
    const struct {
        const Setting<QString>& setting;
        const char* path;
        const char* defaultValue;
    } cases[] = {
        {kFontSizeSetting, "UserInterface/Zavrel.FontSize", "24"},
        {kResizeStatusSetting, "Data/TobrikResizeStatus", "0"},
    };
    for (const auto& c : cases) {
        QSettings other(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Кормилус"));
        other.remove(QString::fromLatin1(c.path));
        other.sync();
        EXPECT_EQ(GetSettingValue(c.setting), QString::fromLatin1(c.defaultValue)) << c.path;
        other.setValue(QString::fromLatin1(c.path), QStringLiteral("7"));
        other.sync();
        EXPECT_EQ(GetSettingValue(c.setting), QStringLiteral("7")) << c.path;
    }
}

TEST(SettingsTest, CommaValueWrittenWithoutQuotesReadsBackWhole) {
    ASSERT_TRUE(testing::writeSettingsFile(testing::userSettingsFile(),
                                           "[UserInterface]\nZavrel.FontSize=10,5\n"));
    EXPECT_EQ(GetSettingValue(kFontSizeSetting), QStringLiteral("10,5"));
    // What we write ourselves comes back unchanged too.
    SaveSettingValue(kFontSizeSetting, QStringLiteral("12,5"));
    EXPECT_EQ(GetSettingValue(kFontSizeSetting), QStringLiteral("12,5"));
}

// The server address lives in the files of $XDG_CONFIG_HOME (the last
// connection) and $XDG_CONFIG_DIRS (the preset), which the test's main pointed
// at temporary folders. Each store is read alone: the user's never shows the
// preset through QSettings' fallback, and the other way round.
TEST(SettingsTest, ServerAddressStoresAreReadEachAloneFromTheirFiles) {
    const QString user = testing::userSettingsFile();
    const QString system = testing::systemSettingsFile();
    QFile::remove(user);
    QFile::remove(system);
    EXPECT_FALSE(readLastConnection().host);
    EXPECT_FALSE(readServerPreset().host);

    ASSERT_TRUE(
        testing::writeSettingsFile(system, "[Data]\nServer.IP=10.1.1.1\nServer.Port=4300\n"));
    EXPECT_FALSE(readLastConnection().host);
    EXPECT_EQ(readServerPreset().host, u"10.1.1.1"_qs);
    EXPECT_EQ(readServerPreset().port, u"4300"_qs);

    saveLastConnection(u"10.2.2.2"_qs, u"4200"_qs);
    EXPECT_EQ(readLastConnection().host, u"10.2.2.2"_qs);
    EXPECT_EQ(readLastConnection().port, u"4200"_qs);
    EXPECT_EQ(readServerPreset().host, u"10.1.1.1"_qs);

    // In the file at once: another process sees it without a sync.
    QFile file(user);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Data]\nServer.IP=10.2.2.2\nServer.Port=4200\n"))
        << text.constData();
    QFile::remove(user);
    QFile::remove(system);
}

// Storing the value that is stored already does not touch the file, however
// it is written; any other value is written.
TEST(SettingsTest, StoringTheStoredValueLeavesTheFileAlone) {
    const QByteArray byHand("; kept as written\n[UserInterface]\nZavrel.FontSize = 18\n");
    ASSERT_TRUE(testing::writeSettingsFile(testing::userSettingsFile(), byHand));
    QFile conf(testing::userSettingsFile());

    SaveSettingValue(kFontSizeSetting, QStringLiteral("18"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_EQ(conf.readAll(), byHand);
    conf.close();

    SaveSettingValue(kFontSizeSetting, QStringLiteral("20"));
    EXPECT_EQ(GetSettingValue(kFontSizeSetting), QStringLiteral("20"));

    // The same value in the system-wide file only is still stored for the user.
    const QString system = testing::systemSettingsFile();
    ASSERT_TRUE(testing::writeSettingsFile(system, "[Data]\nServer.IP=10.1.1.1\n"));
    saveLastConnection(u"10.1.1.1"_qs, u"400"_qs);
    EXPECT_EQ(readLastConnection().host, u"10.1.1.1"_qs);
    QFile::remove(system);
}

// Counts the times the user's settings file is replaced: QSettings writes a
// new file beside it and renames it over the old one, once for each write.
// The new files' creations are watched too: inotify merges two like events in
// a row into one.
class FileWrites {
public:
    FileWrites() : m_fd(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(m_fd, qgetenv("XDG_CONFIG_HOME").constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~FileWrites() { ::close(m_fd); }
    int count() {
        int writes = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len &&
                    QString::fromLocal8Bit(event->name) == u"Кормилус.conf"_qs)
                    ++writes;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return writes;
    }

private:
    int m_fd;
};

// The address and the port of a connection go into the file together, in one
// write, or not at all when both are stored already.
TEST(SettingsTest, LastConnectionIsStoredInOneWrite) {
    QFile::remove(testing::userSettingsFile());
    SaveSettingValue(kFontSizeSetting, QStringLiteral("20"));
    const struct {
        const char* host;
        const char* port;
        int writes;
    } cases[] = {
        {"10.3.3.3", "4300", 1},  // both new
        {"10.3.3.3", "4301", 1},  // the port alone
        {"10.4.4.4", "4301", 1},  // the address alone
        {"10.4.4.4", "4301", 0},  // stored already
    };
    for (const auto& c : cases) {
        FileWrites writes;
        saveLastConnection(QString::fromLatin1(c.host), QString::fromLatin1(c.port));
        EXPECT_EQ(writes.count(), c.writes) << c.host << ":" << c.port;
        EXPECT_EQ(readLastConnection().host, QString::fromLatin1(c.host));
        EXPECT_EQ(readLastConnection().port, QString::fromLatin1(c.port));
    }
    EXPECT_EQ(GetSettingValue(kFontSizeSetting), u"20"_qs);
    QFile::remove(testing::userSettingsFile());
}

}  // namespace
}  // namespace kormilus::base
