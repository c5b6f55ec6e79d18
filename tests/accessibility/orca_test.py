"""The keyboard road with Orca: each key pressed, then what Orca said for it
(the utterances speech-dispatcher received), checked against what a user must
hear at that step. Prints the transcript as a table: key, what Orca said."""

import os
import re
import subprocess
import sys
import time

from atspi import *
import keyboard

CALORIE = "Запрос калорийности с сервера"
PREVIEW = "Предварительный просмотр "
ORCA_LOG = os.environ["DESK_ORCA_LOG"]
SPEECH = os.environ["DESK_SPEECH_FILE"]
PDF = os.environ["DESK_PDF_FILE"]
ARTIFACTS = os.path.dirname(PDF)


class Transcript:
    def __init__(self):
        self.offset = 0
        self.failures = []

    def said(self):
        with open(SPEECH, "rb") as log:
            log.seek(self.offset)
            text = log.read().decode("utf-8", "replace")
        return [line.strip() for line in text.split("\n") if line.strip()]

    def settle(self, quiet=1.0, longest=8.0, until=None):
        """Waits until Orca has been quiet for `quiet` seconds (and, given
        until, that it said all of it), at most `longest`."""
        sizes = lambda: (os.path.getsize(ORCA_LOG), os.path.getsize(SPEECH))
        end = time.monotonic() + longest
        size, since = sizes(), time.monotonic()
        while time.monotonic() < end:
            time.sleep(0.1)
            now = sizes()
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet and (until is None or until()):
                break

    def step(self, key, action, must_hear=(), known_gap=None, must_not_hear=(), quiet=1.0):
        """Presses, waits, and records what was said; must_hear is a list of
        texts (or a function giving them once the key has acted) that must be
        among the utterances of this step, must_not_hear texts that must not.
        known_gap names why a row cannot be met with this Qt and Orca: it is
        then reported, not failed. quiet: how long Orca must have been silent
        before and after the key."""
        # After a step that waited for its own quiet, a short one will do.
        self.settle(quiet=min(quiet, 0.3) if quiet < 1.0 else quiet)
        self.offset = os.path.getsize(SPEECH)
        action()
        wanted = lambda: must_hear() if callable(must_hear) else must_hear
        heard_all = lambda: all(heard(w, " ".join(self.said())) for w in wanted())
        self.settle(quiet=quiet, until=heard_all)
        said = self.said()
        missing = [w for w in wanted() if not heard(w, " ".join(said))]
        extra = [w for w in must_not_hear if heard(w, " ".join(said))]
        mark = ""
        if missing and known_gap:
            mark = " (known gap: %s)" % known_gap
        elif missing:
            mark = " (MISSING: %s)" % " · ".join(missing)
            self.failures.append((key, missing))
        if extra:
            mark += " (NOT IN TURN: %s)" % " · ".join(extra)
            self.failures.append((key, ["nothing of " + " · ".join(extra)]))
        print("| %s | %s |%s" % (key, " · ".join(said) or "(nothing)", mark), flush=True)
        return said


def spoken(text):
    """A text as Orca says it: runs of blanks as one, "..." in words, a long
    run of underscores by its count."""
    text = " ".join(text.split()).replace("...", " dot dot dot")
    return re.sub(r"_{4,}", lambda m: "%d underline characters" % len(m.group(0)), text)


def heard(wanted, utterance):
    return spoken(wanted) in spoken(utterance)


