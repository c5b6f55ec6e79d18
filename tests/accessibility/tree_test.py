"""Walks the accessibility tree of each window of the running client: every
window is a named frame, every focusable control has the name and role a
user expects, and the preview's page offers the report's lines."""

import subprocess
import sys

from atspi import *

CALORIE = "Запрос калорийности с сервера"
PREVIEW = "Предварительный просмотр "

# (role, name) of every focusable control of each window; list entries are
# left out (they are named by their texts).
EXPECTED = {
    "Клиент": {
        ("text", "IP-сервера:"), ("push button", "Локально"),
        ("text", "Порт сервера:"), ("push button", "Подключить"),
        ("push button", "Отключить"), ("text", "Лог сервера"),
        ("text", "Размер шрифта"),
        # the hidden raw-command controls
        ("text", "Отсылка команд:"), ("push button", "Send!"),
    },
    CALORIE: {
        ("list", "Базы рецептур"), ("list", "Блюда"),
        ("check box", "М"), ("check box", "Ж"),
        ("combo box", "КФА"), ("list", "КФА"),
        ("combo box", "Возраст"), ("list", "Возраст"),
        ("text", "Выход"), ("push button", "Х"), ("push button", "Добавить"),
        ("push button", "Очистить"), ("push button", "Печать"),
    },
    PREVIEW: {
        ("push button", "Печать"), ("document frame", "Страница отчета"),
        # the hidden printer list
        ("combo box", "Принтеры"), ("list", "Принтеры"),
    },
}


def check_window(name):
    window = wait_until("the window " + repr(name), lambda: window_named(name))
    if window.getRoleName() != "frame":
        fail("%r has the role %r, not frame" % (name, window.getRoleName()))
    found = set()
    for node in walk(window):
        if node is window or not is_focusable(node) or node.getRoleName() == "list item":
            continue
        found.add((node.getRoleName(), node.name))
    if found != EXPECTED[name]:
        dump(window)
        fail("%r: unexpected %s, missing %s" % (
            name, sorted(found - EXPECTED[name]), sorted(EXPECTED[name] - found)))
    print("ok: %r: %d focusable controls named, with their roles" % (name, len(found)))
    return window


def check_log(client):
    """The server log reads as text line by line, its caret after the last line."""
    log = find(client, "Лог сервера", "text")
    text = log.queryText()
    whole = wait_until("the log of the connection", lambda: "Подключислись к серверу!" in
                       text_of(log) and text_of(log))
    if not whole.startswith("Лог сервера:\n\nПодключаемся к серверу: 127.0.0.1 через порт "):
        fail("the log reads %r" % whole[:200])
    if text.characterCount != len(whole) or text.caretOffset != len(whole):
        fail("the log has %d characters, its caret at %d, its text %d" % (
            text.characterCount, text.caretOffset, len(whole)))
    line, start, end = text.getTextAtOffset(whole.index("Подключислись"),
                                            pyatspi.TEXT_BOUNDARY_LINE_START)
    if line != "Подключислись к серверу!\n":
        fail("the line of the connection reads %r" % line)
    print("ok: the log reads its %d lines through the text interface" % len(whole.split("\n")))


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50"] + list(keys), check=True)


def main():
    calorie = wait_until("the calorie window", lambda: window_named(CALORIE))
    dishes = wait_until("the dishes", lambda: find(calorie, "Блюда", "list").childCount > 0 and
                        find(calorie, "Блюда", "list"))
    dish = dishes[0].name
    client = check_window("Клиент")
    check_log(client)
    check_window(CALORIE)
    # A combo box is named by its label; what is chosen in it reads as its text.
    for name in ("КФА", "Возраст"):
        box = find(calorie, name, "combo box")
        chosen = wait_until("the entry of %s" % name, lambda: text_of(box))
        if chosen not in [entry.name for entry in box[0]]:
            fail("%s reads %r, none of its entries" % (name, chosen))
        print("ok: %s reads %r" % (name, chosen))

    # One dish into the report with the keyboard, then the preview.
    bases = find(calorie, "Базы рецептур", "list")
    bases.queryComponent().grabFocus()
    wait_until("the focus in the base list", lambda: is_focused(bases))
    key("Return")
    wait_until("the focus in the dish list", lambda: is_focused(dishes))
    key("Down")
    portion = find(calorie, "Выход", "text")
    wait_until("the portion of the dish", lambda: text_of(portion) != "")
    key("Return")
    wait_until("the focus back in the base list", lambda: is_focused(bases))
    press(find(calorie, "Печать", "push button"))

    preview = check_window(PREVIEW)
    page = find(preview, "Страница отчета", "document frame")
    lines = text_of(page).split("\n")
    for line in lines:
        print("   | " + line)
    if lines[0] != "Расчет калорийности":
        fail("the page begins with %r" % lines[0])
    rows = [line for line in lines if line.startswith(dish + " ")]
    if len(rows) != 1 or "%" not in rows[0]:
        fail("no row of %r with its figures on the page" % dish)
    if not any(line.startswith("Итого: ") for line in lines):
        fail("no totals line on the page")
    if not lines[-1].startswith("Отчет подготовлен в программе"):
        fail("the page ends with %r" % lines[-1])
    print("ok: the page offers its %d lines, the row of %r among them" % (len(lines), dish))


main()
