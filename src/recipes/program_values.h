#pragma once

#include <QString>

#include "recipes/report_list.h"

namespace kormilus::recipes {

// The program-wide values of the calorie calculation. They outlive the calorie
// request window; their one owner lives as long as the program (the calorie
// side), and hands them to each window it loads and to the report.
class ProgramValues {
public:
    // The last composition record received; empty until the first one. Only
    // the reply dispatch writes it; it is never cleared and outlives the window.
    QString& CurrentComposition() { return m_currentComposition; }
    const QString& CurrentComposition() const { return m_currentComposition; }

    // The program's one report list. Every load of the calorie request window
    // and the click of cClearall reset it.
    ReportList& reportList() { return m_reportList; }
    const ReportList& reportList() const { return m_reportList; }

private:
    QString m_currentComposition;
    ReportList m_reportList;
};

}  // namespace kormilus::recipes
