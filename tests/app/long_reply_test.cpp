// Replies of a megabyte, as a misbehaving server sends them, to the whole
// client (main window, calorie window, real boxes) over loopback: each is
// handled and the window goes on at once with the next reply; what a control
// shows is the beginning of the text and its length; what goes back to the
// server, into the report or into the log is the whole text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/memory_policy.h"
#include "base/cp1251.h"
#include "base/shown_text.h"
#include "calorie/calorie_side.h"
#include "main_window/f_feat.h"
#include "main_window/server_log_view.h"
#include "recipes/composition.h"
#include "recipes/report_list.h"
#include "support/network/loopback_server.h"

namespace kormilus {
namespace {

const QByteArray kMarker("<\xA5>", 3);
QByteArray wire(QStringView text) { return base::encodeCp1251(text); }

// Closes every box the client opens, noting its text as shown.
class BoxCloser {
public:
    BoxCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->done(0);
            }
        });
        m_timer.start(5);
    }
    QStringList shown;
    // A test that closes the boxes itself.
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

// The program as main() builds it, connected to a loopback server, with its
// calorie window loaded by a first list of bases.
class Client {
public:
    Client() {
        feat->Form_Load(side);
        EXPECT_TRUE(server.waitForBytes(wire(u"$GetDishTables") + kMarker));
        server.send(wire(u"$BB=Основная") + kMarker);
        EXPECT_TRUE(server.waitForBytes(wire(u"$GetDishes=Основная") + kMarker));
    }
    ~Client() {
        feat->setUnloadQuestion(false);
        if (calorie::fEnergy* window = side.window()) window->setProgramEnding();
    }
    const calorie::fEnergy::Controls& ui() { return side.window()->ui(); }
    QString shownEntry(QAbstractItemView* list, int row) {
        return list->model()->index(row, 0).data().toString();
    }
    QString logShown() {
        return feat->findChild<main_window::ServerLogView*>(QStringLiteral("lStatus"))->plainText();
    }

    std::unique_ptr<main_window::fFeat> makeFeat() {
        main_window::FeatOptions options;
        options.endProgram = [] {};
        options.afterLargeReply = app::releaseFreedMemory;
        options.server = base::ServerAddress{QStringLiteral("127.0.0.1"), server.port()};
        return std::make_unique<main_window::fFeat>(std::move(options));
    }

    testing::LoopbackServer server;
    BoxCloser boxes;
    std::unique_ptr<main_window::fFeat> feat = makeFeat();
    calorie::CalorieSide side{{feat->sender(), *feat, feat->boxes(), *feat}};
};

QString shaped(const QString& unit) {
    QString text;
    while (text.size() < (1 << 20)) text += unit;
    return text;
}

// What the shown text of `text` ends with.
QString noteOf(const QString& text) {
    return QStringLiteral("всего символов: %1)").arg(base::characterCount(text));
}

struct Kind {
    const char* name;
    QString (*reply)(const QString& text);
    // Checks what the reply did, given the long text it carried.
    void (*check)(Client& client, const QString& text);
};

void checkLogged(Client& client, const QString& message) {
    const QString line = QStringLiteral("Неизвестная команда сервера: ") + message;
    EXPECT_TRUE(client.feat->lStatusText().contains(QStringLiteral("\r\n") + line + u'\r'))
        << "the log keeps the whole line";
    const QString shown = client.logShown();
    EXPECT_TRUE(shown.contains(noteOf(line))) << "the box shows its beginning and length";
    EXPECT_LT(shown.size(), 2 * base::kShownTextMaxChars);
}

