#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "tray/f_tray.h"
#include "tray/tray_platform.h"

namespace kormilus::testing {

// A popup menu that keeps its items in a plain list and answers show() from a
// queue. Its state outlives it, so a test can look at a released menu.
struct FakeMenuState {
    struct Item {
        QString caption;
        QString secondText;
        qint32 itemData;
        qint32 parentIndex;
        qint32 iconIndex;
        bool checked;
        bool enabled;
        QString key;
        bool isDefault = false;
    };
    struct Shown {
        qint32 x, y, flags;
        bool returnChoice;
    };
    std::vector<Item> items;
    quint32 owner = 0;
    QVariant imageList;
    bool refuseNextAdd = false;
    std::deque<int> choices;  // show() answers the next, 0 when none is queued
    std::vector<Shown> shown;
    std::vector<Shown> poppedUp;  // popUp() calls: x, y
    std::function<void()> whileShown;
    bool released = false;
    bool showing = false;

    const Item& at(int index) const { return items.at(std::size_t(index - 1)); }
};

class FakePopupMenu : public tray::PopupMenu {
public:
    explicit FakePopupMenu(std::shared_ptr<FakeMenuState> state) : m_state(std::move(state)) {}
    ~FakePopupMenu() override {
        // Releasing a menu while its show() is still running is a fault.
        EXPECT_FALSE(m_state->showing) << "menu released while shown";
        m_state->released = true;
    }

    void setOwnerWindow(quint32 hWnd) override { m_state->owner = hWnd; }
    void setImageList(const QVariant& imageList) override { m_state->imageList = imageList; }
    int addItem(const QString& caption, const QString& secondText, qint32 itemData,
                qint32 parentIndex, qint32 iconIndex, bool checked, bool enabled,
                const QString& key) override {
        if (m_state->refuseNextAdd) {
            m_state->refuseNextAdd = false;
            return 0;
        }
        m_state->items.push_back(
            {caption, secondText, itemData, parentIndex, iconIndex, checked, enabled, key});
        return int(m_state->items.size());
    }
    int itemCount() const override { return int(m_state->items.size()); }
    QString itemKey(int index) const override { return item(index).key; }
    bool itemDefault(int index) const override { return item(index).isDefault; }
    void setItemDefault(int index, bool isDefault) override { item(index).isDefault = isDefault; }
    bool itemChecked(int index) const override { return item(index).checked; }
    void setItemChecked(int index, bool checked) override { item(index).checked = checked; }
    void setItemEnabled(int index, bool enabled) override { item(index).enabled = enabled; }
    void removeItem(int index) override {
        item(index);  // checks the index
        m_state->items.erase(m_state->items.begin() + (index - 1));
    }
    void popUp(qint32 x, qint32 y) override { m_state->poppedUp.push_back({x, y, 0, false}); }
    int show(qint32 x, qint32 y, qint32 flags, bool returnChoice) override {
        m_state->shown.push_back({x, y, flags, returnChoice});
        m_state->showing = true;
        if (m_state->whileShown) m_state->whileShown();
        m_state->showing = false;
        if (m_state->choices.empty()) return 0;
        const int choice = m_state->choices.front();
        m_state->choices.pop_front();
        return choice;
    }

private:
    FakeMenuState::Item& item(int index) const {
        // The component must never pass an index the menu does not have.
        EXPECT_TRUE(index >= 1 && index <= int(m_state->items.size())) << "index " << index;
        static FakeMenuState::Item none{};
        if (index < 1 || index > int(m_state->items.size())) return none;
        return m_state->items[std::size_t(index - 1)];
    }
    std::shared_ptr<FakeMenuState> m_state;
};

// Records every notification-area call with a copy of the record it carried.
// Base is TrayPlatform, or a platform interface derived from it.
template <class Base = tray::TrayPlatform>
class FakeTrayPlatformT : public Base {
public:
    struct Call {
        quint32 message;
        tray::NotifyIconData record;
    };

    void Shell_NotifyIcon(quint32 message, const tray::NotifyIconData& record) override {
        calls.push_back({message, record});
    }
    void SetForegroundWindow(quint32 hWnd) override { foreground.push_back(hWnd); }
    tray::CursorPoint GetCursorPos() override { return cursor; }
    quint32 hiddenWindow() const override { return kHiddenWindow; }
    quint32 hiddenWindowIcon() const override { return kOwnIcon; }
    QString applicationDescription() const override { return description; }
    std::unique_ptr<tray::PopupMenu> createPopupMenu() override {
        menu = std::make_shared<FakeMenuState>();
        ++menusCreated;
        return std::make_unique<FakePopupMenu>(menu);
    }

    tray::TrayHost trayHost() const override { return host; }

    // The mouse on the icon, as the hidden window would receive it.
    void mouse(quint32 mouseMessage) { this->notify(mouseMessage); }
    // A host that draws the menu: it opens, and an item is chosen.
    void hostOpensMenu() { this->notifyMenuOpening(); }
    void hostChooses(int index) { this->notifyMenuChosen(index); }

    static constexpr quint32 kHiddenWindow = 0x1234;
    static constexpr quint32 kOwnIcon = 0x77;

    std::vector<Call> calls;
    std::vector<quint32> foreground;
    tray::CursorPoint cursor{640, 470};
    QString description;
    tray::TrayHost host = tray::TrayHost::XEmbed;
    std::shared_ptr<FakeMenuState> menu;  // the last one created
    int menusCreated = 0;

    // The calls with this message.
    std::vector<Call> callsOf(quint32 message) const {
        std::vector<Call> found;
        for (const Call& call : calls) {
            if (call.message == message) found.push_back(call);
        }
        return found;
    }
};
using FakeTrayPlatform = FakeTrayPlatformT<>;

// Records the component's events as short lines: "down 2", "menu 3 feat".
class RecordingTrayEvents : public tray::TrayEvents {
public:
    void SysTrayMouseDown(int eButton) override {
        log(QStringLiteral("down %1").arg(eButton));
        if (onMouseDown) onMouseDown(eButton);
    }
    void SysTrayMouseUp(int eButton) override { log(QStringLiteral("up %1").arg(eButton)); }
    void SysTrayMouseMove() override { log(QStringLiteral("move")); }
    void SysTrayDoubleClick(int eButton) override { log(QStringLiteral("dbl %1").arg(eButton)); }
    void MenuClick(int lIndex, const QString& sKey) override {
        log(QStringLiteral("menu %1 %2").arg(lIndex).arg(sKey));
        if (onMenuClick) onMenuClick(lIndex, sKey);
    }

    QStringList events;
    std::function<void(int, const QString&)> onMenuClick;
    std::function<void(int)> onMouseDown;

private:
    void log(const QString& line) { events << line; }
};

}  // namespace kormilus::testing
