"""A real Calc for the end-to-end tests, driven through python3-uno.

The office runs in a process group of its own (soffice starts soffice.bin
as a child that outlives a plain kill) on a throw-away profile, and listens
on a UNO pipe of its own name. The add-in is put into the profile the way
the launcher does it: by calling the library's registration entry.
"""
import argparse
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import uno  # noqa: F401  (Debian's python3-uno, for /usr/bin/python3)
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

EXTENSION_ID = "org.vialtrak.calc"
TOOLBAR = "private:resource/toolbar/addon_org.vialtrak.toolbar"
APP_TITLE = "澄垣线控(砾川弧衡)"


def arguments():
    parser = argparse.ArgumentParser()
    for name in ("library", "register-tool", "template", "office", "output"):
        parser.add_argument("--" + name, required=True)
    known, rest = parser.parse_known_args()
    return known, rest


def property_value(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Sandbox:
    """A temporary home for one test run: the data folder that holds the
    add-in's private profile, the record file and the documents."""

    def __init__(self, options):
        self.options = options
        self.folder = tempfile.mkdtemp(prefix="vialtrak_calc_")
        self.data_home = os.path.join(self.folder, "data")
        self.record = os.path.join(self.folder, "record.txt")
        # A home of its own: drawings of unsaved workbooks go there.
        self.home = os.path.join(self.folder, "home")
        os.mkdir(self.home)
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=self.data_home, VIALTRAK_RECORD=self.record)
        self.env.pop("DISPLAY", None)

    def registration(self, action, library=None):
        """Runs DonRegisterServer / DonUnregisterServer / VialtrakProfileUrl
        through the library (the build's unless another is given), as the
        launcher does: (exit code, output)."""
        done = subprocess.run([self.options.register_tool, library or self.options.library, action],
                              env=self.env, capture_output=True, text=True, timeout=300)
        return done.returncode, done.stdout.strip()

    def profile_folder(self, *parts):
        return os.path.join(self.data_home, "vialtrak", "profile", *parts)

    def profile_url(self):
        code, url = self.registration("profile")
        assert code == 0, url
        return url

    def recorded(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return f.read().splitlines()

    def clear_record(self):
        with open(self.record, "w", encoding="utf-8"):
            pass


class Office:
    """soffice on the sandbox's profile; headless unless a display is given."""

    def __init__(self, sandbox, display=None):
        self.sandbox = sandbox
        self.pipe = "vialtrak_test_%d" % os.getpid()
        env = dict(sandbox.env)
        command = [sandbox.options.office, "--invisible", "--norestore", "--nologo", "--nodefault",
                   "--nolockcheck", "-env:UserInstallation=" + sandbox.profile_url(),
                   "--accept=pipe,name=%s;urp;" % self.pipe]
        if display:
            env["DISPLAY"] = display
            env["SAL_USE_VCLPLUGIN"] = "gen"
        else:
            command.insert(1, "--headless")
        self.log = open(os.path.join(sandbox.folder, "office.log"), "w")
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        self.context = self._connect()
        self.services = self.context.ServiceManager
        self.desktop = self.create("com.sun.star.frame.Desktop")

    def _connect(self):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + 120
        while True:
            try:
                return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
            except NoConnectException:
                if self.process.poll() is not None or time.time() > deadline:
                    raise RuntimeError("the office did not start")
                time.sleep(0.3)

    def create(self, service):
        return self.services.createInstanceWithContext(service, self.context)

    def deployed_extensions(self):
        manager = self.context.getValueByName("/singletons/com.sun.star.deployment.ExtensionManager")
        deployed = manager.getDeployedExtensions("user", manager.createAbortChannel(), None)
        return [p.getIdentifier().Value for p in deployed if p is not None]

    def hide_first_start_dialogs(self):
        """A first start with a window would show the tip of the day."""
        provider = self.create("com.sun.star.configuration.ConfigurationProvider")
        access = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationUpdateAccess",
            (property_value("nodepath", "/org.openoffice.Office.Common/Misc"),))
        access.setPropertyValue("ShowTipOfTheDay", False)
        access.commitChanges()

    def open_copy(self, path, hidden=False):
        """Opens a copy in a folder of its own, so that the office's lock file
        never lands beside the build's template, even when a run is killed."""
        folder = tempfile.mkdtemp(prefix="vialtrak-book-")
        copy = os.path.join(folder, os.path.basename(path))
        shutil.copy(path, copy)
        return self.open(copy, hidden)

    def open(self, path, hidden=False):
        url = uno.systemPathToFileUrl(os.path.abspath(path))
        document = self.desktop.loadComponentFromURL(url, "_blank", 0, (property_value("Hidden", hidden),))
        return Workbook(self, document)

    def stop(self):
        try:
            self.desktop.terminate()
        except Exception:  # the office may go before it answers
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        self.log.close()


class Workbook:
    """One open Calc document: cells by sheet name and A1 address, clicks."""

    def __init__(self, office, document):
        self.office = office
        self.document = document
        self.frame = document.getCurrentController().getFrame()

    def sheet(self, name):
        return self.document.Sheets.getByName(name)

    def cell(self, sheet, address):
        return self.sheet(sheet).getCellRangeByName(address)

    def put(self, sheet, address, value):
        cell = self.cell(sheet, address)
        if isinstance(value, str):
            cell.setString(value)
        else:
            cell.setValue(value)

    def value(self, sheet, address):
        """A number, a text, or None for a blank cell; a formula gives its
        result, an error its name."""
        cell = self.cell(sheet, address)
        kind = cell.getType().value
        if kind == "EMPTY":
            return None
        if kind == "TEXT":
            return cell.getString()
        if kind == "FORMULA" and (cell.getError() != 0 or cell.FormulaResultType2 != 1):
            return cell.getString()
        return cell.getValue()

    def is_number(self, sheet, address):
        return self.cell(sheet, address).getType().value == "VALUE"

    def click(self, tag):
        """Dispatches vnd.vialtrak:TAG through the frame, as a button does;
        returns the seconds the click took."""
        url = uno.createUnoStruct("com.sun.star.util.URL")
        url.Complete = "vnd.vialtrak:" + tag
        dispatch = self.frame.queryDispatch(url, "_self", 0)
        if dispatch is None:
            raise AssertionError("no dispatch for " + url.Complete)
        start = time.monotonic()
        dispatch.dispatch(url, ())
        return time.monotonic() - start

    def save_as(self, path):
        self.document.storeAsURL(uno.systemPathToFileUrl(os.path.abspath(path)),
                                 (property_value("FilterName", "Calc Office Open XML"),))

    def close(self):
        self.document.close(True)


class Tally:
    """Runs suites one after the other and prints one closing count."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def run(self, suites):
        runner = unittest.TextTestRunner(verbosity=2)
        for suite in suites:
            result = runner.run(suite)
            failed = len(result.failures) + len(result.errors)
            self.failed += failed
            self.passed += result.testsRun - failed - len(result.skipped)

    def close(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 0 if self.failed == 0 and self.passed > 0 else 1
