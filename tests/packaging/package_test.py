"""The Debian package, built from the build tree, unpacked into a scratch root
and used from there as an installed program, from a folder of its own:

    /usr/bin/python3 package_test.py BUILD_DIR SOURCE_DIR VERSION

Checks the package's name, control fields and files; one version in the
programs, the extension and the package; a workbook made and computed by the
installed vialtrak, cell for cell as the build tree's computes it; the manual
pages and the menu entry; no maintainer scripts (the library's folder is the
package's own, so there is no ldconfig to run, and a removed package leaves
nothing behind in dpkg's state "rc"); lintian without errors or warnings; and
the installed launcher,
started under a virtual display, finding and registering the add-in library
from its own folder (the unpacked root is not the /usr it was built for).
Exits 77 (skipped) when the build has no launcher or no Calc extension."""
import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "exeshell"))
from full_start_test import Sandbox, find_window, wait_for  # noqa: E402


def run(*command, **options):
    result = subprocess.run(command, capture_output=True, text=True, **options)
    assert result.returncode == 0, "%s failed (%d):\n%s%s" % (
        " ".join(command), result.returncode, result.stdout, result.stderr)
    return result


def build_package(build, scratch, version):
    out = os.path.join(scratch, "out")
    run("cpack", "-G", "DEB", "-B", out, "--config", os.path.join(build, "CPackConfig.cmake"), cwd=build)
    arch = run("dpkg", "--print-architecture").stdout.strip()
    deb = os.path.join(out, "vialtrak_%s_%s.deb" % (version, arch))
    assert os.path.isfile(deb), "no %s among %s" % (os.path.basename(deb), os.listdir(out))
    return deb


def check_control(deb, version):
    fields = {}
    for line in run("dpkg-deb", "-f", deb).stdout.splitlines():
        name, _, value = line.partition(":")
        if not line.startswith(" "):
            fields[name] = value.strip()
    assert fields["Package"] == "vialtrak", fields
    assert fields["Version"] == version, fields
    assert fields["Section"] == "science", fields
    assert fields.get("Maintainer"), fields
    assert fields.get("Description", "").strip(), fields
    depends = {re.split(r"[ (]", alternative.strip())[0]
               for dependency in fields["Depends"].split(",") for alternative in dependency.split("|")}
    # What the programs link (found by dpkg-shlibdeps) and what they start.
    for package in ("libc6", "libqt5widgets5", "libuno-sal3", "libzip4", "libreoffice-calc", "python3-uno"):
        assert package in depends, "%s not in Depends: %s" % (package, fields["Depends"])
    control = run("sh", "-c", 'dpkg-deb --ctrl-tarfile "$1" | tar -tf -', "-", deb).stdout.split()
    assert sorted(control) == ["./control", "./md5sums"], "control archive: %s" % control


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


def check_files(root, version):
    usr = os.path.join(root, "usr")
    for path in ("bin/vialtrak", "bin/Vialtrakshell", "lib/vialtrak/libVialtrak.so", "lib/vialtrak/Vialtrak.oxt",
                 "share/vialtrak/template.xlsx", "share/applications/vialtrak.desktop",
                 "share/man/man1/vialtrak.1.gz", "share/man/man1/Vialtrakshell.1.gz",
                 "share/doc/vialtrak/copyright", "share/doc/vialtrak/changelog.gz"):
        assert os.path.isfile(os.path.join(usr, path)), "the package has no /usr/" + path
    for size in (48, 128, 256):
        icon = os.path.join(usr, "share/icons/hicolor/%dx%d/apps/vialtrak.png" % (size, size))
        assert png_size(icon) == (size, size), icon

    assert run(os.path.join(usr, "bin/vialtrak"), "--version").stdout == "vialtrak %s\n" % version
    assert run(os.path.join(usr, "bin/Vialtrakshell"), "--version").stdout == "Vialtrakshell %s\n" % version
    with zipfile.ZipFile(os.path.join(usr, "lib/vialtrak/Vialtrak.oxt")) as oxt:
        description = oxt.read("description.xml").decode()
    assert '<version value="%s"/>' % version in description, description
    with gzip.open(os.path.join(usr, "share/doc/vialtrak/changelog.gz"), "rt") as changelog:
        assert changelog.readline().startswith("vialtrak (%s) " % version)


