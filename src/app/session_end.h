#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace kormilus::main_window {
class fFeat;
}

namespace kormilus::app {

// Notices the end of the session the program runs in and ends the program
// then: the session manager's quit request (at log-off it asks the program to
// save, then to quit), SIGTERM, SIGHUP and SIGINT (unless started with one
// of them ignored), and the X server going away. Nobody is there to answer a question at such a
// time, so the end given here must ask none. One at a time in a program.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(std::function<void()> end, QObject* parent = nullptr);
    ~SessionEnd() override;

protected:
    // Sees every event of the program, most of them made inside Qt's own
    // libraries, whose types the undefined-behaviour checker cannot always
    // tell (with no descriptor left it cannot read the memory map).
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endOnce();

    std::function<void()> m_end;
    std::unique_ptr<QSocketNotifier> m_signals;
    std::vector<int> m_caught;  // the signals handled here
    bool m_ended = false;
};

// The end of the program for a session that ends, at once and quietly: no
// question, the tray icon removed and every window gone. The settings are in
// their file already: each is written there when it changes. From inside an
// open box (its own event loop) the process ends right there, so that nothing
// waiting behind the box runs on.
void endWithSession(main_window::fFeat& feat);

}  // namespace kormilus::app
