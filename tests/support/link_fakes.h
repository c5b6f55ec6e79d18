#pragma once

// Fakes for the server link's cores: a socket driven by the test, and one
// journal that stands for the main window (log, connection controls, tray
// items) and the calorie side, so that tests see the order of everything.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

#include "base/cp1251.h"
#include "base/services.h"
#include "link/connection_controller.h"
#include "link/socket.h"
#include "support/print_to.h"
#include "support/recorders.h"

namespace kormilus::testing {

// A socket whose events the test raises itself.
class FakeSocket : public link::Socket {
public:
    void Connect(const QString& host, const QString& port) override {
        calls << QStringLiteral("Connect %1 %2").arg(host, port);
        state = link::kStateConnecting;
    }
    void Close() override {
        calls << QStringLiteral("Close");
        state = link::kStateClosed;
    }
    link::SendResult SendData(const QString& text) override {
        if (sendResult.ok()) {
            sent << text;
        }
        return sendResult;
    }
    QByteArray GetData() override { return std::exchange(waiting, QByteArray()); }
    int State() const override { return state; }
    QString LocalIP() const override { return localIp; }

    // Data arrives: it waits in the socket and DataArrival is raised.
    void arrive(QByteArrayView bytes) {
        waiting.append(bytes);
        if (events() != nullptr) {
            events()->onDataArrival(waiting.size());
        }
    }
    link::SocketEvents* sink() const { return events(); }

    QStringList calls;
    QStringList sent;
    QByteArray waiting;
    link::SendResult sendResult;
    int state = link::kStateClosed;
    QString localIp = QStringLiteral("192.168.7.21");
};

// Everything the link touches outside itself, written into one journal.
class Journal : public base::ServerLog,
                public RecordingReplies,
                public link::ConnectionView,
                public base::TrayMenuItems {
public:
    Journal() : RecordingReplies(entries) {}

    void AddToLog(const QString& line) override {
        log << line;
        entries << QStringLiteral("log:") + line;
    }
    void form_Bases_Bl(const QString& payload) override {
        bases << payload;
        RecordingReplies::form_Bases_Bl(payload);
    }

    QString serverAddress() const override { return address; }
    QString serverPort() const override { return port; }
    void setServerAddress(const QString& text) override { address = text; }
    void setConnectEnabled(bool enabled) override { cCon = enabled; }
    void setDisconnectEnabled(bool enabled) override { cDisCon = enabled; }
    void EnableMenuItem(int index, bool enabled) override {
        if (index == base::kMenuItemOn) itemOn = enabled;
        if (index == base::kMenuItemOff) itemOff = enabled;
    }

    // cCon, cDisCon, item 4, item 5 as "1" or "0", e.g. "0101".
    QString controls() const {
        return QString::number(int(cCon)) + QString::number(int(cDisCon)) +
               QString::number(int(itemOn)) + QString::number(int(itemOff));
    }

    QStringList entries;
    QStringList log;
    QStringList bases;
    QString address = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("400");
    bool cCon = true;
    bool cDisCon = true;
    bool itemOn = true;
    bool itemOff = true;
};

inline QByteArray wire(const QString& text) { return base::encodeCp1251(text); }

// Runs a real event loop, as a modal box does, until done() or the time limit.
inline bool spinUntil(const std::function<bool()>& done, int limitMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > limitMs) {
            loop.quit();
        }
    });
    tick.start();
    if (!done()) {
        loop.exec();
    }
    return done();
}

// Runs the event loop for a while, to show that nothing more happens.
inline void spinFor(int ms) {
    spinUntil([] { return false; }, ms);
}

}  // namespace kormilus::testing
