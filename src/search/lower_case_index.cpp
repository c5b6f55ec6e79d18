#include "search/lower_case_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "base/cp1251.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kormilus::search {
namespace {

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

// The code of each character's lower case in the code page, kNoCode where the
// code page has none; U+0000 keeps code 0, that of the gaps.
constexpr quint16 kNoCode = 0x100;

const std::array<quint16, 0x10000>& codeTable() {
    static const std::unique_ptr<std::array<quint16, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<quint16, 0x10000>>();
        t->fill(kNoCode);
        std::vector<quint16> byteOf(0x10000, kNoCode);
        for (int byte = 0; byte < 256; ++byte) {
            byteOf[base::cp1251ToUnicode(static_cast<unsigned char>(byte))] = quint16(byte);
        }
        const auto& lower = lowerTable();
        for (std::size_t c = 0; c < t->size(); ++c) (*t)[c] = byteOf[lower[c]];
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

// Codes [from, to) of the text into out; false at the first character the code
// page has not.
bool codeRange(const char16_t* text, qsizetype from, qsizetype to, unsigned char* out) {
    const auto& table = codeTable();
    const auto codeOne = [&table, text, out](qsizetype i) {
        const quint16 code = table[text[i]];
        out[i] = static_cast<unsigned char>(code);
        return code != kNoCode;
    };
    qsizetype i = from;
#ifdef __SSE2__
    // Eight characters at a time where they are printable ASCII or А..я, the
    // whole of most names: ASCII keeps its code with A..Z lowered, and А..я
    // (U+0410..U+044F) becomes 0xC0..0xFF, the capitals raised by 0x20. The
    // comparisons are signed, so every character is biased by 0x8000 first.
    const __m128i bias = _mm_set1_epi16(-0x8000);
    const auto biased = [](int value) { return _mm_set1_epi16(short(value - 0x8000)); };
    const __m128i asciiLow = biased(0x20), asciiHigh = biased(0x7F);
    const __m128i cyrLow = biased(0x410), cyrHigh = biased(0x44F), cyrCapitalEnd = biased(0x42F);
    const __m128i latinLow = biased('A'), latinHigh = biased('Z');
    const __m128i caseBit = _mm_set1_epi16(0x20);
    const __m128i cyrShift = _mm_set1_epi16(0x410 - 0xC0);
    for (; i + 8 <= to; i += 8) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i c = _mm_add_epi16(raw, bias);
        const auto inRange = [&c](__m128i low, __m128i high) {
            return _mm_andnot_si128(_mm_or_si128(_mm_cmplt_epi16(c, low), _mm_cmpgt_epi16(c, high)),
                                    _mm_set1_epi16(-1));
        };
        const __m128i ascii = inRange(asciiLow, asciiHigh);
        const __m128i cyrillic = inRange(cyrLow, cyrHigh);
        if (_mm_movemask_epi8(_mm_or_si128(ascii, cyrillic)) != 0xFFFF) {
            for (qsizetype k = i; k < i + 8; ++k) {
                if (!codeOne(k)) return false;
            }
            continue;
        }
        const __m128i capital =
            _mm_or_si128(inRange(latinLow, latinHigh),
                         _mm_andnot_si128(_mm_cmpgt_epi16(c, cyrCapitalEnd), cyrillic));
        __m128i code = _mm_sub_epi16(raw, _mm_and_si128(cyrillic, cyrShift));
        code = _mm_or_si128(code, _mm_and_si128(capital, caseBit));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(code, code));
    }
#endif
    for (; i < to; ++i) {
        if (!codeOne(i)) return false;
    }
    return true;
}

// Calls found(at) for every place of ch in text[0, size), in order: a scan
// sixteen bytes at a time instead of a search call for every name.
template <class Found>
void forEachPlaceOf(const char16_t* text, qsizetype size, char16_t ch, Found found) {
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i lanes = _mm_set1_epi16(short(ch));
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // Two mask bits a character.
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, lanes))); mask != 0;
             mask &= mask - 1, mask &= mask - 1) {
            found(i + qsizetype(__builtin_ctz(mask)) / 2);
        }
    }
#endif
    for (; i < size; ++i) {
        if (text[i] == ch) found(i);
    }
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
    m_text = QString();
    m_starts = std::vector<quint32>();
    m_gap = 0;
    m_lower = std::vector<unsigned char>();
    m_frequency = {};
    m_wide = false;
    m_wideText = QString();
}

