#include "search/lower_case_index.h"

#include <gtest/gtest.h>

#include "recipe_data.h"
#include "search/list_search.h"

namespace kormilus::search {
namespace {

// The rule as the search defines it, entry by entry.
class PlainList : public SearchList {
public:
    explicit PlainList(QStringList entries) : entries(std::move(entries)) {}
    QString Tag() const override { return {}; }
    void setTag(const QString&) override {}
    int ListCount() const override { return int(entries.size()); }
    QString List(int index) const override { return entries.at(index); }
    int ListIndex() const override { return -1; }
    void setListIndex(int) override {}
    QStringList entries;
};

// Every needle, from every entry, in both directions: the one scan over the
// lower-cased text finds exactly what the entry-by-entry rule finds. The
// needles include ones that would match across the end of one entry into the
// next ("щс" over "Борщ","Суп"), ones longer than an entry, and the empty text,
// which matches every entry but an empty one.
TEST(LowerCaseIndexTest, FindsWhatTheEntryRuleFinds) {
    const QStringList entries = {
        QStringLiteral("Борщ"),
        QStringLiteral("Суп"),
        QString(),
        QStringLiteral("Кислые щи"),
        QStringLiteral("ЩИ ДОМАШНИЕ"),
        QStringLiteral("щ"),
        QString(),
        QStringLiteral("Суп-пюре"),
        QStringLiteral("Ёжик в Щах"),
    };
    const QStringList needles = {
        QString(),
        QStringLiteral("щ"),
        QStringLiteral("щи"),
        QStringLiteral("щс"),
        QStringLiteral("суп"),
        QStringLiteral("п-п"),
        QStringLiteral("ёж"),
        QStringLiteral("домашние"),
        QStringLiteral("ж"),
        QStringLiteral("кислые щи и ещё"),
        QStringLiteral("ы"),
    };
    const PlainList plain(entries);
    LowerCaseIndex index;
    index.assign(entries.mid(0, 4));
    index.append(entries.mid(4));  // filled in two batches, as a list may be
    ASSERT_EQ(index.count(), entries.size());
    for (const QString& needle : needles) {
        for (int from = 0; from < entries.size(); ++from) {
            for (const int step : {+1, -1}) {
                EXPECT_EQ(index.find(needle, from, step), plain.findEntry(needle, from, step))
                    << qPrintable(needle) << " from " << from << " step " << step;
            }
        }
    }
    EXPECT_EQ(index.find(QStringLiteral("щ"), -1, +1), -1);
    EXPECT_EQ(index.find(QStringLiteral("щ"), int(entries.size()), -1), -1);
}

// In a long list a rare character leads the scan; the hits around it, at the
// start and end of entries and across their ends, are judged as the rule does.
TEST(LowerCaseIndexTest, RareCharacterScanFindsWhatTheEntryRuleFinds) {
    QStringList entries;
    for (int i = 0; i < 400; ++i) entries << QStringLiteral("Суп овощной");
    entries[17] = QStringLiteral("Ёж");
    entries[18] = QStringLiteral("Суп с ёжиком");
    entries[250] = QStringLiteral("ЁЖИК в тумане");
    entries[251] = QString();
    entries[399] = QStringLiteral("Суп из ежевики ё");
    const PlainList plain(entries);
    LowerCaseIndex index;
    index.assign(entries);
    for (const QString& needle :
         {QStringLiteral("ёж"), QStringLiteral("ёжик"), QStringLiteral("ной ё"),
          QStringLiteral("жс"), QStringLiteral("ик в"), QStringLiteral("ё"),
          QStringLiteral("ики ё"), QStringLiteral("ё суп"), QStringLiteral("овощной")}) {
        for (const int from : {0, 17, 18, 19, 250, 251, 252, 399}) {
            EXPECT_EQ(index.find(needle, from, +1), plain.findEntry(needle, from, +1))
                << qPrintable(needle) << " from " << from;
            EXPECT_EQ(index.find(needle, from, -1), plain.findEntry(needle, from, -1))
                << qPrintable(needle) << " back from " << from;
        }
    }
}

// Names as a real base has them, where common letters stand next to each other
// everywhere: every letter, pieces of two and three characters taken from all
// over the text (some first found near the end), and pairs that no name holds,
// searched from the top, the middle and the end in both directions.
TEST(LowerCaseIndexTest, RealisticNamesFindWhatTheEntryRuleFinds) {
    server::RecipeData data;
    ASSERT_TRUE(
        server::addSyntheticBase(data, 10'000, server::SyntheticNames::Realistic).isEmpty());
    QStringList entries;
    for (const server::Dish& dish : data.bases.back().dishes) entries << dish.name;
    entries[5000] = QStringLiteral("Ъъ Ёё");  // characters found nowhere else
    const PlainList plain(entries);
    LowerCaseIndex index;
    index.assign(entries);

    const QString text = lowerCased(entries.join(u'\n'));
    QStringList needles = {QStringLiteral("ъ"),  QStringLiteral("ъъ"),     QStringLiteral("ъ ё"),
                           QStringLiteral("ёё"), QStringLiteral("йй"),     QStringLiteral("аоа"),
                           QStringLiteral("  "), QStringLiteral("ая с со")};
    for (char16_t letter = u'а'; letter <= u'я'; ++letter) needles << QString(QChar(letter));
    for (qsizetype at = 0; at + 3 < text.size(); at += text.size() / 60) {
        needles << text.mid(at, 2) << text.mid(at + 1, 3);
    }
    needles << text.right(2) << text.right(3);
    for (const QString& needle : needles) {
        if (needle.contains(u'\n')) continue;
        for (const int from : {0, 4999, 5001, int(entries.size()) - 1}) {
            for (const int step : {+1, -1}) {
                ASSERT_EQ(index.find(needle, from, step), plain.findEntry(needle, from, step))
                    << qPrintable(needle) << " from " << from << " step " << step;
            }
        }
    }
}

// A list holding more different characters than one byte can code is kept
// 16 bits wide; the batch that brings the 256th character turns it so, and
// what the earlier batch held is found as before.
TEST(LowerCaseIndexTest, ListOfManyDifferentCharactersFindsWhatTheEntryRuleFinds) {
    QStringList first = {QStringLiteral("Борщ"), QStringLiteral("Суп"), QString()};
    QStringList second;
    for (char16_t block = 0; block < 30; ++block) {
        QString entry;
        for (char16_t i = 0; i < 10; ++i) entry += QChar(char16_t(0x4E00 + block * 10 + i));
        second << entry;
    }
    second << QStringLiteral("Кислые ЩИ");
    const PlainList plain(first + second);
    LowerCaseIndex index;
    index.assign(first);
    index.append(second);
    const QStringList needles = {
        QStringLiteral("щ"),
        QStringLiteral("щи"),
        QString(QChar(char16_t(0x4E00 + 295))),
        QString(QChar(char16_t(0x4E00 + 9))) + QChar(char16_t(0x4E00 + 10)),  // across entries
        QString(QChar(char16_t(0x4E00 + 11))) + QChar(char16_t(0x4E00 + 12)),
        QStringLiteral("ж"),
    };
    for (const QString& needle : needles) {
        for (int from = 0; from < plain.ListCount(); ++from) {
            for (const int step : {+1, -1}) {
                EXPECT_EQ(index.find(needle, from, step), plain.findEntry(needle, from, step))
                    << qPrintable(needle) << " from " << from << " step " << step;
            }
        }
    }
}

// A reply's text is cut into entries exactly as every record is cut: empty
// entries kept, from the left without overlap, letter case mattering.
TEST(LowerCaseIndexTest, TextIsCutAtItsSeparator) {
    const struct {
        QString text;
        QString separator;
        QStringList entries;
    } cases[] = {
        {"Борщ<BL>Щи", "<BL>", {"Борщ", "Щи"}},
        {"", "<BL>", {}},
        {"Щи", "<BL>", {"Щи"}},
        {"<BL>", "<BL>", {"", ""}},
        {"A<BL><BL>B<BL>", "<BL>", {"A", "", "B", ""}},
        {"a<bl>b<BL", "<BL>", {"a<bl>b<BL"}},
        {"<<BL<BL>>", "<BL>", {"<<BL", ">"}},
        {"aaaa", "aa", {"", "", ""}},
        {"aaa", "aa", {"", "a"}},
    };
    for (const auto& c : cases) {
        LowerCaseIndex index;
        index.assign(c.text, c.separator);
        QStringList entries;
        for (int i = 0; i < index.count(); ++i) entries << index.entry(i).toString();
        EXPECT_EQ(entries, c.entries) << qPrintable(c.text);
    }
}

// Filled from a reply's text, the index finds what the rule finds, also for
// characters at the edges of the ranges it lower-cases eight at a time (A..Z,
// А..я) and those beside them, for the code page's other letters (ё, ґ, ў), and
// for needles that would run across the separator; a character the code page
// has not makes the list a 16-bit one, added entries included.
TEST(LowerCaseIndexTest, ReplyTextFindsWhatTheEntryRuleFinds) {
    const QStringList entries = {
        QStringLiteral("Суп @AZ[ `az{ ~\x7f\x1f"),
        QStringLiteral("АЯая Ёё Ґґ Ўў ЇїІі"),
        QString(),
        QStringLiteral("Плов узбекский с бараниной и морковью"),
        QStringLiteral("КАША ГРЕЧНЕВАЯ ВЯЗКАЯ НА МОЛОКЕ «Дет»"),
        QStringLiteral("щ"),
        QStringLiteral("Борщ<BL"),
        QStringLiteral("BL>Суп — 2‰"),
    };
    QStringList needles = {QString(),
                           QStringLiteral("щ"),
                           QStringLiteral("щс"),
                           QStringLiteral("щ<bl>с"),
                           QStringLiteral("<bl"),
                           QStringLiteral("bl>"),
                           QStringLiteral("@az["),
                           QStringLiteral("`az{"),
                           QStringLiteral("аяая"),
                           QStringLiteral("ёё ґґ ўў їїіі"),
                           QStringLiteral("ью"),
                           QStringLiteral("«дет»"),
                           QStringLiteral("— 2‰"),
                           QStringLiteral("я в"),
                           QStringLiteral("\x1f"),
                           QStringLiteral("ѐ")};
    for (const bool wide : {false, true}) {
        QStringList all = entries;
        if (wide) all << QStringLiteral("Ѐ ѐ 汤");
        const PlainList plain(all);
        LowerCaseIndex index;
        index.assign(entries.join(QStringLiteral("<BL>")), u"<BL>");
        if (wide) index.append({all.back()});
        ASSERT_EQ(index.count(), all.size()) << wide;
        for (int i = 0; i < index.count(); ++i) ASSERT_EQ(index.entry(i), all[i]) << i;
        for (const QString& needle : needles) {
            for (int from = 0; from < all.size(); ++from) {
                for (const int step : {+1, -1}) {
                    EXPECT_EQ(index.find(needle, from, step), plain.findEntry(needle, from, step))
                        << qPrintable(needle) << " from " << from << " step " << step << " wide "
                        << wide;
                }
            }
        }
    }
}

TEST(LowerCaseIndexTest, LowerCasesCyrillicAndLatinAlike) {
    EXPECT_EQ(lowerCased(u"БОРЩ Ёж ABC ґ Ґ"), QStringLiteral("борщ ёж abc ґ ґ"));
    LowerCaseIndex index;
    index.assign({QStringLiteral("СУП")});
    EXPECT_EQ(index.find(QStringLiteral("СуП"), 0, +1), 0);
    index.clear();
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(index.find(QString(), 0, +1), -1);
}

}  // namespace
}  // namespace kormilus::search
