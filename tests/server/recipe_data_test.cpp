/*
 * Checks recipe data from three sources: parsed text, the repository's recipes.txt and the
 * generated synthetic base. The parser hands back either data or an error text that opens with a
 * line number, so the tests look at the data first and print the error when there is none. Dish
 * figures stay text with a decimal comma; number() and yieldGrams() convert them, and
 * expectPlausible() holds file dishes and generated ones to the same bounds. The last test closes
 * the loop by feeding generated names back through the parser.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "recipe_data.h"
#include "support/test_paths.h"

namespace kormilus::server {
namespace {

// A failed load is recorded and an empty RecipeData returned, so the caller carries on and its own
// counts fail too: 0 bases with dishes instead of 3.
RecipeData repositoryData() {
    const QString path = testing::sourcePath(QStringLiteral("server/data/recipes.txt"));
    RecipeDataResult result = loadRecipeFile(path);
    EXPECT_TRUE(result.data) << result.error.toStdString();
    return result.data ? std::move(*result.data) : RecipeData{};
}

// Takes a point as well as a comma, so it does not check which one the file uses; that is the
// parser's rule. The copy is needed because replace() works in place. Text that is no number fails
// the test and counts as 0.
double number(const QString& text) {
    bool ok = false;
    const double value = QString(text).replace(u',', u'.').toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

// A yield may have several parts: "250/10" splits into 250 and 10 and gives 260. Without a slash
// there is one addend, the whole text.
double yieldGrams(const QString& text) {
    double sum = 0;
    for (const QString& addend : text.split(u'/')) sum += number(addend);
    return sum;
}

// A dish whose figures a typo has spoiled (14,5 written 145, a fat figure in the
// protein column) would mislead everyone who tries the client.
void expectPlausible(const Dish& dish) {
    SCOPED_TRACE(dish.name.toStdString());
    const double weight = yieldGrams(dish.yield);
    const double protein = number(dish.protein);
    const double fat = number(dish.fat);
    const double carbA = number(dish.carbA);
    const double carbB = number(dish.carbB);
    EXPECT_GE(weight, 30);
    EXPECT_LE(weight, 400);
    // The figures are taken as grams in the whole portion, so they are held against its weight:
    // 4,5 + 9,6 + 12,4 + 5,1 makes 31,6 for a yield of 250, where the limit is 175.
    EXPECT_LT(protein + fat + carbA + carbB, 0.7 * weight) << "more nutrients than food";
    // For the same dish this is 18 + 86.4 + 47.12 + 20.91 = 172.43 kcal, about 69 per 100 g.
    // Scaling by weight lets one pair of limits serve small and large portions.
    const double kcal = 4 * protein + 9 * fat + 3.8 * carbA + 4.1 * carbB;
    const double per100 = kcal * 100 / weight;
    EXPECT_GE(per100, 20);
    EXPECT_LE(per100, 450);
}

TEST(RecipeDataTest, RepositoryFileHoldsThreeBasesOfRealDishesAndOneEmptyBase) {
    const RecipeData data = repositoryData();
    int withDishes = 0;
    int empty = 0;
    std::size_t dishes = 0;
    bool portionWithSauce = false;
    for (const RecipeBase& base : data.bases) {
        base.dishes.empty() ? ++empty : ++withDishes;
        dishes += base.dishes.size();
        for (const Dish& dish : base.dishes) {
            expectPlausible(dish);
            portionWithSauce |= dish.yield.contains(u'/');
        }
    }
    EXPECT_EQ(withDishes, 3);
    EXPECT_EQ(empty, 1);
    EXPECT_GE(dishes, 28u);
    EXPECT_LE(dishes, 40u);
    EXPECT_TRUE(portionWithSauce);
}

// The daily energy of the Russian 2008 physiological norms, as the sample
// data must carry it: the coefficient, the age band and the kcal of each group.
TEST(RecipeDataTest, RepositoryNormsAreThe2008Tables) {
    struct Row {
        const char* coefficient;
        const char* age;
        const char* kcal;
    };
    // Rows are matched by position, so the order in the file counts: ages within a coefficient,
    // coefficients rising, and the 60-74 row last although it repeats 1,4.
    const std::vector<Row> men = {
        {"1,4", "18-29", "2450"}, {"1,4", "30-39", "2300"}, {"1,4", "40-59", "2100"},
        {"1,6", "18-29", "2800"}, {"1,6", "30-39", "2650"}, {"1,6", "40-59", "2500"},
        {"1,9", "18-29", "3300"}, {"1,9", "30-39", "3150"}, {"1,9", "40-59", "2950"},
        {"2,2", "18-29", "3850"}, {"2,2", "30-39", "3600"}, {"2,2", "40-59", "3400"},
        {"2,5", "18-29", "4200"}, {"2,5", "30-39", "3950"}, {"2,5", "40-59", "3750"},
        {"1,4", "60-74", "2300"},
    };
    const std::vector<Row> women = {
        {"1,4", "18-29", "2000"}, {"1,4", "30-39", "1900"}, {"1,4", "40-59", "1800"},
        {"1,6", "18-29", "2200"}, {"1,6", "30-39", "2150"}, {"1,6", "40-59", "2100"},
        {"1,9", "18-29", "2600"}, {"1,9", "30-39", "2550"}, {"1,9", "40-59", "2500"},
        {"2,2", "18-29", "3050"}, {"2,2", "30-39", "2950"}, {"2,2", "40-59", "2850"},
        {"1,4", "60-74", "1975"},
    };
    const RecipeData data = repositoryData();
    for (const auto& [table, expected] :
         {std::pair{data.menNorms, men}, {data.womenNorms, women}}) {
        // ASSERT leaves the test at once: an absent table must not be dereferenced, nor a shorter
        // one indexed past its end.
        ASSERT_TRUE(table);
        ASSERT_EQ(table->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ((*table)[i].coefficient, QString::fromUtf8(expected[i].coefficient));
            EXPECT_EQ((*table)[i].ageBand, QString::fromUtf8(expected[i].age));
            EXPECT_EQ((*table)[i].kcal, QString::fromUtf8(expected[i].kcal));
        }
        EXPECT_EQ(table->front().group,
                  QStringLiteral("I группа (очень низкая физическая активность)"));
    }
}

TEST(RecipeDataTest, FaultsAreNamedWithTheirLine) {
    const QString dish = QStringLiteral("[base] Супы\nБорщ | 250 | 4,5 | 9,6 | 12,4 | 5,1\n");
    struct Case {
        const char* name;
        QString text;
        const char* line;  // the error starts with this
    };
    const std::vector<Case> cases = {
        {"no base at all", QStringLiteral("# only a comment\n"), "строка 2:"},
        {"dish before any base", QStringLiteral("Борщ | 250 | 1 | 1 | 1 | 1\n"), "строка 1:"},
        {"point instead of comma", QStringLiteral("[base] Супы\nБорщ | 250 | 4.5 | 1 | 1 | 1\n"),
         "строка 2:"},
        {"five fields", QStringLiteral("[base] Супы\nБорщ | 250 | 4,5 | 9,6 | 12,4\n"),
         "строка 2:"},
        {"bad yield", QStringLiteral("[base] Супы\nБорщ | 250/ | 1 | 1 | 1 | 1\n"), "строка 2:"},
        {"same dish twice", dish + QStringLiteral("Борщ | 200 | 1 | 1 | 1 | 1\n"), "строка 3:"},
        {"same base twice", dish + QStringLiteral("[base] Супы\n"), "строка 3:"},
        {"separator in a name", QStringLiteral("[base] Супы<Str>x\n"), "строка 1:"},
        {"end marker in a name", QStringLiteral("[base] Супы\nБорщ<Ґ> | 250 | 1 | 1 | 1 | 1\n"),
         "строка 2:"},
        {"outside Windows-1251", QStringLiteral("[base] Супы 🍲\n"), "строка 1:"},
        {"unknown section", dish + QStringLiteral("[drinks]\n"), "строка 3:"},
        {"norms: point in the coefficient",
         dish + QStringLiteral("[norms men]\nI группа | 1.4 | 18-29 | 2450\n"), "строка 4:"},
        {"norms: kcal not a whole number",
         dish + QStringLiteral("[norms women]\nI группа | 1,4 | 18-29 | 2000,5\n"), "строка 4:"},
        {"norms table twice", dish + QStringLiteral("[norms men]\n[norms men]\n"), "строка 4:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecipeDataResult result = parseRecipeData(c.text);
        EXPECT_FALSE(result.data);
        EXPECT_TRUE(result.error.startsWith(QString::fromUtf8(c.line)))
            << result.error.toStdString();
    }
}

TEST(RecipeDataTest, BlanksCarriageReturnsAndMissingNormsAreAccepted) {
    const RecipeDataResult result = parseRecipeData(
        QStringLiteral("\uFEFF[base]   Супы  \r\n  Борщ   |250/10|4,5|9,6|12,4|5,1  \r\n"
                       "[base] Пустая\r\n[norms women]\r\n"));
    ASSERT_TRUE(result.data) << result.error.toStdString();
    ASSERT_EQ(result.data->bases.size(), 2u);
    EXPECT_EQ(result.data->bases[0].name, QStringLiteral("Супы"));
    ASSERT_EQ(result.data->bases[0].dishes.size(), 1u);
    const Dish& dish = result.data->bases[0].dishes[0];
    EXPECT_EQ(dish.name, QStringLiteral("Борщ"));
    EXPECT_EQ(dish.yield, QStringLiteral("250/10"));
    EXPECT_EQ(dish.carbB, QStringLiteral("5,1"));
    EXPECT_TRUE(result.data->bases[1].dishes.empty());
    // An absent table and an empty one are different results: no men's heading gives no table, the
    // bare women's heading gives a table without rows.
    EXPECT_FALSE(result.data->menNorms);
    ASSERT_TRUE(result.data->womenNorms);
    EXPECT_TRUE(result.data->womenNorms->empty());
}

TEST(RecipeDataTest, SyntheticBaseHasUniquePlausibleDishesAndIsRepeatable) {
    RecipeData data = repositoryData();
    const std::size_t before = data.bases.size();
    ASSERT_TRUE(addSyntheticBase(data, 2000).isEmpty());
    ASSERT_EQ(data.bases.size(), before + 1);
    const RecipeBase& base = data.bases.back();
    EXPECT_EQ(base.name, QStringLiteral("Синтетическая база"));
    ASSERT_EQ(base.dishes.size(), 2000u);
    QSet<QString> names;
    for (const Dish& dish : base.dishes) {
        names.insert(dish.name);
        expectPlausible(dish);
        // One bad dish is enough to report, rather than up to 2000. HasFailure() looks at the
        // whole test, so an earlier failed check also ends the loop after the first dish, and the
        // count of names then fails as well.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(names.size(), 2000);

    // Starts from no bases at all, while data already held the repository's: the generated figures
    // must depend neither on the run nor on what was there before.
    RecipeData again;
    addSyntheticBase(again, 2000);
    EXPECT_EQ(again.bases.back().dishes[1234].protein, base.dishes[1234].protein);
    EXPECT_EQ(again.bases.back().dishes[1234].yield, base.dishes[1234].yield);

    // A refusal returns a non-empty text and must leave the bases as they were.
    EXPECT_FALSE(addSyntheticBase(data, 10).isEmpty()) << "a second synthetic base";
    EXPECT_EQ(data.bases.size(), before + 1);
}

// Realistic names must survive the trip: unique (the client finds a dish by
// its name), readable back from the data file's format, and Russian text of
// the length a real base has, not a counter.
TEST(RecipeDataTest, RealisticNamesAreUniqueWordsThatTheFormatAccepts) {
    RecipeData data;
    constexpr int kCount = 100'000;
    ASSERT_TRUE(addSyntheticBase(data, kCount, SyntheticNames::Realistic).isEmpty());
    const std::vector<Dish>& dishes = data.bases.back().dishes;
    QSet<QString> names;
    qsizetype characters = 0;
    for (const Dish& dish : dishes) {
        names.insert(dish.name);
        characters += dish.name.size();
    }
    EXPECT_EQ(names.size(), kCount);
    // The division is whole, so the average passes from 16 up to 59 characters; 15.9 becomes 15
    // and fails.
    EXPECT_GT(characters / kCount, 15);
    EXPECT_LT(characters / kCount, 60);
    EXPECT_FALSE(dishes[0].name.contains(u'№'));
    EXPECT_FALSE(dishes[kCount - 1].name.contains(u'№'));
    // Neighbours must differ in their first word already, not only somewhere near the end of the
    // name.
    EXPECT_NE(dishes[0].name.section(u' ', 0, 0), dishes[1].name.section(u' ', 0, 0));

    // Every name reads back through the data file's own rules.
    QString file = QStringLiteral("[base] Проверка\n");
    // Every 97th name gives 1031 dishes, enough to sample the whole range without parsing all
    // 100,000.
    for (int i = 0; i < kCount; i += 97) {
        file += dishes[std::size_t(i)].name + QStringLiteral(" | 250 | 1,0 | 1,0 | 1,0 | 1,0\n");
    }
    const RecipeDataResult parsed = parseRecipeData(file);
    ASSERT_TRUE(parsed.data) << qPrintable(parsed.error);
    EXPECT_EQ(parsed.data->bases[0].dishes[3].name, dishes[3 * 97].name);
}

}  // namespace
}  // namespace kormilus::server
