#include <gtest/gtest.h>
#include <iconv.h>

#include <QString>
#include <map>

#include "base/cp1251.h"

namespace kormilus::base {
namespace {

// glibc's converter is the oracle: it decodes one byte to UTF-16LE, or fails.
std::optional<char16_t> iconvDecode(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    EXPECT_NE(cd, iconv_t(-1));
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1) || sizeof out - outLeft != 2) {
        return std::nullopt;
    }
    return char16_t(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
}

TEST(Cp1251Test, EveryByteDecodesAsIconvDoes) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::optional<char16_t> expected = iconvDecode(static_cast<unsigned char>(byte));
        const char16_t actual = cp1251ToUnicode(static_cast<unsigned char>(byte));
        if (byte == 0x98) {
            // Undefined in the code page: iconv refuses it, we keep it as U+0098.
            EXPECT_FALSE(expected.has_value());
            EXPECT_EQ(actual, 0x0098);
            continue;
        }
        ASSERT_TRUE(expected.has_value()) << byte;
        EXPECT_EQ(actual, *expected) << "byte " << byte;
    }
}

TEST(Cp1251Test, EveryByteSurvivesTheRoundTrip) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) all.append(static_cast<char>(byte));
    const QString text = decodeCp1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encodeCp1251(text), all);
}

TEST(Cp1251Test, EndMarkerAndCyrillic) {
    EXPECT_EQ(encodeCp1251(u"<Ґ>"), QByteArray("\x3C\xA5\x3E"));
    EXPECT_EQ(encodeCp1251(u"Борщ ёЁ №"), QByteArray("\xC1\xEE\xF0\xF9 \xB8\xA8 \xB9"));
    EXPECT_EQ(decodeCp1251(QByteArray("\xC1\xEE\xF0\xF9")), QStringLiteral("Борщ"));
}

TEST(Cp1251Test, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("€"), QByteArray("\x88")},               // in the code page
        {QStringLiteral("日本"), QByteArray("??")},              // two characters, two marks
        {QString::fromUtf8("a\U0001F600b"), QByteArray("a?b")},  // one character beyond 16 bits
        {QStringLiteral("ä"), QByteArray("?")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeCp1251(c.text), c.bytes) << c.text.toStdString();
    }
}

// Decoded piece by piece, a text is the same as decoded at once, and the
// pieces told of cover the bytes in order, each no longer than asked.
TEST(Cp1251Test, PieceByPieceDecodesAsAtOnce) {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i) bytes.append(char((i * 37) % 256));
    for (const qsizetype pieceSize : {1, 7, 16, 17, 999, 1000, 4096}) {
        SCOPED_TRACE(pieceSize);
        qsizetype covered = 0;
        const QString text = decodeCp1251(bytes, pieceSize, [&](QByteArrayView piece) {
            EXPECT_EQ(piece.data(), bytes.constData() + covered);
            EXPECT_LE(piece.size(), pieceSize);
            covered += piece.size();
        });
        EXPECT_EQ(covered, bytes.size());
        EXPECT_EQ(text, decodeCp1251(bytes));
    }
}

}  // namespace
}  // namespace kormilus::base

namespace kormilus::base {
namespace {

// Long texts are decoded in blocks; every length and position must give what
// the single bytes give.
TEST(Cp1251Test, LongTextsDecodeAsTheirSingleBytes) {
    QByteArray bytes;
    unsigned seed = 1;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly letters and ASCII, now and then a byte of 0x80..0xBF.
        const unsigned pick = (seed >> 16) % 64;
        bytes.append(char(pick == 0 ? 0x80 + (seed >> 8) % 64 : pick < 32 ? 0xC0 + pick : pick));
    }
    for (int start = 0; start < 20; ++start) {
        for (int length = 0; length + start <= bytes.size(); length += 7) {
            const QByteArrayView piece = QByteArrayView(bytes).sliced(start, length);
            const QString text = decodeCp1251(piece);
            ASSERT_EQ(text.size(), length);
            for (int i = 0; i < length; ++i) {
                ASSERT_EQ(text[i].unicode(), cp1251ToUnicode(static_cast<unsigned char>(piece[i])))
                    << start << " " << length << " " << i;
            }
        }
    }
}

}  // namespace
}  // namespace kormilus::base

namespace kormilus::base {
namespace {

// Long texts are encoded in blocks; every length and position must give the
// bytes that decode back to the text, with a mark for each character outside
// the code page (a pair, whole or cut, or a lone half) wherever it falls.
TEST(Cp1251Test, LongTextsEncodeAsTheirSingleCharacters) {
    std::map<char16_t, char> byteOf;
    for (int byte = 0; byte < 256; ++byte) byteOf[cp1251ToUnicode(uchar(byte))] = char(byte);
    QString text;
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly letters and ASCII, now and then another code page character,
        // one outside it or a pair.
        const unsigned pick = (seed >> 16) % 64;
        if (pick == 0) {
            text += QString::fromUtf8("\U0001F600");
        } else if (pick == 1) {
            text += QChar(u'日');
        } else {
            text += cp1251ToUnicode(uchar(pick == 2   ? 0x80 + (seed >> 8) % 64
                                          : pick < 32 ? 0xC0 + pick
                                                      : pick));
        }
    }
    for (int start = 0; start < 20; ++start) {
        for (int length = 0; length + start <= text.size(); length += 3) {
            const QStringView piece = QStringView(text).sliced(start, length);
            QByteArray expected;
            for (qsizetype i = 0; i < piece.size(); ++i) {
                const char16_t ch = piece[i].unicode();
                if (QChar::isHighSurrogate(ch) && i + 1 < piece.size() &&
                    QChar::isLowSurrogate(piece[i + 1].unicode())) {
                    ++i;
                }
                const auto found = byteOf.find(ch);
                expected += found != byteOf.end() ? found->second : '?';
            }
            ASSERT_EQ(encodeCp1251(piece), expected) << start << " " << length;
        }
    }
}

}  // namespace
}  // namespace kormilus::base
