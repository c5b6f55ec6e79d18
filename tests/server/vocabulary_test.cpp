// The client and the sample server write the protocol's words apart, each for
// its own side; here they are held to the same words.
#include <gtest/gtest.h>

#include <QString>
#include <QStringView>

#include "base/protocol.h"
#include "vocabulary.h"

namespace kormilus::server {
namespace {

// The client's word is a view that owns no characters, so the constant behind it must outlive the
// table; the server's is a QString.
struct Word {
    const char* name;
    QStringView client;
    QString server;
};

// Only words listed here are compared, so a word added to the protocol needs a row of its own.
// Requests and replies have separate rows even for the message command, since each side has a
// separate constant for either direction.
TEST(Vocabulary, ClientAndServerWriteTheSameWords) {
    const Word words[] = {
        {"request: dish tables", base::kRequestDishTables, kRequestDishTables},
        {"request: dishes", base::kRequestDishes, kRequestDishes},
        {"request: composition", base::kRequestComposition, kRequestComposition},
        {"request: men's norms", base::kRequestManNorms, kRequestManNorms},
        {"request: women's norms", base::kRequestGirlNorms, kRequestGirlNorms},
        {"request: message", base::kRequestMessage, kRequestMessage},
        {"reply: message", base::kReplyMessage, kReplyMessage},
        {"reply: bases", base::kReplyBases, kReplyBases},
        {"reply: composition", base::kReplyComposition, kReplyComposition},
        {"reply: dishes", base::kReplyDishes, kReplyDishes},
        {"reply: no norms database", base::kReplyNoNormsDatabase, kReplyNoNormsDatabase},
        {"reply: men's norms", base::kReplyManNorms, kReplyManNorms},
        {"reply: women's norms", base::kReplyGirlNorms, kReplyGirlNorms},
        {"payload: no dishes", base::kNoDishes, kNoDishes},
        {"separator EB", base::kSepEB, kSepEB},
        {"separator TB", base::kSepTB, kSepTB},
        {"separator BL", base::kSepBL, kSepBL},
        {"separator Str", base::kSepStr, kSepStr},
        {"separator Sc", base::kSepSc, kSepSc},
        {"separator DR", base::kSepDR, kSepDR},
    };
    for (const Word& word : words) {
        SCOPED_TRACE(word.name);
        // Two empty words would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(word.server.isEmpty());
        // toString() puts both sides into one type, and a mismatch is reported under the row's
        // name from the trace.
        EXPECT_EQ(word.client.toString(), word.server);
    }
}

}  // namespace
}  // namespace kormilus::server
