#include "recipe_data.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <random>

#include "link/base/cp1251.h"
#include "link/base/protocol.h"

namespace kormilus::server {
namespace {

// Texts that would cut a name apart on the wire.
const QStringList& separators() {
    static const QStringList kSeparators = {
        QStringLiteral("<EB>"),  QStringLiteral("<TB>"), QStringLiteral("<BL>"),
        QStringLiteral("<Str>"), QStringLiteral("<Sc>"), QStringLiteral("<DR>"),
        link::EndMarker,
    };
    return kSeparators;
}

bool representableInCp1251(const QString& text) {
    for (const QChar ch : text) {
        if (ch != u'?' && link::unicodeToCp1251(ch.unicode()) == '?') {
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

const QRegularExpression kGrams(QStringLiteral("^\\d+(,\\d+)?$"));
const QRegularExpression kYield(QStringLiteral("^\\d+(,\\d+)?(/\\d+(,\\d+)?)*$"));
const QRegularExpression kCoefficient(QStringLiteral("^\\d+,\\d+$"));
const QRegularExpression kAgeBand(QStringLiteral("^\\d+-\\d+$"));
const QRegularExpression kKcal(QStringLiteral("^\\d+$"));

enum class Section { None, Base, MenNorms, WomenNorms };

class Parser {
public:
    RecipeDataResult run(const QString& text) {
        // A byte-order mark, as some editors write one, is not part of the first line.
        const QStringView body = text.startsWith(u'\uFEFF') ? QStringView(text).mid(1) : text;
        const QStringList lines = body.toString().split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            m_lineNumber = i + 1;
            QString line = lines[i];
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) {
                continue;
            }
            const bool ok = line.startsWith(u'[') ? header(line) : record(line);
            if (!ok) {
                return {std::nullopt, m_error};
            }
        }
        if (m_data.bases.empty()) {
            m_lineNumber = lines.size();
            fail(QStringLiteral("в файле нет ни одной базы рецептур"));
            return {std::nullopt, m_error};
        }
        return {std::move(m_data), {}};
    }

private:
    bool fail(const QString& what) {
        m_error = QStringLiteral("строка %1: %2").arg(m_lineNumber).arg(what);
        return false;
    }

    bool header(const QString& line) {
        static const QString kBase = QStringLiteral("[base]");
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
            table.emplace();
            m_section =
                line == QStringLiteral("[norms men]") ? Section::MenNorms : Section::WomenNorms;
            return true;
        }
        return fail(QStringLiteral("неизвестный раздел %1").arg(line));
    }

    bool record(const QString& line) {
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
                return norm(fields, *m_data.menNorms);
            case Section::WomenNorms:
                return norm(fields, *m_data.womenNorms);
        }
        return false;
    }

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
    QSet<QString> m_dishNames;
    qsizetype m_lineNumber = 0;
    QString m_error;
};

// One decimal, written with the comma as it travels.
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

QString addSyntheticBase(RecipeData& data, int count) {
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
        const double portion = kYieldGrams[y] / 100.0;
        base.dishes.push_back({QStringLiteral("Синтетическое блюдо №%1").arg(i), kYields[y],
                               grams(protein(random) * portion), grams(fat(random) * portion),
                               grams(carbA(random) * portion), grams(carbB(random) * portion)});
    }
    data.bases.push_back(std::move(base));
    return {};
}

}  // namespace kormilus::server
