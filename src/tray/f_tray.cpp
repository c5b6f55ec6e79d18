#include "tray/f_tray.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/cp1251.h"

namespace kormilus::tray {
namespace {

// szTip holds the text in the system's ANSI code page, then a NUL.
std::array<char, 64> tipField(const QString& text) {
    std::array<char, 64> field{};
    const QByteArray bytes = base::encodeCp1251(text).left(kMaxTipBytes);
    std::copy(bytes.cbegin(), bytes.cend(), field.begin());
    return field;
}

// A number, or a text that reads as one (in the user's locale, or with the
// point), becomes an index rounded to a whole number, halves to even as the
// product's conversion does. Anything else is no number.
std::optional<qint64> numberOf(const QVariant& value) {
    double number = 0;
    bool ok = false;
    switch (value.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            const QString text = value.toString();
            number = QLocale().toDouble(text, &ok);
            if (!ok) number = QLocale::c().toDouble(text, &ok);
            break;
        }
        case QMetaType::Bool:
            return std::nullopt;
        default:
            if (value.canConvert<double>()) number = value.toDouble(&ok);
            break;
    }
    if (!ok || !std::isfinite(number)) return std::nullopt;
    const double rounded = std::nearbyint(number);  // the default mode rounds halves to even
    if (rounded < double(std::numeric_limits<qint32>::min()) ||
        rounded > double(std::numeric_limits<qint32>::max())) {
        return qint64(0);  // out of the 32-bit range: no item has it
    }
    return qint64(rounded);
}

}  // namespace

std::optional<MouseEvent> mouseEventFor(quint32 mouseMessage) {
    switch (mouseMessage) {
        case WM_MOUSEMOVE:
            return MouseEvent{MouseEvent::Move, 0};
        case WM_LBUTTONDOWN:
            return MouseEvent{MouseEvent::Down, 1};
        case WM_LBUTTONUP:
            return MouseEvent{MouseEvent::Up, 1};
        case WM_LBUTTONDBLCLK:
            return MouseEvent{MouseEvent::DoubleClick, 1};
        case WM_RBUTTONDOWN:
            return MouseEvent{MouseEvent::Down, 2};
        case WM_RBUTTONUP:
            return MouseEvent{MouseEvent::Up, 2};
        case WM_RBUTTONDBLCLK:
            return MouseEvent{MouseEvent::DoubleClick, 2};
        default:
            return std::nullopt;
    }
}

fTray::fTray(TrayPlatform& platform, TrayEvents* events) : m_platform(platform), m_events(events) {
    m_platform.setNotificationSink(this);
}

fTray::~fTray() {
    Unload();
    m_platform.setNotificationSink(nullptr);
}

void fTray::Initialise(quint32 hWndOwner) {
    if (m_loaded || m_cM) return;
    m_hWndOwner = hWndOwner;
    const quint32 ownIcon = m_platform.hiddenWindowIcon();
    m_record.cbSize = sizeof(NotifyIconData);
    m_record.hWnd = m_platform.hiddenWindow();
    m_record.uID = ownIcon;
    m_record.hIcon = ownIcon;
    m_record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_record.uCallbackMessage = WM_MOUSEMOVE;
    m_record.szTip = tipField(m_platform.applicationDescription());
    // Before the icon is added: the host it goes to decides the road.
    m_road = menuRoadFor(m_platform.trayHost());
    m_loaded = true;
    send(NIM_ADD);
    m_cM = m_platform.createPopupMenu();
    m_cM->setOwnerWindow(m_hWndOwner);
}

QString fTray::ToolTip() const {
    const auto end = std::find(m_record.szTip.cbegin(), m_record.szTip.cend(), '\0');
    return base::decodeCp1251(
        QByteArrayView(m_record.szTip.data(), std::distance(m_record.szTip.cbegin(), end)));
}

void fTray::setToolTip(const QString& sTip) {
    // Compared as the record would hold it: a text that only differs past the
    // 63 bytes that fit changes nothing on the screen either.
    const std::array<char, 64> field = tipField(sTip);
    if (field == m_record.szTip) return;
    m_record.szTip = field;
    m_record.uFlags = NIF_TIP;
    send(NIM_MODIFY);
}

void fTray::setIconHandle(quint32 hIcon) {
    if (hIcon == m_record.hIcon) return;
    m_record.hIcon = hIcon;
    m_record.uFlags = NIF_ICON;  // uID keeps its first value, so the shell still finds the icon
    send(NIM_MODIFY);
}

void fTray::setImageList(const QVariant& ils) {
    if (m_cM) m_cM->setImageList(ils);
}

int fTray::AddMenuItem(const QString& sCaption, const QString& sKey, bool bDefault,
                       qint32 lItemData, qint32 lParentIndex, qint32 lIconIndex, bool bChecked,
                       bool bEnabled) {
    if (!m_cM) return 0;
    const int index = m_cM->addItem(sCaption, QString(), lItemData, lParentIndex, lIconIndex,
                                    bChecked, bEnabled, sKey);
    if (index < 1) return 0;
    if (bDefault) m_cM->setItemDefault(index, true);
    return index;
}

