#pragma once

#include <QString>

namespace kormilus::link {

// The kinds of server reply, in the order in which a reply is tested.
enum class ReplyKind {
    Message,          // "$Mess="
    Bases,            // "$BB="
    Composition,      // "$HSDishes="
    Dishes,           // "$Dishes="
    NoNormsDatabase,  // the whole message is "$No_Fiz_NormDB"
    ManNorms,         // "$Man_Norm="
    GirlNorms,        // "$Girl_Norm="
    Unknown,          // anything else; the payload is the whole message
};

struct RoutedReply {
    ReplyKind kind = ReplyKind::Unknown;
    QString payload;
};

// A message's kind is told by this many of its first characters: the kind of
// that head is the kind of the whole message.
inline constexpr qsizetype kReplyKindHeadChars = 16;

// What the start of a message tells: its kind and the length of its prefix
// (none for an unknown message), which the payload follows.
struct ReplyHead {
    ReplyKind kind = ReplyKind::Unknown;
    qsizetype prefixChars = 0;
};

// Tells one complete message (without its marker), or its head, by its prefix.
// The first test that matches wins; letter case does not matter.
ReplyHead ClassifyReply(QStringView message);

// The message as a reply of the kind its head told: the payload is the message
// without the prefix. Taking the message by value lets the caller move it in,
// so that even a message of many megabytes is not copied.
RoutedReply RoutedAs(const ReplyHead& head, QString message);

// ClassifyReply, then RoutedAs.
RoutedReply RouteServerReply(QString message);

}  // namespace kormilus::link
