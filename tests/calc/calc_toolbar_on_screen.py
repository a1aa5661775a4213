#!/usr/bin/python3
"""The toolbar and the notes window on a real (virtual) screen.

Calc runs with a window under Xvfb. The test finds the add-in's toolbar
with its eighteen buttons, takes a screenshot of the screen for a person to
look at (calc_toolbar.png in the build folder), and opens the notes window:
one window, captioned "notepad", client area 339 x 331, kept above Calc's
window (owned by it) until a middle click makes it an ordinary window.
"""
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calc_office  # noqa: E402

OPTIONS = None
SANDBOX = None
OFFICE = None
DISPLAY = None


def x_tool(*command):
    done = subprocess.run(list(command), env=dict(os.environ, DISPLAY=DISPLAY), capture_output=True, text=True,
                          timeout=30)
    return done.returncode, done.stdout


def wait_for(predicate, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    return predicate()


def notepad_windows():
    code, out = x_tool("xdotool", "search", "--onlyvisible", "--name", "^notepad$")
    return out.split() if code == 0 else []


def owned(window):
    _, out = x_tool("xprop", "-id", window, "WM_TRANSIENT_FOR")
    return "window id" in out


def client_size(window):
    _, out = x_tool("xwininfo", "-id", window)
    values = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    return int(values["Width"]), int(values["Height"])


class ToolbarOnScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.book = OFFICE.open(OPTIONS.template)

    @classmethod
    def tearDownClass(cls):
        cls.book.close()

    def test_1_toolbar_shows_eighteen_buttons(self):
        layout = self.book.frame.LayoutManager
        element = wait_for(lambda: layout.getElement(calc_office.TOOLBAR))
        self.assertIsNotNone(element)
        window = element.RealInterface
        self.assertTrue(layout.isElementVisible(calc_office.TOOLBAR))
        context = window.getAccessibleContext()
        buttons = [context.getAccessibleChild(i).getAccessibleContext()
                   for i in range(context.getAccessibleChildCount())]
        buttons = [b for b in buttons if b.getAccessibleRole() != 53]  # not the separators
        self.assertEqual(len(buttons), 18)
        size = window.getPosSize()
        # Icon-only buttons: eighteen icons and six separators fit in well under
        # 40 pixels a button; with captions the bar would be several times wider.
        self.assertLess(size.Width, 18 * 40, "the toolbar shows icons only")
        time.sleep(1)  # let the window paint before the picture is taken
        screenshot = os.path.join(OPTIONS.output, "calc_toolbar.png")
        code, _ = x_tool("import", "-window", "root", screenshot)
        self.assertEqual(code, 0)
        print("screenshot:", screenshot)

    def test_2_notepad_is_one_owned_window_that_a_middle_click_frees(self):
        self.book.click("StartNotepad")
        windows = wait_for(notepad_windows)
        self.assertEqual(len(windows), 1)
        window = windows[0]
        self.assertEqual(client_size(window), (339, 331))
        self.assertTrue(owned(window), "topmost at first: kept above Calc's window")
        self.book.click("StartNotepad")
        self.assertEqual(notepad_windows(), [window], "a second click opens no second window")

        x_tool("xdotool", "mousemove", "--window", window, "100", "100", "click", "2")
        freed = wait_for(lambda: [w for w in notepad_windows() if not owned(w)])
        self.assertEqual(len(freed), 1, "the first middle click makes it an ordinary window")
        self.assertEqual(len(notepad_windows()), 1)
        x_tool("xdotool", "mousemove", "--window", freed[0], "100", "100", "click", "2")
        again = wait_for(lambda: [w for w in notepad_windows() if owned(w)])
        self.assertEqual(len(again), 1, "the second makes it topmost again")
        x_tool("xdotool", "mousemove", "--window", again[0], "100", "100", "click", "1")
        time.sleep(1)
        self.assertEqual([w for w in notepad_windows() if owned(w)], again, "a left click changes nothing")


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    return server, ":" + number


def main():
    global OPTIONS, SANDBOX, OFFICE, DISPLAY
    OPTIONS, _ = calc_office.arguments()
    SANDBOX = calc_office.Sandbox(OPTIONS)
    server = None
    try:
        code, output = SANDBOX.registration("register")
        if code != 0:
            print("registration failed:", output)
            print("0 passed, 1 failed")
            return 1
        server, DISPLAY = start_xvfb()
        tally = calc_office.Tally()
        OFFICE = calc_office.Office(SANDBOX, display=DISPLAY)
        try:
            OFFICE.hide_first_start_dialogs()
            tally.run([unittest.TestLoader().loadTestsFromTestCase(ToolbarOnScreenTest)])
        finally:
            OFFICE.stop()
        return tally.close()
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(SANDBOX.folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
