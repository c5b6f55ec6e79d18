// ReadNumber and StrToNum on any text: no crash, and every number read comes
// back from its own entry text and display patterns.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/cp1251.h"
#include "recipes/numbers.h"

using namespace kormilus;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        base::decodeCp1251(QByteArrayView(reinterpret_cast<const char*>(data), size));

    if (const std::optional<double> value = recipes::ReadNumber(text)) {
        if (!std::isfinite(*value)) __builtin_trap();
        const QString entry = recipes::formatEntryNumber(*value);
        const std::optional<double> back = recipes::ReadNumber(entry);
        if (!back) __builtin_trap();
        if (std::fabs(*back - *value) > std::fabs(*value) * 6e-15) __builtin_trap();
        for (auto pattern :
             {recipes::DisplayPattern::kOneDecimal, recipes::DisplayPattern::kWhole}) {
            const std::optional<double> shown =
                recipes::ReadNumber(recipes::formatDisplay(*value, pattern));
            if (!shown) __builtin_trap();
            // Rounded to at most one unit of the last place shown (or 15 digits).
            const double unit = pattern == recipes::DisplayPattern::kWhole ? 1.0 : 0.1;
            if (std::fabs(*shown - *value) > unit * 0.5000001 + std::fabs(*value) * 1e-14) {
                __builtin_trap();
            }
        }
        const double rounded = recipes::roundHalfAwayFromZero(*value);
        if (rounded != std::trunc(rounded)) __builtin_trap();
    }

    if (const std::optional<double> weight = recipes::StrToNum(text)) {
        if (!std::isfinite(*weight)) __builtin_trap();
    }
    return 0;
}