void LowerCaseIndex::assign(QString text, QStringView separator) {
    clear();
    if (text.isEmpty()) return;
    Q_ASSERT(!separator.isEmpty());
    // A reply of realistic names has about one entry in 32 characters; the
    // places are counted as found and the spare room given back after (a copy
    // of a few hundred kilobytes).
    m_starts.reserve(std::size_t(text.size() / 32) + 1);
    m_starts.push_back(0);
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* rest = reinterpret_cast<const char16_t*>(separator.data()) + 1;
    const std::size_t restBytes = std::size_t(separator.size() - 1) * sizeof(char16_t);
    const qsizetype last = text.size() - separator.size();  // the last place one may start
    qsizetype resume = 0;                                   // separators do not overlap
    forEachPlaceOf(chars, last + 1, separator.front().unicode(), [&](qsizetype at) {
        if (at < resume || std::memcmp(chars + at + 1, rest, restBytes) != 0) return;
        resume = at + separator.size();
        m_starts.push_back(quint32(resume));
    });
    m_starts.shrink_to_fit();
    m_text = std::move(text);
    m_gap = separator.size();
    index(0);
}

void LowerCaseIndex::assign(const QStringList& entries) {
    clear();
    append(entries);
}

void LowerCaseIndex::append(const QStringList& entries) {
    if (entries.isEmpty()) return;
    qsizetype from = m_text.size();
    if (m_gap == 0) m_gap = 1;
    qsizetype total = from;
    for (const QString& entry : entries) total += entry.size() + m_gap;
    m_text.reserve(total);
    m_starts.reserve(m_starts.size() + std::size_t(entries.size()));
    for (const QString& entry : entries) {
        if (!m_starts.empty()) m_text.append(QString(m_gap, QChar(u'\0')));
        m_starts.push_back(quint32(m_text.size()));
        m_text.append(entry);
    }
    if (m_starts.size() == std::size_t(entries.size())) from = 0;
    index(from);
}

void LowerCaseIndex::index(qsizetype from) {
    const char16_t* text = reinterpret_cast<const char16_t*>(m_text.constData());
    const auto gapsAfter = [this](qsizetype at) {
        return std::upper_bound(m_starts.begin(), m_starts.end(), quint32(at));
    };
    if (!m_wide) {
        m_lower.resize(std::size_t(m_text.size()));
        unsigned char* out = m_lower.data();
        if (codeRange(text, from, m_text.size(), out)) {
            for (auto next = gapsAfter(from); next != m_starts.end(); ++next) {
                std::memset(out + *next - m_gap, 0, std::size_t(m_gap));
            }
            countFrequencies(from);
            return;
        }
        becomeWide();
        from = 0;
    }
    const auto& table = lowerTable();
    m_wideText.resize(m_text.size());
    char16_t* out = reinterpret_cast<char16_t*>(m_wideText.data());
    for (qsizetype i = from; i < m_text.size(); ++i) out[i] = table[text[i]];
    for (auto next = gapsAfter(from); next != m_starts.end(); ++next) {
        std::fill(out + *next - m_gap, out + *next, u'\0');
    }
}

void LowerCaseIndex::countFrequencies(qsizetype from) {
    // Which of the needle's characters are rare needs only their proportions:
    // a long text is counted in one block of every eight.
    constexpr qsizetype kBlock = 512;
    const qsizetype total = qsizetype(m_lower.size());
    const qsizetype stride = total - from > 64 * kBlock ? 8 * kBlock : kBlock;
    const unsigned char* text = m_lower.data();
    // Four tables, so that a run of one letter does not wait on one counter.
    std::array<std::array<quint32, 256>, 4> counts{};
    for (qsizetype block = from; block < total; block += stride) {
        const qsizetype end = std::min(block + kBlock, total);
        qsizetype i = block;
        for (; i + 4 <= end; i += 4) {
            ++counts[0][text[i]];
            ++counts[1][text[i + 1]];
            ++counts[2][text[i + 2]];
            ++counts[3][text[i + 3]];
        }
        for (; i < end; ++i) ++counts[0][text[i]];
    }
    for (std::size_t c = 0; c < 256; ++c) {
        m_frequency[c] += counts[0][c] + counts[1][c] + counts[2][c] + counts[3][c];
    }
}

void LowerCaseIndex::becomeWide() {
    m_lower = std::vector<unsigned char>();
    m_frequency = {};
    m_wide = true;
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
    const unsigned char* text = m_lower.data();
    const qsizetype last =
        qsizetype(m_lower.size()) - qsizetype(needle.size());  // the last possible start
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
    const unsigned char* text = m_lower.data();
    qsizetype start = std::min(from, qsizetype(m_lower.size()) - qsizetype(needle.size()));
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
    if (lower.contains(u'\0')) {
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
        const quint16 code = codeTable()[ch.unicode()];
        if (code == kNoCode) return -1;  // no entry holds that character
        needle.push_back(static_cast<unsigned char>(code));
    }
    if (step > 0) {
        at = findForward(needle, entryStart);
    } else if (lastStart >= 0) {
        at = findBackward(needle, lastStart);
    }
    return at < 0 ? -1 : entryAt(at);
}

}  // namespace kormilus::search
