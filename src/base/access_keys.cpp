#include "base/access_keys.h"

#include <QHash>
#include <array>
#include <utility>

namespace kormilus::base {
namespace {

// The standard Russian layout: each capital letter with the key that carries
// it in the Latin layout. Ё sits on the key left of 1.
constexpr std::array<std::pair<char16_t, int>, 33> kRussianKeys{{
    {u'Й', Qt::Key_Q},         {u'Ц', Qt::Key_W},           {u'У', Qt::Key_E},
    {u'К', Qt::Key_R},         {u'Е', Qt::Key_T},           {u'Н', Qt::Key_Y},
    {u'Г', Qt::Key_U},         {u'Ш', Qt::Key_I},           {u'Щ', Qt::Key_O},
    {u'З', Qt::Key_P},         {u'Х', Qt::Key_BracketLeft}, {u'Ъ', Qt::Key_BracketRight},
    {u'Ф', Qt::Key_A},         {u'Ы', Qt::Key_S},           {u'В', Qt::Key_D},
    {u'А', Qt::Key_F},         {u'П', Qt::Key_G},           {u'Р', Qt::Key_H},
    {u'О', Qt::Key_J},         {u'Л', Qt::Key_K},           {u'Д', Qt::Key_L},
    {u'Ж', Qt::Key_Semicolon}, {u'Э', Qt::Key_Apostrophe},  {u'Я', Qt::Key_Z},
    {u'Ч', Qt::Key_X},         {u'С', Qt::Key_C},           {u'М', Qt::Key_V},
    {u'И', Qt::Key_B},         {u'Т', Qt::Key_N},           {u'Ь', Qt::Key_M},
    {u'Б', Qt::Key_Comma},     {u'Ю', Qt::Key_Period},      {u'Ё', Qt::Key_QuoteLeft},
}};

// The key of an access letter in its own group: Qt names a letter's key by
// the letter's capital (Qt::Key_A is 'A', a Cyrillic key its capital's code).
int OwnKey(QChar letter) { return int(letter.toUpper().unicode()); }

// The key of an access letter in the other group.
std::optional<int> OtherKey(QChar letter) {
    if (auto key = KeyOfRussianLetter(letter)) return key;
    if (!KeyOfLatinLetter(letter)) return std::nullopt;
    const std::optional<QChar> russian = RussianLetterOfKey(OwnKey(letter));
    return russian ? std::optional<int>(OwnKey(*russian)) : std::nullopt;
}

}  // namespace

std::optional<QChar> AccessKeyLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return caption[i + 1];
        ++i;  // "&&": an ampersand shown as such
    }
    return std::nullopt;
}

QString CaptionText(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 == caption.size()) break;  // a trailing marker marks nothing
            ++i;
        }
        text += caption[i];
    }
    return text;
}

std::optional<int> KeyOfRussianLetter(QChar letter) {
    const char16_t capital = letter.toUpper().unicode();
    for (const auto& [russian, key] : kRussianKeys) {
        if (russian == capital) return key;
    }
    return std::nullopt;
}

std::optional<QChar> RussianLetterOfKey(int key) {
    for (const auto& [russian, latinKey] : kRussianKeys) {
        if (latinKey == key) return QChar(russian);
    }
    return std::nullopt;
}

std::optional<int> KeyOfLatinLetter(QChar letter) {
    const char16_t capital = letter.toUpper().unicode();
    if (capital >= u'A' && capital <= u'Z') return int(capital);
    return std::nullopt;
}

QList<OtherGroupKey> OtherGroupAccessKeys(const QStringList& captions,
                                          const QList<int>& takenKeys) {
    QHash<int, int> uses;  // key -> how many access keys and shortcuts take it
    for (const int key : takenKeys) ++uses[key];
    QList<OtherGroupKey> candidates;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const std::optional<QChar> letter = AccessKeyLetter(captions[i]);
        if (!letter) continue;
        ++uses[OwnKey(*letter)];
        if (const std::optional<int> key = OtherKey(*letter)) {
            candidates.append({int(i), *key});
        }
    }
    QHash<int, int> offered;
    for (const OtherGroupKey& candidate : candidates) ++offered[candidate.key];
    QList<OtherGroupKey> keys;
    for (const OtherGroupKey& candidate : candidates) {
        if (!uses.contains(candidate.key) && offered[candidate.key] == 1) keys.append(candidate);
    }
    return keys;
}

}  // namespace kormilus::base
