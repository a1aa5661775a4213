#!/usr/bin/python3
"""The toolbar and the notes window on a real (virtual) screen.

Calc runs with a window under Xvfb. The test finds the add-in's toolbar
with its eighteen buttons, takes a screenshot of the screen for a person to
look at (calc_toolbar.png in the build folder), and opens the notes window:
one window, captioned "notepad", client area 339 x 331, kept above Calc's
window (owned by it) until a middle click makes it an ordinary window.
"""
import ctypes
import ctypes.util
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


class ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def ask_to_close(window):
    """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(DISPLAY.encode())
    event = ClientMessage(type=33, send_event=1, display=display, window=int(window),
                          message_type=xlib.XInternAtom(display, b"WM_PROTOCOLS", 0), format=32)
    event.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)


def notepad_text():
    """The text of the notes window, read through the office's accessibility:
    the window's one child is the text field, which Calc names by its text."""
    toolkit = OFFICE.create("com.sun.star.awt.Toolkit")
    for i in range(toolkit.getTopWindowCount()):
        context = toolkit.getTopWindow(i).getAccessibleContext()
        if context.getAccessibleName() == "notepad" and context.getAccessibleChildCount() == 1:
            return context.getAccessibleChild(0).getAccessibleContext().getAccessibleName()
    return None


class ToolbarOnScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.book = OFFICE.open_copy(OPTIONS.template)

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

    def click_toolbar_button(self, caption):
        """Clicks the button on the screen, as the user does."""
        element = self.book.frame.LayoutManager.getElement(calc_office.TOOLBAR)
        context = element.RealInterface.getAccessibleContext()
        for i in range(context.getAccessibleChildCount()):
            button = context.getAccessibleChild(i).getAccessibleContext()
            if button.getAccessibleName() == caption:
                where, size = button.getLocationOnScreen(), button.getSize()
                x_tool("xdotool", "mousemove", str(where.X + size.Width // 2), str(where.Y + size.Height // 2),
                       "click", "1")
                return
        self.fail("no button " + caption)

    def test_2_notepad_is_one_owned_window_that_a_middle_click_frees(self):
        self.click_toolbar_button("记事本")
        windows = wait_for(notepad_windows)
        time.sleep(2.5)  # the click's hold; the driver's own clicks come after it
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

    def test_3_closing_the_notepad_hides_it_and_keeps_its_text(self):
        self.book.click("StartNotepad")
        window = wait_for(notepad_windows)[0]
        x_tool("xdotool", "mousemove", "--window", window, "50", "50", "click", "1")
        x_tool("xdotool", "type", "--delay", "20", "K12+500 left kerb")
        self.assertEqual(wait_for(lambda: notepad_text() == "K12+500 left kerb"), True)
        ask_to_close(window)
        self.assertEqual(wait_for(lambda: not notepad_windows()), True, "closing hides the window")
        self.assertEqual(notepad_text(), "K12+500 left kerb", "hidden, not destroyed")
        self.book.click("StartNotepad")
        self.assertEqual(wait_for(notepad_windows), [window], "the same window comes back")
        self.assertEqual(notepad_text(), "K12+500 left kerb")
        # A middle click rebuilds the window as an ordinary one, text and all.
        x_tool("xdotool", "mousemove", "--window", window, "100", "100", "click", "2")
        self.assertEqual(len(wait_for(lambda: [w for w in notepad_windows() if not owned(w)])), 1)
        self.assertEqual(notepad_text(), "K12+500 left kerb")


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
