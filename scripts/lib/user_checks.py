"""The checks of what a user meets: scripts/run.sh's output on a machine without a display, an
install into a prefix, and the Debian package installed on this machine and purged. Each check
prints "ok:" or "FAIL:" and its name; each command returns 1 when any check failed.
"""

import glob
import io
import os
import re
import shutil
import subprocess
import tarfile

# What the package test keeps in its work folder between its steps.
PATHS_BEFORE = "there-before.txt"
PATHS_INSTALLED = "installed.txt"


class Verdicts:
    """Prints each check's verdict and counts the failures."""

    def __init__(self):
        self.failures = 0

    def check(self, name, passed, why=""):
        if passed:
            print(f"ok:   {name}")
        else:
            print(f"FAIL: {name}" + (f" ({why})" if why else ""))
            self.failures += 1

    def expect(self, name, pattern, path):
        """Passes when the file at path has a line matching pattern."""
        self.check(name, any(re.search(pattern, line) for line in lines(path)), f"no line matching '{pattern}'")

    def succeeds(self, name, command, **options):
        """Passes when the command exits with 0; its output is not shown."""
        self.check(name, run(command, **options).returncode == 0)

    def status(self):
        return 1 if self.failures else 0


def run(command, **options):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          errors="replace", **options)


def lines(path):
    try:
        with open(path, errors="replace") as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def write_lines(path, values):
    with open(path, "w") as file:
        file.writelines(value + "\n" for value in values)


def run_without_display(work):
    """scripts/run.sh's output (run.log) and files in WORK/user, where it ran with no arguments,
    and in WORK/other, where it ran with -- --length 3 --output short.wav."""
    verdicts = Verdicts()
    user, other = os.path.join(work, "user"), os.path.join(work, "other")
    log = os.path.join(user, "run.log")
    verdicts.expect("the file", "^Wrote " + re.escape(user) + r"/quenvale-drone\.wav: 60 s", log)
    verdicts.expect("its seed and level", r", seed -?[0-9]+, peak -[0-9.]+ dBFS, RMS -[0-9.]+ dBFS", log)
    verdicts.expect("how to play it", r"aplay quenvale-drone\.wav .*play quenvale-drone\.wav", log)
    verdicts.expect("how to render more", r"scripts/run\.sh -- --length", log)
    log = os.path.join(other, "run.log")
    verdicts.expect("the file asked for", "^Wrote " + re.escape(other) + r"/short\.wav: 3 s", log)
    verdicts.expect("how to play the file asked for", r"aplay short\.wav", log)
    verdicts.check("no default file", not os.path.exists(os.path.join(other, "quenvale-drone.wav")),
                   "the default file was written too")
    return verdicts.status()


def installed_into_prefix(prefix, lv2_uri, work):
    """What cmake --install put into PREFIX is where desktops and plug-in hosts look for it."""
    def path(*parts):
        return os.path.join(prefix, *parts)

    verdicts = Verdicts()
    desktop_entry = lines(path("share/applications/quenvale.desktop"))
    verdicts.check("the app in bin/", os.access(path("bin/quenvale"), os.X_OK))
    verdicts.succeeds("quenvale-render in bin/ renders",
                      [path("bin/quenvale-render"), "--length", "0.1", "--output", os.path.join(work, "installed.wav")])
    verdicts.check("the VST3 bundle in lib/vst3/", bool(glob.glob(path("lib/vst3/Quenvale.vst3/Contents/*-linux/Quenvale.so"))))
    verdicts.check("the LV2 bundle in lib/lv2/", os.path.isfile(path("lib/lv2/Quenvale.lv2/manifest.ttl")))
    verdicts.check("the desktop entry", os.path.isfile(path("share/applications/quenvale.desktop")))
    verdicts.check("the icon", os.path.isfile(path("share/icons/hicolor/scalable/apps/quenvale.svg")))
    verdicts.check("the desktop entry starts the installed app", "Exec=quenvale" in desktop_entry)
    verdicts.check("the desktop entry names the installed icon", "Icon=quenvale" in desktop_entry)
    verdicts.check("the AppStream file", os.path.isfile(path("share/metainfo/example.tamberlyn.quenvale.metainfo.xml")))
    verdicts.check("the man pages", all(os.path.isfile(path("share/man/man1", page))
                                        for page in ("quenvale.1.gz", "quenvale-render.1.gz")))
    verdicts.succeeds("lv2info finds the installed LV2", ["lv2info", lv2_uri],
                      env={**os.environ, "LV2_PATH": path("lib/lv2") + ":/usr/lib/lv2"})
    return verdicts.status()


