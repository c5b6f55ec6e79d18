#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "base/boxes.h"
#include "base/services.h"
#include "calorie/qt_controls.h"
#include "calorie/window_layout.h"
#include "recipes/composition.h"
#include "recipes/recipe_lists.h"
#include "recipes/report_list.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace kormilus::calorie {

class FrameExtents;

// What the calorie request window works with; all of it outlives the window.
struct EnergyServices {
    base::CommandSender& sender;
    base::ServerLog& log;
    base::Boxes& boxes;
    base::MainWindowControl& mainWindow;
    // The program-wide values: the window reads the current composition, and
    // fills and resets the report list.
    const QString& currentComposition;
    recipes::ReportList& reportList;
    // The click of cPrint: opens one more report preview, without blocking.
    std::function<void()> openPreview;
};

// The calorie request window "Запрос калорийности с сервера": recipe bases and
// their dishes, the composition of the chosen dish scaled to the typed portion,
// the norm group, and the report buttons. Built for large type. The rules live
// in the cores (recipes, norms, energy_rules, window_layout, list search); this
// class joins them to the widgets. It loads in its constructor.
class fEnergy : public QWidget,
                public recipes::RecipeListWindow,
                public recipes::CompositionControls {
    Q_OBJECT
public:
    struct Controls {
        search::EntryList* lBases;
        search::EntryList* lDishes;
        QCheckBox* cMan;
        QCheckBox* cGirl;
        CaptionLabel* lKFA;
        QComboBox* cKFA;
        CaptionLabel* lVozr;
        QComboBox* cVozr;
        search::EchoLabel* lFindBB;
        search::EchoLabel* lFindD;
        CaptionLabel* lOut;
        QLineEdit* tOut;
        QPushButton* cClear;
        QLabel* lHS;
        QPushButton* cAdd;
        QPushButton* cClearall;
        QPushButton* cPrint;
    };

    explicit fEnergy(EnergyServices services, QWidget* parent = nullptr);
    ~fEnergy() override;

    const Controls& ui() const { return m_ui; }

    // The norms text of the last norms reply.
    QString sNorm;

    // Public operations.
    void Get_Font();
    void Zapros_Fiz();
    void form_fiz_Norm();
    void Form_Vozr();
    QString GetFullGroup() const;
    double GetFizEnergy() const;

    // recipes::RecipeListWindow
    recipes::ListBox& lBases() override { return m_lBasesBox; }
    recipes::ListBox& lDishes() override { return m_lDishesBox; }
    void showWindow() override;
    void focusWindow() override;

    // recipes::CompositionControls
    QString tOutText() const override;
    void setTOutText(const QString& text) override;
    void focusTOut() override;
    void setLHSCaption(const QString& caption) override;
    void setCAddCaption(const QString& caption) override;

    // While a Busy is held the window is not deleted, even when it has been
    // closed: a handler or a reply that waits in a box may still use it.
    class Busy {
    public:
        explicit Busy(fEnergy& window);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        fEnergy& m_window;
    };

    // The whole program is ending: a close that comes now asks nothing.
    void setProgramEnding() { m_programEnding = true; }
    // Closed with No: gone for the rest of the program, deleted when idle.
    bool isUnloaded() const { return m_unloaded; }

signals:
    // Closed with No; the next reply that concerns the window loads a new one.
    void unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static Controls createControls(QWidget* window);
    void connectControls();
    void Form_Load();
    std::array<std::pair<base::TwipsRectF CalorieLayout::*, QWidget*>, 17> bindings() const;
    QRect toPixels(const base::TwipsRectF& twips) const;
    base::TwipsRectF toTwips(const QRect& pixels) const;
    void applyLayout();
    // The frame as the window manager announces it, else as Qt reports it;
    // none while the window is not framed (not yet shown, offscreen, no window
    // manager).
    std::optional<QSize> realFrame() const;
    // The real frame, or an assumed one while there is none.
    QSize frameSizePixels() const;
    // Lays out again when the frame differs from the one of the last layout.
    void followFrame();
    bool listKeyPress(search::EntryList& list, QKeyEvent& event);
    void addAndBackToBases();

    void cMan_Click();
    void cGirl_Click();
    void lBases_Click();
    void lDishes_Click();
    void tOut_Change();

    EnergyServices m_services;
    Controls m_ui{};
    EntryListBox m_lBasesBox;
    EntryListBox m_lDishesBox;
    ComboBoxAdapter m_cKFABox;
    ComboBoxAdapter m_cVozrBox;
    base::TwipsGrid m_grid;
    int m_busy = 0;
    bool m_unloaded = false;
    bool m_programEnding = false;
    FrameExtents* m_frameExtents = nullptr;
    QSize m_layoutFrame;    // the frame the last layout counted in
    bool m_framed = false;  // sized once for the first real frame
};

}  // namespace kormilus::calorie
