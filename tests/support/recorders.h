#pragma once

#include <QStringList>

#include "link/base/services.h"

namespace kormilus::testing {

// Records every log line.
class RecordingLog : public link::ServerLog {
public:
    void AddToLog(const QString& line) override { lines << line; }
    QStringList lines;
};

// Records every command instead of sending it.
class RecordingSender : public link::CommandSender {
public:
    void SendCommand(const QString& command) override { commands << command; }
    QStringList commands;
};

}  // namespace kormilus::testing
