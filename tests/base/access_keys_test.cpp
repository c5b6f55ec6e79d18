#include "base/access_keys.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kormilus::base {
namespace {

TEST(AccessKeysTest, CaptionsGiveTheirLetterAndTheirText) {
    const struct {
        const char16_t* caption;
        std::optional<QChar> letter;
        const char16_t* text;
    } cases[] = {
        {u"&М", QChar(u'М'), u"М"},
        {u"В&ыход", QChar(u'ы'), u"Выход"},
        {u"&Печать", QChar(u'П'), u"Печать"},
        {u"IP-сервера:", std::nullopt, u"IP-сервера:"},
        {u"Соль && перец", std::nullopt, u"Соль & перец"},  // "&&" marks nothing
        {u"&&&Да", QChar(u'Д'), u"&Да"},
        {u"Итог&", std::nullopt, u"Итог"},  // a trailing marker marks nothing
        {u"", std::nullopt, u""},
    };
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf16(c.caption);
        EXPECT_EQ(AccessKeyLetter(caption), c.letter) << qPrintable(caption);
        EXPECT_EQ(CaptionText(caption), QString::fromUtf16(c.text)) << qPrintable(caption);
    }
}

TEST(AccessKeysTest, RussianLayoutMapsEveryLetterToItsOwnKeyAndBack) {
    const QString alphabet = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    QSet<int> keys;
    for (const QChar letter : alphabet) {
        const std::optional<int> key = KeyOfRussianLetter(letter);
        ASSERT_TRUE(key) << qPrintable(QString(letter));
        EXPECT_EQ(KeyOfRussianLetter(letter.toLower()), key) << "either case";
        EXPECT_EQ(RussianLetterOfKey(*key), letter);
        keys.insert(*key);
    }
    EXPECT_EQ(keys.size(), alphabet.size()) << "no two letters share a key";
    // The rows of the keyboard, and the letters on punctuation keys.
    EXPECT_EQ(KeyOfRussianLetter(u'Й'), Qt::Key_Q);
    EXPECT_EQ(KeyOfRussianLetter(u'П'), Qt::Key_G);
    EXPECT_EQ(KeyOfRussianLetter(u'М'), Qt::Key_V);
    EXPECT_EQ(KeyOfRussianLetter(u'Ж'), Qt::Key_Semicolon);
    EXPECT_EQ(KeyOfRussianLetter(u'Э'), Qt::Key_Apostrophe);
    EXPECT_EQ(KeyOfRussianLetter(u'Х'), Qt::Key_BracketLeft);
    EXPECT_EQ(KeyOfRussianLetter(u'Ю'), Qt::Key_Period);
    EXPECT_EQ(KeyOfRussianLetter(u'Ё'), Qt::Key_QuoteLeft);
    for (const QChar other : QStringLiteral("G1;ЄІ ")) {
        EXPECT_FALSE(KeyOfRussianLetter(other)) << qPrintable(QString(other));
    }
    EXPECT_FALSE(RussianLetterOfKey(Qt::Key_1));
    EXPECT_EQ(KeyOfLatinLetter(u'g'), Qt::Key_G);
    EXPECT_FALSE(KeyOfLatinLetter(u'П'));
}

// The captions of the calorie window, in a list as the window finds them.
const QStringList kCalorieCaptions = {
    QStringLiteral("&М"),        QStringLiteral("&Ж"),        QStringLiteral("&КФА"),
    QStringLiteral("&Возраст"),  QStringLiteral("В&ыход"),    QStringLiteral("&Х"),
    QStringLiteral("&Добавить"), QStringLiteral("&Очистить"), QStringLiteral("&Печать"),
};

TEST(AccessKeysTest, CalorieWindowGetsTheLatinKeyOfEveryAccessKey) {
    const QList<OtherGroupKey> expected = {
        {0, Qt::Key_V}, {1, Qt::Key_Semicolon}, {2, Qt::Key_R},
        {3, Qt::Key_D}, {4, Qt::Key_S},         {5, Qt::Key_BracketLeft},
        {6, Qt::Key_L}, {7, Qt::Key_J},         {8, Qt::Key_G},
    };
    EXPECT_EQ(OtherGroupAccessKeys(kCalorieCaptions), expected);
}

TEST(AccessKeysTest, KeyTakenByAnythingElseOfTheWindowIsLeftAlone) {
    const auto keyOf = [](const QList<OtherGroupKey>& keys, int captionIndex) {
        for (const OtherGroupKey& key : keys) {
            if (key.captionIndex == captionIndex) return std::optional<int>(key.key);
        }
        return std::optional<int>();
    };
    // An Alt+V shortcut of the window keeps V; the other captions keep theirs.
    const QList<OtherGroupKey> withShortcut = OtherGroupAccessKeys(kCalorieCaptions, {Qt::Key_V});
    EXPECT_FALSE(keyOf(withShortcut, 0));
    EXPECT_EQ(keyOf(withShortcut, 8), Qt::Key_G);
    EXPECT_EQ(withShortcut.size(), kCalorieCaptions.size() - 1);

    // A Latin access key G and a Russian П take each other's key in the
    // other group: neither gets one, each keeps its own.
    const QList<OtherGroupKey> mixed = OtherGroupAccessKeys(
        {QStringLiteral("&Печать"), QStringLiteral("&Go"), QStringLiteral("&Save")});
    EXPECT_FALSE(keyOf(mixed, 0));
    EXPECT_FALSE(keyOf(mixed, 1));
    EXPECT_EQ(keyOf(mixed, 2), int(u'Ы')) << "a Latin letter reaches the Russian group's key";

    // Two captions with one letter: which the key should reach is not ours.
    const QList<OtherGroupKey> twice =
        OtherGroupAccessKeys({QStringLiteral("&Печать"), QStringLiteral("&Пуск"),
                              QStringLiteral("Без ключа"), QStringLiteral("&Очистить")});
    EXPECT_EQ(twice, (QList<OtherGroupKey>{{3, Qt::Key_J}}));
}

}  // namespace
}  // namespace kormilus::base
