"""The real editor in a program folder of its own, for the road tests.

The folder holds copies of build/bin's editor and packer (the editor finds its
packages beside its own file), the built products, the built interface page,
and in place of the interface's control.js a driver that includes the sample's
control.js and adds a small window, "e2e driver": a key pressed in it makes the
driver evaluate the text of command.js in the control script and append the
result to findings.jsonl. The page and the sample's control script stay as
they are built; the driver also records every message the page sends to the
control script.

The waits are for states, never for a fixed time: a window present (xdotool),
the drawer as the driver reads the panel's geometry, the editor's start-up
milestone "first page painted" in its output (its visible pages loaded). A
driver command is answered only after the editor has handled every input
event sent before it, so a state read through the driver is never older than
the pointer and key events that came before.
"""
import ctypes
import ctypes.util
import io
import json
import os
import shutil
import subprocess
import tempfile
import time

import numpy
from PIL import Image

DRIVER = r'''// e2e driver: the sample's control script, then the test's command window.
include(%(sample)s);

var e2e = { findings: %(findings)s, command: %(command)s };

function e2eRecord(kind, value) {
    storage.fileWrite(e2e.findings, JSON.stringify({ kind: kind, value: value }) + "\n", true);
}

app.signalFromWeb.connect(function (text) { e2eRecord("fromWeb", text); });

var e2eWindow = new QWidget();
e2eWindow.setWindowTitle("e2e driver");
e2eWindow.setGeometry(0, 0, 40, 30);
e2eWindow.setAttribute("WA_QuitOnClose", false);   // the editor's window alone ends the run
e2eWindow.signalKeyPress.connect(function (key) {
    var command = JSON.parse(storage.fileRead(e2e.command));
    var value;
    try {
        value = String(eval(command.code));
    } catch (e) {
        value = "ERROR: " + e;
    }
    e2eRecord("result", { seq: command.seq, value: value });
});
e2eWindow.show();
'''


# Rows of the drawer while it is closed: its bar (20), its status strip (5)
# and the row between them and the window's foot.
DRAWER_CLOSED_ROWS = 26


def xdotool(*args, check=True):
    r = subprocess.run(['xdotool'] + [str(a) for a in args], capture_output=True, text=True)
    if check and r.returncode != 0:
        raise RuntimeError('xdotool %s: %s' % (' '.join(map(str, args)), r.stderr.strip()))
    return r.stdout.strip()


class _ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [('xclient', _ClientMessage), ('pad', ctypes.c_long * 24)]


def ask_to_close(window):
    """Asks the window to close as a window manager does: a ClientMessage
    WM_PROTOCOLS / WM_DELETE_WINDOW sent to it. (xdotool's windowclose
    destroys the window instead.)"""
    x11 = ctypes.CDLL(ctypes.util.find_library('X11') or 'libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError('no X display to send the close request on')
    try:
        event = _XEvent()
        event.xclient.type = 33   # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(display, b'WM_PROTOCOLS', 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b'WM_DELETE_WINDOW', 0)
        event.xclient.data[1] = 0   # CurrentTime
        if not x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event)):
            raise RuntimeError('the close request to window %s was not sent' % window)
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


def bind_keys(text):
    """Gives each character of `text` outside the keymap a spare key of its own
    for the rest of the display's life. Without one xdotool maps the character
    onto a scratch key just before it presses it and takes the key back at
    once; a program that reads the keymap only after that, as a loaded machine
    lets happen, loses the character."""
    table = subprocess.run(['xmodmap', '-pke'], capture_output=True, text=True, check=True).stdout
    spare, known = [], set()
    for line in table.splitlines():
        head, _, syms = line.partition('=')
        if syms.split():
            known.update(syms.split())
        elif int(head.split()[1]) > 8:
            spare.append(int(head.split()[1]))
    wanted = sorted({'U%04X' % ord(c) for c in text if ord(c) > 0x7e} - known)
    if len(wanted) > len(spare):
        raise AssertionError('no spare keys for ' + text)
    for code, sym in zip(reversed(spare), wanted):
        subprocess.run(['xmodmap', '-e', 'keycode %d = %s %s' % (code, sym, sym)], check=True)


def windows(name):
    """Ids of the visible windows whose title matches the regular expression."""
    out = xdotool('search', '--onlyvisible', '--name', name, check=False)
    return [w for w in out.split() if w]


def time_scale():
    """The tests' time factor (PB_TEST_TIME_SCALE, as tests/common/testtime.h
    reads it): every wait's time limit is stretched by it."""
    try:
        value = float(os.environ.get('PB_TEST_TIME_SCALE', ''))
    except ValueError:
        value = 0.0
    return value if value > 0 else 4.0


