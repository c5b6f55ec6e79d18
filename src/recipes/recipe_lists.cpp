#include "recipes/recipe_lists.h"

#include "base/protocol.h"
#include "recipes/text_split.h"

namespace kormilus::recipes {
namespace {

// Letter case is ignored for the Latin letters only: Unicode case folding would
// also take, say, a long s for an "S".
bool equalsIgnoringAsciiCase(QStringView text, QStringView expected) {
    if (text.size() != expected.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t a = text[i].unicode();
        char16_t b = expected[i].unicode();
        if (a >= u'a' && a <= u'z') a = a - u'a' + u'A';
        if (b >= u'a' && b <= u'z') b = b - u'a' + u'A';
        if (a != b) return false;
    }
    return true;
}

}  // namespace

void form_Bases_Bl(const QString& payload, RecipeListWindow& window, base::Boxes& boxes) {
    const QStringList records = splitText(payload, base::kSepEB);
    ListBox& lBases = window.lBases();
    lBases.clear();
    for (const QString& record : records) {
        const QStringList fields = splitText(record, base::kSepTB);
        if (fields.isEmpty()) {
            // Reported where it happens; the other bases are listed all the same.
            base::ShowError(boxes,
                            QStringLiteral("Ошибка выполнения функции.") + u'\r' +
                                QStringLiteral("Пустая запись в списке рецептурных баз"),
                            QStringLiteral("Dish_Cli"), QStringLiteral("form_Bases_Bl"),
                            kEmptyBaseRecordCode);
            continue;
        }
        lBases.addItem(fields.front());
    }
    if (lBases.count() > 0) lBases.selectIndex(0);
    lBases.repaint();
    window.showWindow();
    window.focusWindow();
}

void Fill_Dishes(const QString& payload, RecipeListWindow& window) {
    // The old list goes before the new one is split off the payload: with a base
    // of 100 000 dishes, two lists at once would double the peak of a reload.
    ListBox& lDishes = window.lDishes();
    lDishes.clear();
    if (equalsIgnoringAsciiCase(payload, base::kNoDishes)) {
        lDishes.addItem(kNoDishesEntry);
        lDishes.setEnabled(false);
        return;
    }
    lDishes.setItems(payload, base::kSepBL);
    lDishes.setEnabled(true);
    window.showWindow();
}

}  // namespace kormilus::recipes
