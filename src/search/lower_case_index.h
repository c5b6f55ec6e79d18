#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <vector>

namespace kormilus::search {

// The entries of a long list, kept as one text with the place where each entry
// starts, and that text lower-cased once, so that a search keystroke over
// 100 000 dishes is one scan of it instead of 100 000 comparisons. A dish list
// keeps the server's reply itself: its names are never copied out one by one,
// and a row's string is made only when it is asked for.
//
// Between two entries lie a few characters that belong to neither (the
// separator of a reply); the lower-cased text has U+0000 there, which no typed
// search text holds, so a match never runs from one entry into the next.
//
// The lower-cased text is kept one byte a character, in the server's code page
// (Windows-1251), which holds every character a reply can bring: half the memory
// and half the scan of a 16-bit text. A list that holds a character the code
// page has not is kept as a 16-bit text instead and searched plainly.
class LowerCaseIndex {
public:
    // The entries are the pieces of `text` cut at `separator`, as
    // recipes::splitText cuts them: n separators give n + 1 entries, empty ones
    // included, and the empty text gives none. The text is shared, not copied.
    void assign(QString text, QStringView separator);
    void assign(const QStringList& entries);
    void append(const QStringList& entries);
    void clear();
    int count() const { return int(m_starts.size()); }
    // Entry i, 0 <= i < count(); valid until the next change.
    QStringView entry(int i) const {
        return QStringView(m_text).mid(m_starts[std::size_t(i)], length(i));
    }

    // The first entry, from `from` on in the direction of step (+1 or -1), that
    // matches lowerText as SearchList::entryContains defines it: non-empty, and
    // its lower-cased text contains lowerText. -1 when none does.
    int find(const QString& lowerText, int from, int step) const;

private:
    qsizetype length(int entry) const {
        const std::size_t next = std::size_t(entry) + 1;
        const qsizetype end =
            next < m_starts.size() ? qsizetype(m_starts[next]) - m_gap : m_text.size();
        return end - qsizetype(m_starts[std::size_t(entry)]);
    }
    int entryAt(qsizetype position) const;
    // Lower-cases m_text from `from` on into the index, U+0000 in the gaps.
    void index(qsizetype from);
    void becomeWide();
    void countFrequencies(qsizetype from);
    // The first start of the needle at or after `from`, or at or before it.
    qsizetype findForward(const std::vector<unsigned char>& needle, qsizetype from) const;
    qsizetype findBackward(const std::vector<unsigned char>& needle, qsizetype from) const;
    // Where a search looks first: the three places of the needle whose
    // characters are the rarest in the text, rarest first (a shorter needle
    // repeats its last place).
    std::array<qsizetype, 3> probeFor(const std::vector<unsigned char>& needle) const;

    QString m_text;
    // Where each entry starts in m_text; a list comes in one reply of at most
    // 64 MiB.
    std::vector<quint32> m_starts;
    qsizetype m_gap = 0;                 // the characters between an entry and the next
    std::vector<unsigned char> m_lower;  // one code a character of m_text
    // How often each code occurs in m_lower, from a sample: a search tests the
    // needle's three rarest characters at every start, and the whole needle
    // only where they are all in place.
    std::array<quint32, 256> m_frequency{};
    // The 16-bit text of a list with a character outside the code page.
    bool m_wide = false;
    QString m_wideText;
};

// Lower-cases by the simple case mapping of each character (QChar::toLower),
// through a table: the slow part of QString::toLower for Cyrillic text is
// looking each character up. It differs from QString::toLower only for the few
// characters whose lower case is longer than one character.
QString lowerCased(QStringView text);

}  // namespace kormilus::search
