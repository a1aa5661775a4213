"""The manual page of vialtrak against the program itself:

    /usr/bin/python3 manual_test.py VIALTRAK_1 VIALTRAK

The page renders without a warning; its synopsis names the same forms with
the same arguments and options, blank for blank, as `vialtrak --help` and
each form's own --help; and each form has its heading among the forms.
Exits 77 (skipped) without man."""
import os
import re
import shutil
import subprocess
import sys

SKIP = 77


def section(lines, title):
    """The lines of a section of the rendered page, without the indent."""
    start = lines.index(title) + 1
    end = next(i for i in range(start, len(lines)) if lines[i] and not lines[i][0].isspace())
    return [line.strip() for line in lines[start:end] if line.strip()]


def main():
    page, vialtrak = sys.argv[1:3]
    if not shutil.which("man"):
        print("SKIPPED: man is not installed")
        sys.exit(SKIP)
    # Wide enough that no synopsis is broken.
    shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], capture_output=True, text=True,
                           env=dict(os.environ, MANWIDTH="400", LC_ALL="C.UTF-8"))
    assert shown.returncode == 0 and not shown.stderr, shown.stderr
    lines = shown.stdout.splitlines()
    synopsis = section(lines, "用法")
    assert synopsis[-1] == "vialtrak [--help | --version]", synopsis

    listed = subprocess.run([vialtrak, "--help"], capture_output=True, text=True, check=True).stdout
    # "  vialtrak SYNOPSIS   summary", the summary beside it or on the next line.
    forms = [re.split(r"\s{2,}", line.strip())[0] for line in listed.splitlines()
             if line.startswith("  vialtrak ") and not line.startswith("  vialtrak --")]
    assert synopsis[:-1] == forms, "manual:\n%s\n--help:\n%s" % ("\n".join(synopsis), "\n".join(forms))
    assert "vialtrak show FILE.xlsx [SHEET RANGE]" in forms, forms

    headings = section(lines, "形式")
    for form in forms:
        name = form.split()[1]
        own = subprocess.run([vialtrak, name, "--help"], capture_output=True, text=True, check=True).stdout
        assert own.splitlines()[0] == "用法: " + form, own
        assert form[len("vialtrak "):] in headings, "no heading for %s among the forms" % name
        for option in re.findall(r"--[a-z-]+", form):
            assert re.search(r"^  %s\b" % option, own, re.M), "%s --help does not explain %s" % (name, option)


if __name__ == "__main__":
    main()
