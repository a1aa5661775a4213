"""What the Calc benchmarks share: the add-in registered in a sandbox, a
headless office with a copy of the workbook template open, and the command
time the status bar reports."""
import contextlib
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "calc"))
import calc_office  # noqa: E402


@contextlib.contextmanager
def template_in_office(options):
    """Yields (sandbox, book): a copy of the template, open in a headless
    office that has the add-in. Closes and removes everything afterwards."""
    sandbox = calc_office.Sandbox(options)
    office = None
    try:
        code, output = sandbox.registration("register")
        if code != 0:
            raise SystemExit("registration failed: " + output)
        office = calc_office.Office(sandbox)
        copy = os.path.join(sandbox.folder, "bench.xlsx")
        shutil.copy(options.template, copy)
        book = office.open(copy, hidden=True)
        yield sandbox, book
        book.close()
    finally:
        if office:
            office.stop()
        shutil.rmtree(sandbox.folder, ignore_errors=True)


def command_milliseconds(record, final_step):
    """The time the last status text of the step `final_step` ("[2/2]") gives."""
    final = [line for line in record if final_step in line]
    match = re.search(r"用时\((\d+)\)毫秒", final[-1]) if final else None
    return int(match.group(1)) if match else None