void fTray::EnableMenuItem(int lIndex, bool bState) {
    if (!isValidIndex(lIndex)) throw TrayError("EnableMenuItem: no item with this index");
    m_cM->setItemEnabled(lIndex, bState);
}

void fTray::RemoveMenuItem(int iIndex) {
    if (!isValidIndex(iIndex)) throw TrayError("RemoveMenuItem: no item with this index");
    m_cM->removeItem(iIndex);
}

bool fTray::Default(const QVariant& vKey) const {
    const int index = indexOf(vKey);
    if (!isValidIndex(index)) throw TrayError("Default: no item with this index or key");
    return m_cM->itemDefault(index);
}

void fTray::setDefault(const QVariant& vKey, bool value) {
    const int index = indexOf(vKey);
    if (!isValidIndex(index)) throw TrayError("Default: no item with this index or key");
    m_cM->setItemDefault(index, value);
}

bool fTray::Checked(const QVariant& vKey) const {
    const int index = indexOf(vKey);
    if (!isValidIndex(index)) throw TrayError("Checked: no item with this index or key");
    return m_cM->itemChecked(index);
}

void fTray::setChecked(const QVariant& vKey, bool value) {
    const int index = indexOf(vKey);
    if (!isValidIndex(index)) throw TrayError("Checked: no item with this index or key");
    m_cM->setItemChecked(index, value);
}

void fTray::ShowMenu() {
    if (!m_cM) return;
    if (m_road == MenuRoad::HostDraws) {
        if (m_hostMenuOpening) return;
        const CursorPoint at = m_platform.GetCursorPos();
        m_cM->popUp(at.x, at.y);
        return;
    }
    // The menu closes when the user clicks elsewhere only while the hidden
    // window is in the foreground.
    m_platform.SetForegroundWindow(m_record.hWnd);
    showAndReport(m_platform.GetCursorPos());
}

void fTray::ShowMenuAt(CursorPoint at) {
    if (!m_cM || m_showing) return;
    if (m_road == MenuRoad::HostDraws) {
        m_cM->popUp(at.x, at.y);
        return;
    }
    // Opened from a window that has the keyboard: the hidden window is not
    // brought forward, so the focus comes back to that window.
    showAndReport(at);
}

void fTray::showAndReport(CursorPoint at) {
    // The menu runs a nested event loop; should the owner unload the component
    // meanwhile, the menu is released only after it has returned.
    PopupMenu* const menu = m_cM.get();
    m_showing = true;
    const int chosen = menu->show(at.x, at.y, 0, true);
    m_showing = false;
    m_retiredMenu.reset();
    if (chosen <= 0 || !m_cM) return;
    const QString key = m_cM->itemKey(chosen);
    // The owner's handler may unload the component; nothing here touches the
    // menu after this call.
    if (m_events) m_events->MenuClick(chosen, key);
}

void fTray::Unload() {
    if (m_loaded) {
        send(NIM_DELETE);
        m_loaded = false;
    }
    if (m_showing) {
        m_retiredMenu = std::move(m_cM);
    } else {
        m_cM.reset();
    }
}

void fTray::onTrayNotification(quint32 mouseMessage) {
    if (!m_loaded || !m_events) return;
    const std::optional<MouseEvent> event = mouseEventFor(mouseMessage);
    if (!event) return;
    switch (event->kind) {
        case MouseEvent::Down:
            m_events->SysTrayMouseDown(event->button);
            break;
        case MouseEvent::Up:
            m_events->SysTrayMouseUp(event->button);
            break;
        case MouseEvent::Move:
            m_events->SysTrayMouseMove();
            break;
        case MouseEvent::DoubleClick:
            m_events->SysTrayDoubleClick(event->button);
            break;
    }
}

void fTray::onMenuOpening() {
    if (m_road != MenuRoad::HostDraws) return;
    // The right click that opened the host's menu; the owner's mouse-down sets
    // the items' states while the host is still asking for them.
    m_hostMenuOpening = true;
    onTrayNotification(WM_RBUTTONDOWN);
    onTrayNotification(WM_RBUTTONUP);
    m_hostMenuOpening = false;
}

void fTray::onMenuChosen(int index) {
    if (m_road != MenuRoad::HostDraws || !m_loaded || !m_events || !isValidIndex(index)) return;
    const QString key = m_cM->itemKey(index);
    m_events->MenuClick(index, key);
}

void fTray::onHostChanged() {
    if (m_loaded) m_road = menuRoadFor(m_platform.trayHost());
}

int fTray::itemCount() const { return m_cM ? m_cM->itemCount() : 0; }

bool fTray::isValidIndex(qint64 index) const { return index >= 1 && index <= itemCount(); }

int fTray::indexOf(const QVariant& vKey) const {
    if (const std::optional<qint64> number = numberOf(vKey)) {
        return isValidIndex(*number) ? int(*number) : 0;
    }
    const QString key = vKey.toString();
    const int count = itemCount();
    for (int index = 1; index <= count; ++index) {
        if (m_cM->itemKey(index) == key) return index;
    }
    return 0;
}

void fTray::send(quint32 message) {
    if (m_loaded) m_platform.Shell_NotifyIcon(message, m_record);
}

}  // namespace kormilus::tray
