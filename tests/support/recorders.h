#pragma once

#include <QStringList>

#include "base/services.h"

namespace kormilus::testing {

// Records every log line.
class RecordingLog : public base::ServerLog {
public:
    void AddToLog(const QString& line) override { lines << line; }
    QStringList lines;
};

// Records every command instead of sending it.
class RecordingSender : public base::CommandSender {
public:
    void SendCommand(const QString& command) override { commands << command; }
    QStringList commands;
};

// Records every reply routed to the calorie side as "bases:<payload>",
// "dishes:<payload>", "composition:<record>" or "norms:<payload>": into its own
// list, or into a journal it shares with other recorders, so that a test sees
// the order of everything.
class RecordingReplies : public base::ReplyTarget {
public:
    RecordingReplies() : m_journal(replies) {}
    explicit RecordingReplies(QStringList& journal) : m_journal(journal) {}
    RecordingReplies(const RecordingReplies&) = delete;
    RecordingReplies& operator=(const RecordingReplies&) = delete;

    void form_Bases_Bl(const QString& payload) override {
        m_journal << QStringLiteral("bases:") + payload;
    }
    void Fill_Dishes(const QString& payload) override {
        m_journal << QStringLiteral("dishes:") + payload;
    }
    void receiveComposition(const QString& record) override {
        m_journal << QStringLiteral("composition:") + record;
    }
    void receiveNorms(const QString& payload) override {
        m_journal << QStringLiteral("norms:") + payload;
    }

    QStringList replies;  // when no journal was given

private:
    QStringList& m_journal;
};

// Records what the calorie side asks of the main window.
class RecordingMainWindow : public base::MainWindowControl {
public:
    void setUnloadQuestion(bool ask) override { calls << (ask ? "ask" : "no question"); }
    void closeMainWindow() override { calls << "close"; }
    QStringList calls;
};

}  // namespace kormilus::testing
