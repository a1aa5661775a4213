"""A full start of the launcher as a user makes it, in a sandbox of its own:
a virtual display, a home, a temporary folder and a runtime folder nobody
else uses.

    /usr/bin/python3 full_start_test.py PATH_OF_Vialtrakshell

Clicks "开始" and expects a Calc window on a new workbook "RoadData" with
the add-in's toolbar, the launcher's copy and its folder gone, Calc still
running once the launcher has let it go and unregistered the add-in, and the
user's own LibreOffice profile untouched. The workbook behaves as one made
from a template: Ctrl+S asks where to save it, proposing RoadData.xlsx in
~/Documents (in the home folder once there is no ~/Documents), as .xlsx.
In a second sandbox, "退出" clicked while Calc is still loading the copy
ends the launcher only once Calc shows the workbook, and nothing is left
behind. Exits 77 (skipped) when the add-in library or the extension beside
it, LibreOffice, Xvfb or xdotool are missing.

With VIALTRAK_SCREENSHOTS set to a folder (and imagemagick installed), it
saves launcher.png and calc.png there."""
import hashlib
import os
import zipfile
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLBAR = "private:resource/toolbar/addon_org.vialtrak.toolbar"
CALC_WINDOW = "^RoadData - LibreOffice Calc$"


def skip(reason):
    print("SKIPPED:", reason)
    sys.exit(SKIP)


def wait_for(what, condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.25)
    raise AssertionError("timed out waiting for " + what)


def profile_url(root):
    return "file://" + root + "/home/.local/share/vialtrak/profile"


def has_short_hex_byte(root):
    """A running LibreOffice answers on a socket named after the MD5 of its
    profile URL (UTF-16), each byte written in hex without a leading zero.
    A profile whose digest has a byte below 16 is where a reckoning of that
    name with two digits a byte goes wrong, and an office that runs on the
    profile is taken for none; the sandbox is chosen to be such a profile."""
    digest = hashlib.md5(profile_url(root).encode("utf-16-le")).digest()
    return any(byte < 16 for byte in digest)


class Sandbox:
    def __init__(self):
        while True:
            self.root = tempfile.mkdtemp(prefix="vialtrak-full-start-")
            if has_short_hex_byte(self.root):
                break
            os.rmdir(self.root)
        self.env = dict(os.environ)
        for name in ("home", "tmp", "runtime"):
            os.mkdir(os.path.join(self.root, name), 0o700)
        self.env.update(HOME=self.path("home"), TMPDIR=self.path("tmp"),
                        XDG_RUNTIME_DIR=self.path("runtime"))
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            self.env.pop(name, None)
        self.processes = []

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def profile_url(self):
        return profile_url(self.root)

    def start_display(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24",
                                 "-nolisten", "tcp"], pass_fds=(write,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.processes.append(xvfb)
        with os.fdopen(read) as display:
            self.env["DISPLAY"] = ":" + display.readline().strip()

    def run(self, *command, **options):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, **options)

    def start(self, *command):
        process = subprocess.Popen(command, env=self.env)
        self.processes.append(process)
        return process

    def offices(self):
        """The office processes started on the sandbox's profile."""
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                    if self.root.encode() in cmdline.read():
                        pids.append(int(pid))
            except OSError:
                pass
        return pids

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        for pid in self.offices():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)


def find_window(sandbox, name):
    found = sandbox.run("xdotool", "search", "--name", name)
    return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None


def screenshot(sandbox, name):
    folder = os.environ.get("VIALTRAK_SCREENSHOTS")
    if folder and shutil.which("import"):
        sandbox.run("import", "-window", "root", os.path.join(folder, name))


def office_desktop(sandbox):
    """The running office's desktop over a UNO pipe that the test opens: a
    second soffice on the same profile hands the request to the running one."""
    import uno
    from com.sun.star.connection import NoConnectException
    pipe = "vialtrak_full_start_%d" % os.getpid()
    sandbox.run("soffice", "-env:UserInstallation=" + sandbox.profile_url(), "--nologo", "--norestore",
                "--nodefault", "--accept=pipe,name=%s;urp;" % pipe, timeout=60)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)

    def connect():
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            return None
    context = wait_for("the office's pipe", connect, 60)
    return context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)


def road_data_documents(desktop):
    """The workbooks the launcher opened that are not saved yet."""
    found = []
    documents = desktop.getComponents().createEnumeration()
    while documents.hasMoreElements():
        document = documents.nextElement()
        if document.getTitle() == "RoadData":
            assert not document.hasLocation(), "the workbook is tied to %s" % document.getLocation()
            found.append(document)
    return found


def visible_windows(sandbox):
    found = sandbox.run("xdotool", "search", "--onlyvisible", "--name", ".")
    return set(found.stdout.split())


def save_with_ctrl_s(sandbox, document, expected_path):
    """Ctrl+S in the workbook's window, and the save dialog accepted as it
    comes up: the workbook must land at expected_path as an .xlsx file."""
    window = find_window(sandbox, CALC_WINDOW)
    before = visible_windows(sandbox)
    sandbox.run("xdotool", "key", "--window", window, "ctrl+s")
    dialog = wait_for("the save dialog", lambda: next(iter(visible_windows(sandbox) - before), None), 60)
    screenshot(sandbox, "save.png")
    sandbox.run("xdotool", "windowfocus", "--sync", dialog)
    sandbox.run("xdotool", "key", "Return")
    wait_for(expected_path, lambda: document.hasLocation() and os.path.exists(expected_path), 60)
    assert document.getLocation() == "file://" + expected_path, document.getLocation()
    with zipfile.ZipFile(expected_path) as saved:
        assert "曲线要素表" in saved.read("xl/workbook.xml").decode("utf-8"), "not the workbook as .xlsx"