def wait_until(predicate, timeout=20.0, what='condition'):
    """predicate()'s value once it is true; fails after timeout seconds times
    the time factor."""
    end = time.monotonic() + timeout * time_scale()
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(0.1)


def steady(look):
    """A predicate for wait_until: look()'s value once two looks in a row
    agree, for what glides or is placed into position."""
    last = [None]

    def settled():
        value, last[0] = last[0], look()
        return value if value and value == last[0] else None
    return settled


class EditorRun:
    def __init__(self, bin_dir, keep=False):
        self.bin_dir = bin_dir
        self.dir = tempfile.mkdtemp(prefix='pb-e2e-')
        self.keep = keep
        self.process = None
        self.seq = 0
        self.output = ''
        for program in ('editor', 'packer'):
            shutil.copy2(os.path.join(bin_dir, program), os.path.join(self.dir, program))
        shutil.copytree(os.path.join(bin_dir, 'products'), self.path('products'), symlinks=True)
        os.makedirs(self.path('interface'))
        shutil.copy2(os.path.join(bin_dir, 'interface', 'index.html'), self.path('interface/index.html'))
        os.makedirs(self.path('e2e'))
        self.findings_file = self.path('e2e/findings.jsonl')
        self.command_file = self.path('e2e/command.js')
        with open(self.path('interface/control.js'), 'w', encoding='utf-8') as f:
            f.write(DRIVER % {
                'sample': json.dumps(os.path.join(bin_dir, 'interface', 'control.js')),
                'findings': json.dumps(self.findings_file),
                'command': json.dumps(self.command_file)})

    def path(self, relative=''):
        return os.path.join(self.dir, relative)

    # --- the program ------------------------------------------------------

    def start(self, args=(), wait_open=True):
        """Starts the editor and waits for its windows; with wait_open also for
        the page's first message of this start (an open or a refusal) and,
        when that opened a book, for its visible pages to be painted."""
        output = self.path('e2e/output.txt')
        # This start's output and messages follow what earlier starts left.
        self.output_from = os.path.getsize(output) if os.path.exists(output) else 0
        self.messages_from = len(self.messages())
        self.log = open(output, 'ab')
        # The start-up milestones tell when the visible pages are painted.
        rules = [r for r in (os.environ.get('QT_LOGGING_RULES'), 'editor.startup.info=true') if r]
        env = dict(os.environ, QT_LOGGING_RULES=';'.join(rules))
        self.process = subprocess.Popen([self.path('editor')] + list(args), cwd=self.dir, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self.driver = wait_until(self.driver_window, 30, 'the driver window')
        except AssertionError:
            raise AssertionError('no driver window; the editor %s; its output:\n%s'
                                 % ('runs' if self.running() else 'ended with %s' % self.process.returncode,
                                    self.program_output()[-3000:]))
        try:
            self.main = wait_until(self.main_window, 30, 'the editor window')
        except AssertionError:
            raise AssertionError('no editor window; the editor %s' % ('runs' if self.running() else 'has ended'))
        # The page has run its start when its first message (an open or a
        # refusal) reached the control script.
        if wait_open:
            first = wait_until(lambda: self.messages()[self.messages_from:], 30, 'the page to start')[0]
            if first.get('cmd') == 'opened':
                self.wait_painted()
        return self

    def painted(self):
        """The editor has painted the first page of the book it opened in this
        start with every visible page loaded."""
        with open(self.path('e2e/output.txt'), 'rb') as f:
            f.seek(self.output_from)
            return b'milestone first page painted' in f.read()

    def wait_painted(self, timeout=60):
        wait_until(self.painted, timeout, 'the first page painted with its visible pages loaded')

    def driver_window(self):
        out = xdotool('search', '--all', '--onlyvisible', '--pid', self.process.pid, '--name', '^e2e driver$',
                      check=False)
        return (out.split() or [None])[0]

    def main_window(self):
        # The root window has no title until a book is open: found by process and
        # size among the top-level windows (no window manager reparents them);
        # a native child as wide, such as the page view's header, is no root.
        out = xdotool('search', '--maxdepth', 1, '--onlyvisible', '--pid', self.process.pid, check=False)
        for w in out.split():
            if w != getattr(self, 'driver', None):
                geometry = self.geometry(w)
                if geometry and geometry[2] >= 700:
                    return w
        return None

    def windows(self):
        """The program's visible windows."""
        out = xdotool('search', '--onlyvisible', '--pid', self.process.pid, check=False)
        return out.split()

    def geometry(self, window):
        out = xdotool('getwindowgeometry', '--shell', window, check=False)
        values = dict(line.split('=', 1) for line in out.splitlines() if '=' in line)
        if not values:
            return None
        return int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout=30):
        code = self.process.wait(timeout * time_scale())
        self.log.close()
        return code

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        if self.process is not None and not self.log.closed:
            self.log.close()

    def cleanup(self):
        self.stop()
        if not self.keep:
            # Mounts made by a test are gone by now; never cross into one.
            shutil.rmtree(self.dir, ignore_errors=True)

    def program_output(self):
        with open(self.path('e2e/output.txt'), encoding='utf-8', errors='replace') as f:
            return f.read()

    # --- the driver -------------------------------------------------------

    def findings(self):
        if not os.path.exists(self.findings_file):
            return []
        with open(self.findings_file, encoding='utf-8', errors='replace') as f:
            text = f.read()
        # A line the driver is still writing has no newline yet: it is read next time.
        return [json.loads(line) for line in text.split('\n')[:-1] if line.strip()]

    def messages(self):
        """What the page sent the control script, decoded."""
        return [json.loads(f['value']) for f in self.findings() if f['kind'] == 'fromWeb']

    def boxes(self):
        return [m for m in self.messages() if m.get('cmd') == 'message']

    def send(self, code):
        """Starts evaluating code in the control script; returns its number."""
        self.seq += 1
        with open(self.command_file, 'w', encoding='utf-8') as f:
            json.dump({'seq': self.seq, 'code': code}, f)
        xdotool('windowfocus', '--sync', self.driver)
        xdotool('key', '--clearmodifiers', 'F12')
        return self.seq

    def result(self, seq, timeout=60):
        """The value of command seq, once it has returned (a modal box may hold it)."""
        def answer():
            for f in self.findings():
                if f['kind'] == 'result' and f['value']['seq'] == seq:
                    return f['value']
            return None
        value = wait_until(answer, timeout, 'the driver to answer command %d' % seq)['value']
        if value.startswith('ERROR: '):
            raise AssertionError('command %d: %s' % (seq, value))
        return value

    def js(self, code, timeout=60):
        """Evaluates code in the control script and returns its value as text."""
        return self.result(self.send(code), timeout)

    def drawer(self):
        """"open" (the panel fills the window), "closed" (only its bar and
        status strip at the foot) or "between", from the panel's geometry.
        The driver takes the keyboard: a click gives it back."""
        top, height, window = (int(v) for v in self.js(
            '[app.webControl.y, app.webControl.height, app.appGeometry().height()].join(",")').split(','))
        if top == 0 and height == window:
            return 'open'
        if top + height == window and height == DRAWER_CLOSED_ROWS:
            return 'closed'
        return 'between'

    def wait_drawer(self, state, timeout=20):
        wait_until(lambda: self.drawer() == state, timeout, 'the drawer ' + state)

    def window_size(self):
        """The root window's (x, y, width, height) as the editor has laid it out."""
        return tuple(int(v) for v in self.js(
            'var g = app.appGeometry(); [g.x(), g.y(), g.width(), g.height()].join(",")').split(','))

    # --- screen -----------------------------------------------------------

    def screenshot(self, path):
        # For the record only: a screenshot that fails fails no case.
        subprocess.run(['import', '-window', 'root', path], capture_output=True)
        return path

    def grab(self):
        """The whole screen as an RGB array (rows, columns, 3) of uint8."""
        png = subprocess.run(['import', '-window', 'root', 'png:-'], capture_output=True, check=True).stdout
        return numpy.asarray(Image.open(io.BytesIO(png)).convert('RGB'))

    def error_boxes(self):
        """The interface's script error boxes ("Ошибка интерфейса") now on screen."""
        return windows('Ошибка интерфейса')


def colour_mask(image, colour, tolerance):
    """True where a pixel is within tolerance of colour on every channel."""
    return (numpy.abs(image.astype(int) - numpy.array(colour)) <= tolerance).all(axis=2)


def colour_box(image, colour, tolerance, area=None):
    """Bounding box (left, top, right, bottom; right and bottom exclusive) of
    the pixels within tolerance of colour on every channel, inside area
    (a box of the same form) when given; None when there is none."""
    left, top = (area[0], area[1]) if area else (0, 0)
    part = image[area[1]:area[3], area[0]:area[2]] if area else image
    near = colour_mask(part, colour, tolerance)
    rows = numpy.flatnonzero(near.any(axis=1))
    columns = numpy.flatnonzero(near.any(axis=0))
    if not len(rows):
        return None
    return (left + int(columns[0]), top + int(rows[0]), left + int(columns[-1]) + 1, top + int(rows[-1]) + 1)


def mean_colour(image, box):
    left, top, right, bottom = box
    return tuple(float(v) for v in image[top:bottom, left:right].reshape(-1, 3).mean(axis=0))
