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
    // The memory goes too: the next list may be far shorter, or come only after
    // the old one is gone.
    m_text = std::vector<unsigned char>();
    m_starts = std::vector<quint32>();
    m_code = std::vector<unsigned char>();
    m_characters = std::vector<char16_t>();
    m_frequency = {};
    m_wide = false;
    m_wideText = QString();
}

void LowerCaseIndex::assign(const QStringList& entries) {
    clear();
    append(entries);
}

bool LowerCaseIndex::appendNarrow(const QStringList& entries) {
    if (m_code.empty()) {
        m_code.assign(0x10000, 0);
        m_characters.assign(1, kEntryEnd.unicode());  // code 0
    }
    const std::size_t oldSize = m_text.size();
    const std::size_t oldCount = m_starts.size();
    std::size_t total = oldSize;
    for (const QString& entry : entries) total += std::size_t(entry.size()) + 1;
    m_text.resize(total);
    m_starts.reserve(oldCount + std::size_t(entries.size()));
    const auto& table = lowerTable();
    unsigned char* const text = m_text.data();
    unsigned char* out = text + oldSize;
    for (const QString& entry : entries) {
        m_starts.push_back(quint32(out - text));
        for (const QChar ch : entry) {
            const char16_t lower = table[ch.unicode()];
            unsigned char code = m_code[lower];
            if (code == 0 && lower != kEntryEnd.unicode()) {
                if (m_characters.size() == 256) {
                    m_text.resize(oldSize);
                    m_starts.resize(oldCount);
                    return false;
                }
                code = static_cast<unsigned char>(m_characters.size());
                m_code[lower] = code;
                m_characters.push_back(lower);
            }
            *out++ = code;
        }
        *out++ = 0;
    }
    // Four tables, so that a run of one letter does not wait on one counter.
    std::array<std::array<quint32, 256>, 4> counts{};
    std::size_t i = oldSize;
    for (; i + 4 <= total; i += 4) {
        ++counts[0][text[i]];
        ++counts[1][text[i + 1]];
        ++counts[2][text[i + 2]];
        ++counts[3][text[i + 3]];
    }
    for (; i < total; ++i) ++counts[0][text[i]];
    for (std::size_t c = 0; c < 256; ++c) {
        m_frequency[c] += counts[0][c] + counts[1][c] + counts[2][c] + counts[3][c];
    }
    return true;
}

void LowerCaseIndex::becomeWide() {
    m_wideText.resize(qsizetype(m_text.size()));
    char16_t* out = reinterpret_cast<char16_t*>(m_wideText.data());
    for (const unsigned char code : m_text) *out++ = m_characters[code];
    m_text = std::vector<unsigned char>();
    m_code = std::vector<unsigned char>();
    m_characters = std::vector<char16_t>();
    m_wide = true;
}

void LowerCaseIndex::append(const QStringList& entries) {
    if (!m_wide) {
        if (appendNarrow(entries)) return;
        becomeWide();
    }
    qsizetype total = size();
    for (const QString& entry : entries) total += entry.size() + 1;
    m_starts.reserve(m_starts.size() + std::size_t(entries.size()));
    m_wideText.reserve(total);
    for (const QString& entry : entries) {
        m_starts.push_back(quint32(m_wideText.size()));
        appendLowerCased(m_wideText, entry);
        m_wideText.append(kEntryEnd);
    }
}

qsizetype LowerCaseIndex::size() const {
    return m_wide ? m_wideText.size() : qsizetype(m_text.size());
}

std::array<qsizetype, 3> LowerCaseIndex::probeFor(const std::vector<unsigned char>& needle) const {
    std::vector<qsizetype> order(needle.size());
    for (std::size_t i = 0; i < needle.size(); ++i) order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [this, &needle](qsizetype a, qsizetype b) {
        return m_frequency[needle[std::size_t(a)]] < m_frequency[needle[std::size_t(b)]];
    });
    std::array<qsizetype, 3> places{};
    for (std::size_t i = 0; i < places.size(); ++i)
        places[i] = order[std::min(i, order.size() - 1)];
    return places;
}

