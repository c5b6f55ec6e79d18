#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kormilus::server {

// One dish as the server describes it: the figures are the grams contained in
// the portion whose weight `yield` gives. Numbers are kept as the texts that
// travel (decimal comma), so what the data file says is what the client reads.
struct Dish {
    QString name;
    QString yield;  // "250", "150/50"
    QString protein;
    QString fat;
    QString carbA;  // starch-like carbohydrates
    QString carbB;  // sugars
};

struct RecipeBase {
    QString name;
    std::vector<Dish> dishes;  // empty for a base without dishes
};

// One group of a physiological norms table.
struct NormGroup {
    QString group;  // "I группа (очень низкая физическая активность)"
    QString coefficient;  // "1,4"
    QString ageBand;      // "18-29"
    QString kcal;         // "2450"
};

struct RecipeData {
    std::vector<RecipeBase> bases;
    // A table that the data does not hold is answered with "$No_Fiz_NormDB".
    std::optional<std::vector<NormGroup>> menNorms;
    std::optional<std::vector<NormGroup>> womenNorms;
};

// The outcome of reading a data file: the data, or the first fault found,
// named by its line ("строка 12: ...").
struct RecipeDataResult {
    std::optional<RecipeData> data;
    QString error;
};

// Reads the text of a data file (the format is described at the top of
// server/data/recipes.txt). Every text must be representable in Windows-1251
// and free of the protocol's separators; dish names are unique in a base and
// base names unique in the file.
RecipeDataResult parseRecipeData(const QString& text);

// Reads a data file from disk (UTF-8).
RecipeDataResult loadRecipeFile(const QString& path);

// How generated dishes are named: "Синтетическое блюдо №N", or names like
// those of a real base ("Каша гречневая с грибами со сметаной"), unique too.
enum class SyntheticNames { Numbered, Realistic };

// Adds the base "Синтетическая база" with `count` generated dishes of
// plausible figures, for load tests. The same count always gives the same
// dishes. Returns an error text when the data already has a base of that name.
QString addSyntheticBase(RecipeData& data, int count,
                         SyntheticNames names = SyntheticNames::Numbered);

inline const QString kSyntheticBaseName = QStringLiteral("Синтетическая база");

}  // namespace kormilus::server
