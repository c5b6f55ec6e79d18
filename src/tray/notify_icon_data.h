#pragma once

#include <QtGlobal>
#include <array>

namespace kormilus::tray {

// The icon record of the notification area: the ANSI form of the shell's
// NOTIFYICONDATA, 88 bytes. The component keeps one for its whole life and sends
// it with every call; uFlags says which fields a call carries.
struct NotifyIconData {
    quint32 cbSize = 88;
    quint32 hWnd = 0;              // the component's hidden window
    quint32 uID = 0;               // the hidden window's own icon, taken once and never changed
    quint32 uFlags = 0;            // NIF_* of the fields this call carries
    quint32 uCallbackMessage = 0;  // sent to the hidden window for mouse activity on the icon
    quint32 hIcon = 0;             // the icon shown
    std::array<char, 64> szTip{};  // the tooltip in Windows-1251, closed by a NUL
};
static_assert(sizeof(NotifyIconData) == 88, "the record has the shell's layout");

// Messages of the notification-area call.
inline constexpr quint32 NIM_ADD = 0;
inline constexpr quint32 NIM_MODIFY = 1;
inline constexpr quint32 NIM_DELETE = 2;

// Fields a call carries.
inline constexpr quint32 NIF_MESSAGE = 1;
inline constexpr quint32 NIF_ICON = 2;
inline constexpr quint32 NIF_TIP = 4;

// The callback message is WM_MOUSEMOVE; its parameter names the mouse message
// that happened on the icon.
inline constexpr quint32 WM_MOUSEMOVE = 0x200;
inline constexpr quint32 WM_LBUTTONDOWN = 0x201;
inline constexpr quint32 WM_LBUTTONUP = 0x202;
inline constexpr quint32 WM_LBUTTONDBLCLK = 0x203;
inline constexpr quint32 WM_RBUTTONDOWN = 0x204;
inline constexpr quint32 WM_RBUTTONUP = 0x205;
inline constexpr quint32 WM_RBUTTONDBLCLK = 0x206;
inline constexpr quint32 WM_MBUTTONDOWN = 0x207;

// At most 63 bytes of text fit before the closing NUL.
inline constexpr int kMaxTipBytes = 63;

}  // namespace kormilus::tray
