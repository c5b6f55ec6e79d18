#include "search/lower_case_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

LowerCaseIndex::Probe LowerCaseIndex::probeFor(QStringView needle) const {
    std::vector<qsizetype> order(std::size_t(needle.size()));
    for (qsizetype i = 0; i < needle.size(); ++i) order[std::size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this, needle](qsizetype a, qsizetype b) {
        return m_frequency[needle[a].unicode()] < m_frequency[needle[b].unicode()];
    });
    Probe probe;
    for (std::size_t i = 0; i < probe.places.size(); ++i) {
        probe.places[i] = order[std::min(i, order.size() - 1)];
    }
    return probe;
}

namespace {

bool matchesAt(const char16_t* text, QStringView needle, qsizetype start) {
    return std::memcmp(text + start, needle.utf16(), std::size_t(needle.size()) * 2) == 0;
}

#ifdef __SSE2__
// The probe's characters, each in all eight lanes.
struct ProbeLanes {
    ProbeLanes(QStringView needle, const std::array<qsizetype, 3>& places)
        : places(places), count(std::min<std::size_t>(places.size(), std::size_t(needle.size()))) {
        for (std::size_t i = 0; i < count; ++i) {
            lanes[i] = _mm_set1_epi16(short(needle[places[i]].unicode()));
        }
    }
    // Bit 2k of the mask is set where the needle may start at block + k: every
    // probe character is in its place.
    unsigned candidates(const char16_t* text, qsizetype block) const {
        __m128i all = _mm_set1_epi16(-1);
        for (std::size_t i = 0; i < count; ++i) {
            const __m128i chars =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + block + places[i]));
            all = _mm_and_si128(all, _mm_cmpeq_epi16(chars, lanes[i]));
        }
        return unsigned(_mm_movemask_epi8(all)) & 0x5555u;
    }
    std::array<qsizetype, 3> places;
    std::size_t count;  // of different places
    __m128i lanes[3];
};
#endif

}  // namespace

// Every start from `from` up to the last one that leaves room for the needle is
// tested by its three rarest characters, eight starts per step, and only the
// starts where all three are in place are compared in full; a needle of up to
// three characters is thus never compared in vain. The worst keystroke (common
// letters first found at the end of a base of 100 000 dishes, or nowhere) is
// one pass over the text at memory speed, where a character-by-character
// search costs a few nanoseconds per character.
qsizetype LowerCaseIndex::findForward(QStringView needle, qsizetype from) const {
    const char16_t* text = reinterpret_cast<const char16_t*>(m_text.utf16());
    const qsizetype last = m_text.size() - needle.size();  // the last possible start
    qsizetype start = from;
#ifdef __SSE2__
    const ProbeLanes probe(needle, probeFor(needle).places);
    for (; start + 7 <= last; start += 8) {
        for (unsigned mask = probe.candidates(text, start); mask != 0; mask &= mask - 1) {
            const qsizetype at = start + qsizetype(unsigned(__builtin_ctz(mask)) / 2);
            if (matchesAt(text, needle, at)) return at;
        }
    }
#endif
    for (; start <= last; ++start) {
        if (matchesAt(text, needle, start)) return start;
    }
    return -1;
}

// The same from `from` down to the first character of the text.
qsizetype LowerCaseIndex::findBackward(QStringView needle, qsizetype from) const {
    const char16_t* text = reinterpret_cast<const char16_t*>(m_text.utf16());
    qsizetype start = std::min(from, m_text.size() - needle.size());
#ifdef __SSE2__
    const ProbeLanes probe(needle, probeFor(needle).places);
    // The block [start - 7, start], its highest start first.
    for (; start - 7 >= 0; start -= 8) {
        for (unsigned mask = probe.candidates(text, start - 7); mask != 0;) {
            const unsigned bit = 31u - unsigned(__builtin_clz(mask));
            const qsizetype at = start - 7 + qsizetype(bit / 2);
            if (matchesAt(text, needle, at)) return at;
            mask &= ~(1u << bit);
        }
    }
#endif
    for (; start >= 0; --start) {
        if (matchesAt(text, needle, start)) return start;
    }
    return -1;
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
        at = last < 0 ? -1 : findBackward(needle, last);
    }
    return at < 0 ? -1 : entryAt(at);
}

}  // namespace kormilus::search
