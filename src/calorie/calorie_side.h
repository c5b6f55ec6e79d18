#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "base/services.h"
#include "calorie/f_energy.h"
#include "recipes/program_values.h"
#include "report/f_pre_view.h"
#include "report/report_source.h"

namespace kormilus::calorie {

// The report as the calorie window holds it: the program's report list and
// the norm group chosen in the window.
class EnergyReportSource : public report::ReportSource {
public:
    EnergyReportSource(const recipes::ReportList& list, const fEnergy& window)
        : m_list(list), m_window(window) {}

    int slotCount() const override { return m_list.slotCount(); }
    bool isEmpty() const override { return m_list.isEmpty(); }
    QString GetDishName(int i) const override { return m_list.GetDishName(i); }
    QString GetDishOut(int i) const override { return m_list.GetDishOut(i); }
    double GetDishProt(int i) const override { return m_list.GetDishProt(i); }
    double GetDishFat(int i) const override { return m_list.GetDishFat(i); }
    double GetDishCarbA(int i) const override { return m_list.GetDishCarbA(i); }
    double GetDishCarbB(int i) const override { return m_list.GetDishCarbB(i); }
    double GetDishKkal(int i) const override { return m_list.GetDishKkal(i); }
    QString GetFullGroup() const override { return m_window.GetFullGroup(); }
    double GetFizEnergy() const override { return m_window.GetFizEnergy(); }

private:
    const recipes::ReportList& m_list;
    const fEnergy& m_window;
};

// What the calorie side works with; all of it outlives the side.
struct CalorieServices {
    base::CommandSender& sender;
    base::ServerLog& log;
    base::Boxes& boxes;
    base::MainWindowControl& mainWindow;
    // Where the desktop shows notices: told where a saved report went. Empty:
    // no notice.
    std::function<void(const QString& text)> notice = {};
    // How previews open (tests replace the printers and the file dialog).
    report::PreviewOptions preview = {};
};

// The calorie side of the program: what the server's replies fill. It lives as
// long as the program and is the one owner of the program-wide values (the
// current composition and the report list), which it hands to each calorie
// request window it loads and to each report. It owns that window, fEnergy,
// created (and so loaded) by the first reply that needs it and created afresh
// by the first one after the user closed it. It is made with the main window's
// services, before the main window's load connects, so before any reply can
// come.
class CalorieSide : public QObject, public base::ReplyTarget {
    Q_OBJECT
public:
    explicit CalorieSide(CalorieServices services);
    ~CalorieSide() override;

    // base::ReplyTarget
    void form_Bases_Bl(const QString& payload) override;
    void Fill_Dishes(const QString& payload) override;
    void dishesReplyBegins() override;
    void receiveComposition(const QString& record) override;
    void receiveNorms(const QString& payload) override;

    // Brings the window forward, restored, while it is open; false when it is
    // not open.
    bool bringWindowForward();

    // The window while it is loaded, else null.
    fEnergy* window() const { return m_window; }
    // The window, loading it first when it is not loaded.
    fEnergy& loadWindow();

    // The current composition and the report list.
    const recipes::ProgramValues& values() const { return m_values; }

private:
    void openPreview();

    CalorieServices m_services;
    recipes::ProgramValues m_values;
    QPointer<fEnergy> m_window;
};

}  // namespace kormilus::calorie
