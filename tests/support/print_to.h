#pragma once

// Readable Qt values in failure messages. GoogleTest finds these by argument-
// dependent lookup, so they stand in the global namespace, as Qt's types do.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

#include "base/twips.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (const QString& text : list) {
        PrintTo(text, os);
        *os << ", ";
    }
    *os << '}';
}

namespace kormilus::base {

// Found by the test framework through the argument's namespace.
template <class T>
void PrintTo(const BasicTwipsRect<T>& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << "}";
}

}  // namespace kormilus::base