def launcher_leftovers(sandbox):
    """Whatever the launcher's copies left in the temporary folder."""
    return [name for name in os.listdir(sandbox.path("tmp")) if name.startswith("vialtrak-")]


def check_toolbar(document):
    layout = document.getCurrentController().getFrame().LayoutManager
    wait_for("the add-in's toolbar", lambda: layout.getElement(TOOLBAR) is not None, 30)
    assert layout.isElementVisible(TOOLBAR), "the toolbar is hidden"


def click_button(sandbox, window, left):
    """Clicks a button of the launcher's window: "开始" lies at 16, 256,
    "退出" at 336, 256; both are 121 × 33 pixels."""
    # Raised first: Calc's window covers the launcher after a start.
    sandbox.run("xdotool", "windowraise", window)
    sandbox.run("xdotool", "mousemove", "--window", window, str(left + 60), "272", "click", "1")


def check_exit_while_loading(sandbox, launcher):
    """The launcher goes out of sight, waits until Calc has the workbook and
    ends; Calc shows the workbook, and neither the copy nor its folder nor
    an office without a window stays behind."""
    process = sandbox.start(launcher)
    window = wait_for("the launcher's window", lambda: find_window(sandbox, "^Karvex  V1.1$"), 30)
    click_button(sandbox, window, 16)
    # The copy lies there from tick 3 until Calc has loaded it, which in a
    # new profile takes seconds.
    wait_for("the copy", lambda: launcher_leftovers(sandbox), 300)
    click_button(sandbox, window, 336)
    wait_for("the launcher to end", lambda: process.poll() is not None, 300)
    assert process.returncode == 0, process.returncode
    shown = sandbox.run("xdotool", "search", "--onlyvisible", "--name", CALC_WINDOW)
    assert shown.stdout.split(), "Calc does not show the workbook"
    assert not launcher_leftovers(sandbox), launcher_leftovers(sandbox)
    desktop = office_desktop(sandbox)
    assert len(road_data_documents(desktop)) == 1
    try:
        desktop.terminate()
    except Exception:
        pass  # the office closes the connection as it ends


def check_full_start(sandbox, launcher):
    sandbox.start(launcher)
    window = wait_for("the launcher's window", lambda: find_window(sandbox, "^Karvex  V1.1$"), 30)
    time.sleep(0.5)
    screenshot(sandbox, "launcher.png")

    def click_start():
        click_button(sandbox, window, 16)

    documents_folder = sandbox.path("home", "Documents")
    os.mkdir(documents_folder)
    click_start()
    wait_for("Calc's window", lambda: find_window(sandbox, CALC_WINDOW), 300)
    wait_for("the copy and its folder to be deleted", lambda: not launcher_leftovers(sandbox), 30)
    # Longer than the remaining ticks and the unregistration: Calc is the
    # user's from here on and must outlive both.
    time.sleep(5)
    assert find_window(sandbox, CALC_WINDOW), "Calc ended after the launcher let it go"
    assert sandbox.offices(), "the office ended after the launcher let it go"

    desktop = office_desktop(sandbox)
    documents = road_data_documents(desktop)
    assert len(documents) == 1, "%d documents RoadData in Calc" % len(documents)
    sheets = documents[0].getSheets().getElementNames()
    assert "曲线要素表" in sheets, "the template is not open: %s" % (sheets,)
    assert "导线计算" in sheets, "the template has no traverse sheet: %s" % (sheets,)
    check_toolbar(documents[0])
    time.sleep(1)
    screenshot(sandbox, "calc.png")
    first = documents[0]
    save_with_ctrl_s(sandbox, first, os.path.join(documents_folder, "RoadData.xlsx"))
    assert not launcher_leftovers(sandbox), launcher_leftovers(sandbox)

    # Starting again opens a second workbook the same way, beside the first;
    # without a documents folder its first save proposes the home folder.
    os.rename(documents_folder, sandbox.path("home", "saved"))
    click_start()
    wait_for("a second workbook", lambda: len(road_data_documents(desktop)) == 1, 300)
    wait_for("the second copy and its folder to be deleted", lambda: not launcher_leftovers(sandbox), 30)
    second = road_data_documents(desktop)[0]
    check_toolbar(second)
    save_with_ctrl_s(sandbox, second, sandbox.path("home", "RoadData.xlsx"))
    assert not launcher_leftovers(sandbox), launcher_leftovers(sandbox)

    assert not os.path.exists(sandbox.path("home", ".config", "libreoffice")), \
        "the user's own LibreOffice profile was touched"
    try:
        desktop.terminate()
    except Exception:
        pass  # the office closes the connection as it ends


def main():
    launcher = sys.argv[1]
    library = os.path.join(os.path.dirname(launcher), "libVialtrak.so")
    if not os.path.exists(library):
        skip("no libVialtrak.so beside the launcher")
    if not os.path.exists(os.path.join(os.path.dirname(os.path.realpath(library)), "Vialtrak.oxt")):
        skip("no Vialtrak.oxt beside libVialtrak.so")
    for program in ("Xvfb", "xdotool", "soffice"):
        if not shutil.which(program):
            skip(program + " is not installed")
    try:
        import uno  # noqa: F401
    except ImportError:
        skip("python3-uno is not installed")

    for check in (check_full_start, check_exit_while_loading):
        sandbox = Sandbox()
        try:
            sandbox.start_display()
            check(sandbox, launcher)
        finally:
            sandbox.close()


if __name__ == "__main__":
    main()
