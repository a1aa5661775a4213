"""Opens a workbook in the LibreOffice that listens on a UNO pipe, and waits
until Calc has loaded it.

    python3 -c <this text> PIPE_NAME FILE_URL SAVE_FOLDER_URL TIMEOUT_SECONDS

The workbook opens as a new document made from a template, titled with the
file's name: Calc reads the file once and keeps no tie to it, so nothing is
ever saved next to it. The first save asks where, proposing the file's name
in SAVE_FOLDER_URL.

Exits 0 once the workbook is open. Otherwise it exits with one of the codes
below and the reason on standard error; an office that it leaves without any
document is ended, so that no invisible office stays behind."""
import sys
import time
import urllib.parse

NO_UNO, NO_OFFICE, NOT_LOADED, USAGE = 3, 4, 5, 2

# The workbook is an .xlsx file without the extension; the filter is named so
# that nothing depends on detecting the type from the content.
XLSX_FILTER = "Calc MS Excel 2007 XML"


def fail(code, reason):
    print(reason, file=sys.stderr)
    sys.exit(code)


def connect(uno, pipe, deadline):
    from com.sun.star.connection import NoConnectException
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe
    while True:
        try:
            return resolver.resolve(url)
        except NoConnectException:
            if time.monotonic() >= deadline:
                fail(NO_OFFICE, "LibreOffice did not answer on pipe %s" % pipe)
            time.sleep(0.2)


def end_if_empty(desktop):
    try:
        if not desktop.getComponents().createEnumeration().hasMoreElements():
            desktop.terminate()
    except Exception:
        pass  # the office went away while it was asked


def main():
    if len(sys.argv) != 5:
        fail(USAGE, "usage: PIPE_NAME FILE_URL SAVE_FOLDER_URL TIMEOUT_SECONDS")
    pipe, url, save_folder, timeout = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    name = urllib.parse.unquote(url.rsplit("/", 1)[-1])
    try:
        import uno
        from com.sun.star.beans import PropertyValue
    except ImportError as error:
        fail(NO_UNO, "python3-uno is missing: %s" % error)

    context = connect(uno, pipe, time.monotonic() + timeout)
    desktop = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.frame.Desktop", context)
    properties = []
    for key, value in (("FilterName", XLSX_FILTER), ("AsTemplate", True), ("DocumentTitle", name),
                       ("SuggestedSaveAsName", name), ("SuggestedSaveAsDir", save_folder)):
        prop = PropertyValue()
        prop.Name, prop.Value = key, value
        properties.append(prop)
    try:
        document = desktop.loadComponentFromURL(url, "_blank", 0, tuple(properties))
    except Exception as error:
        end_if_empty(desktop)
        fail(NOT_LOADED, "Calc could not open %s: %s" % (url, error))
    if document is None:
        end_if_empty(desktop)
        fail(NOT_LOADED, "Calc could not open %s" % url)
    try:
        # The new window comes up in front of the launcher.
        document.getCurrentController().getFrame().getContainerWindow().toFront()
    except Exception:
        pass  # a window that cannot be raised is still open


main()