def package_paths_before(package, work):
    """Notes which of the package's paths the system has before it is installed (folders such as
    /usr/bin): only those may stay after the purge."""
    contents = subprocess.run(["dpkg-deb", "--fsys-tarfile", package], stdout=subprocess.PIPE, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(contents)) as tar:
        paths = ["/" + os.path.normpath(name) for name in tar.getnames()]
    write_lines(os.path.join(work, PATHS_BEFORE), [path for path in paths if path != "/." and os.path.exists(path)])
    return 0


def package_installed(lv2_uri, work):
    """The installed package as a user finds it: the LV2 where hosts look, the programs and their
    man pages from the PATH, the desktop entry and the AppStream file. Notes the package's paths
    for the purge to remove."""
    installed = run(["dpkg", "-L", "quenvale"], check=True).stdout.splitlines()
    write_lines(os.path.join(work, PATHS_INSTALLED), [path for path in installed if path != "/."])

    verdicts = Verdicts()
    lv2ls = run(["lv2ls"], env={name: value for name, value in os.environ.items() if name != "LV2_PATH"})
    verdicts.check(f"lv2ls lists {lv2_uri}", lv2ls.returncode == 0 and lv2_uri in lv2ls.stdout.splitlines())
    verdicts.check("quenvale-render is /usr/bin/quenvale-render", shutil.which("quenvale-render") == "/usr/bin/quenvale-render")
    verdicts.succeeds("quenvale-render --help", ["quenvale-render", "--help"])
    two_seconds = os.path.join(work, "two.wav")
    rendered = run(["quenvale-render", "--length", "2", "--output", "two.wav"], cwd=work).returncode == 0
    # 48 kHz, two channels of 24 bits.
    verdicts.check("quenvale-render renders 2 s",
                   rendered and os.path.isfile(two_seconds) and os.path.getsize(two_seconds) >= 2 * 48000 * 2 * 3)
    verdicts.succeeds("quenvale --help answers without a window", ["quenvale", "--help"])
    for page in ("quenvale-render", "quenvale"):
        verdicts.check(f"man -w finds {page}(1)", run(["man", "-w", page]).stdout.strip() == f"/usr/share/man/man1/{page}.1.gz")
    manual = run(["man", "-P", "cat", "quenvale-render"])
    verdicts.check("quenvale-render(1) lists the options", manual.returncode == 0 and "--length" in manual.stdout)
    verdicts.succeeds("desktop-file-validate passes", ["desktop-file-validate", "/usr/share/applications/quenvale.desktop"])
    verdicts.succeeds("appstreamcli validate passes",
                      ["appstreamcli", "validate", "--no-net", "/usr/share/metainfo/example.tamberlyn.quenvale.metainfo.xml"])
    return verdicts.status()


def package_purged(work):
    """After apt-get purge: none of the package's paths is left but those the system had before."""
    before = set(lines(os.path.join(work, PATHS_BEFORE)))
    installed = lines(os.path.join(work, PATHS_INSTALLED))
    left = [path for path in installed if os.path.lexists(path) and path not in before]
    for path in left:
        print(f"left behind: {path}")
    verdicts = Verdicts()
    verdicts.check(f"apt-get purge left none of the {len(installed)} paths behind", not left)
    return verdicts.status()
