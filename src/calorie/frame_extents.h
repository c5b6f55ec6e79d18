#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSize>
#include <optional>

class QWidget;

namespace kormilus::calorie {

// The frame a window manager gives a top-level window, as it announces it on
// the window (X11: the _NET_FRAME_EXTENTS property). Qt learns a new frame only
// with the next configure event of the window, and a window manager may
// announce the frame after that event (openbox does so when it maximizes), so
// Qt's frameGeometry() can stay stale until the window moves again. This reads
// the announcement itself and reports every change of it.
//
// Elsewhere (another platform, no window manager, not yet framed) frame()
// is empty and changed() never comes.
class FrameExtents : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit FrameExtents(QWidget& window);
    ~FrameExtents() override;

    // Width: left + right, height: top + bottom, in device pixels.
    std::optional<QSize> frame() const { return m_frame; }
    // Reads the announcement anew (the window's native window may be new).
    void refresh();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed();

private:
    QWidget& m_window;
    std::optional<QSize> m_frame;
    quint32 m_atom = 0;
};

}  // namespace kormilus::calorie
