/*
 * Turns the text of a data file into RecipeData, and can add a generated base for load tests.
 * loadRecipeFile reads the disk and hands the text to parseRecipeData, which runs a fresh Parser
 * over it: section lines decide where records go, and record lines are checked field by field and
 * appended to the current base or norms table. The first fault stops the parse and comes back as a
 * text with its line number and no data. addSyntheticBase works on data that is already loaded,
 * drawing figures from a seeded generator and, on request, names from the word tables.
 */
#include "recipe_data.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cstdint>
#include <iterator>
#include <random>

#include "base/cp1251.h"
#include "base/protocol.h"
#include "vocabulary.h"

namespace kormilus::server {
namespace {

// Texts that would cut a name apart on the wire.
const QStringList& separators() {
    // Built on the first call and then shared, because checkName walks the list for each name in
    // the file.
    static const QStringList kSeparators = {
        kSepEB, kSepTB, kSepBL, kSepStr, kSepSc, kSepDR, base::EndMarker,
    };
    return kSeparators;
}

bool representableInCp1251(const QString& text) {
    for (const QChar ch : text) {
        // A result of '?' is taken to mean that the code page lacks the character. A genuine
        // question mark gives the same result, so it is let through first; otherwise "Суп?" would
        // be refused.
        if (ch != u'?' && base::unicodeToCp1251(ch.unicode()) == '?') {
            return false;
        }
    }
    return true;
}

// A name problem in words, or empty when the name can travel.
QString checkName(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("пустое название");
    }
    for (const QString& separator : separators()) {
        if (name.contains(separator)) {
            return QStringLiteral("название содержит разделитель %1").arg(separator);
        }
    }
    if (!representableInCp1251(name)) {
        return QStringLiteral("название содержит знаки вне кодовой страницы Windows-1251");
    }
    return {};
}

// Grams are digits with an optional comma part: "12" and "12,5" pass, while "12.5", ",5" and "-1"
// do not. The texts travel as written, so a wrong form has to be stopped here.
const QRegularExpression kGrams(QStringLiteral("^\\d+(,\\d+)?$"));
// One or more gram figures joined by slashes: "250", "150/50" and "7,5/20/5" pass, "150/" does
// not.
const QRegularExpression kYield(QStringLiteral("^\\d+(,\\d+)?(/\\d+(,\\d+)?)*$"));
// Unlike grams, a coefficient must have its comma part: "1,4" passes, "2" has to be written "2,0".
const QRegularExpression kCoefficient(QStringLiteral("^\\d+,\\d+$"));
const QRegularExpression kAgeBand(QStringLiteral("^\\d+-\\d+$"));
const QRegularExpression kKcal(QStringLiteral("^\\d+$"));

// Where the next record line belongs. None holds until the first header, and record() refuses
// lines in that state.
enum class Section { None, Base, MenNorms, WomenNorms };

// Serves one text: run() moves the data out at the end and resets nothing, so each text needs a
// new object, as parseRecipeData makes.
class Parser {
public:
    RecipeDataResult run(const QString& text) {
        // A byte-order mark, as some editors write one, is not part of the first line.
        const QStringView body = text.startsWith(u'\uFEFF') ? QStringView(text).mid(1) : text;
        // split() keeps empty lines, so an index plus one is the line number an editor shows.
        const QStringList lines = body.toString().split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            m_lineNumber = i + 1;
            QString line = lines[i];
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
            line = line.trimmed();
            // '#' marks a comment only at the start of a line; further on it is part of a field.
            if (line.isEmpty() || line.startsWith(u'#')) {
                continue;
            }
            // The first character alone decides, so a dish or norm group whose name begins with
            // '[' would be taken for a header.
            const bool ok = line.startsWith(u'[') ? header(line) : record(line);
            if (!ok) {
                return {std::nullopt, m_error};
            }
        }
        // Norms alone are not enough: a file needs at least one base, though that base may have no
        // dishes. The fault is reported at the last line, as no single line caused it.
        if (m_data.bases.empty()) {
            m_lineNumber = lines.size();
            fail(QStringLiteral("в файле нет ни одной базы рецептур"));
            return {std::nullopt, m_error};
        }
        return {std::move(m_data), {}};
    }

private:
    // Records the fault at the current line and returns false, so a check can end with `return
    // fail(...)`. The number is substituted before the text, so a "%1" inside a quoted field is
    // left as it is.
    bool fail(const QString& what) {
        m_error = QStringLiteral("строка %1: %2").arg(m_lineNumber).arg(what);
        return false;
    }