const Kind kKinds[] = {
    {"$Mess=", [](const QString& t) { return QStringLiteral("$Mess=") + t; },
     [](Client& client, const QString& text) {
         ASSERT_EQ(client.boxes.shown.size(), 1);
         EXPECT_TRUE(client.boxes.shown[0].endsWith(noteOf(text)));
         EXPECT_LT(client.boxes.shown[0].size(), 2 * base::kShownTextMaxChars);
     }},
    {"$BB=", [](const QString& t) { return QStringLiteral("$BB=") + t; },
     [](Client& client, const QString& text) {
         ASSERT_EQ(client.ui().lBases->ListCount(), 1);
         EXPECT_EQ(client.ui().lBases->List(0), text);
         EXPECT_EQ(client.shownEntry(client.ui().lBases, 0), base::shownText(text));
         EXPECT_TRUE(client.shownEntry(client.ui().lBases, 0).endsWith(noteOf(text)));
         EXPECT_TRUE(
             client.server.waitForBytes(wire(QStringLiteral("$GetDishes=") + text) + kMarker))
             << "the base goes back byte for byte";
     }},
    {"$HSDishes=",
     [](const QString& t) {
         return QStringLiteral("$HSDishes=10<Sc>5<Sc>20<Sc>10<Str>") + t +
                QStringLiteral("<Sc>250");
     },
     [](Client& client, const QString& text) {
         EXPECT_EQ(client.ui().lHS->text(),
                   QStringLiteral("Белки-10,0г, Жиры-5,0г, Углеводы-30,0г, Калорийность-202ккал"));
         client.ui().cAdd->click();
         EXPECT_EQ(client.side.values().reportList().GetDishName(1), text) << "printed whole";
     }},
    {"$Dishes=", [](const QString& t) { return QStringLiteral("$Dishes=") + t; },
     [](Client& client, const QString& text) {
         ASSERT_EQ(client.ui().lDishes->ListCount(), 1);
         EXPECT_EQ(client.shownEntry(client.ui().lDishes, 0), base::shownText(text));
         client.ui().lDishes->setListIndex(0);
         EXPECT_TRUE(client.server.waitForBytes(
             wire(QStringLiteral("$GetHSDishes=Основная<Str>") + text) + kMarker));
     }},
    {"$No_Fiz_NormDB..", [](const QString& t) { return QStringLiteral("$No_Fiz_NormDB") + t; },
     [](Client& client, const QString& text) {
         checkLogged(client, QStringLiteral("$No_Fiz_NormDB") + text);
         EXPECT_TRUE(client.boxes.shown.isEmpty());
     }},
    {"$Man_Norm=",
     [](const QString& t) {
         return QStringLiteral("$Man_Norm=1<Sc>I группа<Sc>") + t +
                QStringLiteral("<Sc>18-29<Sc>2450");
     },
     [](Client& client, const QString& text) {
         ASSERT_EQ(client.ui().cKFA->count(), 1);
         EXPECT_EQ(client.ui().cKFA->itemText(0), base::shownText(text));
         // The ages of the whole coefficient, the group for the report whole.
         EXPECT_EQ(client.ui().cVozr->currentText(), QStringLiteral("18-29"));
         EXPECT_EQ(client.side.window()->GetFullGroup(),
                   QStringLiteral("Мужчины I группа (") + text +
                       QStringLiteral("), 18-29 лет (2450 ккал)"));
         EXPECT_EQ(client.side.window()->GetFizEnergy(), 2450);
     }},
    {"$Girl_Norm=",
     [](const QString& t) {
         return QStringLiteral("$Girl_Norm=1<Sc>I группа<Sc>18-29<Sc>") + t +
                QStringLiteral("<Sc>2000");
     },
     [](Client& client, const QString& text) {
         ASSERT_EQ(client.ui().cVozr->count(), 1);
         EXPECT_EQ(client.ui().cVozr->itemText(0), base::shownText(text));
         EXPECT_EQ(client.side.window()->GetFullGroup(),
                   QStringLiteral("Мужчины I группа (18-29), ") + text +
                       QStringLiteral(" лет (2000 ккал)"));
         EXPECT_EQ(client.side.window()->GetFizEnergy(), 2000);
     }},
    {"unknown", [](const QString& t) { return t; },
     [](Client& client, const QString& text) { checkLogged(client, text); }},
};

TEST(LongReplyTest, EveryKindAndShapeIsHandledShownBoundedAndKeptWhole) {
    const struct {
        const char* name;
        QString text;
    } shapes[] = {
        {"one word", shaped(QStringLiteral("Борщукраинский"))},
        {"words", shaped(QStringLiteral("борщ со сметаной "))},
        {"short lines", shaped(QStringLiteral("строка 17\r\n"))},
    };
    for (const Kind& kind : kKinds) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + shape.name);
            Client client;
            client.server.send(wire(kind.reply(shape.text)) + kMarker);
            // The next reply: a frozen window would take minutes over it.
            client.server.send(wire(u"$Next") + kMarker);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return client.feat->lStatusText().endsWith(
                        QStringLiteral("\r\nНеизвестная команда сервера: $Next"));
                },
                10000));
            kind.check(client, shape.text);
        }
    }
}

