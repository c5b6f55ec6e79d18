#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kormilus::search {

// The entries of a long list, lower-cased once into one text, so that a search
// keystroke over 100 000 dishes is one scan of that text instead of 100 000
// comparisons. Entries are kept in order, each closed by U+0000, which no typed
// search text holds, so a match never runs from one entry into the next.
//
// The text is kept one byte a character: each character that the entries hold
// gets a code of its own, in the order met. A list of Russian names holds well
// under 255 different characters, and the byte text is half the memory and
// half the scan of a 16-bit one. A list that holds more characters than that
// is kept as a 16-bit text instead and searched plainly.
class LowerCaseIndex {
public:
    void assign(const QStringList& entries);
    void append(const QStringList& entries);
    void clear();
    int count() const { return int(m_starts.size()); }

    // The first entry, from `from` on in the direction of step (+1 or -1), that
    // matches lowerText as SearchList::entryContains defines it: non-empty, and
    // its lower-cased text contains lowerText. -1 when none does.
    int find(const QString& lowerText, int from, int step) const;

private:
    qsizetype size() const;
    qsizetype length(int entry) const;
    int entryAt(qsizetype position) const;
    // Appends the entries as codes, giving new characters theirs; false, and
    // nothing appended, when they do not fit in a byte.
    bool appendNarrow(const QStringList& entries);
    void becomeWide();
    // The first start of the needle at or after `from`, or at or before it.
    qsizetype findForward(const std::vector<unsigned char>& needle, qsizetype from) const;
    qsizetype findBackward(const std::vector<unsigned char>& needle, qsizetype from) const;
    // Where a search looks first: the three places of the needle whose
    // characters are the rarest in the text, rarest first (a shorter needle
    // repeats its last place).
    std::array<qsizetype, 3> probeFor(const std::vector<unsigned char>& needle) const;

    std::vector<unsigned char> m_text;  // the codes; 0 closes an entry
    // Where each entry starts; a list comes in one reply of at most 64 MiB.
    std::vector<quint32> m_starts;
    // The code of each character (0 for none yet), and the character of each code.
    std::vector<unsigned char> m_code;
    std::vector<char16_t> m_characters;
    // How often each code occurs in m_text: a search tests the needle's three
    // rarest characters at every start, and the whole needle only where they
    // are all in place.
    std::array<quint32, 256> m_frequency{};
    // The 16-bit text of a list with too many different characters.
    bool m_wide = false;
    QString m_wideText;
};

// Lower-cases by the simple case mapping of each character (QChar::toLower),
// through a table: the slow part of QString::toLower for Cyrillic text is
// looking each character up. It differs from QString::toLower only for the few
// characters whose lower case is longer than one character.
QString lowerCased(QStringView text);

}  // namespace kormilus::search
