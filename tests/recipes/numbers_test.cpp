/*
 * Table-driven checks of the number helpers: reading texts into optional doubles, rounding,
 * writing doubles back as text, filtering key codes and selecting a control's text. Reading comes
 * in two forms, a strict one for a single number with a decimal comma and a lenient one that sums
 * portions and also takes points. The formatting tests end in a round trip, feeding the written
 * text back to the strict reader. The last test replaces the real control by a recording fake, so
 * nothing here needs a window.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <limits>

#include "recipes/numbers.h"
#include "recipes/numeric_keys.h"
#include "support/print_to.h"

namespace kormilus::recipes {
namespace {

// An empty `expected` means the text must be refused, which differs from a text that reads as
// zero.
struct NumberCase {
    const char16_t* text;
    std::optional<double> expected;
};

// Takes the reader as a plain function pointer so that both readers share one loop. ASSERT_EQ
// returns from this helper only, so a wrong success or failure ends the table early, while a wrong
// value is reported and the loop goes on.
void expectNumbers(const std::vector<NumberCase>& cases,
                   std::optional<double> (*read)(QStringView)) {
    for (const NumberCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const std::optional<double> actual = read(text);
        // Must come before the values are compared: dereferencing an empty optional is undefined.
        ASSERT_EQ(actual.has_value(), c.expected.has_value()) << '"' << text.toStdString() << '"';
        if (c.expected) {
            // Exact equality on purpose, with no tolerance, so an error in the last bit shows.
            EXPECT_EQ(*actual, *c.expected) << '"' << text.toStdString() << '"';
        }
    }
}

TEST(ReadNumberTest, TheGrammarOfNumberTexts) {
    expectNumbers(
        {
            // The table of the record formats.
            {u"12,5", 12.5},
            {u" 7 ", 7},
            {u"-3", -3},
            {u",5", 0.5},
            {u"1E3", 1000},
            {u"12.5", std::nullopt},
            {u",", std::nullopt},
            {u"1,2,3", std::nullopt},
            {u"abc", std::nullopt},
            {u"", std::nullopt},
            // Further corners of the grammar.
            {u"   ", std::nullopt},
            {u"5,", 5},
            {u"+,5", 0.5},
            {u"  -0,25e+2  ", -25},
            {u"1e-2", 0.01},
            {u"007", 7},
            {u"0,000", 0},
            {u"-", std::nullopt},
            {u"+-1", std::nullopt},
            {u"1E", std::nullopt},
            {u"1E+", std::nullopt},
            {u",E3", std::nullopt},
            {u"1 000", std::nullopt},  // no digit grouping
            {u"1\u00a0000", std::nullopt},
            {u"1D3", std::nullopt},
            {u"\t1", std::nullopt},  // only the blank is a blank
            {u"1 E3", std::nullopt},
            {u"1E3,5", std::nullopt},
            {u"1e3e3", std::nullopt},
            {u"\u0661", std::nullopt},  // only the digits 0-9
            {u"1x", std::nullopt},
            {u"- 1", std::nullopt},
        },
        ReadNumber);
}

TEST(ReadNumberTest, ValuesAreExactlyRounded) {
    // The conversion must match the correctly rounded double, not a sum of
    // digit values that drifts in the last bit.
    EXPECT_EQ(*ReadNumber(u"0,1"), 0.1);
    EXPECT_EQ(*ReadNumber(u"2,675"), 2.675);
    EXPECT_EQ(*ReadNumber(u"123456789,123456789"), 123456789.123456789);
    // The largest finite double must still be read; the next test shows 1E309 being refused.
    EXPECT_EQ(*ReadNumber(u"1,7976931348623157E308"), std::numeric_limits<double>::max());
    EXPECT_EQ(*ReadNumber(u"4,9406564584124654E-324"), std::numeric_limits<double>::denorm_min());
    // Neither leading nor trailing zeros may cost precision or range: the digits here stand for
    // 1.234E-39, and the exponent 40 brings them to 12.34.
    EXPECT_EQ(*ReadNumber(u"0,000000000000000000000000000000000000001234E+40"), 12.34);
    EXPECT_EQ(*ReadNumber(u"12340000000000000000000000000000000000000E-40"), 1.234);
}

// Too large a number gives no value, but too small a one gives zero. Some exponents are too long
// even for a 64-bit integer, so the reader has to cope with them without wrapping around.
TEST(ReadNumberTest, OutOfRangeFailsAndUnderflowIsZero) {
    EXPECT_FALSE(ReadNumber(u"1E309"));
    EXPECT_FALSE(ReadNumber(u"-1E99999999999999999999999"));
    EXPECT_EQ(*ReadNumber(u"1E-400"), 0.0);
    // Checks the sign bit because -0.0 == 0.0, so EXPECT_EQ could not tell whether the minus
    // survived.
    EXPECT_TRUE(std::signbit(*ReadNumber(u"-1E-99999999999999999999")));
    // A zero mantissa wins over the huge exponent: the result is zero, not a range failure.
    EXPECT_EQ(*ReadNumber(u"0E99999999999999999999"), 0.0);
}

// Portions are split at a slash, a backslash or the exact marker <DR>, read one by one and added:
// 100\50/25 gives 100 + 50 + 25 = 175. An empty portion counts as 0, so the empty text is 0 here
// although ReadNumber refuses it. One unreadable portion fails the whole text.
TEST(StrToNumTest, PortionWeights) {
    expectNumbers(
        {
            {u"150", 150},
            {u"150/50", 200},
            {u"100\\50/25", 175},
            {u"2.5", 2.5},
            {u"2,5", 2.5},
            {u"1.5/1,5", 3},
            {u"150/", 150},
            {u"/", 0},
            {u"", 0},
            {u"150<DR>50", 200},
            {u",", std::nullopt},
            {u"1,2,3", std::nullopt},
            {u"1.2.3", std::nullopt},  // points turn into commas: two commas
            {u"150/abc", std::nullopt},
            {u"150<dr>50", std::nullopt},  // the marker is compared exactly
            {u"//\\", 0},
            {u" 100 / 50 ", 150},
        },
        StrToNum);
}

// Rounding looks at the decimal digits, not at the binary value. The double 0.15 lies slightly
// below 0.15, so judging the stored value would give 0.1, where 0.2 is expected.
TEST(RoundingTest, HalvesAwayFromZeroOnTheDecimalForm) {
    struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {8.5, 0, 9},
        {-8.5, 0, -9},
        {8.4999, 0, 8},
        {0.05, 1, 0.1},
        {0.15, 1, 0.2},
        {0.25, 1, 0.3},
        {-0.15, 1, -0.2},
        {2.45, 1, 2.5},
        {9.95, 1, 10},
        {99.5, 0, 100},
        {0.049, 1, 0},
        {1e20, 0, 1e20},
        {0.5, 0, 1},
        {0.4, 0, 0},
        {1e-20, 0, 0},
        // 12.5 a rounding noise below: its decimal form of 15 digits is 12,5.
        {12.499999999999998, 0, 13},
        // Whole numbers stay exactly as they are, beyond 15 digits too.
        {1234567890123456789.0, 0, 1234567890123456789.0},
    };
    for (const auto& c : cases) {
        // The result must be the same double as the literal: 3 * 0.1 is not equal to 0.3, so
        // scaling back by a step of 0.1 would fail here.
        EXPECT_EQ(roundHalfAwayFromZero(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals;
    }
}

// Display text has a fixed number of decimals, never an exponent in these cases, and no minus on a
// value that rounds to zero: -0.04 becomes 0,0.
TEST(FormatDisplayTest, PatternsOneDecimalAndWhole) {
    struct {
        double value;
        const char16_t* oneDecimal;
        const char16_t* whole;
    } cases[] = {
        {10, u"10,0", u"10"},
        {202.1, u"202,1", u"202"},
        {0.05, u"0,1", u"0"},
        {0.15, u"0,2", u"0"},
        {8.5, u"8,5", u"9"},
        {9.96, u"10,0", u"10"},
        {-3.25, u"-3,3", u"-3"},
        {-0.04, u"0,0", u"0"},
        {0, u"0,0", u"0"},
        {1234567.25, u"1234567,3", u"1234567"},  // no grouping
        {1e20, u"100000000000000000000,0", u"100000000000000000000"},
        {0.000001, u"0,0", u"0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDisplay(c.value, DisplayPattern::kOneDecimal),
                  QString::fromUtf16(c.oneDecimal))
            << c.value;
        EXPECT_EQ(formatDisplay(c.value, DisplayPattern::kWhole), QString::fromUtf16(c.whole))
            << c.value;
    }
    // Infinity and NaN give an empty text. QString compares null and empty as equal, so either
    // would pass.
    EXPECT_EQ(formatDisplay(std::numeric_limits<double>::infinity(), DisplayPattern::kWhole),
              QString());
    EXPECT_EQ(formatDisplay(std::nan(""), DisplayPattern::kOneDecimal), QString());
}

// Entry text keeps up to 15 significant digits and drops trailing zeros. It changes to an exponent
// of at least two digits at 1E+15 and for small values such as 1E-05, while 0,0001 stays plain.
TEST(FormatEntryNumberTest, PlainDecimalWithComma) {
    struct {
        double value;
        const char16_t* text;
    } cases[] = {
        {18.75, u"18,75"},
        {150, u"150"},
        {-2.5, u"-2,5"},
        {0, u"0"},
        {-0.0, u"0"},
        {0.1 + 0.2, u"0,3"},  // 15 significant digits hide the binary noise
        {1.0 / 3, u"0,333333333333333"},
        {123456789012345, u"123456789012345"},
        {0.0001, u"0,0001"},
        {1e15, u"1E+15"},
        {1.5e20, u"1,5E+20"},
        {1e-5, u"1E-05"},
        {-2.25e-300, u"-2,25E-300"},
    };
    for (const auto& c : cases) {
        const QString text = formatEntryNumber(c.value);
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << c.value;
        const std::optional<double> back = ReadNumber(text);
        ASSERT_TRUE(back) << text.toStdString();
        // Cutting to 15 digits shifts a value by at most 5e-15 of its size, hence the relative
        // limit of 6e-15. For zero the limit is 0, so the way back must be exact.
        EXPECT_NEAR(*back, c.value, std::fabs(c.value) * 6e-15) << text.toStdString();
    }
    EXPECT_EQ(formatEntryNumber(std::numeric_limits<double>::infinity()), QString());
}

// Digits, the comma and the listed control codes pass in both modes, Escape does not, and only the
// two slashes depend on the flag. The code 256 + '7' has the low byte of a digit, so it would slip
// through if the filter narrowed codes to eight bits.
TEST(NumericKeyFilterTest, SeparatorsAllowedAndNot) {
    // Copy, paste and cut are the codes of Ctrl+C, Ctrl+V and Ctrl+X: the place of the letter in
    // the alphabet.
    const int backspace = 8, tab = 9, enter = 13, copy = 3, paste = 22, cut = 24, escape = 27;
    const int cyrillicA = 0xE0;  // "а"
    struct {
        int code;
        bool withSeparators;
        bool withoutSeparators;
    } cases[] = {
        {'7', true, true},         {'0', true, true},   {'9', true, true},
        {',', true, true},         {'/', true, false},  {'\\', true, false},
        {backspace, true, true},   {tab, true, true},   {enter, true, true},
        {copy, true, true},        {paste, true, true}, {cut, true, true},
        {1, true, true},           {26, true, true},    {0, true, true},
        {escape, false, false},    {'.', false, false}, {'-', false, false},
        {' ', false, false},       {'+', false, false}, {'E', false, false},
        {cyrillicA, false, false}, {127, false, false}, {0xA0, false, false},
        {256 + '7', false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumericKeyFilter(c.code, true), c.withSeparators) << c.code;
        EXPECT_EQ(NumericKeyFilter(c.code, false), c.withoutSeparators) << c.code;
    }
}

// Reports a fixed kind and length and records selection requests instead of carrying them out.
class FakeControl : public FocusedControl {
public:
    FakeControl(bool textBox, qsizetype length) : m_textBox(textBox), m_length(length) {}
    bool isTextBox() const override { return m_textBox; }
    qsizetype textLength() const override { return m_length; }
    void setSelection(qsizetype start, qsizetype length) override {
        selections.push_back({start, length});
    }
    // Pairs of start and length, not start and end, in the order of the calls.
    std::vector<std::pair<qsizetype, qsizetype>> selections;

private:
    bool m_textBox;
    qsizetype m_length;
};

TEST(SelectAllTextTest, OnlyATextBoxIsSelected) {
    FakeControl box(true, 7);
    SelectAllText(&box);
    // Has to stop the test on failure, since the next line indexes the first element.
    ASSERT_EQ(box.selections.size(), 1u);
    EXPECT_EQ(box.selections[0], std::make_pair(qsizetype(0), qsizetype(7)));

    FakeControl list(false, 5);
    SelectAllText(&list);
    EXPECT_TRUE(list.selections.empty());

    // No result to compare: the test passes if the call returns without touching the null pointer.
    SelectAllText(nullptr);  // nothing has the focus
}

}  // namespace
}  // namespace kormilus::recipes
