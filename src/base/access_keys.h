#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <optional>

// The access keys of captions, and the keys that reach them whichever keyboard
// group is active. No widgets here: the windows only apply what these give.
namespace kormilus::base {

// The letter a caption's ampersand marks ("В&ыход" gives 'ы'); "&&" stands for
// an ampersand and marks nothing. None when the caption has no access key.
std::optional<QChar> AccessKeyLetter(const QString& caption);

// The caption as a sighted user reads it: the access-key marker removed and
// "&&" shown as one ampersand. It is the accessible name of a captioned control.
QString CaptionText(const QString& caption);

// The standard Russian layout (ЙЦУКЕН) against the Latin one (QWERTY): the key
// (a Qt::Key code) that carries a Russian letter, either case, and the Russian
// letter (capital) that a key carries. None for anything else.
std::optional<int> KeyOfRussianLetter(QChar letter);
std::optional<QChar> RussianLetterOfKey(int key);
// The key that carries a letter in the Latin layout ('a' and 'A' give Qt::Key_A).
std::optional<int> KeyOfLatinLetter(QChar letter);

// One more key for an access key: with Alt, `key` (a Qt::Key code) reaches the
// caption at `captionIndex` while the other keyboard group is active.
struct OtherGroupKey {
    int captionIndex = 0;
    int key = 0;
    friend bool operator==(const OtherGroupKey&, const OtherGroupKey&) = default;
};

// For the captions of one window, the keys in the other group of their access
// letters: a Russian letter's key in the Latin layout, a Latin letter's key in
// the Russian one. A key is given only when nothing else of the window takes
// it with Alt: neither an access key of a caption (in either group) nor one of
// `takenKeys` (the Qt::Key codes of the window's other Alt shortcuts). Two
// captions whose letters share a key in the other group get none: which one
// the key should reach is not ours to guess.
QList<OtherGroupKey> OtherGroupAccessKeys(const QStringList& captions,
                                          const QList<int>& takenKeys = {});

}  // namespace kormilus::base