def computed_point(vialtrak, folder, source):
    """A fresh workbook with the demo road, its single point computed; the
    point's cells as vialtrak shows them."""
    book = os.path.join(folder, "road.xlsx")
    run(vialtrak, "new", "road.xlsx", cwd=folder)
    run(vialtrak, "fill", "road.xlsx", os.path.join(source, "tests/data/demo/road.tsv"), cwd=folder)
    run(vialtrak, "run", "road.xlsx", "ReloadData", "CalcOnePoint", cwd=folder)
    return run(vialtrak, "show", book, "曲线要素表", "A12:B17").stdout


def check_installed_vialtrak(root, build, source, scratch):
    installed = os.path.join(scratch, "installed-work")
    built = os.path.join(scratch, "built-work")
    os.mkdir(installed)
    os.mkdir(built)
    cells = computed_point(os.path.join(root, "usr/bin/vialtrak"), installed, source)
    # B13, B15, B17: the point's X, Y and elevation.
    values = [line.split("\t")[1] for line in cells.splitlines()[1::2]]
    assert len(values) == 3 and all(re.fullmatch(r"-?\d+(\.\d+)?", v) for v in values), cells
    assert cells == computed_point(os.path.join(build, "cli/vialtrak"), built, source)


def check_manual_pages(root):
    for page, name in (("vialtrak.1.gz", "vialtrak"), ("Vialtrakshell.1.gz", "Vialtrakshell")):
        path = os.path.join(root, "usr/share/man/man1", page)
        shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", path], capture_output=True, text=True,
                               env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        assert shown.returncode == 0 and not shown.stderr, page + ": " + shown.stderr
        assert name + " - " in shown.stdout and "--version" in shown.stdout, shown.stdout


def check_desktop_entry(root):
    entry = os.path.join(root, "usr/share/applications/vialtrak.desktop")
    run("desktop-file-validate", entry)
    with open(entry, encoding="utf-8") as text:
        keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
    assert keys["Name"] == "Vialtrak" and keys["Name[zh_CN]"] == "澄垣线控", keys
    assert os.path.isfile(os.path.join(root, "usr/bin", keys["Exec"].split()[0])), keys["Exec"]
    assert glob.glob(os.path.join(root, "usr/share/icons/hicolor/*/apps", keys["Icon"] + ".png")), keys["Icon"]


def check_lintian(deb):
    result = subprocess.run(["lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", deb],
                            capture_output=True, text=True)
    print(result.stdout + result.stderr)
    assert result.returncode == 0, "lintian reports errors or warnings"


def check_launcher(root):
    """The installed launcher, started from a folder with nothing in it:
    "开始" loads the library from the unpacked root and registers the add-in
    into the sandbox's profile."""
    sandbox = Sandbox()
    try:
        os.mkdir(sandbox.path("elsewhere"))
        os.chdir(sandbox.path("elsewhere"))
        sandbox.start_display()
        sandbox.start(os.path.join(root, "usr/bin/Vialtrakshell"))
        window = wait_for("the launcher's window", lambda: find_window(sandbox, "^Karvex  V1.1$"), 30)
        # "开始" lies at 16, 256 and is 121 × 33 pixels.
        sandbox.run("xdotool", "mousemove", "--window", window, "76", "272", "click", "1")
        cache = sandbox.path("home", ".local/share/vialtrak/profile/user/uno_packages/cache/uno_packages")

        def registered():
            assert not find_window(sandbox, "^程序不能运行$"), "the launcher did not find the add-in library"
            return glob.glob(os.path.join(cache, "*", "Vialtrak.oxt"))
        wait_for("the add-in's registration", registered, 120)
    finally:
        os.chdir(HERE)
        sandbox.close()


def main():
    build, source, version = sys.argv[1:4]
    if not os.path.exists(os.path.join(build, "addin/calc/Vialtrak.oxt")):
        print("SKIPPED: the build has no Calc extension")
        sys.exit(SKIP)
    if not os.path.exists(os.path.join(build, "exeshell/installed/Vialtrakshell")):
        print("SKIPPED: the build has no launcher")
        sys.exit(SKIP)
    scratch = tempfile.mkdtemp(prefix="vialtrak-package-")
    try:
        deb = build_package(build, scratch, version)
        check_control(deb, version)
        root = os.path.join(scratch, "root")
        run("dpkg", "-x", deb, root)
        check_files(root, version)
        check_installed_vialtrak(root, build, source, scratch)
        check_manual_pages(root)
        check_desktop_entry(root)
        check_launcher(root)
        check_lintian(deb)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


main()
