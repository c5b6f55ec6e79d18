"""The keyboard road of the calorie window with the Latin group active: Alt
with the key that carries a caption's Russian letter reaches its control,
and with the Russian group active the same key still does it once; the
same for the buttons of a box (the question of closing the calorie window)
and of Qt's save dialog."""

import os

from atspi import *
import keyboard

CALORIE = "Запрос калорийности с сервера"
PREVIEW = "Предварительный просмотр "
CLOSE_QUESTION = "Закрыть всю программу?"
SAVE = "Сохранить отчет в PDF"


def checked(node):
    return states(node).contains(pyatspi.STATE_CHECKED)


def previews():
    return sum(1 for w in windows() if w is not None and w.name == PREVIEW)


def main():
    calorie = wait_until("the calorie window", lambda: window_named(CALORIE))
    control = lambda name, role: wait_until(name, lambda: find(calorie, name, role))
    dishes = control("Блюда", "list")
    wait_until("the dishes", lambda: dishes.childCount > 0)
    bases = control("Базы рецептур", "list")
    man, girl = control("М", "check box"), control("Ж", "check box")
    portion = control("Выход", "text")

    # A dish chosen, so that the portion box and the report have something.
    keyboard.lock_group(0)
    bases.queryComponent().grabFocus()
    wait_until("the focus in the base list", lambda: is_focused(bases))
    keyboard.press("Return")
    keyboard.press("Down")
    wait_until("the portion of the dish", lambda: text_of(portion) != "")

    def road(latin_key, name, role, effect, what, focus=True):
        keyboard.press("Alt_L", latin_key)
        keys = "Alt+" + latin_key
        target = control(name, role)
        if focus:
            wait_until("%s: the focus on %r" % (keys, name), lambda: is_focused(target))
        if effect is not None:
            wait_until("%s: %s" % (keys, what), effect)
        print("ok: %-16s reaches %r%s" % (keys, name, ", " + what if effect else ""))

    # (the key, the control that ends with the focus, its role, what the key
    # must do, in words)
    road("v", "М", "check box", lambda: not checked(man) and checked(girl), "women chosen")
    road("semicolon", "Ж", "check box", lambda: checked(man) and not checked(girl),
         "men chosen again")
    road("r", "КФА", "combo box", None, "")
    road("d", "Возраст", "combo box", None, "")
    road("s", "Выход", "text", None, "")
    road("l", "Добавить (1)", "push button",
         lambda: find(calorie, "Добавить (1)", "push button"), "one dish in the report")
    road("j", "Очистить", "push button",
         lambda: find(calorie, "Добавить", "push button"), "the report emptied")
    # Without the marker that Очистить took from Добавить, Enter in the portion
    # box puts a dish into the report for the preview.
    road("s", "Выход", "text", None, "")
    keyboard.press("Return")
    wait_until("a dish in the report", lambda: find(calorie, "Добавить (1)", "push button"))
    # Х empties the portion box and hands the focus to it.
    road("bracketleft", "Выход", "text", None, "")
    # The preview takes the focus from Печать as it opens.
    road("g", "Печать", "push button", lambda: previews() == 1, "one preview opened",
         focus=False)

    # The Russian group: the toolkit's own access key, still exactly once.
    wait_until("the preview focused", lambda: states(window_named(PREVIEW)).contains(
        pyatspi.STATE_ACTIVE))
    keyboard.press("Escape")
    wait_until("the preview closed", lambda: previews() == 0)
    keyboard.lock_group(1)
    keyboard.press("Alt_L", "g")
    wait_until("one preview from the Russian group", lambda: previews() == 1)
    wait_until("the preview focused", lambda: states(window_named(PREVIEW)).contains(
        pyatspi.STATE_ACTIVE))
    keyboard.press("Escape")
    wait_until("the preview closed again", lambda: previews() == 0)
    keyboard.press("Alt_L", "v")
    wait_until("women chosen from the Russian group", lambda: checked(girl) and not checked(man))
    print("ok: with the Russian group, Alt+П opens one preview and Alt+М chooses women")

    # Qt's own save dialog: its «&Сохранить» with the Latin group is Alt+C.
    keyboard.lock_group(0)
    keyboard.press("Alt_L", "g")
    preview = wait_until("a preview for the save dialog", lambda: window_named(PREVIEW))
    # From the keyboard: a press through AT-SPI would wait for the dialog to close.
    button = wait_until("its print button", lambda: find(preview, "Печать", "push button"))
    button.queryComponent().grabFocus()
    wait_until("the focus on the print button", lambda: is_focused(button))
    keyboard.press("space")
    dialog = wait_until("the save dialog", lambda: window_named(SAVE))
    wait_until("the save dialog active", lambda: states(dialog).contains(pyatspi.STATE_ACTIVE))
    keyboard.press("Alt_L", "c")
    wait_until("Latin group: Alt+C saves", lambda: window_named(SAVE) is None)
    home = os.environ["KEYS_HOME"]
    wait_until("the page saved under the name offered",
               lambda: [name for name in os.listdir(home) if name.endswith(".pdf")])
    print("ok: Latin group, Alt+C in the save dialog saves the page")
    keyboard.press("Escape")
    wait_until("the preview closed", lambda: previews() == 0)

    # A box: the question that closing the calorie window asks. With the Latin
    # group active, Alt with the key of «Н» answers «Нет», as Alt+Н does in
    # the Russian group: the question goes, and only the calorie window closes.
    keyboard.lock_group(0)
    wait_until("the calorie window active", lambda: states(window_named(CALORIE)).contains(
        pyatspi.STATE_ACTIVE))
    keyboard.press("Alt_L", "F4")
    question = wait_until("the close question", lambda: find_question(CLOSE_QUESTION))
    wait_until("the question active", lambda: states(question).contains(pyatspi.STATE_ACTIVE))
    keyboard.press("Alt_L", "y")
    wait_until("Latin group: Alt+Y answers «Нет»", lambda: find_question(CLOSE_QUESTION) is None)
    wait_until("the calorie window closed", lambda: window_named(CALORIE) is None)
    if application() is None:
        fail("the program ended: «Да» was taken instead of «Нет»")
    print("ok: Latin group, Alt+Y in the close question answers «Нет»")


def find_question(text):
    for window in windows():
        if window is not None and find(window, text, "label") is not None:
            return window
    return None


main()
