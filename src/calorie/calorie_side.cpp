#include "calorie/calorie_side.h"

#include "recipes/composition.h"
#include "recipes/recipe_lists.h"

namespace kormilus::calorie {

CalorieSide::CalorieSide(CalorieServices services) : m_services(std::move(services)) {}

CalorieSide::~CalorieSide() { delete m_window.data(); }

fEnergy& CalorieSide::loadWindow() {
    if (m_window) {
        return *m_window;
    }
    auto* window = new fEnergy({m_services.sender, m_services.log, m_services.boxes,
                                m_services.mainWindow, m_values.CurrentComposition(),
                                m_values.reportList(), [this] { openPreview(); }});
    m_window = window;
    connect(window, &fEnergy::unloaded, this, [this, window] {
        if (m_window == window) m_window = nullptr;
    });
    return *window;
}

void CalorieSide::form_Bases_Bl(const QString& payload) {
    fEnergy& window = loadWindow();
    const fEnergy::Busy busy(window);
    recipes::form_Bases_Bl(payload, window, m_services.boxes);
}

void CalorieSide::Fill_Dishes(const QString& payload) {
    fEnergy& window = loadWindow();
    const fEnergy::Busy busy(window);
    recipes::Fill_Dishes(payload, window);
}

void CalorieSide::dishesReplyBegins() {
    // Fill_Dishes empties the list before anything else, and nothing is shown
    // until it has filled it, so emptying it already here changes nothing the
    // user sees: with a base of 100 000 dishes it keeps the old list and the new
    // reply's text from living at once. A window not loaded yet has no list.
    if (!m_window) return;
    const fEnergy::Busy busy(*m_window);
    m_window->lDishes().clear();
}

void CalorieSide::receiveComposition(const QString& record) {
    fEnergy& window = loadWindow();
    const fEnergy::Busy busy(window);
    m_values.CurrentComposition() = record;
    recipes::ShowComposition(m_values.CurrentComposition(), true, window, m_services.boxes);
}

void CalorieSide::receiveNorms(const QString& payload) {
    fEnergy& window = loadWindow();
    const fEnergy::Busy busy(window);
    window.sNorm = payload;
    window.form_fiz_Norm();
}

bool CalorieSide::bringWindowForward() {
    if (!m_window || !m_window->isVisible()) return false;
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->focusWindow();
    return true;
}

void CalorieSide::openPreview() {
    if (!m_window) return;
    const EnergyReportSource source(m_values.reportList(), *m_window);
    report::PreviewOptions options = m_services.preview;
    if (!options.pdfSaved) {
        options.pdfSaved = [this](const QString& fileName) {
            const QString line = QStringLiteral("Отчет сохранен в файл: %1").arg(fileName);
            m_services.log.AddToLog(line);
            if (m_services.notice) m_services.notice(line);
        };
    }
    report::fPreView::open(source, m_services.boxes, nullptr, options);
}

}  // namespace kormilus::calorie
