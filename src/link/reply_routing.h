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

// Tells one complete message (without its marker) by its prefix. The first test
// that matches wins; letter case does not matter; the payload is the message
// without the matched prefix. Taking the message by value lets the caller move it
// in, so that even a message of many megabytes is not copied.
RoutedReply RouteServerReply(QString message);

// A message's kind is told by this many of its first characters: the kind of
// that head is the kind of the whole message.
inline constexpr qsizetype kReplyKindHeadChars = 16;

// The kind RouteServerReply gives the message (or its head), without the payload.
ReplyKind ReplyKindOf(QStringView message);

}  // namespace kormilus::link
