"""What a person at the desk does: find controls by role and accessible name through AT-SPI (as a
screen reader does) and act on them with real pointer and key events through XTest."""

import struct
import time
import zlib

import pyatspi
from Xlib import X, XK, display
from Xlib.ext import xtest


class Missing(AssertionError):
    pass


class Desk:
    def __init__(self):
        self.x = display.Display()
        self.root = self.x.screen().root

    # --- finding -------------------------------------------------------------------------------

    def application(self, name):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.name == name:
                    return app
            except Exception:
                continue
        return None

    def all(self, app, role=None, name=None, showing=True, strict=False):
        """Every accessible of the application with the role name and accessible name given. Strict:
        a program that does not answer is an error, not an empty answer."""
        found = []

        def walk(node, depth):
            if depth > 40 or node is None:
                return
            try:
                states = node.getState()
                if showing and node.getRoleName() != "application" and not states.contains(pyatspi.STATE_SHOWING):
                    return
                if (role is None or node.getRoleName() == role) and (name is None or node.name == name):
                    found.append(node)
                for child in node:
                    walk(child, depth + 1)
            except Exception:
                if strict and depth == 0:
                    raise
                return

        walk(app, 0)
        return found

    def find(self, app_name, role, name, timeout=15.0, showing=True):
        """The one control of that role and name; a failure when none appears in time."""
        def look():
            app = self.application(app_name)
            hits = self.all(app, role, name, showing) if app is not None else []
            return hits[0] if hits else None

        try:
            return wait_until(look, timeout)
        except AssertionError:
            raise Missing(f"no {role} named {name!r} in {app_name}") from None

    def gone(self, app_name, role, name, timeout=15.0):
        def look():
            app = self.application(app_name)
            return app is None or not self.all(app, role, name, strict=True)

        try:
            return wait_until(look, timeout)
        except AssertionError:
            raise AssertionError(f"{role} {name!r} still shown") from None

    @staticmethod
    def extents(node):
        def ask():
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return e.x, e.y, e.width, e.height

        return patient(ask)

    @staticmethod
    def value(node):
        """A slider's (lowest, highest, current) value, read now."""
        def ask():
            v = node.queryValue()
            return v.minimumValue, v.maximumValue, v.currentValue

        return patient(ask)

    @staticmethod
    def text_of(node):
        try:
            t = node.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return node.name

    @staticmethod
    def enabled(node):
        return node.getState().contains(pyatspi.STATE_ENABLED)

    @staticmethod
    def checked(node):
        return node.getState().contains(pyatspi.STATE_CHECKED)

    def tree(self, node, depth=0):
        """The accessibles under the node, one a line with role, name and place: written next to a
        failure's picture so that a control the walk could not find can be looked for."""
        lines = []
        try:
            x, y, w, h = self.extents(node) if node.getRoleName() != "application" else (0, 0, 0, 0)
            lines.append(f"{'  ' * depth}{node.getRoleName()} {node.name!r} {x},{y} {w}x{h}")
            if depth < 40:
                for child in node:
                    if child is not None:
                        lines += self.tree(child, depth + 1)
        except Exception as error:
            lines.append(f"{'  ' * depth}({error})")
        return lines

    # --- acting --------------------------------------------------------------------------------

    def move(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=int(x), y=int(y))
        self.x.sync()

    def press(self, button=1):
        xtest.fake_input(self.x, X.ButtonPress, button)
        self.x.sync()

    def release(self, button=1):
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()

    def click_at(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.05)
        self.press(button)
        time.sleep(0.05)
        self.release(button)
        time.sleep(0.1)

    def click(self, node, fx=0.5, fy=0.5):
        x, y, w, h = self.extents(node)
        if w <= 0 or h <= 0:
            raise Missing(f"{node.getRoleName()} {node.name!r} has no place on the screen")
        self.click_at(x + w * fx, y + h * fy)

    def drag(self, start, end, steps=12):
        self.move(*start)
        self.press()
        for i in range(1, steps + 1):
            time.sleep(0.02)
            self.move(start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps)
        time.sleep(0.05)
        self.release()
        time.sleep(0.1)

    def scroll(self, node, down=True):
        """One turn of the mouse wheel over the node's left edge, where a page has its margin and no
        control that would take the wheel for itself."""
        x, y, w, h = self.extents(node)
        self.move(x + 4, y + h / 2)
        time.sleep(0.05)
        self.press(5 if down else 4)
        self.release(5 if down else 4)
        time.sleep(0.15)

    def keycode(self, key):
        sym = XK.string_to_keysym(key)
        if sym == 0 and len(key) == 1:
            sym = ord(key)
        return self.x.keysym_to_keycode(sym)

    def keys(self, combo):
        """A chord like "ctrl+shift+z", "Return" or "a"."""
        names = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}
        parts = [names.get(p.lower(), p) for p in combo.split("+")]
        codes = [self.keycode(p) for p in parts]
        for c in codes:
            xtest.fake_input(self.x, X.KeyPress, c)
        self.x.sync()
        time.sleep(0.03)
        for c in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, c)
        self.x.sync()
        time.sleep(0.08)

    def type(self, text):
        """Types the text key by key, with Shift where the keyboard map puts a character on the shifted
        level (capitals, "_", ":" ...)."""
        for ch in text:
            sym = XK.string_to_keysym({" ": "space", "\n": "Return"}.get(ch, ch)) or ord(ch)
            places = sorted(self.x.keysym_to_keycodes(sym), key=lambda place: place[1])
            places = [p for p in places if p[1] in (0, 1)]
            if not places:
                raise AssertionError(f"no key types {ch!r}")
            code, level = places[0]
            if level:
                xtest.fake_input(self.x, X.KeyPress, self.keycode("Shift_L"))
            xtest.fake_input(self.x, X.KeyPress, code)
            xtest.fake_input(self.x, X.KeyRelease, code)
            if level:
                xtest.fake_input(self.x, X.KeyRelease, self.keycode("Shift_L"))
            self.x.sync()
            time.sleep(0.04)

    def open_menu(self, button, timeout=5.0):
        """Opens the button's menu and gives the menu, found as a screen reader finds a popup: through
        the focus event of its first item (popups are not children of the application)."""
        from gi.repository import GLib

        focused = []

        def heard(event):
            if event.detail1 == 1:
                focused.append(event.source)

        pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused")
        try:
            self.click(button)
            time.sleep(0.3)
            self.keys("Down")
            context = GLib.MainContext.default()
            end = time.monotonic() + timeout
            while time.monotonic() < end:
                while context.iteration(False):
                    pass
                items = [s for s in focused if s.getRoleName() == "menu item"]
                if items:
                    return items[-1].parent
                time.sleep(0.05)
        finally:
            pyatspi.Registry.deregisterEventListener(heard, "object:state-changed:focused")
        raise Missing(f"the menu of {button.name!r} did not open")

    def choose(self, button, item):
        """Opens the button's menu and clicks its item."""
        menu = self.open_menu(button)
        for child in menu:
            if child is not None and child.name == item:
                self.click(child)
                return
        raise Missing(f"no item {item!r} in the menu of {button.name!r}")

    # --- looking -------------------------------------------------------------------------------

    def screenshot(self, box=None):
        """The screen (or the box x, y, w, h) as (width, height, raw BGRX bytes)."""
        x, y, w, h = box if box else (0, 0, self.root.get_geometry().width, self.root.get_geometry().height)
        image = self.root.get_image(int(x), int(y), int(w), int(h), X.ZPixmap, 0xFFFFFFFF)
        return int(w), int(h), image.data

    def save_screen(self, path, box=None):
        """A PNG of the screen (or the box)."""
        w, h, data = self.screenshot(box)
        rows = bytearray()
        for y in range(h):
            row = data[y * w * 4:(y + 1) * w * 4]
            rgb = bytearray(w * 3)
            rgb[0::3] = row[2::4]
            rgb[1::3] = row[1::4]
            rgb[2::3] = row[0::4]
            rows += b"\0" + rgb

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def patient(ask, timeout=15.0):
    """The answer of a question to the program, asked again while the program is too busy to answer
    in time (libatspi waits 0.8 s for a reply)."""
    from gi.repository import GLib

    end = time.monotonic() + timeout
    while True:
        try:
            return ask()
        except GLib.Error:
            if time.monotonic() > end:
                raise
            time.sleep(0.2)


def wait_until(check, timeout=30.0, what="a condition"):
    """The check's first true value. A program busy for a moment does not answer the accessibility
    bus in time (libatspi waits 0.8 s): that counts as "not yet"."""
    from gi.repository import GLib

    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = check()
        except GLib.Error:
            value = None
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")
