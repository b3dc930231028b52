#!/usr/bin/python3
"""Makes the Debian package from a build, has lintian find no error in it and appstreamcli
validate its AppStream metadata, installs it with dpkg into a throwaway root (dpkg --root
with a database of its own, so the machine's own packages are never touched), checks its file
list, runs both installed programs, and removes it again, leaving no file behind.

The root holds no libraries: the installed programs run against the machine's own, which is what
the package's dependencies name. dpkg is told to install without them for the same reason.

Usage: check_package.py BUILD_DIR VERSION
"""
import glob
import os
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run(command, german=False):
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8", LANGUAGE="")
    if german:
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            environment.pop(name, None)
        environment["LANG"] = "de_DE.UTF-8"
    return subprocess.run(command, capture_output=True, text=True, timeout=240, env=environment)


def make_package(build_dir, output):
    result = run(["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", output])
    check(result.returncode == 0, f"cpack failed: {result.stdout}{result.stderr}")
    return glob.glob(os.path.join(output, "*.deb"))


def check_lint(package):
    linted = run(["lintian", "--allow-root", "--fail-on", "error", package])
    check(linted.returncode == 0, f"lintian: {linted.stdout}{linted.stderr}")


def empty_dpkg_root(root):
    for folder in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"):
        os.makedirs(os.path.join(root, folder))
    for name in ("status", "available"):
        open(os.path.join(root, "var/lib/dpkg", name), "w").close()


def files_under(root, skip):
    found = set()
    for folder, _, names in os.walk(root):
        found |= {os.path.relpath(os.path.join(folder, n), root) for n in names}
    return {f for f in found if not f.startswith(skip)}


def check_installed(root, version, listed):
    expected = {"usr/bin/lumidex", "usr/bin/lumidex-catalogue", "usr/share/applications/lumidex.desktop",
                "usr/share/metainfo/io.github.lumidex.Lumidex.metainfo.xml",
                "usr/share/man/man1/lumidex.1.gz", "usr/share/man/man1/lumidex-catalogue.1.gz",
                "usr/share/doc/lumidex/copyright", "usr/share/doc/lumidex/changelog.gz",
                "usr/share/icons/hicolor/scalable/apps/lumidex.svg",
                "usr/share/lumidex/translations/lumidex_de.qm"}
    check(expected <= listed, f"the package lacks {sorted(expected - listed)}")
    check(all(f.startswith("usr/") for f in listed), f"files outside /usr: {sorted(listed)}")
    shown = run([os.path.join(root, "usr/bin/lumidex"), "--version"])
    check(shown.returncode == 0 and version in shown.stdout, f"lumidex --version: {shown.stdout}{shown.stderr}")
    metadata = os.path.join(root, "usr/share/metainfo/io.github.lumidex.Lumidex.metainfo.xml")
    validated = run(["appstreamcli", "validate", "--no-net", metadata])
    check(validated.returncode == 0, f"appstreamcli validate: {validated.stdout}{validated.stderr}")
    helped = run([os.path.join(root, "usr/bin/lumidex-catalogue"), "--help"])
    check(helped.returncode == 0 and "copy" in helped.stdout, f"lumidex-catalogue --help: {helped.stdout}{helped.stderr}")
    german = run([os.path.join(root, "usr/bin/lumidex-catalogue"), "--help"], german=True)
    check(german.returncode == 0 and "Befehle:" in german.stdout,
          f"lumidex-catalogue --help in German: {german.stdout}{german.stderr}")


def main():
    build_dir, version = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="lumidex-package-") as work:
        packages = make_package(build_dir, os.path.join(work, "out"))
        if not check(len(packages) == 1 and os.path.basename(packages[0]) == f"lumidex_{version}_amd64.deb",
                     f"made {packages}"):
            return
        check_lint(packages[0])
        root = os.path.join(work, "root")
        empty_dpkg_root(root)
        dpkg = ["dpkg", f"--root={root}", "--log=/dev/null", "--force-depends"]
        installed = run(dpkg + ["-i", packages[0]])
        if not check(installed.returncode == 0, f"dpkg -i: {installed.stdout}{installed.stderr}"):
            return
        listed = {line.lstrip("/") for line in run(dpkg + ["-L", "lumidex"]).stdout.splitlines()}
        check_installed(root, version, {f for f in listed if os.path.isfile(os.path.join(root, f))})
        removed = run(dpkg + ["--purge", "lumidex"])
        check(removed.returncode == 0, f"dpkg --purge: {removed.stdout}{removed.stderr}")
        left = files_under(root, "var/lib/dpkg")
        check(not left, f"left behind after removal: {sorted(left)}")


main()
print("package check:", "failed" if failures else "passed")
for failure in failures:
    print("  " + failure)
sys.exit(1 if failures else 0)
