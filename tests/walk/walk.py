"""A person's whole path through Nembor on the real program: first launch, a display recording, the
project window (play, split, delete, undo, redo, a text, the padding), an export, a guide (three clicks,
an arrow, a renamed step, a PDF), settings, quitting and starting again.
Every control is found by its role and accessible name and used with real pointer and key events.

Run by run-walk, which gives it an X server with a window manager, a message bus with the
accessibility bus, a sound server and a fresh home folder."""

import json
import os
import re
import shutil
import subprocess
import sys
import time

import pyatspi
from Xlib import X

from desk import Desk, Missing, wait_until

APP = "kavrel-nembor"
TEXT_TITLE = "A walk through Nembor"
STEP_TITLE = "Open the plain window"


class Walk:
    def __init__(self, binary, out):
        self.binary = binary
        self.out = out
        self.desk = Desk()
        self.shots = 0
        self.process = None
        self.launches = 0
        self.began = time.monotonic()

    # --- the program -------------------------------------------------------------------------

    def launch(self):
        self.launches += 1
        environment = dict(os.environ)
        environment["QT_QPA_PLATFORM"] = "xcb"
        log = open(os.path.join(self.out, f"program-{self.launches}.log"), "w")
        # NEMBOR_WALK_WRAPPER runs the program under a debugger or checker ("gdb -batch -ex run -ex bt --args").
        wrapper = os.environ.get("NEMBOR_WALK_WRAPPER", "").split()
        self.process = subprocess.Popen(wrapper + [self.binary], env=environment, stdout=log, stderr=subprocess.STDOUT,
                                        cwd=os.environ["HOME"])
        wait_until(lambda: self.desk.application(APP) is not None, 30, "the program on the accessibility bus")

    def quit_with_keys(self, window):
        self.focus(window)
        self.desk.keys("ctrl+q")
        self.process.wait(30)
        assert self.process.returncode == 0, f"the program ended with {self.process.returncode}"

    def shot(self, what):
        self.shots += 1
        path = os.path.join(self.out, f"{self.shots:02d}-{what}.png")
        self.desk.save_screen(path)
        print(f"[{time.monotonic() - self.began:5.1f} s] screenshot:", path, flush=True)

    def window(self, role, prefix, timeout=30):
        """A window of the program whose name starts with the prefix."""
        def look():
            app = self.desk.application(APP)
            if app is None:
                return None
            for child in app:
                if child is not None and child.getRoleName() == role and child.name.startswith(prefix) and \
                        self.desk.all(child, role, child.name):
                    return child
            return None
        found = wait_until(look, timeout, f"a {role} window named {prefix!r}…")
        return found

    def inside(self, window, role, name, timeout=15):
        end = time.monotonic() + timeout
        while True:
            hits = self.desk.all(window, role, name)
            if hits:
                return hits[0]
            if time.monotonic() > end:
                raise Missing(f"no {role} named {name!r} in {window.name!r}")
            time.sleep(0.2)

    def focus(self, window):
        """Clicks the window's title bar, as a person does before using its keys."""
        x, y, w, h = self.desk.extents(window)
        self.desk.click_at(x + w / 2, y - 10)
        time.sleep(0.3)

    # --- a plain window to work in while recording ----------------------------------------------

    def plain_window(self):
        x = self.desk.x
        screen = x.screen()
        window = screen.root.create_window(200, 150, 900, 640, 0, screen.root_depth, X.InputOutput,
                                           X.CopyFromParent, background_pixel=screen.white_pixel,
                                           event_mask=X.ExposureMask | X.KeyPressMask | X.ButtonPressMask)
        window.set_wm_name("Plain test window")
        window.map()
        x.sync()
        time.sleep(0.5)
        return window

    def inside_plain(self, window, fx, fy):
        """A point of the plain window (as fractions of it), wherever the window manager put it."""
        place = self.desk.root.translate_coords(window, 0, 0)
        size = window.get_geometry()
        return place.x + size.width * fx, place.y + size.height * fy

    # --- the steps -----------------------------------------------------------------------------

    def first_launch(self):
        self.launch()
        welcome = self.window("frame", "Welcome to Nembor")
        self.shot("welcome")
        self.desk.click(self.inside(welcome, "push button", "Get Started"))
        wait_until(lambda: not self.desk.all(welcome, "frame", "Welcome to Nembor"), 15, "the welcome window to close")

    def record_display(self):
        home = self.window("frame", "Nembor")
        plain = self.plain_window()
        self.desk.click(self.inside(home, "check box", "Record Video"))
        self.desk.click(self.inside(home, "push button", "Record Display"))
        stop = self.desk.find(APP, "push button", "Stop", timeout=20)
        self.shot("recording")
        # About six seconds of work in the plain window: moves, three clicks, a few keys.
        for i in range(3):
            self.desk.move(*self.inside_plain(plain, 0.15 + 0.25 * i, 0.3 + 0.1 * i))
            time.sleep(0.5)
            self.desk.click_at(*self.inside_plain(plain, 0.2 + 0.25 * i, 0.35 + 0.1 * i))
            time.sleep(0.6)
            self.desk.type("nembor"[2 * i:2 * i + 2])
            time.sleep(0.6)
        self.desk.click(stop)
        plain.destroy()
        self.desk.x.sync()

    def project_window(self):
        project = self.window("frame", "Recording ", timeout=60)
        self.project = project
        preview = self.inside(project, "filler", "Preview")
        self.hover_preview(project)
        position = self.inside(project, "slider", "Position")
        wait_until(lambda: self.desk.value(position)[1] > 0, 30, "the project's duration")
        box = self.desk.extents(preview)
        first = self.desk.screenshot(box)[2]
        assert len(set(first[::4 * 97])) > 4, "the preview shows a blank picture"
        self.shot("project")
        self.desk.click(self.inside(project, "push button", "Play"))
        time.sleep(1.2)
        second = self.desk.screenshot(box)[2]
        self.shot("playing")
        assert first != second, "the preview did not change while playing"
        self.desk.click(self.inside(project, "push button", "Pause"))
        time.sleep(0.3)
        return project

    def hover_preview(self, project):
        """Puts the pointer over the preview, which then shows its play bar."""
        x, y, w, h = self.desk.extents(self.inside(project, "filler", "Preview"))
        self.desk.move(x + w / 2, y + h / 3)
        time.sleep(0.2)

    def seek(self, project, seconds):
        """Drags the preview's scrubber until the playhead is within a tenth of a second of the time."""
        self.hover_preview(project)
        position = self.inside(project, "slider", "Position")
        for _ in range(4):
            low, high, now = self.desk.value(position)
            x, y, w, h = self.desk.extents(position)
            span = high - low
            handle = 8
            at = x + handle + (w - 2 * handle) * (now - low) / span
            to = x + handle + (w - 2 * handle) * (seconds * 100 - low) / span
            self.desk.drag((at, y + h / 2), (to, y + h / 2))
            time.sleep(0.3)
            if abs(self.desk.value(position)[2] - seconds * 100) <= 10:
                return
        raise AssertionError(f"the scrubber would not come to {seconds} s "
                             f"(it is at {self.desk.value(position)[2] / 100} s)")

    def duration(self, project):
        self.hover_preview(project)
        return self.desk.value(self.inside(project, "slider", "Position"))[1] / 100

    def edit(self, project):
        full = self.duration(project)
        self.seek(project, 2.0)
        self.focus(project)
        self.desk.keys("ctrl+b")
        time.sleep(0.3)
        # The split selects the part after it: a click on the first part in the strip selects that one.
        strip = self.inside(project, "panel", "Timeline")
        x, y, w, h = self.desk.extents(strip)
        self.desk.click_at(x + w * 1.0 / full, y + 12)
        time.sleep(0.3)
        self.desk.click(self.inside(project, "push button", "Delete"))
        wait_until(lambda: abs(self.duration(project) - (full - 2.0)) < 0.25, 10,
                   f"the first two seconds to be left out ({self.duration(project)} s of {full} s)")
        self.shot("deleted")
        self.focus(project)
        self.desk.keys("ctrl+z")
        wait_until(lambda: abs(self.duration(project) - full) < 0.05, 10, "undo to restore the part")
        self.desk.keys("ctrl+shift+z")
        wait_until(lambda: abs(self.duration(project) - (full - 2.0)) < 0.25, 10, "redo to leave it out again")
        # A text from the Add menu: it shows in the strip under its title, and what is typed into the
        # inspector's text field becomes that title.
        self.desk.choose(self.inside(project, "push button", "Add"), "Text")
        timeline = self.inside(project, "panel", "Timeline")
        self.inside(timeline, "push button", "Your Title")
        field = self.inside(project, "text", "Text")
        self.desk.click(field)
        self.desk.keys("ctrl+a")
        self.desk.type(TEXT_TITLE)
        wait_until(lambda: self.desk.all(timeline, "push button", TEXT_TITLE), 10,
                   f"the strip to show the text as {TEXT_TITLE!r}")
        self.shot("text")
        self.pad(project)
        return self.duration(project)

    def pad(self, project):
        """Moves the padding slider of the look page with the pointer; the preview's picture follows."""
        self.desk.click(self.inside(project, "check box", "Look"))
        slider = self.inside(project, "slider", "Padding")
        content = self.inside(project, None, "Page content")
        # The slider may sit below the page's fold: the wheel brings it into view.
        for _ in range(30):
            cx, cy, cw, ch = self.desk.extents(content)
            x, y, w, h = self.desk.extents(slider)
            if cy <= y and y + h <= cy + ch:
                break
            self.desk.scroll(content, down=y + h > cy + ch)
        else:
            raise AssertionError("the padding slider could not be scrolled into view")
        preview = self.desk.extents(self.inside(project, "filler", "Preview"))
        before = self.desk.screenshot(preview)[2]
        low, high, was = self.desk.value(slider)
        span = high - low
        x, y, w, h = self.desk.extents(slider)
        handle = 8
        at = x + handle + (w - 2 * handle) * (was - low) / span
        to = x + handle + (w - 2 * handle) * (0.75 if was < low + span / 2 else 0.1)
        self.desk.drag((at, y + h / 2), (to, y + h / 2))
        wait_until(lambda: abs(self.desk.value(slider)[2] - was) > span / 10, 10,
                   f"the padding to follow the drag from {was}")
        wait_until(lambda: self.desk.screenshot(preview)[2] != before, 10, "the preview to show the new padding")
        time.sleep(0.5)
        self.shot("padding")

    def export(self, project, duration):
        folder = os.path.join(self.out, "exports")
        os.makedirs(folder, exist_ok=True)
        summary = self.desk.all(project, "label")
        size = next(n.name for n in summary if " fps, " in n.name)  # "1920 x 1080, 60 fps, H.264"
        self.desk.click(self.inside(project, "push button", "Export"))
        chooser = self.window("dialog", "Choose")
        field = self.inside(chooser, "text", "Directory:")
        self.desk.click(field)
        self.desk.keys("ctrl+a")
        self.desk.type(folder)
        # Return takes the typed folder (a click on Choose would first only close the completion list).
        self.desk.keys("Return")
        wait_until(lambda: not self.desk.all(chooser, "dialog", chooser.name), 10, "the folder chooser to close")
        self.shot("exporting")
        wait_until(lambda: [f for f in os.listdir(folder) if f.endswith(".mp4")] and
                   self.desk.all(project, "push button", "Show in Folder"), 300, "the export to end")
        self.shot("exported")
        # The folder was emptied when the walk began: the one movie in it is this export.
        movies = [f for f in os.listdir(folder) if f.endswith(".mp4")]
        assert len(movies) == 1, movies
        movie = os.path.join(folder, movies[0])
        probe = json.loads(subprocess.run(
            ["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", movie],
            check=True, capture_output=True, text=True).stdout)
        video = next(s for s in probe["streams"] if s["codec_type"] == "video")
        audio = [s for s in probe["streams"] if s["codec_type"] == "audio"]
        width, height = (int(v) for v in size.split(",")[0].split(" x "))
        fps = int(size.split(",")[1].strip().split(" ")[0])
        assert video["codec_name"] == "h264", video["codec_name"]
        assert (video["width"], video["height"]) == (width, height), (video["width"], video["height"], size)
        num, den = (int(v) for v in video["avg_frame_rate"].split("/"))
        assert abs(num / den - fps) < 0.5, (video["avg_frame_rate"], size)
        assert audio and audio[0]["codec_name"] == "aac", "no AAC sound track"
        length = float(probe["format"]["duration"])
        print(f"export: {movie}: {width}x{height} {fps} fps h264 + aac, {length:.3f} s "
              f"({self.lengths(probe)}); recording: {self.recording_lengths()}", flush=True)
        # The pictures end on a whole frame, the sound on a whole AAC packet (1024 samples), and the
        # scrubber gives the edits' length to a hundredth of a second.
        allowed = 1 / fps + 1024 / int(audio[0]["sample_rate"]) + 0.01
        assert abs(length - duration) <= allowed, \
            f"the movie lasts {length:.3f} s, the edits {duration:.3f} s (±{allowed:.3f} s allowed)"

    @staticmethod
    def lengths(probe):
        """The container's and each stream's length and frame count, as ffprobe gives them."""
        parts = [f"container {float(probe.get('format', {}).get('duration', 'nan')):.3f} s"]
        for stream in probe.get("streams", []):
            parts.append(f"{stream['codec_type']} {float(stream.get('duration', 'nan')):.3f} s "
                         f"from {float(stream.get('start_time', 'nan')):.3f} s, {stream.get('nb_frames', '?')} frames")
        return ", ".join(parts)

    @staticmethod
    def edit_list(value):
        """The saved edit list (splits, removed parts, trims, speeds) somewhere in the style."""
        if isinstance(value, dict):
            if "splits" in value and "removed" in value:
                return value
            value = list(value.values())
        if isinstance(value, list):
            for item in value:
                found = Walk.edit_list(item)
                if found is not None:
                    return found
        return None

    def recording_lengths(self):
        """The lengths in the new project's recording and the duration its project file gives."""
        for folder, _, files in os.walk(os.environ["HOME"]):
            if "recording.mov" in files and "project.json" in files:
                probe = json.loads(subprocess.run(
                    ["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json",
                     os.path.join(folder, "recording.mov")], capture_output=True, text=True).stdout or "{}")
                with open(os.path.join(folder, "project.json")) as f:
                    stored = json.load(f).get("duration")
                edits = None
                if os.path.isfile(os.path.join(folder, "style.json")):
                    with open(os.path.join(folder, "style.json")) as f:
                        edits = self.edit_list(json.load(f))
                return f"{self.lengths(probe)}; the project says {stored} s; its edits {edits}"
        return "not found"

    # --- a guide ---------------------------------------------------------------------------------

    def back_home(self, project):
        """Closes the project window through the window manager (Alt+F4), which leaves the home window."""
        self.focus(project)
        self.desk.keys("alt+F4")
        wait_until(lambda: not self.desk.all(project, "frame", project.name), 15, "the project window to close")
        return self.window("frame", "Nembor")

    def record_guide(self, home):
        """A guide of the display: a step for each of three clicks in the plain window."""
        plain = self.plain_window()
        self.desk.click(self.inside(home, "check box", "Create Guide"))
        every_click = self.inside(home, "check box", "Add a step on every click")
        if not self.desk.checked(every_click):
            self.desk.click(every_click)
        self.desk.click(self.inside(home, "push button", "Capture Display"))
        stop = self.desk.find(APP, "push button", "Stop", timeout=20)
        for i in range(3):
            self.desk.move(*self.inside_plain(plain, 0.2 + 0.25 * i, 0.25 + 0.2 * i))
            time.sleep(0.4)
            self.desk.click_at(*self.inside_plain(plain, 0.25 + 0.25 * i, 0.3 + 0.2 * i))
            time.sleep(0.8)
        self.desk.find(APP, "label", "3 steps", timeout=10)
        self.shot("capturing")
        self.desk.click(stop)
        plain.destroy()
        self.desk.x.sync()

    def guide_window(self):
        """The guide window on the new guide: three steps, an arrow on the second, the first renamed, a PDF."""
        guide = self.window("frame", "Guide ", timeout=60)
        steps = self.inside(guide, "list", "Steps")
        rows = wait_until(lambda: [i for i in self.desk.all(steps, "list item") if i.name.startswith("Step ")], 20,
                          "the guide's steps")
        assert len(rows) == 3, [r.name for r in rows]
        cover = next(i.name for i in self.desk.all(steps, "list item") if i.name.startswith("Guide: "))
        title = cover[len("Guide: "):]
        self.shot("guide")

        # An arrow on step 2, drawn with the arrow tool on its picture.
        self.desk.click(next(r for r in rows if r.name.startswith("Step 2,")))
        canvas = self.inside(guide, None, "Picture of Step 2")
        self.desk.gone(APP, "progress bar", "Loading the picture", timeout=30)
        self.desk.click(self.inside(guide, "check box", "Arrow"))
        x, y, w, h = self.desk.extents(canvas)
        before = self.desk.screenshot((x, y, w, h))[2]
        self.desk.drag((x + w * 0.3, y + h * 0.3), (x + w * 0.6, y + h * 0.55))
        self.inside(guide, "push button", "Remove Arrow", timeout=10)
        wait_until(lambda: self.desk.screenshot((x, y, w, h))[2] != before, 10, "the arrow on the picture")
        self.shot("arrow")

        # Step 1 gets a title of its own.
        self.desk.click(next(r for r in rows if r.name.startswith("Step 1,")))
        self.inside(guide, None, "Picture of Step 1")
        field = self.inside(guide, "text", "Title")
        self.desk.click(field)
        self.desk.keys("ctrl+a")
        self.desk.type(STEP_TITLE)
        wait_until(lambda: self.desk.all(steps, "list item", f"Step 1, {STEP_TITLE}"), 10,
                   "the step list to show the new title")

        # A PDF from the footer, saved where the save dialog is told.
        # A combo box is named by what it shows; its label says what it is for.
        choice = self.labelled(guide, "combo box", "Export as")
        if choice.name != "PDF":
            self.desk.click(choice)
            time.sleep(0.4)
            self.desk.keys("Home")
            self.desk.keys("Return")
            wait_until(lambda: choice.name == "PDF", 10, "PDF as the export's format")
        self.desk.click(self.inside(guide, "push button", "Export…"))
        dialog = self.window("dialog", "Save As")
        pdf = os.path.join(self.out, "exports", "walk-guide.pdf")
        field = self.inside(dialog, "text", "File name:")
        self.desk.click(field)
        self.desk.keys("ctrl+a")
        self.desk.type(pdf)
        self.desk.keys("Return")
        wait_until(lambda: not self.desk.all(dialog, "dialog", dialog.name), 10, "the save dialog to close")
        wait_until(lambda: os.path.isfile(pdf) and self.desk.all(guide, "push button", "Show in Folder"), 60,
                   "the guide's export to end")
        self.shot("guide-exported")
        self.check_pdf(pdf, title)
        return guide.name  # the package's name, as the library lists it

    def labelled(self, window, role, label):
        """The control of the role that the label with that text is the label of (its buddy)."""
        for node in self.desk.all(window, "label", label):
            for relation in node.getRelationSet():
                if relation.getRelationType() != pyatspi.RELATION_LABEL_FOR:
                    continue
                for i in range(relation.getNTargets()):
                    target = relation.getTarget(i)
                    if target.getRoleName() == role:
                        return target
        raise Missing(f"no {role} labelled {label!r} in {window.name!r}")

    def check_pdf(self, pdf, title):
        info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
        fields = dict(line.split(":", 1) for line in info.splitlines() if ":" in line)
        assert fields["Title"].strip() == title, (fields.get("Title"), title)
        pages = int(fields["Pages"])
        # A display-sized picture fills about two fifths of a page: the title and three steps take two A4
        # pages, three US Letter ones (its pages are shorter).
        wanted = 2 if "A4" in fields["Page size"] else 3
        assert pages == wanted, f"{pages} pages, {wanted} wanted ({fields['Page size'].strip()})"
        text = [subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), "-layout", pdf, "-"], check=True,
                               capture_output=True, text=True).stdout for n in range(1, pages + 1)]
        assert title in text[0] and STEP_TITLE in text[0], text[0]
        whole = "\n".join(text)
        for n in (2, 3):
            assert f"Step {n}" in whole, f"no step {n} in the PDF"
        print(f"guide: {pdf}: {title!r}, {pages} pages", flush=True)

    def settings(self, home, choose=True):
        self.focus(home)
        self.desk.keys("ctrl+comma")
        settings = self.window("frame", "Nembor Settings")
        self.desk.click(self.inside(settings, "push button", "Recording"))
        row = self.inside(settings, "panel", "Countdown")
        combo = wait_until(lambda: self.desk.all(row, "combo box"), 10, "the countdown's choice")[0]
        before = combo.name
        if choose:
            self.desk.click(combo)
            time.sleep(0.4)
            self.desk.keys("Down")
            self.desk.keys("Return")
            wait_until(lambda: combo.name != before, 10, "the countdown to change")
            self.shot("settings")
        chosen = combo.name
        self.desk.click(self.inside(settings, "push button", "Close"))
        return chosen

    def again(self, countdown, guide):
        home = self.window("frame", "Nembor")
        self.quit_with_keys(home)
        self.launch()
        home = self.window("frame", "Nembor")
        items = wait_until(lambda: self.desk.all(home, "list item"), 30, "the library's items")
        names = [i.name for i in items]
        assert any(n.startswith("Recording ") for n in names), names
        assert any(n.startswith(guide + ",") and "3 steps" in n for n in names), (guide, names)
        assert not self.desk.all(self.desk.application(APP), "frame", "Welcome to Nembor"), \
            "the welcome window came back"
        kept = self.settings(home, choose=False)
        assert kept == countdown, f"the countdown is {kept!r}, not {countdown!r}"
        self.shot("again")
        self.quit_with_keys(home)

    def run(self):
        self.first_launch()
        self.record_display()
        project = self.project_window()
        duration = self.edit(project)
        self.export(project, duration)
        home = self.back_home(project)
        self.record_guide(home)
        guide = self.guide_window()
        countdown = self.settings(home)
        self.again(countdown, guide)


def clear(out):
    """Takes away what an earlier walk left in the folder: its exports, pictures and logs."""
    shutil.rmtree(os.path.join(out, "exports"), ignore_errors=True)
    for name in os.listdir(out):
        if re.fullmatch(r"\d\d-.*\.png|failure-controls\.txt|program-\d+\.log", name):
            os.remove(os.path.join(out, name))


def main():
    binary, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    clear(out)
    print("pictures and logs of the walk:", out, flush=True)
    walk = Walk(binary, out)
    try:
        walk.run()
    except BaseException:
        try:
            walk.shot("failure")
            app = walk.desk.application(APP)
            if app is not None:
                path = os.path.join(out, "failure-controls.txt")
                with open(path, "w") as f:
                    f.write("\n".join(walk.desk.tree(app)) + "\n")
                print("controls at the failure:", path, flush=True)
        except Exception:
            pass
        if walk.process and walk.process.poll() is None:
            walk.process.kill()
        raise
    print("the walk ended well", flush=True)


if __name__ == "__main__":
    main()