    bool header(const QString& line) {
        static const QString kBase = QStringLiteral("[base]");
        // The base name follows on the same line, as in "[base] Столовая"; the norms headers below
        // must match exactly.
        if (line.startsWith(kBase)) {
            const QString name = line.mid(kBase.size()).trimmed();
            if (const QString problem = checkName(name); !problem.isEmpty()) {
                return fail(QStringLiteral("база рецептур: %1").arg(problem));
            }
            if (m_baseNames.contains(name)) {
                return fail(QStringLiteral("база «%1» уже есть").arg(name));
            }
            m_baseNames.insert(name);
            m_data.bases.push_back({name, {}});
            // Dish names are unique within one base, so the set starts empty again and two bases
            // may both hold the same dish.
            m_dishNames.clear();
            m_section = Section::Base;
            return true;
        }
        if (line == QStringLiteral("[norms men]") || line == QStringLiteral("[norms women]")) {
            auto& table =
                line == QStringLiteral("[norms men]") ? m_data.menNorms : m_data.womenNorms;
            if (table) {
                return fail(QStringLiteral("таблица норм уже была"));
            }
            // Creates the table before any record arrives. A header with no records therefore
            // leaves a present but empty table, which the service answers differently from a
            // missing one.
            table.emplace();
            m_section =
                line == QStringLiteral("[norms men]") ? Section::MenNorms : Section::WomenNorms;
            return true;
        }
        return fail(QStringLiteral("неизвестный раздел %1").arg(line));
    }

    bool record(const QString& line) {
        // Empty fields are kept, so a missing value or a trailing '|' still counts: "a|b|" gives
        // three fields and fails the size checks instead of shifting values.
        QStringList fields = line.split(u'|');
        for (QString& field : fields) {
            field = field.trimmed();
        }
        switch (m_section) {
            case Section::None:
                return fail(QStringLiteral("запись до первого раздела"));
            case Section::Base:
                return dish(fields);
            case Section::MenNorms:
                // The table can be dereferenced because header() selects this section only after
                // creating it.
                return norm(fields, *m_data.menNorms);
            case Section::WomenNorms:
                return norm(fields, *m_data.womenNorms);
        }
        return false;
    }

