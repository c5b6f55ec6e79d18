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
    qsizetype length(int entry) const;
    int entryAt(qsizetype position) const;
    // The first start of the needle at or after `from`, or at or before it.
    qsizetype findForward(QStringView needle, qsizetype from) const;
    qsizetype findBackward(QStringView needle, qsizetype from) const;
    // Where a search looks first: the three places of the needle whose
    // characters are the rarest in the text, rarest first (a shorter needle
    // repeats its last place).
    struct Probe {
        std::array<qsizetype, 3> places;
    };
    Probe probeFor(QStringView needle) const;

    QString m_text;
    std::vector<qsizetype> m_starts;
    // How often each character occurs in m_text: a search tests the needle's
    // three rarest characters at every start, and the whole needle only where
    // they are all in place.
    std::vector<quint32> m_frequency;
};

// Lower-cases by the simple case mapping of each character (QChar::toLower),
// through a table: the slow part of QString::toLower for Cyrillic text is
// looking each character up. It differs from QString::toLower only for the few
// characters whose lower case is longer than one character.
QString lowerCased(QStringView text);

}  // namespace kormilus::search
