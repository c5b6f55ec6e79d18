/*
 * Pure decisions without state: two flags pick the icon's host, and the host picks who shows the
 * menu.
 */
#include "tray/tray_platform.h"

namespace kormilus::tray {

TrayHost trayHostFor(bool statusNotifierHost, bool x11) {
    // Tested first, so it wins even when x11 is true.
    if (statusNotifierHost) return TrayHost::StatusNotifier;
    return x11 ? TrayHost::XEmbed : TrayHost::None;
}

MenuRoad menuRoadFor(TrayHost host) {
    return host == TrayHost::StatusNotifier ? MenuRoad::HostDraws : MenuRoad::OwnerShows;
}

}  // namespace kormilus::tray
