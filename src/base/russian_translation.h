#pragma once

class QCoreApplication;

namespace kormilus::base {

// Loads Qt's own Russian texts (qtbase_ru from Qt's translations folder), so
// that the standard buttons read "Да", "Нет", "OK", "Отмена" and the input box
// and file dialogs are Russian. False when the translation is not installed;
// the program then goes on with Qt's English texts. QtCore only, so that the
// sample server's --help is Russian too.
bool installRussianTranslation(QCoreApplication& application);

}  // namespace kormilus::base
