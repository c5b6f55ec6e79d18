#include "recipes/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "recipes/text_split.h"

namespace kormilus::recipes {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A value 0.<digits> x 10^exponent with a non-zero first digit: the decimal
// form both directions work on.
struct Decimal {
    bool negative = false;
    std::string digits;  // empty for zero
    std::int64_t exponent = 0;
};

// The value's decimal form of 15 significant digits.
Decimal toDecimal15(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0) return d;
    char buffer[64];
    // d.dddddddddddddde[+-]x
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 14);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') d.digits += text[i];
    }
    d.exponent = std::stoll(text.substr(e + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds the decimal form to the given number of decimals, halves away from zero.
Decimal roundDecimal(Decimal d, int decimals) {
    if (d.digits.empty()) return d;
    const std::int64_t keep = d.exponent + decimals;  // digits before the cut
    if (keep >= static_cast<std::int64_t>(d.digits.size())) return d;
    if (keep < 0) {
        d.digits.clear();
        return d;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

double decimalToDouble(const Decimal& d) {
    if (d.digits.empty()) return d.negative ? -0.0 : 0.0;
    const std::string text = "0." + d.digits + "e" + std::to_string(d.exponent);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return d.negative ? -value : value;
}

}  // namespace

std::optional<double> ReadNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Significant digits without leading zeros, and the decimal exponent of the
    // value 0.<digits> x 10^exponent.
    std::string digits;
    std::int64_t exponent = 0;
    bool anyDigit = false;
    bool comma = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (digits.empty() && c == u'0') {
                if (comma) --exponent;  // a zero after the comma before any other digit
                continue;
            }
            digits += static_cast<char>(c.unicode());
            if (!comma) ++exponent;
        } else if (c == u',' && !comma) {
            comma = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        if (i >= n || !isDigit(text[i])) return std::nullopt;
        // Saturates far beyond any double: the value is then out of range anyway.
        std::int64_t written = 0;
        for (; i < n && isDigit(text[i]); ++i) {
            if (written < 1'000'000'000'000LL) written = written * 10 + (text[i].unicode() - u'0');
        }
        exponent += expNegative ? -written : written;
    }
    while (i < n && text[i] == u' ') ++i;
    if (i != n) return std::nullopt;

    if (digits.empty()) return negative ? -0.0 : 0.0;
    // 0.<digits> x 10^exponent lies in [10^(exponent-1), 10^exponent).
    if (exponent > 310) return std::nullopt;            // beyond the largest double
    if (exponent < -330) return negative ? -0.0 : 0.0;  // below the smallest
    const std::string c = "0." + digits + "e" + std::to_string(exponent);
    double value = 0.0;
    const auto result = std::from_chars(c.data(), c.data() + c.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (exponent > 0) return std::nullopt;
        value = 0.0;
    } else if (result.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> StrToNum(QStringView text) {
    QString joined = text.toString();
    joined.replace(u'/', base::kSepDR);
    joined.replace(u'\\', base::kSepDR);
    double sum = 0.0;
    for (QString& addend : splitText(joined, base::kSepDR)) {
        if (addend.isEmpty()) continue;
        addend.replace(u'.', u',');
        const std::optional<double> value = ReadNumber(addend);
        if (!value) return std::nullopt;
        sum += *value;
    }
    // A sum too large to hold fails as a single addend too large would.
    if (!std::isfinite(sum)) return std::nullopt;
    return sum;
}

double roundHalfAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    // A whole number needs no rounding; its 15-digit form would lose digits.
    if (decimals >= 0 && std::trunc(value) == value) return value;
    return decimalToDouble(roundDecimal(toDecimal15(value), decimals));
}

QString formatDisplay(double value, DisplayPattern pattern) {
    if (!std::isfinite(value)) return QString();
    const int decimals = pattern == DisplayPattern::kOneDecimal ? 1 : 0;
    const Decimal d = roundDecimal(toDecimal15(value), decimals);
    // Digit k of the rounded value, counted so that k = 0 is the units digit.
    auto digitAt = [&d](std::int64_t k) -> char {
        const std::int64_t index = d.exponent - 1 - k;
        if (index < 0 || index >= static_cast<std::int64_t>(d.digits.size())) return '0';
        return d.digits[static_cast<std::size_t>(index)];
    };
    QString text;
    if (d.negative && !d.digits.empty()) text += u'-';
    for (std::int64_t k = std::max<std::int64_t>(d.exponent - 1, 0); k >= 0; --k) {
        text += QChar(char16_t(digitAt(k)));
    }
    if (decimals > 0) {
        text += u',';
        for (int k = 1; k <= decimals; ++k) text += QChar(char16_t(digitAt(-k)));
    }
    return text;
}

QString formatEntryNumber(double value) {
    if (!std::isfinite(value)) return QString();
    if (value == 0.0) return QStringLiteral("0");
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    text.replace(u'.', u',');
    text.replace(u'e', u'E');
    return text;
}

}  // namespace kormilus::recipes
