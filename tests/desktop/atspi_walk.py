#!/usr/bin/python3
"""The real lumidex driven from outside, as a screen reader or a switch user drives it: through
the accessibility bus (AT-SPI) and the keyboard only, on a virtual X screen with a private
session bus. It opens a catalogue through the real file dialog by typing its name, moves Next
and Last (and Space after Last, which must delete nothing), reads the counter and the fields by
their accessible names, filters by size, chooses a picture and stores it with the keyboard alone,
reads the new counter, opens the thumbnail grid with Ctrl+G, reads its tiles and chooses one (the
form's counter follows), closes it with Ctrl+W, opens About and closes it, and leaves with Ctrl+X;
then checks on disk that the thumbnail was stored.

Usage: atspi_walk.py BUILD_DIR [de]
With "de" the program runs as on a German system (LANG=de_DE.UTF-8) and every name the walk
reads or looks for is the German translation's.
(It runs itself again with --inside BUILD_DIR WORK_DIR LANGUAGE on the session it made.)
"""
import ctypes
import ctypes.util
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PYTHON = "/usr/bin/python3"

# What the German translation shows for each text the walk reads.
GERMAN = {
    "Korvane Lumidex Thumbnail Viewer": "Korvane Lumidex Miniaturbild-Betrachter",
    "Korvane Thumbnail Database Viewer": "Korvane Miniaturbild-Datenbankbetrachter",
    "Open": "Öffnen", "About:": "Info:", "About": "Info", "File": "Datei",
    "Thumbnail Datase Viewer V1.0": "Miniaturbild-Datenbankbetrachter V1.0",
    "not valid text": "kein gültiger Text", "no picture": "kein Bild", "Database Size:": "Datenbankgröße:",
    "Image Name:": "Bildname:", "Image Height:": "Bildhöhe:", "Image Width:": "Bildbreite:",
    "Image Date:": "Bilddatum:", "Thumbnail Size:": "Miniaturbildgröße:", "Thumbnail Date:": "Miniaturbilddatum:",
    "Store Image:": "Bild speichern:", "Thumbnail size": "Miniaturbildgröße", "Database size": "Datenbankgröße",
    "Current/Total records": "Aktueller/Alle Datensätze", "Choose the picture to store": "Das zu speichernde Bild wählen",
    "First": "Erster", "Previous": "Vorheriger", "Next": "Nächster", "Last": "Letzter", "Delete": "Löschen",
    "Delete All": "Alle löschen", "Compact Database": "Datenbank komprimieren", "Select Image": "Bild wählen",
    "Store": "Speichern", "Change Size": "Größe wählen", "Exit": "Beenden",
    "Thumbnail size to store": "Zu speichernde Miniaturbildgröße",
    "View": "Ansicht", "Thumbnail Grid - ": "Miniaturbild-Raster - ", "Thumbnails": "Miniaturbilder",
    "size {size}, {width} x {height} pixels": "Größe {size}, {width} x {height} Pixel",
}
language = "en"


def T(text):
    """`text` as the program shows it in the language of this walk."""
    return GERMAN[text] if language == "de" else text


# ---------------------------------------------------------------------------------------------
# Outside: the virtual screen, the session bus, the files; everything stopped however it ends.

def read_line(stream, what, timeout=20):
    """One line from a child's pipe, or a clear failure when it never comes."""
    import selectors
    selector = selectors.DefaultSelector()
    selector.register(stream, selectors.EVENT_READ)
    if not selector.select(timeout):
        raise SystemExit(f"{what} did not start")
    return stream.readline().decode().strip()


def make_files(build_dir, work):
    tool = os.path.join(build_dir, "tools", "lumidex-catalogue")
    source = os.path.join(build_dir, "demo-pictures")
    pictures = sorted(name for name in os.listdir(source) if name.endswith(".jpg"))
    os.makedirs(os.path.join(work, "pics"))
    for name in pictures[:3]:
        shutil.copy(os.path.join(source, name), os.path.join(work, "pics", name))
    # The picture to store has a name that a careless format string or shell would misread.
    shutil.copy(os.path.join(source, pictures[3]), os.path.join(work, "new %1 it's.jpg"))
    catalogue = os.path.join(work, "cat %2 x.mdb")
    for command in (["new", catalogue], ["add", catalogue, "--size", "100", os.path.join(work, "pics")],
                    ["add", catalogue, "--size", "200", os.path.join(work, "pics", pictures[0])]):
        subprocess.run([tool, *command], check=True, capture_output=True, timeout=60)