    // Fields in order: name, yield, protein, fat, carbA, carbB, for example
    // "Каша|200|6,0|5,5|30,1|4,0". The record goes into the last base, which exists because the
    // Base section begins by adding one.
    bool dish(const QStringList& fields) {
        if (fields.size() != 6) {
            return fail(QStringLiteral("у блюда должно быть 6 полей, а их %1").arg(fields.size()));
        }
        if (const QString problem = checkName(fields[0]); !problem.isEmpty()) {
            return fail(QStringLiteral("блюдо: %1").arg(problem));
        }
        if (m_dishNames.contains(fields[0])) {
            return fail(QStringLiteral("блюдо «%1» уже есть в этой базе").arg(fields[0]));
        }
        if (!kYield.match(fields[1]).hasMatch()) {
            return fail(QStringLiteral("неверный выход «%1»").arg(fields[1]));
        }
        // Fields 2 to 5 are the four nutrient figures and share one format.
        for (int i = 2; i < 6; ++i) {
            if (!kGrams.match(fields[i]).hasMatch()) {
                return fail(QStringLiteral("неверное число «%1» (нужна десятичная запятая)")
                                .arg(fields[i]));
            }
        }
        m_dishNames.insert(fields[0]);
        m_data.bases.back().dishes.push_back(
            {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        return true;
    }

    // Fields in order: group, coefficient, age band, kcal. Group names may repeat, unlike dish
    // names; rows keep the file's order, which normsPayload later uses to number them.
    bool norm(const QStringList& fields, std::vector<NormGroup>& table) {
        if (fields.size() != 4) {
            return fail(
                QStringLiteral("у группы норм должно быть 4 поля, а их %1").arg(fields.size()));
        }
        if (const QString problem = checkName(fields[0]); !problem.isEmpty()) {
            return fail(QStringLiteral("группа норм: %1").arg(problem));
        }
        if (!kCoefficient.match(fields[1]).hasMatch()) {
            return fail(QStringLiteral("неверный коэффициент «%1»").arg(fields[1]));
        }
        if (!kAgeBand.match(fields[2]).hasMatch()) {
            return fail(QStringLiteral("неверный возраст «%1»").arg(fields[2]));
        }
        if (!kKcal.match(fields[3]).hasMatch()) {
            return fail(QStringLiteral("неверная энергия «%1»").arg(fields[3]));
        }
        table.push_back({fields[0], fields[1], fields[2], fields[3]});
        return true;
    }

    RecipeData m_data;
    Section m_section = Section::None;
    QSet<QString> m_baseNames;
    // Names in the current base only; cleared at each [base] header.
    QSet<QString> m_dishNames;
    // Counted from 1; fail() puts it in the error text.
    qsizetype m_lineNumber = 0;
    QString m_error;
};

// One decimal, written with the comma as it travels.
// Names of the kind a canteen's base holds: a dish, the adjective agreeing with
// it, what it is made with, a sauce, a style. Every number gives another
// combination (a fixed permutation spreads neighbouring numbers over all
// kinds), so names are unique up to several million dishes.
enum Gender { kMasculine, kFeminine, kNeuter, kPlural };

// `gender` is used as the column index into kAdjectives, so the order of the Gender values and of
// the four forms in each row must stay the same.
struct Kind {
    const char16_t* name;
    Gender gender;
};

// The tables' sizes and order determine which name a number gets. Adding, removing or moving a
// word here or in the tables below renames generated dishes, though the names stay distinct.
const Kind kKinds[] = {
    {u"Суп", kMasculine},        {u"Борщ", kMasculine},     {u"Бульон", kMasculine},
    {u"Рассольник", kMasculine}, {u"Гуляш", kMasculine},    {u"Плов", kMasculine},
    {u"Салат", kMasculine},      {u"Шницель", kMasculine},  {u"Бифштекс", kMasculine},
    {u"Рулет", kMasculine},      {u"Пирог", kMasculine},    {u"Омлет", kMasculine},
    {u"Каша", kFeminine},        {u"Запеканка", kFeminine}, {u"Солянка", kFeminine},
    {u"Уха", kFeminine},         {u"Котлета", kFeminine},   {u"Тефтели", kPlural},
    {u"Поджарка", kFeminine},    {u"Лапша", kFeminine},     {u"Пицца", kFeminine},
    {u"Рыба", kFeminine},        {u"Грудка", kFeminine},    {u"Отбивная", kFeminine},
    {u"Рагу", kNeuter},          {u"Жаркое", kNeuter},      {u"Пюре", kNeuter},
    {u"Филе", kNeuter},          {u"Суфле", kNeuter},       {u"Ассорти", kNeuter},
    {u"Пельмени", kPlural},      {u"Вареники", kPlural},    {u"Блинчики", kPlural},
    {u"Голубцы", kPlural},       {u"Сырники", kPlural},     {u"Оладьи", kPlural},
    {u"Биточки", kPlural},       {u"Макароны", kPlural},    {u"Щи", kPlural},
    {u"Зразы", kPlural},
};

// The four forms of each adjective: masculine, feminine, neuter, plural.
const char16_t* const kAdjectives[][4] = {
    {u"домашний", u"домашняя", u"домашнее", u"домашние"},
    {u"овощной", u"овощная", u"овощное", u"овощные"},
    {u"мясной", u"мясная", u"мясное", u"мясные"},
    {u"рыбный", u"рыбная", u"рыбное", u"рыбные"},
    {u"куриный", u"куриная", u"куриное", u"куриные"},
    {u"грибной", u"грибная", u"грибное", u"грибные"},
    {u"молочный", u"молочная", u"молочное", u"молочные"},
    {u"творожный", u"творожная", u"творожное", u"творожные"},
    {u"картофельный", u"картофельная", u"картофельное", u"картофельные"},
    {u"гречневый", u"гречневая", u"гречневое", u"гречневые"},
    {u"рисовый", u"рисовая", u"рисовое", u"рисовые"},
    {u"пшённый", u"пшённая", u"пшённое", u"пшённые"},
    {u"тыквенный", u"тыквенная", u"тыквенное", u"тыквенные"},
    {u"капустный", u"капустная", u"капустное", u"капустные"},
    {u"говяжий", u"говяжья", u"говяжье", u"говяжьи"},
    {u"свиной", u"свиная", u"свиное", u"свиные"},
    {u"сборный", u"сборная", u"сборное", u"сборные"},
    {u"постный", u"постная", u"постное", u"постные"},
    {u"сливочный", u"сливочная", u"сливочное", u"сливочные"},
    {u"запечённый", u"запечённая", u"запечённое", u"запечённые"},
    {u"тушёный", u"тушёная", u"тушёное", u"тушёные"},
    {u"жареный", u"жареная", u"жареное", u"жареные"},
    {u"отварной", u"отварная", u"отварное", u"отварные"},
    {u"паровой", u"паровая", u"паровое", u"паровые"},
    {u"фаршированный", u"фаршированная", u"фаршированное", u"фаршированные"},
    {u"украинский", u"украинская", u"украинское", u"украинские"},
    {u"ленинградский", u"ленинградская", u"ленинградское", u"ленинградские"},
    {u"деревенский", u"деревенская", u"деревенское", u"деревенские"},
    {u"летний", u"летняя", u"летнее", u"летние"},
    {u"школьный", u"школьная", u"школьное", u"школьные"},
};

// Fillings, sauces and styles carry their own preposition and do not depend on the dish's gender,
// so one form is enough.
const char16_t* const kFillings[] = {
    u"с курицей",    u"с говядиной",  u"со свининой",     u"с индейкой",    u"с печенью",
    u"с фаршем",     u"с грибами",    u"с шампиньонами",  u"с картофелем",  u"с капустой",
    u"с морковью",   u"с луком",      u"с фасолью",       u"с горохом",     u"с рисом",
    u"с гречкой",    u"с вермишелью", u"с фрикадельками", u"с клёцками",    u"с яйцом",
    u"с сыром",      u"с творогом",   u"с изюмом",        u"с яблоками",    u"с черносливом",
    u"с курагой",    u"с тыквой",     u"с кабачками",     u"с баклажанами", u"с перцем",
    u"с помидорами", u"с зеленью",    u"с ветчиной",      u"с колбасой",    u"с беконом",
    u"с креветками", u"из судака",    u"из минтая",       u"из трески",     u"из горбуши",
    u"из телятины",  u"из баранины",  u"из кролика",      u"из щуки",       u"из свёклы",
};

const char16_t* const kSauces[] = {
    u"со сметаной",      u"под сырным соусом", u"в томатном соусе", u"со сливочным соусом",
    u"под майонезом",    u"в молочном соусе",  u"с маслом",         u"с подливой",
    u"под белым соусом",
};

const char16_t* const kStyles[] = {
    u"по-домашнему",  u"по-деревенски", u"по-купечески", u"по-флотски",
    u"по-французски", u"по-охотничьи",  u"по-татарски",
};

// Scatters the number over all combinations, then reads the result as digits of mixed base, one
// per table. For number 1 the position is 1,000,003: the digits are 3 of 40, 14 of 31, 24 of 46, 7
// of 10 and 1 of 8, which gives "Рассольник капустный с яблоками с маслом по-домашнему".
QString realisticDishName(int number) {
    constexpr std::uint64_t kinds = std::size(kKinds);
    constexpr std::uint64_t adjectives = std::size(kAdjectives) + 1;  // or none
    constexpr std::uint64_t fillings = std::size(kFillings) + 1;
    constexpr std::uint64_t sauces = std::size(kSauces) + 1;
    constexpr std::uint64_t styles = std::size(kStyles) + 1;
    constexpr std::uint64_t combinations = kinds * adjectives * fillings * sauces * styles;
    // A prime that divides none of the counts: numbers 1, 2, 3 ... visit every
    // combination once, far apart from each other.
    constexpr std::uint64_t kStep = 1'000'003;
    // As kStep is prime, not dividing the product means sharing no factor with it, which is what
    // makes the names distinct. An edit to the tables that breaks this, or leaves too few
    // combinations, fails to compile.
    static_assert(combinations % kStep != 0 && combinations > 1'000'000);
    // Widened before multiplying: from number 4295 on the product no longer fits 32 bits.
    std::uint64_t at = (std::uint64_t(number) * kStep) % combinations;
    // Takes the lowest digit and removes it from `at`. Each call changes what the next one sees,
    // so the calls below stand in separate statements, in a fixed order.
    const auto next = [&at](std::uint64_t count) {
        const std::uint64_t digit = at % count;
        at /= count;
        return std::size_t(digit);
    };
    const Kind& kind = kKinds[next(kinds)];
    const std::size_t adjective = next(adjectives);
    const std::size_t filling = next(fillings);
    const std::size_t sauce = next(sauces);
    const std::size_t style = next(styles);
    QString name = QString::fromUtf16(kind.name);
    // Digit 0 means that the part is left out, so digit n picks entry n - 1. The dish kind has no
    // such case, as a name needs one.
    if (adjective > 0) {
        name += u' ' + QString::fromUtf16(kAdjectives[adjective - 1][kind.gender]);
    }
    if (filling > 0) name += u' ' + QString::fromUtf16(kFillings[filling - 1]);
    if (sauce > 0) name += u' ' + QString::fromUtf16(kSauces[sauce - 1]);
    if (style > 0) name += u' ' + QString::fromUtf16(kStyles[style - 1]);
    // There are 40 * 31 * 46 * 10 * 8 = 4,563,200 combinations. From that number on they repeat,
    // and the appended number keeps the names apart.
    if (std::uint64_t(number) >= combinations) {
        name += QStringLiteral(" №%1").arg(number);  // beyond the combinations
    }
    return name;
}

// One decimal with a comma, the form kGrams accepts: 12.34 becomes "12,3". QString::number writes
// a dot whatever the locale, so replacing the dot is enough.
QString grams(double value) { return QString::number(value, 'f', 1).replace(u'.', u','); }

}  // namespace

RecipeDataResult parseRecipeData(const QString& text) { return Parser().run(text); }

RecipeDataResult loadRecipeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt,
                QStringLiteral("не удалось открыть %1: %2").arg(path, file.errorString())};
    }
    return parseRecipeData(QString::fromUtf8(file.readAll()));
}

