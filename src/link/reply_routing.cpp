#include "link/reply_routing.h"

#include <algorithm>
#include <array>

#include "base/protocol.h"

namespace kormilus::link {
namespace {

struct PrefixRule {
    QStringView prefix;
    ReplyKind kind;
    bool wholeMessage;
};

constexpr std::array<PrefixRule, 7> kRules = {{
    {base::kReplyMessage, ReplyKind::Message, false},
    {base::kReplyBases, ReplyKind::Bases, false},
    {base::kReplyComposition, ReplyKind::Composition, false},
    {base::kReplyDishes, ReplyKind::Dishes, false},
    {base::kReplyNoNormsDatabase, ReplyKind::NoNormsDatabase, true},
    {base::kReplyManNorms, ReplyKind::ManNorms, false},
    {base::kReplyGirlNorms, ReplyKind::GirlNorms, false},
}};

char16_t asciiUpper(char16_t ch) { return ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch; }

// The replies are compared upper-cased. The prefixes are ASCII, and no other
// character that Windows-1251 can carry upper-cases to an ASCII letter, so
// upper-casing the ASCII letters alone gives the same answer.
// A head one longer than every prefix holds each prefix rule's answer, and
// tells a whole-message rule's message from a longer one.
static_assert(std::all_of(kRules.begin(), kRules.end(), [](const PrefixRule& rule) {
    return rule.prefix.size() < kReplyKindHeadChars;
}));

bool startsWithUpperCased(QStringView text, QStringView prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (asciiUpper(text[i].unicode()) != asciiUpper(prefix[i].unicode())) {
            return false;
        }
    }
    return true;
}

bool matches(const PrefixRule& rule, QStringView message) {
    return rule.wholeMessage
               ? message.size() == rule.prefix.size() && startsWithUpperCased(message, rule.prefix)
               : startsWithUpperCased(message, rule.prefix);
}

}  // namespace

ReplyHead ClassifyReply(QStringView message) {
    for (const PrefixRule& rule : kRules) {
        if (matches(rule, message)) return {rule.kind, rule.prefix.size()};
    }
    return {};
}

RoutedReply RoutedAs(const ReplyHead& head, QString message) {
    // Removing from the front of an unshared string moves no characters.
    if (head.prefixChars > 0) message.remove(0, head.prefixChars);
    return {head.kind, std::move(message)};
}

RoutedReply RouteServerReply(QString message) {
    const ReplyHead head = ClassifyReply(message);
    return RoutedAs(head, std::move(message));
}

}  // namespace kormilus::link
