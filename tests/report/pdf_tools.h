#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kormilus::testing {

// Runs one of the poppler tools (pdftotext, pdfinfo, pdftoppm) and gives its
// standard output; empty when the tool is missing or failed.
inline QString runTool(const QString& program, const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(30000);
    const bool success =
        finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok) *ok = success;
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline bool haveTool(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace kormilus::testing