namespace {

bool matchesAt(const unsigned char* text, const std::vector<unsigned char>& needle,
               qsizetype start) {
    return std::memcmp(text + start, needle.data(), needle.size()) == 0;
}

#ifdef __SSE2__
// The probe's characters, each in all sixteen lanes.
struct ProbeLanes {
    ProbeLanes(const std::vector<unsigned char>& needle, const std::array<qsizetype, 3>& places)
        : places(places), count(std::min(places.size(), needle.size())) {
        for (std::size_t i = 0; i < count; ++i) {
            lanes[i] = _mm_set1_epi8(char(needle[std::size_t(places[i])]));
        }
    }
    // Bit k of the mask is set where the needle may start at block + k: every
    // probe character is in its place.
    unsigned candidates(const unsigned char* text, qsizetype block) const {
        __m128i all = _mm_set1_epi8(-1);
        for (std::size_t i = 0; i < count; ++i) {
            const __m128i chars =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + block + places[i]));
            all = _mm_and_si128(all, _mm_cmpeq_epi8(chars, lanes[i]));
        }
        return unsigned(_mm_movemask_epi8(all));
    }
    std::array<qsizetype, 3> places;
    std::size_t count;  // of different places
    __m128i lanes[3];
};
#endif

}  // namespace

// Every start from `from` up to the last one that leaves room for the needle is
// tested by its three rarest characters, sixteen starts per step, and only the
// starts where all three are in place are compared in full; a needle of up to
// three characters is thus never compared in vain. The worst keystroke (common
// letters first found at the end of a base of 100 000 dishes, or nowhere) is
// one pass over the text at memory speed, where a general string search costs
// a few nanoseconds per character.
qsizetype LowerCaseIndex::findForward(const std::vector<unsigned char>& needle,
                                      qsizetype from) const {
    const unsigned char* text = m_text.data();
    const qsizetype last = size() - qsizetype(needle.size());  // the last possible start
    qsizetype start = from;
#ifdef __SSE2__
    const ProbeLanes probe(needle, probeFor(needle));
    for (; start + 15 <= last; start += 16) {
        for (unsigned mask = probe.candidates(text, start); mask != 0; mask &= mask - 1) {
            const qsizetype at = start + qsizetype(__builtin_ctz(mask));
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
qsizetype LowerCaseIndex::findBackward(const std::vector<unsigned char>& needle,
                                       qsizetype from) const {
    const unsigned char* text = m_text.data();
    qsizetype start = std::min(from, size() - qsizetype(needle.size()));
#ifdef __SSE2__
    const ProbeLanes probe(needle, probeFor(needle));
    // The block [start - 15, start], its highest start first.
    for (; start - 15 >= 0; start -= 16) {
        for (unsigned mask = probe.candidates(text, start - 15); mask != 0;) {
            const unsigned bit = 31u - unsigned(__builtin_clz(mask));
            const qsizetype at = start - 15 + qsizetype(bit);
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
    const qsizetype end = std::size_t(entry) + 1 < m_starts.size()
                              ? qsizetype(m_starts[std::size_t(entry) + 1])
                              : size();
    return end - m_starts[std::size_t(entry)] - 1;
}

int LowerCaseIndex::entryAt(qsizetype position) const {
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), quint32(position));
    return int(after - m_starts.begin()) - 1;
}

int LowerCaseIndex::find(const QString& lowerText, int from, int step) const {
    if (from < 0 || from >= count()) {
        return -1;
    }
    const QString lower = lowerCased(lowerText);
    if (lower.isEmpty()) {
        // The empty text matches the first entry that is not empty.
        for (int i = from; i >= 0 && i < count(); i += step) {
            if (length(i) > 0) return i;
        }
        return -1;
    }
    if (lower.contains(kEntryEnd)) {
        return -1;  // nothing typed holds it; it would match across entries
    }
    const qsizetype entryStart = qsizetype(m_starts[std::size_t(from)]);
    // The last start from which the needle still ends inside entry `from`.
    const qsizetype lastStart = entryStart + length(from) - lower.size();
    qsizetype at = -1;
    if (m_wide) {
        if (step > 0) {
            at = m_wideText.indexOf(lower, entryStart);
        } else if (lastStart >= 0) {
            at = m_wideText.lastIndexOf(lower, lastStart);
        }
        return at < 0 ? -1 : entryAt(at);
    }
    std::vector<unsigned char> needle;
    needle.reserve(std::size_t(lower.size()));
    for (const QChar ch : lower) {
        const unsigned char code = m_code[ch.unicode()];
        if (code == 0) return -1;  // no entry holds that character
        needle.push_back(code);
    }
    if (step > 0) {
        at = findForward(needle, entryStart);
    } else if (lastStart >= 0) {
        at = findBackward(needle, lastStart);
    }
    return at < 0 ? -1 : entryAt(at);
}

}  // namespace kormilus::search
