/*
 * Drives the server's request handling without a network. RecipeService takes a decoded request
 * and gives an Outcome: an optional reply, already in Windows-1251 and closed by the marker, and
 * one log line. The tests compare replies as text through replyText() and once as raw bytes.
 * MessageFramer is tested on its own as the step that cuts arriving bytes into requests at the
 * same marker, carrying an unfinished rest from one append() to the next.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "base/cp1251.h"
#include "message_framer.h"
#include "recipe_service.h"
#include "support/test_paths.h"

namespace kormilus::server {
namespace {

const QByteArray kMarker("<\xA5>", 3);

// Small on purpose, with each special case present once: a base with dishes, a base without any, a
// men's table and no women's table. The expected replies below spell out this text, so a change
// here must be made there too.
RecipeService fixtureService() {
    RecipeDataResult result = parseRecipeData(
        QStringLiteral("[base] Супы\n"
                       "Борщ со сметаной | 250/10 | 4,5  | 9,6 | 12,4 | 5,1\n"
                       "Уха              | 250    | 11,6 | 3,1 | 12,2 | 0,8\n"
                       "[base] Напитки\n"
                       "[norms men]\n"
                       "I группа (очень низкая физическая активность) | 1,4 | 18-29 | 2450\n"
                       "Лица пожилого возраста                        | 1,4 | 60-74 | 2300\n"));
    EXPECT_TRUE(result.data) << result.error.toStdString();
    return RecipeService(std::move(*result.data));
}

// The reply text without its marker, after checking that the marker closes it
// and occurs nowhere else.
QString replyText(const QByteArray& reply) {
    EXPECT_TRUE(reply.endsWith(kMarker));
    // indexOf() finds the first marker; if that is also the last three bytes, there is no other.
    // "$No_Fiz_NormDB" has 14 bytes, so its reply has 17 and the marker must be found at 14.
    EXPECT_EQ(reply.indexOf(kMarker), reply.size() - 3);
    return base::decodeCp1251(QByteArrayView(reply).chopped(3));
}

TEST(RecipeServiceTest, EachCommandGetsItsReply) {
    const RecipeService service = fixtureService();
    struct Case {
        QString request;
        std::optional<QString> reply;  // none: the server stays silent
        QString logged;                // the log line contains this
    };
    // Bases and norm records are numbered from 1. Names and commands are matched by exact case,
    // and "$GetDishes" without its "=" is no command. An unknown base and an empty one get the
    // same $NO_DISHES reply; only the log tells them apart. A composition request, in contrast,
    // answers a wrong base, a wrong dish and a missing <Str> each with its own $Mess= text.
    const std::vector<Case> cases = {
        {"$GetDishTables", "$BB=Супы<TB>1<EB>Напитки<TB>2", "$GetDishTables → $BB= (баз: 2)"},
        // Commands are prefixes: whatever follows is ignored.
        {"$GetDishTables please", "$BB=Супы<TB>1<EB>Напитки<TB>2", "$BB="},
        {"$GetDishes=Супы", "$Dishes=Борщ со сметаной<BL>Уха", "(блюд: 2)"},
        {"$GetDishes=Напитки", "$Dishes=$NO_DISHES", "$GetDishes=Напитки → $Dishes=$NO_DISHES"},
        {"$GetDishes=Компоты", "$Dishes=$NO_DISHES", "нет такой базы"},
        {"$GetDishes=супы", "$Dishes=$NO_DISHES", "нет такой базы"},
        {"$GetHSDishes=Супы<Str>Борщ со сметаной",
         "$HSDishes=4,5<Sc>9,6<Sc>12,4<Sc>5,1<Str>Борщ со сметаной<Sc>250/10", "$HSDishes=4,5"},
        {"$GetHSDishes=Супы<Str>Щи", "$Mess=Блюдо «Щи» не найдено в базе «Супы».", "не найдено"},
        {"$GetHSDishes=Напитки<Str>Уха", "$Mess=Блюдо «Уха» не найдено в базе «Напитки».",
         "не найдено"},
        {"$GetHSDishes=Компоты<Str>Уха", "$Mess=База рецептур «Компоты» не найдена на сервере.",
         "не найдена"},
        {"$GetHSDishes=Супы",
         "$Mess=Неверный запрос состава блюда: нет разделителя <Str> между базой и блюдом.",
         "Неверный запрос"},
        {"$Get_Man_Norm",
         "$Man_Norm=1<Sc>I группа (очень низкая физическая активность)<Sc>1,4<Sc>18-29<Sc>2450"
         "<Str>2<Sc>Лица пожилого возраста<Sc>1,4<Sc>60-74<Sc>2300",
         "$Get_Man_Norm → $Man_Norm= (групп: 2)"},
        // The fixture has no women's table.
        {"$Get_Girl_Norm", "$No_Fiz_NormDB", "$Get_Girl_Norm → $No_Fiz_NormDB"},
        {"$Mess=Нужна база «Десерты»", std::nullopt,
         "Сообщение администратору: Нужна база «Десерты»"},
        {"$Mess=две\r\nстроки", std::nullopt, "Сообщение администратору: две\\r\\nстроки"},
        {"$Mess=", std::nullopt, "Сообщение администратору: "},
        {"$getdishtables", std::nullopt, "Неизвестная команда (без ответа): $getdishtables"},
        {"$GetDishes", std::nullopt, "Неизвестная команда"},
        {"", std::nullopt, "Неизвестная команда"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        const Outcome outcome = service.handle(c.request);
        // Stops here on a mismatch, as the reply is dereferenced below.
        ASSERT_EQ(outcome.reply.has_value(), c.reply.has_value());
        if (c.reply) {
            EXPECT_EQ(replyText(*outcome.reply), *c.reply);
        }
        EXPECT_TRUE(outcome.logLine.contains(c.logged)) << outcome.logLine.toStdString();
        // A request may carry line breaks, but its log entry must stay one line: "две\r\nстроки"
        // is logged with the breaks written out as \\r\\n.
        EXPECT_FALSE(outcome.logLine.contains(u'\n') || outcome.logLine.contains(u'\r'));
    }
}

// The other tests decode replies with base::decodeCp1251, where a wrong encoding matched by an
// equally wrong decoding would go unnoticed. Literal bytes rule that out.
TEST(RecipeServiceTest, RepliesTravelInWindows1251) {
    const Outcome outcome = fixtureService().handle(QStringLiteral("$GetDishTables"));
    ASSERT_TRUE(outcome.reply);
    // "Супы" and "Напитки" byte by byte, then the marker 0x3C 0xA5 0x3E.
    EXPECT_EQ(*outcome.reply, QByteArray("$BB=\xD1\xF3\xEF\xFB<TB>1<EB>"
                                         "\xCD\xE0\xEF\xE8\xF2\xEA\xE8<TB>2<\xA5>"));
}

// The size of the log line must not follow the size of the request; the full length is still given
// as a number.
TEST(RecipeServiceTest, LongUnknownRequestIsLoggedShort) {
    const QString junk(100000, u'ж');
    const Outcome outcome = fixtureService().handle(junk);
    EXPECT_FALSE(outcome.reply);
    EXPECT_LT(outcome.logLine.size(), 400);
    EXPECT_TRUE(outcome.logLine.contains(QStringLiteral("знаков: 100000")));
}

// The client offers the ages of a coefficient from the records whose field 2
// is that coefficient; the over-60 group shares 1,4 with group I.
TEST(RecipeServiceTest, RepositoryNormsOfferFourAgesForTheLowestCoefficient) {
    RecipeDataResult loaded =
        loadRecipeFile(testing::sourcePath(QStringLiteral("server/data/recipes.txt")));
    ASSERT_TRUE(loaded.data) << loaded.error.toStdString();
    const RecipeService service(std::move(*loaded.data));
    for (const auto& [request, prefix] :
         {std::pair{"$Get_Man_Norm", "$Man_Norm="}, {"$Get_Girl_Norm", "$Girl_Norm="}}) {
        SCOPED_TRACE(request);
        const Outcome outcome = service.handle(QString::fromUtf8(request));
        ASSERT_TRUE(outcome.reply);
        const QString text = replyText(*outcome.reply);
        ASSERT_TRUE(text.startsWith(QString::fromUtf8(prefix)));
        QStringList coefficients;
        QStringList ages;
        // Each record has five fields: number, group, coefficient, age and kcal. The prefix is
        // plain ASCII, so its length in bytes is also the number of characters to skip.
        const QStringList records = text.mid(qstrlen(prefix)).split(QStringLiteral("<Str>"));
        for (qsizetype i = 0; i < records.size(); ++i) {
            const QStringList fields = records[i].split(QStringLiteral("<Sc>"));
            ASSERT_EQ(fields.size(), 5) << records[i].toStdString();
            EXPECT_EQ(fields[0], QString::number(i + 1));
            // Keeps each coefficient once, in order of first appearance; the 60-74 record at the
            // end adds an age to 1,4 but no new coefficient.
            if (!coefficients.contains(fields[2])) coefficients << fields[2];
            if (fields[2] == QStringLiteral("1,4")) ages << fields[3];
        }
        EXPECT_EQ(ages, (QStringList{"18-29", "30-39", "40-59", "60-74"}));
        EXPECT_EQ(coefficients.first(), QStringLiteral("1,4"));
        // Only "$Get_Man_Norm" contains a capital M. The men's table goes up to 2,5 and has five
        // coefficients, the women's ends at 2,2 with four.
        EXPECT_EQ(coefficients.size(), QString::fromUtf8(request).contains(u'M') ? 5 : 4);
    }
}

TEST(MessageFramerTest, CutsAtTheMarkerHoweverTheBytesArrive) {
    struct Case {
        const char* name;
        std::vector<QByteArray> arrivals;
        QList<QByteArray> requests;
        qsizetype pending;
    };
    // The marker may be split at either place, so the search has to reach back over bytes kept
    // from earlier arrivals. A partial marker that is not completed stays part of the request, as
    // in "x<\xA5y". Two markers in a row give an empty request, which is delivered and not
    // dropped.
    const std::vector<Case> cases = {
        {"two and a half in one arrival", {"a<\xA5>b<\xA5>c"}, {"a", "b"}, 1},
        {"the half completed later", {"a<\xA5>b<\xA5>c", "d<\xA5>"}, {"a", "b", "cd"}, 0},
        {"marker split after '<'", {"ab<", "\xA5>"}, {"ab"}, 0},
        {"marker split before '>'", {"ab<\xA5", ">x"}, {"ab"}, 1},
        {"byte by byte", {"$", "G", "<", "\xA5", ">", "<", "\xA5", ">"}, {"$G", ""}, 0},
        {"two markers in a row", {"<\xA5><\xA5>"}, {"", ""}, 0},
        {"a '<' before the marker", {"<<\xA5>"}, {"<"}, 0},
        {"0xA5 alone is no marker", {"\xA5<\xA5", "\xA5>"}, {}, 5},
        {"a false start across arrivals", {"x<", "\xA5", "y<\xA5>"}, {"x<\xA5y"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageFramer framer;
        // Shared by all arrivals of a case: append() adds to the list and does not replace it, so
        // "a", "b" and the later "cd" end up together.
        QList<QByteArray> requests;
        for (const QByteArray& arrival : c.arrivals) {
            ASSERT_TRUE(framer.append(arrival, requests));
        }
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(framer.pending(), c.pending);
    }
}

TEST(MessageFramerTest, OnlyTheUnfinishedRestCountsAgainstTheLimit) {
    MessageFramer framer(10);
    QList<QByteArray> requests;
    // The finished request has 16 bytes, over the limit of 10, and still passes; the rest is
    // exactly 10, which is allowed.
    EXPECT_TRUE(framer.append("0123456789ABCDEF<\xA5>0123456789", requests));
    EXPECT_EQ(requests, QList<QByteArray>{"0123456789ABCDEF"});
    requests.clear();
    EXPECT_TRUE(framer.append("<\xA5>x", requests));
    // The "x" left from the call before and these 10 bytes make 11. The refused call must add no
    // request, so the list below still holds only the earlier one.
    EXPECT_FALSE(framer.append("0123456789", requests)) << "11 bytes without a marker";
    EXPECT_EQ(requests, QList<QByteArray>{"0123456789"});
}

}  // namespace
}  // namespace kormilus::server