def activate(name):
    """Brings the client's window named `name` forward, through the window
    manager (the program has no key for it)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        m = re.match(r'\s*(0x[0-9a-f]+) "%s": \("kormilus-client"' % re.escape(name), line)
        if m:
            subprocess.run(["xdotool", "windowactivate", m.group(1)], check=False)
            return
    fail("no window %r" % name)


def shot(name):
    """A screenshot of the display beside the transcript, to look at."""
    subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")],
                   check=False)


def keys(*names):
    return lambda: keyboard.press(*names)


def typed(text):
    return lambda: [keyboard.press(ch) for ch in text]


def composition(window):
    """The composition caption the window shows."""
    for node in walk(window):
        if node.getRoleName() == "label" and node.name.startswith("Белки-"):
            return node.name
    return "(no composition shown)"


def as_read(line):
    """A report line as Orca reads it on its own: an empty one is "blank"."""
    return line if line.strip() else "blank"


def read_page(t, page, name, ups=None):
    """Down from the top over every line of the report page, then Up back
    (all the way, or `ups` lines): each key must read the next line in turn and
    no other line of the report. One more Down at the end and one more Up at
    the top read nothing."""
    lines = [as_read(line) for line in text_of(page).split("\n")]
    others = lambda line: [o for o in set(lines) if not heard(o, line) and not heard(line, o)]
    for i in range(1, len(lines)):
        t.step("Down on the page (%s, line %d)" % (name, i + 1), keys("Down"), [lines[i]],
               must_not_hear=others(lines[i]), quiet=0.5)
    t.step("Down on the last line (%s)" % name, keys("Down"), [], must_not_hear=lines,
           quiet=0.5)
    shot("page-read-down-" + name.replace(" ", "-"))
    last = len(lines) - 1
    for i in range(last - 1, -1 if ups is None else last - 1 - ups, -1):
        t.step("Up on the page (%s, line %d)" % (name, i + 1), keys("Up"), [lines[i]],
               must_not_hear=others(lines[i]), quiet=0.5)
    if ups is None:
        t.step("Up on the first line (%s)" % name, keys("Up"), [], must_not_hear=lines,
               quiet=0.5)
    return lines


def flat_review(t, lines, first, count, name):
    """Orca's flat review (desktop layout, NumLock off) from the caret's line
    (lines[first]): KP_Up the line under review, then KP_Page_Up the next
    ones, KP_Home back one; each must be the report's line in turn (flat
    review passes blank lines by)."""
    shown = [line for line in lines if line != "blank"]
    at = len([line for line in lines[:first] if line != "blank"])
    t.step("KP_Up (flat review, %s: this line)" % name, keys("KP_Up"), [shown[at]], quiet=0.5)
    for k in range(1, count):
        t.step("KP_Page_Up (flat review, %s: next line)" % name, keys("KP_Page_Up"),
               [shown[at + k]], quiet=0.5)
    t.step("KP_Home (flat review, %s: previous line)" % name, keys("KP_Home"),
           [shown[at + count - 2]], quiet=0.5)


def main():
    calorie = wait_until("the calorie window", lambda: window_named(CALORIE), 30)
    dishes = wait_until("Блюда", lambda: find(calorie, "Блюда", "list"))
    wait_until("the dishes", lambda: dishes.childCount > 0)
    kfa = find(calorie, "КФА", "combo box")
    age = find(calorie, "Возраст", "combo box")
    wait_until("the norms", lambda: text_of(kfa) and text_of(age))
    keyboard.lock_group(0)
    print("| key | what Orca said |")
    print("|---|---|")
    t = Transcript()
    t.step("Down in «Базы рецептур»", keys("Down"), ["Вторые блюда"])
    t.step("Up in «Базы рецептур»", keys("Up"), ["Первые блюда"])
    t.step("Return (to «Блюда»)", keys("Return"), ["Блюда"])
    t.step("Down to a dish in «Блюда»", keys("Down"),
           lambda: ["Борщ со сметаной", composition(calorie)])
    t.step("Shift+Tab (to «Базы рецептур»)", keys("Shift_L", "Tab"),
           ["Базы рецептур", "Первые блюда"])
    # Orca names an entry's place in its list only when asked (where am I),
    # or with its own setting "speak object position", off by default.
    t.step("KP_Enter (where am I)", keys("KP_Enter"), ["Первые блюда", "1 of 4"])
    t.step("Tab (to «Блюда»)", keys("Tab"), ["Блюда", "Борщ со сметаной"])
    t.step("Alt+ы (to «Выход»)", keys("Alt_L", "s"), ["Выход"])
    t.step("typing 300 in «Выход»", typed("300"), lambda: [composition(calorie)])
    t.step("Tab (to «Х»)", keys("Tab"), ["Х", "Вернуть собственный выход блюда"])
    t.step("Alt+к (to «КФА»)", keys("Alt_L", "r"), ["КФА"])
    t.step("Down in «КФА» (closed)", keys("Down"), lambda: [text_of(kfa)])
    t.step("Up in «КФА» (closed)", keys("Up"), lambda: [text_of(kfa)])
    t.step("Alt+в (to «Возраст»)", keys("Alt_L", "d"), ["Возраст"])
    t.step("Down in «Возраст» (closed)", keys("Down"), lambda: [text_of(age)])
    t.step("Up in «Возраст» (closed)", keys("Up"), lambda: [text_of(age)])
    t.step("Alt+ы, 300, Return (the dish into the report)",
           lambda: (keyboard.press("Alt_L", "s"), typed("300")(), keyboard.press("Return")),
           ["Добавить (1)", "Базы рецептур"])
    # «Добавить (1)» has no access key any more: the portion box's Enter adds.
    t.step("Alt+ы, Return (the dish again)",
           lambda: (keyboard.press("Alt_L", "s"), keyboard.press("Return")), ["Добавить (2)"])
    t.step("Alt+о («Очистить»)", keys("Alt_L", "j"), ["Отчет очищен"])
    t.step("Alt+ы, Return (the dish again)",
           lambda: (keyboard.press("Alt_L", "s"), keyboard.press("Return")), ["Добавить (1)"])

    t.step("Alt+п («Печать»)", keys("Alt_L", "g"), ["Страница отчета", "Расчет калорийности"])
    preview = window_named(PREVIEW)
    page = find(preview, "Страница отчета", "document frame")
    lines = read_page(t, page, "one dish")
    # Orca tells Ctrl+End from End by the modifiers of the last key event it
    # has when the caret's event comes: Ctrl is held as a hand holds it.
    t.step("Ctrl+End (the page's end)", lambda: keyboard.press("Control_L", "End", hold=0.5),
           [lines[-1]], quiet=0.5)
    t.step("Ctrl+Home (the page's top)", lambda: keyboard.press("Control_L", "Home", hold=0.5),
           [lines[0]], quiet=0.5)
    flat_review(t, lines, 0, len([line for line in lines if line != "blank"]), "one dish")
    t.step("Tab (to «Печать» of the preview)", keys("Tab"), ["Печать"])
    t.step("space (no printer: the save dialog)", keys("space"), ["Сохранить отчет в PDF"])
    def name_the_file():
        keyboard.press("Control_L", "a")
        subprocess.run(["xdotool", "type", "--delay", "60", PDF], check=True)
    t.step("Ctrl+A, the file's path typed", name_the_file, [])
    t.step("Return (saved)", keys("Return"), ["Отчет сохранен в файл: " + os.path.basename(PDF)])
    t.step("Escape (the preview closes)", keys("Escape"), [CALORIE])

    # A report of several dishes, one of them twice.
    t.step("Alt+ы, Return (the dish again)",
           lambda: (keyboard.press("Alt_L", "s"), keyboard.press("Return")), ["Добавить (2)"])
    t.step("Return (to «Блюда»)", keys("Return"), ["Блюда"])
    t.step("Down (another dish)", keys("Down"), [])
    t.step("Alt+ы, Return (that dish into the report)",
           lambda: (keyboard.press("Alt_L", "s"), keyboard.press("Return")), ["Добавить (3)"])
    t.step("Alt+п («Печать»)", keys("Alt_L", "g"), ["Страница отчета", "Расчет калорийности"])
    page = find(window_named(PREVIEW), "Страница отчета", "document frame")
    # Up four lines from the footer, where flat review starts.
    lines = read_page(t, page, "three dishes", ups=4)
    flat_review(t, lines, len(lines) - 5, 3, "three dishes")
    t.step("Escape (the preview closes)", keys("Escape"), [CALORIE])

    t.step("Menu in the calorie window", keys("Menu"), [])
    shot("menu-from-calorie-window")
    t.step("Down", keys("Down"), ["О программе..."])
    t.step("Down", keys("Down"), ["Настройки"])
    t.step("Escape (the menu closes)", keys("Escape"), [])
    t.step("(the window manager brings «Клиент» forward)", lambda: activate("Клиент"),
           ["Клиент"])
    t.step("Shift+F10 in «Клиент»", keys("Shift_L", "F10"), [])
    shot("menu-from-client")
    t.step("Down", keys("Down"), ["О программе..."])
    t.step("Return («О программе...»)", keys("Return"), ["Клиентская часть"])
    t.step("Return (the box closes)", keys("Return"), [])

    if t.failures:
        for key, missing in t.failures:
            print("FAIL: %s: not heard: %s" % (key, " · ".join(missing)), file=sys.stderr)
        sys.exit(1)
    print("ok: every step was heard as a user needs to hear it")


main()
