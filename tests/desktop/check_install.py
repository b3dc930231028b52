#!/usr/bin/python3
"""Installs the build into a temporary prefix, as a packager or a user would, and checks what a
desktop needs: the two programs, which run from there; a valid desktop entry naming the program
and the icon that are installed; the icon at every theme size and as SVG; manual pages that
render without warnings and describe every command and option the programs offer.

Usage: check_install.py BUILD_DIR VERSION
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ICON_SIZES = (16, 32, 48, 64, 128, 256)
EXPECTED = {
    "bin/lumidex",
    "bin/lumidex-catalogue",
    "share/applications/lumidex.desktop",
    "share/icons/hicolor/scalable/apps/lumidex.svg",
    "share/man/man1/lumidex.1.gz",
    "share/man/man1/lumidex-catalogue.1.gz",
    "share/metainfo/io.github.lumidex.Lumidex.metainfo.xml",
    "share/doc/lumidex/copyright",
    "share/doc/lumidex/changelog.gz",
    "share/lumidex/translations/lumidex_de.qm",
} | {f"share/icons/hicolor/{n}x{n}/apps/lumidex.png" for n in ICON_SIZES}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run(command, german=False, **kwargs):
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8", LANGUAGE="", MANWIDTH="80")
    if german:
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            environment.pop(name, None)
        environment["LANG"] = "de_DE.UTF-8"
    return subprocess.run(command, capture_output=True, text=True, timeout=60, env=environment, **kwargs)


def installed_files(prefix):
    found = set()
    for folder, _, files in os.walk(prefix):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), prefix))
    return found


def png_size(path):
    with open(path, "rb") as picture:
        header = picture.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as text:
        for line in text:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


def check_programs(prefix, version):
    for program in ("lumidex", "lumidex-catalogue"):
        path = os.path.join(prefix, "bin", program)
        check(os.access(path, os.X_OK), f"{program} is not executable")
        result = run([path, "--version"])
        check(result.returncode == 0 and result.stdout == f"{program} {version}\n",
              f"{program} --version gave {result.returncode} {result.stdout!r} {result.stderr!r}")
        result = run([path, "--help"])
        check(result.returncode == 0 and "Usage:" in result.stdout,
              f"{program} --help gave {result.returncode} {result.stdout!r} {result.stderr!r}")
        # The installed program finds its installed translation.
        result = run([path, "--help"], german=True)
        check(result.returncode == 0 and "Miniaturbild" in result.stdout,
              f"{program} --help in German gave {result.returncode} {result.stdout!r} {result.stderr!r}")


def check_desktop_entry(prefix):
    path = os.path.join(prefix, "share/applications/lumidex.desktop")
    result = run(["desktop-file-validate", path])
    check(result.returncode == 0 and not result.stdout.strip(), f"desktop-file-validate: {result.stdout}{result.stderr}")
    entry = desktop_entry(path)
    program = entry.get("Exec", "").split(" ")[0]
    check(os.path.isfile(os.path.join(prefix, "bin", program)), f"Exec names {program!r}, which is not installed")
    check(entry.get("TryExec") == program, f"TryExec {entry.get('TryExec')!r} is not {program!r}")
    icon = entry.get("Icon", "")
    check(os.path.isfile(os.path.join(prefix, "share/icons/hicolor/scalable/apps", icon + ".svg")),
          f"Icon names {icon!r}, which is not installed")


def check_icons(prefix):
    for size in ICON_SIZES:
        path = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/lumidex.png")
        check(png_size(path) == (size, size), f"{path} is {png_size(path)}, not {size}x{size}")
    svg = ElementTree.parse(os.path.join(prefix, "share/icons/hicolor/scalable/apps/lumidex.svg")).getroot()
    check(svg.tag == "{http://www.w3.org/2000/svg}svg", f"the SVG icon's root is {svg.tag}")


def help_words(program, arguments):
    """The commands (two-space indented words in 'Commands:') and the long options of a --help."""
    text = run([program, *arguments, "--help"]).stdout
    commands = []
    if "Commands:" in text:
        block = text.split("Commands:", 1)[1].split("\n\n", 1)[0]
        commands = re.findall(r"^  ([a-z][a-z-]*)\b", block, re.MULTILINE)
    options = set(re.findall(r"(--[a-z][a-z-]*)", text)) - {"--help", "--help-all"}
    return commands, options


def check_manual_pages(prefix):
    manuals = os.path.join(prefix, "share/man")
    for page in ("lumidex", "lumidex-catalogue"):
        source = os.path.join(manuals, "man1", page + ".1.gz")
        result = run(["man", "--warnings", "-l", source])
        check(result.returncode == 0 and not result.stderr, f"man {page}: {result.stderr}")
        located = run(["man", "-M", manuals, "-w", page])
        check(located.stdout.strip() == source, f"man -w {page} found {located.stdout!r}")
        rendered = result.stdout
        check("EXIT STATUS" in rendered, f"man {page} has no EXIT STATUS")

    window = os.path.join(prefix, "bin/lumidex")
    window_page = run(["man", "-l", os.path.join(manuals, "man1/lumidex.1.gz")]).stdout
    for option in help_words(window, [])[1]:
        check(option in window_page, f"man lumidex does not describe {option}")
    for status in ("0", "2"):
        check(re.search(rf"^\s+{status}\s", window_page, re.MULTILINE), f"man lumidex lacks exit status {status}")

    companion = os.path.join(prefix, "bin/lumidex-catalogue")
    companion_page = run(["man", "-l", os.path.join(manuals, "man1/lumidex-catalogue.1.gz")]).stdout
    commands, _ = help_words(companion, [])
    check(len(commands) >= 5, f"lumidex-catalogue --help lists {commands}")
    for command in commands:
        check(re.search(rf"^   {command}\b", companion_page, re.MULTILINE),
              f"man lumidex-catalogue has no section for the command {command}")
        for option in help_words(companion, [command])[1]:
            check(option in companion_page, f"man lumidex-catalogue does not describe {command} {option}")
    for status in ("0", "1", "2"):
        check(re.search(rf"^\s+{status}\s", companion_page, re.MULTILINE),
              f"man lumidex-catalogue lacks exit status {status}")


def main():
    build_dir, version = sys.argv[1], sys.argv[2]
    prefix = tempfile.mkdtemp(prefix="lumidex-install-")
    try:
        result = run(["cmake", "--install", build_dir, "--prefix", prefix])
        if not check(result.returncode == 0, f"cmake --install failed: {result.stdout}{result.stderr}"):
            return
        found = installed_files(prefix)
        check(found == EXPECTED, f"installed {sorted(found - EXPECTED)} beyond, {sorted(EXPECTED - found)} missing")
        check_programs(prefix, version)
        check_desktop_entry(prefix)
        check_icons(prefix)
        check_manual_pages(prefix)
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    main()
    for failure in failures:
        print("FAIL:", failure)
    print("install check:", "failed" if failures else "passed")
    sys.exit(1 if failures else 0)