// Checks the name before touching the data, so on an error `data` is unchanged. The caller limits
// `count`; zero or less adds an empty base.
QString addSyntheticBase(RecipeData& data, int count, SyntheticNames names) {
    for (const RecipeBase& base : data.bases) {
        if (base.name == kSyntheticBaseName) {
            return QStringLiteral("база «%1» уже есть в данных").arg(kSyntheticBaseName);
        }
    }
    // Portions and a per-100 g profile in the range of real cooked dishes; the
    // fixed seed keeps every run, and every load test, alike.
    static const QStringList kYields = {
        QStringLiteral("100"),    QStringLiteral("150"),     QStringLiteral("200"),
        QStringLiteral("250"),    QStringLiteral("150/50"),  QStringLiteral("250/10"),
        QStringLiteral("200/20"), QStringLiteral("100/150"),
    };
    // Total weight of each entry in kYields, at the same index: "150/50" is 200 and "250/10" is
    // 260. Change both lists together.
    static const std::vector<double> kYieldGrams = {100, 150, 200, 250, 200, 260, 220, 250};
    std::mt19937 random(20080101u);
    std::uniform_real_distribution<double> protein(2.0, 18.0);  // g per 100 g
    std::uniform_real_distribution<double> fat(1.0, 16.0);
    std::uniform_real_distribution<double> carbA(2.0, 28.0);
    std::uniform_real_distribution<double> carbB(0.0, 6.0);
    std::uniform_int_distribution<qsizetype> yieldIndex(0, kYields.size() - 1);

    RecipeBase base{kSyntheticBaseName, {}};
    base.dishes.reserve(count > 0 ? count : 0);
    for (int i = 1; i <= count; ++i) {
        const qsizetype y = yieldIndex(random);
        // Scales the per-100 g figures to the portion: "150/50" gives 2.0, so a protein draw of
        // 9.0 becomes "18,0".
        const double portion = kYieldGrams[y] / 100.0;
        // Naming draws nothing from the generator, so both naming styles give the same yields and
        // figures.
        QString name = names == SyntheticNames::Realistic
                           ? realisticDishName(i)
                           : QStringLiteral("Синтетическое блюдо №%1").arg(i);
        // Braces evaluate their elements from left to right, so the four draws happen in a fixed
        // order. Moving them, or adding a draw, changes the figures of the dishes.
        base.dishes.push_back({std::move(name), kYields[y], grams(protein(random) * portion),
                               grams(fat(random) * portion), grams(carbA(random) * portion),
                               grams(carbB(random) * portion)});
    }
    data.bases.push_back(std::move(base));
    return {};
}

}  // namespace kormilus::server
