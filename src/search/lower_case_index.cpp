#include "search/lower_case_index.h"

#include <algorithm>
#include <array>
#include <memory>

namespace kormilus::search {
namespace {

constexpr QChar kEntryEnd = QChar(u'\0');

const std::array<char16_t, 0x10000>& lowerTable() {
    static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (std::size_t c = 0; c < t->size(); ++c) {
            const char16_t ch = char16_t(c);
            // Halves of surrogate pairs stay as they are.
            (*t)[c] = QChar::isSurrogate(ch) ? ch : QChar::toLower(ch);
        }
        return t;
    }();
    return *table;
}

void appendLowerCased(QString& out, QStringView text) {
    const auto& table = lowerTable();
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + at;
    for (const QChar ch : text) *dst++ = table[ch.unicode()];
}

}  // namespace

QString lowerCased(QStringView text) {
    QString out;
    appendLowerCased(out, text);
    return out;
}

void LowerCaseIndex::clear() {
    m_text.clear();
    m_starts.clear();
    m_frequency.clear();
}

void LowerCaseIndex::assign(const QStringList& entries) {
    clear();
    append(entries);
}

void LowerCaseIndex::append(const QStringList& entries) {
    qsizetype total = m_text.size();
    for (const QString& entry : entries) total += entry.size() + 1;
    m_text.reserve(total);
    m_starts.reserve(m_starts.size() + std::size_t(entries.size()));
    const qsizetype first = m_text.size();
    for (const QString& entry : entries) {
        m_starts.push_back(m_text.size());
        appendLowerCased(m_text, entry);
        m_text.append(kEntryEnd);
    }
    m_frequency.resize(0x10000);
    for (const QChar ch : QStringView(m_text).mid(first)) ++m_frequency[ch.unicode()];
}

qsizetype LowerCaseIndex::findForward(const QString& needle, qsizetype from) const {
    qsizetype pivot = 0;
    for (qsizetype i = 1; i < needle.size(); ++i) {
        if (m_frequency[needle[i].unicode()] < m_frequency[needle[pivot].unicode()]) pivot = i;
    }
    // A character in one place out of 16 or more: the plain search is quicker.
    if (needle.size() == 1 ||
        quint64(m_frequency[needle[pivot].unicode()]) * 16 > quint64(m_text.size())) {
        return m_text.indexOf(needle, from);
    }
    const QStringView text(m_text);
    const QChar key = needle[pivot];
    for (qsizetype at = from + pivot;; ++at) {
        at = text.indexOf(key, at);
        if (at < 0) return -1;
        const qsizetype start = at - pivot;
        if (start + needle.size() <= text.size() && text.mid(start, needle.size()) == needle) {
            return start;
        }
    }
}

qsizetype LowerCaseIndex::length(int entry) const {
    const qsizetype end =
        std::size_t(entry) + 1 < m_starts.size() ? m_starts[std::size_t(entry) + 1] : m_text.size();
    return end - m_starts[std::size_t(entry)] - 1;
}

int LowerCaseIndex::entryAt(qsizetype position) const {
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return int(after - m_starts.begin()) - 1;
}

int LowerCaseIndex::find(const QString& lowerText, int from, int step) const {
    if (from < 0 || from >= count()) {
        return -1;
    }
    const QString needle = lowerCased(lowerText);
    if (needle.isEmpty()) {
        // The empty text matches the first entry that is not empty.
        for (int i = from; i >= 0 && i < count(); i += step) {
            if (length(i) > 0) return i;
        }
        return -1;
    }
    if (needle.contains(kEntryEnd)) {
        return -1;  // nothing typed holds it; it would match across entries
    }
    qsizetype at;
    if (step > 0) {
        at = findForward(needle, m_starts[std::size_t(from)]);
    } else {
        // The last start from which the needle still ends inside entry `from`.
        const qsizetype last = m_starts[std::size_t(from)] + length(from) - needle.size();
        at = last < 0 ? -1 : m_text.lastIndexOf(needle, last);
    }
    return at < 0 ? -1 : entryAt(at);
}

}  // namespace kormilus::search