// Replies of every kind that opens a box, long or behind a long reply, each
// followed at once by another list of bases: the second list is handled while
// the box is still open, so its first base is asked for before the box closes.
TEST(LongReplyTest, TheReplyBehindALongBoxReplyIsHandledWhileTheBoxIsOpen) {
    const QByteArray asked = wire(u"$GetDishes=Вторая") + kMarker;
    const struct {
        const char* name;
        QString (*reply)(const QString& text);
    } kinds[] = {
        {"$Mess=", [](const QString& t) { return QStringLiteral("$Mess=") + t; }},
        {"$BB= with an empty record",
         [](const QString& t) { return QStringLiteral("$BB=<EB>") + t; }},
        {"$HSDishes= unreadable",
         [](const QString& t) { return QStringLiteral("$HSDishes=") + t; }},
        {"$Man_Norm= unusable", [](const QString& t) { return QStringLiteral("$Man_Norm=") + t; }},
        {"$No_Fiz_NormDB behind a long unknown reply",
         [](const QString& t) { return t + QStringLiteral("<Ґ>$No_Fiz_NormDB"); }},
    };
    for (const auto& kind : kinds) {
        for (const int mebibytes : {1, 2, 16}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(mebibytes) + " MiB");
            Client client;
            client.boxes.stop();
            // Closes the box once the request has come, or after 5 s.
            int boxesSeen = 0;
            bool askedWhileOpen = false;
            QElapsedTimer openFor;
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                if (!openFor.isValid()) {
                    ++boxesSeen;
                    openFor.start();
                }
                const bool came = client.server.received().contains(asked);
                // On a real display (box_replies.sh) the screen is kept once the
                // box has been drawn, and the box stays until then.
                const QString shots = qEnvironmentVariable("KORMILUS_SHOT_DIR");
                if (came && !shots.isEmpty()) {
                    const QWindow* window = box->windowHandle();
                    if (window == nullptr || !window->isExposed() || openFor.elapsed() < 300) {
                        return;
                    }
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        QStringLiteral("%1/%2-%3MiB.png")
                            .arg(shots, QString::fromLatin1(kind.name)
                                            .section(u' ', 0, 0)
                                            .remove(u'$')
                                            .remove(u'='))
                            .arg(mebibytes));
                }
                if (came || openFor.elapsed() > 5000) {
                    askedWhileOpen = askedWhileOpen || came;
                    openFor.invalidate();
                    box->done(0);
                }
            });
            closer.start(5);
            const QString text(mebibytes * 1024 * 1024, u'ы');
            client.server.send(wire(kind.reply(text)) + kMarker + wire(u"$BB=Вторая") + kMarker);
            ASSERT_TRUE(client.server.waitForBytes(asked));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return boxesSeen > 0 && !openFor.isValid(); }, 10000));
            EXPECT_EQ(boxesSeen, 1);
            EXPECT_TRUE(askedWhileOpen);
        }
    }
}

// A server that sends unknown replies of 16 MiB one after the other: the log
// keeps what a desktop can afford, its beginning and its newest lines, says
// how much it left out, and the next reply is handled.
TEST(LongReplyTest, TheLogKeepsItsBoundUnderRepliesOf16MiB) {
    Client client;
    const QString before = client.feat->lStatusText();
    constexpr int kReplies = 6;
    const QByteArray reply = wire(u"$Huge=") + QByteArray(16 << 20, 'j') + kMarker;
    for (int i = 0; i < kReplies; ++i) client.server.send(reply);
    client.server.send(wire(u"$Next") + kMarker);
    const auto last = QStringLiteral("\r\nНеизвестная команда сервера: $Next");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.feat->lStatusText().endsWith(last); }, 60000));

    const QString text = client.feat->lStatusText();
    EXPECT_LE(text.size(), main_window::ServerLogText::kKeptUnits + 1000);
    EXPECT_TRUE(text.startsWith(before)) << "the beginning is kept";
    const QString line =
        QStringLiteral("Неизвестная команда сервера: $Huge=") + QString(16 << 20, u'j');
    // Of 6 lines of 16 Mi characters, two fit beside the beginning.
    const QString leftOut =
        QStringLiteral(
            "\r\n… здесь пропущено строк лога: 4, символов: %1 (хранятся начало лога и "
            "его последние строки)\r\n")
            .arg(4 * line.size());
    EXPECT_EQ(text, before + leftOut + line + QStringLiteral("\r\n") + line + last)
        << "the newest lines whole, after the line that says what was left out";
    client.feat->findChild<main_window::ServerLogView*>(QStringLiteral("lStatus"))->update();
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.logShown().contains(leftOut.mid(2, leftOut.size() - 4)));
}

}  // namespace
}  // namespace kormilus