def outside(build_dir):
    work = tempfile.mkdtemp(prefix="lumidex-atspi-")
    children = []
    try:
        make_files(build_dir, work)
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        display_pipe = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(display_pipe[1]), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], pass_fds=[display_pipe[1]], stderr=subprocess.DEVNULL,
                                start_new_session=True)
        children.append(xvfb)
        os.close(display_pipe[1])
        with os.fdopen(display_pipe[0], "rb") as displays:
            display = ":" + read_line(displays, "Xvfb")
        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith(("DBUS_", "AT_SPI", "WAYLAND", "XDG_", "QT_"))}
        # Settings of its own (XDG_CONFIG_HOME): no catalogue another run opened reopens at start.
        environment.update(DISPLAY=display, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(work, "config"),
                           LC_ALL="C.UTF-8", LANGUAGE="", QT_QPA_PLATFORM="xcb",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if language == "de":
            for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
                environment.pop(name, None)
            environment["LANG"] = "de_DE.UTF-8"
        # The bus starts the accessibility bus and its registry on demand, with this display.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=environment,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        children.append(bus)
        environment["DBUS_SESSION_BUS_ADDRESS"] = read_line(bus.stdout, "dbus-daemon")
        walk = subprocess.Popen([PYTHON, os.path.abspath(__file__), "--inside", build_dir, work, language], env=environment,
                                start_new_session=True)
        children.append(walk)
        try:
            return walk.wait(timeout=100)
        except subprocess.TimeoutExpired:
            print("FAIL: the walk took longer than 100 s")
            return 1
    finally:
        # Process groups: the program started by the walk, and the services the bus started.
        for child in reversed(children):
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            child.wait()
        shutil.rmtree(work, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Inside: the person's side, through AT-SPI and the keyboard.

class X11:
    """The one thing a window manager would do here: give a newly shown window the focus."""

    def __init__(self):
        self.lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
        self.lib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.lib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.lib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.lib.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("cannot open the X display")

    def focus(self, title):
        root = self.lib.XDefaultRootWindow(self.display)
        parent, children, count = ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.lib.XQueryTree(self.display, root, ctypes.byref(ctypes.c_ulong()), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count))
        for i in range(count.value):
            name = ctypes.c_char_p()
            if self.lib.XFetchName(self.display, children[i], ctypes.byref(name)) and name.value == title.encode():
                self.lib.XSetInputFocus(self.display, children[i], 2, 0)  # RevertToParent, CurrentTime
                self.lib.XFlush(self.display)
                return True
        return False

    def keycode(self, keysym):
        return self.lib.XKeysymToKeycode(self.display, keysym)


class Walk:
    def __init__(self, build_dir, work):
        import pyatspi
        from gi.repository import Atspi
        self.pyatspi, self.Atspi = pyatspi, Atspi
        self.build_dir, self.work = build_dir, work
        self.catalogue = os.path.join(work, "cat %2 x.mdb")
        self.new_picture = os.path.join(work, "new %1 it's.jpg")
        self.x11 = X11()
        self.program = None
        self.frame = None

    # --- waiting and finding ---

    def until(self, condition, what, timeout=15):
        end = time.monotonic() + timeout
        last_error = None
        while time.monotonic() < end:
            try:
                result = condition()
                if result:
                    return result
            except Exception as error:  # the tree changes under us while the window works
                last_error = error
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))

    def fresh(self, accessible):
        self.Atspi.Accessible.clear_cache(accessible)
        return accessible

    def find(self, role, name=None, description=None, root=None):
        def matches(accessible):
            return (accessible is not None and accessible.getRole() == role
                    and (name is None or accessible.name == name)
                    and (description is None or accessible.description == description))
        root = self.fresh(root or self.frame)
        found = self.pyatspi.findDescendant(root, matches)
        if found is None:
            raise AssertionError(f"no {role} named {name!r} described {description!r}")
        return found

    def text_of(self, accessible):
        return self.fresh(accessible).queryText().getText(0, -1)

    def counter(self):
        return self.fresh(self.find(self.pyatspi.ROLE_LABEL, description=T("Current/Total records"))).name

    def field(self, name):
        return self.text_of(self.find(self.pyatspi.ROLE_TEXT, name=name))

    def expect_counter(self, wanted):
        self.until(lambda: self.counter() == wanted, f"the counter to read {wanted} (reads {self.counter()!r})")

    def has_state(self, accessible, state):
        return self.fresh(accessible).getState().contains(state)

    def focused_name(self):
        """The role and name of the control with the focus; an edit line inside a box gives the box's."""
        focused = self.pyatspi.findDescendant(
            self.fresh(self.frame), lambda a: a is not None and self.has_state(a, self.pyatspi.STATE_FOCUSED))
        if focused is not None and focused.parent.getRole() == self.pyatspi.ROLE_COMBO_BOX:
            focused = focused.parent
        return None if focused is None else (focused.getRoleName(), focused.name)

    def top_level(self, name):
        app = self.fresh(self.app)
        return next((child for child in app if child is not None and child.name == name), None)

    # --- the keyboard ---

    def key(self, keysym, modifier=None):
        synth = self.Atspi.KeySynthType
        if modifier:
            self.Atspi.generate_keyboard_event(self.x11.keycode(modifier), None, synth.PRESS)
        self.Atspi.generate_keyboard_event(keysym, None, synth.SYM)
        if modifier:
            self.Atspi.generate_keyboard_event(self.x11.keycode(modifier), None, synth.RELEASE)

    def type(self, text):
        self.Atspi.generate_keyboard_event(0, text, self.Atspi.KeySynthType.STRING)

    CONTROL, ALT, SHIFT = 0xFFE3, 0xFFE9, 0xFFE1
    TAB, RETURN, SPACE, DOWN, RIGHT, LEFT = 0xFF09, 0xFF0D, 0x20, 0xFF54, 0xFF53, 0xFF51

    def answer_file_dialog(self, path):
        dialog = self.until(lambda: self.top_level(T("Open")), "the file dialog")
        # A modal dialog takes the focus itself, once it is on the screen; keys before that are lost.
        self.until(lambda: self.has_state(dialog, self.pyatspi.STATE_ACTIVE), "the file dialog to be active")
        name_box = self.until(lambda: self.pyatspi.findDescendant(
            self.fresh(dialog), lambda a: a is not None and a.getRole() == self.pyatspi.ROLE_TEXT
            and self.has_state(a, self.pyatspi.STATE_FOCUSED)), "the focus in the dialog's name box")
        for attempt in range(2):
            self.key(ord("a"), self.CONTROL)
            self.type(path)
            try:
                self.until(lambda: self.text_of(name_box) == path, "the name typed", timeout=8)
                break
            except AssertionError:
                if attempt:
                    raise AssertionError(f"the dialog's name box reads {self.text_of(name_box)!r}, not {path!r}")
        self.key(self.RETURN)
        self.until(lambda: self.top_level(T("Open")) is None, "the file dialog to close")
        self.focus_window()

    def focus_window(self):
        """What a window manager does when a window appears or its dialog closes."""
        self.until(lambda: self.x11.focus(T("Korvane Lumidex Thumbnail Viewer")), "the window to take the focus")
        self.until(lambda: self.has_state(self.frame, self.pyatspi.STATE_ACTIVE), "the window to be active")

    def press(self, button):
        self.fresh(button).queryAction().doAction(0)

    # --- the walk ---

    def start(self, *arguments):
        # The registry first: a program started before it may never be seen.
        self.until(lambda: self.pyatspi.Registry.getDesktop(0).childCount >= 0, "the accessibility registry")
        self.program = subprocess.Popen([os.path.join(self.build_dir, "src", "lumidex").encode(), *arguments])
        self.app = self.until(lambda: next((a for a in self.fresh(self.pyatspi.Registry.getDesktop(0))
                                            if a is not None and a.name == "lumidex"
                                            and a.get_process_id() == self.program.pid), None),
                              "lumidex on the accessibility bus")
        self.frame = self.until(lambda: self.top_level(T("Korvane Lumidex Thumbnail Viewer")), "the window")
        if not arguments:
            self.focus_window()

    def check_every_control_is_named(self):
        p = self.pyatspi
        picture = self.find(p.ROLE_IMAGE)
        assert picture.name and picture.description == T("no picture"), (picture.name, picture.description)
        for name in (T("Image Name:"), T("Image Height:"), T("Image Width:"), T("Image Date:"), T("Thumbnail Size:"),
                     T("Thumbnail Date:")):
            self.find(p.ROLE_TEXT, name=name)
        for name in (T("Thumbnail Size:"), T("Image Name:")):
            self.find(p.ROLE_LIST, name=name)
        size_box = self.find(p.ROLE_COMBO_BOX)
        labels = [relation.getTarget(0).name for relation in size_box.getRelationSet()
                  if relation.getRelationType() == p.RELATION_LABELLED_BY]
        assert T("Store Image:") in labels and size_box.name == T("Thumbnail size to store"), (labels, size_box.name)
        self.find(p.ROLE_LABEL, description=T("Database size"))
        buttons = self.pyatspi.findAllDescendants(self.frame, lambda a: a.getRole() == p.ROLE_PUSH_BUTTON)
        assert sorted(b.name for b in buttons) == sorted([
            T("First"), T("Previous"), T("Next"), T("Last"), T("Delete"), T("Delete All"), T("Compact Database"), T("Select Image"), T("Store"),
            T("Change Size"), T("Select Image"), T("Exit")]), [b.name for b in buttons]
        spoken = {p.ROLE_PUSH_BUTTON, p.ROLE_TEXT, p.ROLE_LIST, p.ROLE_COMBO_BOX, p.ROLE_MENU_ITEM, p.ROLE_IMAGE}
        # The size box's edit line is spoken as part of the box, which has the name.
        unnamed = self.pyatspi.findAllDescendants(
            self.frame, lambda a: a.getRole() in spoken and not a.name and a.parent.getRole() != p.ROLE_COMBO_BOX)
        assert not unnamed, [(a.getRoleName(), a.parent.name) for a in unnamed]

    def records(self):
        tool = os.path.join(self.build_dir, "tools", "lumidex-catalogue")
        listed = subprocess.run([tool, "list", self.catalogue, "--json"], check=True, capture_output=True,
                                text=True, timeout=30)
        return json.loads(listed.stdout)

    def expect_record_shown(self, record):
        value = {key.lower(): value for key, value in record.items()}
        self.until(lambda: self.field(T("Image Name:")) == value["imagename"], f"the name {value['imagename']}")
        assert self.field(T("Thumbnail Size:")) == str(value["thumbnailsize"]), self.field(T("Thumbnail Size:"))
        assert self.field(T("Image Width:")) == str(value["imagewidth"]), self.field(T("Image Width:"))
        assert self.field(T("Image Height:")) == str(value["imageheight"]), self.field(T("Image Height:"))
        description = self.fresh(self.find(self.pyatspi.ROLE_IMAGE)).description
        assert description.startswith(value["imagename"]), description

    def run(self):
        p = self.pyatspi
        stored = self.records()
        self.start()
        self.check_every_control_is_named()

        # File, Open by its key, the name typed into the real dialog.
        self.key(ord("o"), self.CONTROL)
        self.answer_file_dialog(self.catalogue)
        self.expect_counter("1/4")
        self.expect_record_shown(stored[0])
        assert T("Database Size:") in self.fresh(self.find(p.ROLE_LABEL, description=T("Database size"))).name

        # Next by its action, Last by its access key.
        self.press(self.find(p.ROLE_PUSH_BUTTON, name=T("Next")))
        self.expect_counter("2/4")
        self.expect_record_shown(stored[1])
        # Last pressed with Space disables itself under the focus, which goes to Previous, never
        # on to Delete All: a second Space moves back one record and deletes nothing.
        last = self.find(p.ROLE_PUSH_BUTTON, name=T("Last"))
        self.fresh(last).queryComponent().grabFocus()
        self.until(lambda: self.has_state(last, p.STATE_FOCUSED), "the focus on Last")
        self.key(self.SPACE)
        self.expect_counter("4/4")
        self.until(lambda: self.focused_name() == ("push button", T("Previous")),
                   f"the focus on Previous after Last ({self.focused_name()})")
        self.key(self.SPACE)
        self.expect_counter("3/4")
        assert self.records() == stored, "a Space after Last deleted records"
        self.key(ord("l"), self.ALT)
        self.expect_counter("4/4")
        self.expect_record_shown(stored[3])

        # Only the thumbnails of size 100: Shift+Tab from Exit past Change Size into the size
        # list, Down until 100 is chosen, then Change Size.
        sizes = self.find(p.ROLE_LIST, name=T("Thumbnail Size:"))
        entries = [self.fresh(sizes).getChildAtIndex(i).name for i in range(self.fresh(sizes).childCount)]
        assert "100" in entries and "200" in entries, entries
        exit_button = self.find(p.ROLE_PUSH_BUTTON, name=T("Exit"))
        self.fresh(exit_button).queryComponent().grabFocus()
        self.until(lambda: self.has_state(exit_button, p.STATE_FOCUSED), "the focus on Exit")
        self.key(self.TAB, self.SHIFT)
        self.until(lambda: self.focused_name() == ("push button", T("Change Size")),
                   f"the focus on Change Size ({self.focused_name()})")
        self.key(self.TAB, self.SHIFT)
        self.until(lambda: self.focused_name() == ("list", T("Thumbnail Size:")),
                   f"the focus in the size list ({self.focused_name()})")

        def chosen():
            entry = self.pyatspi.findDescendant(self.fresh(sizes), lambda a: a is not None
                                                and self.has_state(a, p.STATE_SELECTED))
            return entry.name if entry is not None else None
        for _ in entries:
            if chosen() == "100":
                break
            before = chosen()
            self.key(self.DOWN)
            self.until(lambda: chosen() != before, "Down to move in the size list")
        assert chosen() == "100", chosen()
        change_size = self.find(p.ROLE_PUSH_BUTTON, name=T("Change Size"))
        self.until(lambda: self.has_state(change_size, p.STATE_SENSITIVE), "Change Size to be enabled")
        self.press(change_size)
        self.expect_counter("1/3")

        # A full store with the keyboard alone: Select Image, the picture's name typed into the
        # dialog, Tab to the size box, a size typed, Shift+Tab back to Store, Space.
        choose = self.find(p.ROLE_PUSH_BUTTON, description=T("Choose the picture to store"))
        self.fresh(choose).queryComponent().grabFocus()
        self.until(lambda: self.has_state(choose, p.STATE_FOCUSED), "the focus on Select Image")
        self.key(self.SPACE)
        self.answer_file_dialog(self.new_picture)
        self.until(lambda: self.fresh(self.find(p.ROLE_IMAGE)).description.startswith(self.new_picture),
                   "the picture to describe the chosen file")
        for _ in range(4):
            self.key(self.TAB)
        self.until(lambda: self.focused_name() == ("combo box", T("Thumbnail size to store")),
                   f"the focus in the size box ({self.focused_name()})")
        self.key(ord("a"), self.CONTROL)
        self.type("150")
        size_box = self.find(p.ROLE_COMBO_BOX)
        self.until(lambda: self.text_of(self.fresh(size_box).getChildAtIndex(1)) == "150", "the size 150 typed")
        for _ in range(5):
            self.key(self.TAB, self.SHIFT)
        self.until(lambda: self.focused_name() == ("push button", T("Store")), f"the focus on Store ({self.focused_name()})")
        self.key(self.SPACE)
        self.expect_counter("5/5")
        assert self.field(T("Image Name:")) == self.new_picture, self.field(T("Image Name:"))
        assert self.field(T("Thumbnail Size:")) == "150", self.field(T("Thumbnail Size:"))

        self.walk_the_grid(self.records())

        # About, whose box blocks the call that opened it: a short timeout, then Return closes it.
        self.Atspi.set_timeout(500, -1)
        try:
            self.press(self.find(p.ROLE_MENU_ITEM, name=T("About")))
        except Exception:
            pass
        self.Atspi.set_timeout(-1, -1)
        about = self.until(lambda: self.top_level(T("About:")), "the About box")
        self.until(lambda: self.pyatspi.findDescendant(
            self.fresh(about), lambda a: a is not None and T("Thumbnail Datase Viewer V1.0") in a.name), "the About text")
        self.key(self.RETURN)
        self.until(lambda: self.top_level(T("About:")) is None, "the About box to close")
        self.focus_window()
        # About has no access key, and F is also First's: Alt alone takes the keyboard to the
        # menu bar, on File; Left wraps round to About, the last.
        self.until(lambda: self.focused_name() is not None, "the focus back in the window")
        self.Atspi.generate_keyboard_event(self.x11.keycode(self.ALT), None, self.Atspi.KeySynthType.PRESSRELEASE)
        self.until(lambda: self.has_state(self.find(p.ROLE_MENU_ITEM, name=T("File")), p.STATE_FOCUSED),
                   "the keyboard on the menu bar")
        self.key(self.LEFT)
        self.key(self.RETURN)
        self.until(lambda: self.top_level(T("About:")), "the About box from the keyboard")
        self.key(self.RETURN)
        self.until(lambda: self.top_level(T("About:")) is None, "the About box to close")
        self.focus_window()

        # Ctrl+X ends the program.
        self.key(ord("x"), self.CONTROL)
        status = self.program.wait(timeout=15)
        assert status == 0, f"lumidex ended with {status}"

        after = self.records()
        assert len(after) == 5, after
        newest = {key.lower(): value for key, value in after[-1].items()}
        assert newest["imagename"] == self.new_picture and newest["thumbnailsize"] == 150, newest

    def walk_the_grid(self, stored):
        """View, Thumbnail Grid by its key: one list item per tile, named by the file name and
        described with the size class and pixel size; a tile chosen from outside becomes the
        form's record, as the counter says."""
        p = self.pyatspi
        self.key(ord("g"), self.CONTROL)
        grid = self.until(lambda: next((child for child in self.fresh(self.app) if child is not None
                                        and child.name.startswith(T("Thumbnail Grid - "))), None), "the grid window")
        assert grid.name == T("Thumbnail Grid - ") + self.catalogue, grid.name
        tiles = self.find(p.ROLE_LIST, name=T("Thumbnails"), root=grid)
        self.until(lambda: self.fresh(tiles).childCount == len(stored), f"{len(stored)} tiles")
        second = {key.lower(): value for key, value in stored[1].items()}

        def tile(index):
            return self.fresh(self.fresh(tiles).getChildAtIndex(index))
        self.until(lambda: tile(1).name == os.path.basename(second["imagename"]),
                   f"the second tile named {os.path.basename(second['imagename'])}")
        wanted = T("size {size}, {width} x {height} pixels").format(
            size=second["thumbnailsize"], width=second["imagewidth"], height=second["imageheight"])
        assert tile(1).description.startswith(wanted), (tile(1).description, wanted)
        tile(1).queryAction().doAction(0)  # its one action, Toggle: selects it
        self.expect_counter(f"2/{len(stored)}")
        self.expect_record_shown(stored[1])
        self.until(lambda: self.x11.focus(grid.name), "the grid window to take the focus")
        self.key(ord("w"), self.CONTROL)
        self.until(lambda: self.top_level(grid.name) is None
                   or not self.has_state(self.top_level(grid.name), p.STATE_VISIBLE), "the grid window to close")
        self.focus_window()
        self.expect_counter(f"2/{len(stored)}")

    def run_with_name_that_is_not_text(self):
        """lumidex started on a name whose bytes are not UTF-8 (beside a catalogue that the
        decoded name would reach): one message, then the window as it starts."""
        p = self.pyatspi
        shutil.copy(self.catalogue, os.path.join(self.work, "caf\ufffd.mdb"))
        self.start(os.path.join(self.work, "caf").encode() + b"\xe9.mdb")
        box = self.until(lambda: self.top_level(T("Korvane Thumbnail Database Viewer")), "the message box")
        self.until(lambda: self.pyatspi.findDescendant(
            self.fresh(box), lambda a: a is not None and T("not valid text") in a.name), "the message's text")
        self.key(self.RETURN)
        self.until(lambda: self.top_level(T("Korvane Thumbnail Database Viewer")) is None, "the message box to close")
        self.focus_window()
        # An empty label is spoken by its frame's title: no count either way.
        assert "/" not in self.counter() and self.field(T("Image Name:")) == "", (self.counter(), self.field(T("Image Name:")))
        assert not self.has_state(self.find(p.ROLE_PUSH_BUTTON, name=T("Next")), p.STATE_SENSITIVE)
        self.key(ord("x"), self.CONTROL)
        status = self.program.wait(timeout=15)
        assert status == 0, f"lumidex ended with {status}"

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()


def inside(build_dir, work):
    signal.alarm(90)
    walk = Walk(build_dir, work)
    try:
        walk.run()
        walk.run_with_name_that_is_not_text()
    except AssertionError as failure:
        print("FAIL:", failure)
        return 1
    finally:
        walk.stop()
    print("accessibility walk: passed")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--inside":
        language = sys.argv[4]
        sys.exit(inside(sys.argv[2], sys.argv[3]))
    language = sys.argv[2] if len(sys.argv) > 2 else "en"
    sys.exit(outside(os.path.abspath(sys.argv[1])))
