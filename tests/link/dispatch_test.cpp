// Routing of the server's replies and the actions of ProcessServerCommand.
#include <gtest/gtest.h>

#include "link/reply_routing.h"
#include "link/server_receiver.h"
#include "support/link_fakes.h"
#include "support/scripted_boxes.h"

namespace kormilus::link {
namespace {

using testing::Journal;
using testing::ScriptedBoxes;

// For a known kind the payload is what follows the matched prefix; for Unknown it is the whole
// message, unchanged.
struct RouteCase {
    const char* message;
    ReplyKind kind;
    const char* payload;
};

TEST(ReplyRouting, TestsInOrderCaseInsensitiveWithPayloadOffsets) {
    // Kinds ending in "=" match as prefixes, and the "=" is part of them: "$BB=" is a reply with
    // an empty payload, "$BB" is Unknown. "$No_Fiz_NormDB" must be the entire message, so a
    // trailing space or "=1" makes it Unknown. Matching is anchored at the first character, as the
    // row with a leading space shows.
    const RouteCase cases[] = {
        {"$Mess=Привет", ReplyKind::Message, "Привет"},
        {"$mEsS=x", ReplyKind::Message, "x"},
        {"$Mess=", ReplyKind::Message, ""},
        {"$Mess=$BB=x", ReplyKind::Message, "$BB=x"},  // the first match wins
        {"$BB=Основная<BL>Диета", ReplyKind::Bases, "Основная<BL>Диета"},
        {"$bb=x", ReplyKind::Bases, "x"},
        {"$BB=$Mess=", ReplyKind::Bases, "$Mess="},
        {"$BB", ReplyKind::Unknown, "$BB"},
        {"$HSDishes=1<Sc>2<Str>Борщ<Sc>250", ReplyKind::Composition, "1<Sc>2<Str>Борщ<Sc>250"},
        {"$hsdishes=", ReplyKind::Composition, ""},
        {"$Dishes=$NO_DISHES", ReplyKind::Dishes, "$NO_DISHES"},
        {"$DISHES=Щи", ReplyKind::Dishes, "Щи"},
        {"$Dishes", ReplyKind::Unknown, "$Dishes"},
        {"$No_Fiz_NormDB", ReplyKind::NoNormsDatabase, ""},
        {"$NO_FIZ_NORMDB", ReplyKind::NoNormsDatabase, ""},
        {"$no_fiz_normdb", ReplyKind::NoNormsDatabase, ""},
        {"$No_Fiz_NormDB ", ReplyKind::Unknown, "$No_Fiz_NormDB "},
        {"$No_Fiz_NormDB=1", ReplyKind::Unknown, "$No_Fiz_NormDB=1"},
        {"$Man_Norm=I<Sc>1,4", ReplyKind::ManNorms, "I<Sc>1,4"},
        {"$man_norm=", ReplyKind::ManNorms, ""},
        {"$Girl_Norm=II", ReplyKind::GirlNorms, "II"},
        {"$GIRL_NORM=", ReplyKind::GirlNorms, ""},
        {"", ReplyKind::Unknown, ""},
        {" $BB=x", ReplyKind::Unknown, " $BB=x"},
        {"$Мess=x", ReplyKind::Unknown, "$Мess=x"},  // Cyrillic "М": no letter-case match
        {"$M", ReplyKind::Unknown, "$M"},
        {"$No_Fiz_NormDB and more", ReplyKind::Unknown, "$No_Fiz_NormDB and more"},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.message);
        const RoutedReply reply = RouteServerReply(QString::fromUtf8(c.message));
        EXPECT_EQ(int(reply.kind), int(c.kind));
        // QString treats null and empty as equal, so either will do for the rows with an empty
        // payload.
        EXPECT_EQ(reply.payload, QString::fromUtf8(c.payload));
        // The receiver tells the kind from the head of the message alone.
        const QString head = QString::fromUtf8(c.message).left(kReplyKindHeadChars);
        // The head has to reach past the longest exact name. "$No_Fiz_NormDB" has 14 characters,
        // so with a head cut to 14 the row with a trailing space would look like an exact match.
        // Messages shorter than the head are passed whole.
        EXPECT_EQ(int(ClassifyReply(head).kind), int(c.kind));
    }
}

// The entries list everything the journal received, in order. A null boxText means that no box may
// appear, whereas an empty string demands a box with empty text, as for "$Mess=".
struct ActionCase {
    const char* message;
    QStringList entries;
    // A box, when the reply shows one: text, icon, title (always with OK).
    const char* boxText;
    // Compared only in rows that expect a box; in the others None is just a filler. For the absent
    // norms database None is a real expectation: that box has no icon, unlike the one for $Mess=.
    base::BoxIcon icon;
};

TEST(ProcessServerCommand, EachReplyReachesItsReceiver) {
    const char* noNorms =
        "На сервере нет базы физиологических норм! \r"
        "Обновите программу, чтобы использовать эту функцию.";
    // The composition rows fix an order: the log line comes before the data is handed over, even
    // when the data is empty. Replies for men and for girls both arrive as "norms:", so the
    // receiver gets the payload without the kind. An unknown reply is logged in full, which for an
    // empty message leaves nothing after the colon. Markup such as <b> reaches the box text
    // unaltered.
    const ActionCase cases[] = {
        {"$Mess=Сервер <b>перезапустится</b>\rв 22:00",
         {},
         "Сервер <b>перезапустится</b>\rв 22:00",
         base::BoxIcon::Information},
        {"$Mess=", {}, "", base::BoxIcon::Information},
        {"$BB=Основная<BL>Диета", {"bases:Основная<BL>Диета"}, nullptr, base::BoxIcon::None},
        {"$HSDishes=",
         {"log:Получили ХС рецептуры... ", "composition:"},
         nullptr,
         base::BoxIcon::None},
        {"$HSDishes=1<Sc>2<Str>Щи<Sc>250",
         {"log:Получили ХС рецептуры... ", "composition:1<Sc>2<Str>Щи<Sc>250"},
         nullptr,
         base::BoxIcon::None},
        {"$Dishes=$NO_DISHES", {"dishes:$NO_DISHES"}, nullptr, base::BoxIcon::None},
        {"$No_Fiz_NormDB", {}, noNorms, base::BoxIcon::None},
        {"$no_fiz_normDB", {}, noNorms, base::BoxIcon::None},
        {"$Man_Norm=м", {"norms:м"}, nullptr, base::BoxIcon::None},
        {"$Girl_Norm=ж", {"norms:ж"}, nullptr, base::BoxIcon::None},
        {"$BB", {"log:Неизвестная команда сервера: $BB"}, nullptr, base::BoxIcon::None},
        {"$No_Fiz_NormDB ",
         {"log:Неизвестная команда сервера: $No_Fiz_NormDB "},
         nullptr,
         base::BoxIcon::None},
        {"", {"log:Неизвестная команда сервера: "}, nullptr, base::BoxIcon::None},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedBoxes boxes;
        Journal journal;
        // The journal is passed in two roles, so log lines and delivered data land in a single
        // list and their relative order can be checked.
        ProcessServerCommand({boxes, journal, journal}, QString::fromUtf8(c.message));
        EXPECT_EQ(journal.entries, c.entries);
        if (c.boxText == nullptr) {
            EXPECT_TRUE(boxes.shown.empty());
            // Skips the box checks below, which would index an empty list.
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8(c.boxText));
        EXPECT_EQ(int(boxes.shown[0].icon), int(c.icon));
        EXPECT_EQ(int(boxes.shown[0].buttons), int(base::BoxButtons::Ok));
        EXPECT_EQ(boxes.shown[0].title, u"Tobrik"_qs);
    }
}

}  // namespace
}  // namespace kormilus::link
