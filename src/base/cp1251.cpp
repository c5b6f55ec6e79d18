#include "base/cp1251.h"

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __linux__
#include <sys/mman.h>

#include <cstdint>
#endif

namespace kormilus::base {
namespace {

// The upper half of Windows-1251; the lower half is ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98 (0x98 undefined)
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0 А..З
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0 а..з
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Every byte, so that decoding is one load per byte and no branch: the server's
// texts mix ASCII (digits, separators) and Cyrillic so closely that a branch on
// the upper half is mispredicted again and again.
constexpr std::array<char16_t, 256> kAllBytes = [] {
    std::array<char16_t, 256> table{};
    for (std::size_t i = 0; i < 128; ++i) {
        table[i] = char16_t(i);
        table[128 + i] = kUpperHalf[i];
    }
    return table;
}();

// Reverse lookup for the characters outside А..я: a short linear scan of the
// table is cheaper than a map for the rare non-letters.
char encodeUpper(char16_t ch) {
    if (ch >= 0x0410 && ch <= 0x044F) {
        return static_cast<char>(0xC0 + (ch - 0x0410));
    }
    for (std::size_t i = 0; i < 64; ++i) {
        if (kUpperHalf[i] == ch) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// A text of many megabytes is written into memory just mapped for it; faulting
// it in page by page costs more than decoding it. Huge pages cut that down.
void adviseHugePages([[maybe_unused]] char16_t* text, [[maybe_unused]] qsizetype size) {
#ifdef __linux__
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    if (size * 2 < 2 * qsizetype(kHugePage)) {
        return;
    }
    const auto first = (reinterpret_cast<std::uintptr_t>(text) + kHugePage - 1) & ~(kHugePage - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(text + size) & ~(kHugePage - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

}  // namespace

char16_t cp1251ToUnicode(unsigned char byte) { return kAllBytes[byte]; }

char unicodeToCp1251(char16_t ch) { return ch < 0x80 ? static_cast<char>(ch) : encodeUpper(ch); }

namespace {

void decodeInto(QByteArrayView bytes, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time while they are ASCII or the letters А..я (0xC0..0xFF,
    // which are U+0410..U+044F, the byte plus 0x350): that is nearly all of the
    // server's text. A block with any byte of 0x80..0xBF goes through the table.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lettersStart = _mm_set1_epi8(char(0xC0));
    const __m128i letterOffset = _mm_set1_epi16(0x350);
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // As signed bytes, 0x80..0xBF are the ones below -64.
        if (_mm_movemask_epi8(_mm_cmplt_epi8(block, lettersStart)) != 0) {
            for (qsizetype j = i; j < i + 16; ++j) {
                out[j] = kAllBytes[in[j]];
            }
            continue;
        }
        const __m128i letters = _mm_cmplt_epi8(block, zero);
        const __m128i low =
            _mm_add_epi16(_mm_unpacklo_epi8(block, zero),
                          _mm_and_si128(_mm_unpacklo_epi8(letters, letters), letterOffset));
        const __m128i high =
            _mm_add_epi16(_mm_unpackhi_epi8(block, zero),
                          _mm_and_si128(_mm_unpackhi_epi8(letters, letters), letterOffset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), high);
    }
#endif
    for (; i < size; ++i) {
        out[i] = kAllBytes[in[i]];
    }
}

}  // namespace

QString decodeCp1251(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    adviseHugePages(out, bytes.size());
    decodeInto(bytes, out);
    return text;
}

QString decodeCp1251(QByteArrayView bytes, qsizetype pieceSize,
                     const std::function<void(QByteArrayView piece)>& decoded) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    adviseHugePages(out, bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        const QByteArrayView piece = bytes.sliced(at, std::min(pieceSize, bytes.size() - at));
        decodeInto(piece, out + at);
        decoded(piece);
    }
    return text;
}

QByteArray encodeCp1251(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype n = 0;
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    // Encodes the characters from i up to stop; a pair that begins before stop
    // is taken whole.
    auto encodeOneByOne = [&](qsizetype& i, qsizetype stop) {
        for (; i < stop; ++i) {
            // A character beyond the 16-bit range is one character, one "?".
            if (QChar::isHighSurrogate(in[i]) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
                ++i;
                out[n++] = '?';
                continue;
            }
            out[n++] = unicodeToCp1251(in[i]);
        }
    };
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight characters at a time while they are ASCII or the letters А..я
    // (U+0410..U+044F, the bytes 0xC0..0xFF): a name sent back to the server may
    // be megabytes. Any other character sends its block through the table.
    const __m128i zero = _mm_setzero_si128();
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i notLetter = _mm_set1_epi16(short(0xFFC0));
    const __m128i lettersStart = _mm_set1_epi16(0x0410);
    const __m128i letterOffset = _mm_set1_epi16(0x350);
    while (i + 8 <= size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(block, notAscii), zero);
        const __m128i letters =
            _mm_cmpeq_epi16(_mm_and_si128(_mm_sub_epi16(block, lettersStart), notLetter), zero);
        if (_mm_movemask_epi8(_mm_or_si128(ascii, letters)) != 0xFFFF) {
            encodeOneByOne(i, i + 8);
            continue;
        }
        const __m128i narrow = _mm_sub_epi16(block, _mm_and_si128(letters, letterOffset));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_packus_epi16(narrow, narrow));
        n += 8;
        i += 8;
    }
#endif
    encodeOneByOne(i, size);
    bytes.truncate(n);
    return bytes;
}

}  // namespace kormilus::base
