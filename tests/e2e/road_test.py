#!/usr/bin/python3
"""The road through the real editor and packer with the sample interface.

Run on an X display of its own (scripts/with-display.sh), with the built
programs and packages:  road_test.py BIN_DIR [unittest arguments]

Every case starts the editor in a temporary program folder (editorrun.py) and
drives it with xdotool: the drawer's bar, the page's buttons and fields, the
message boxes. Every step waits for the state it needs (editorrun.py), never
for a fixed time. Screenshots go to $PB_E2E_SHOTS when it is set. Cases that need
a part of the editor which this build does not have (the page view's or the
pool's slots) are skipped with the name of what is missing.
"""
import filecmp
import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest
import xml.etree.ElementTree as ET

import numpy
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bookfile  # noqa: E402
import zip_entries  # noqa: E402
from editorrun import (EditorRun, ask_to_close, bind_keys, colour_box, colour_mask, mean_colour, steady,  # noqa: E402
                       time_scale, wait_until, windows, xdotool)

BIN = None
SHOTS = os.environ.get('PB_E2E_SHOTS')
COMPARE = os.path.join(HERE, '..', 'tools', 'compare_book.py')

# Page coordinates (CSS pixels) of the interface's fixed controls; the web
# view starts 4 px right of the window's left edge and 20 px below its top
# when the drawer is open.
VIEW_X, VIEW_Y = 4, 20
BUTTON = {'add': (57, 20), 'undo': (156, 20), 'redo': (255, 20), 'save': (354, 20), 'order': (453, 20),
          'text': (700, 20), 'name': (442, 109), 'recent0': (720, 109), 'recent1': (720, 141)}
BOX_OK = (185, 214)          # the OK button of a one-button message box, from its top-left
MENU_FIRST = 28              # the middle of a context menu's first entry, from its top
MENU_PITCH = 46              # from one entry to the next
DEMO_SKY = (121, 171, 230)   # the top of the demo's first photo (sampleart's sky)
# Two clicks on the pages closer in time than Qt's double-click interval
# (400 ms) are a double-click, which asks for a menu: the one wait that is a
# time by its nature.
CLICK_APART_S = 0.5


def demo_photo(number):
    """The file name of the demo's photo 1 to 8 (as sampleart names it)."""
    return hashlib.md5(b'square20 demo photo %d' % number).hexdigest().upper()


def photo_files(folder):
    return sorted(f for f in os.listdir(folder) if re.fullmatch('[0-9A-F]{32}', f))


def books(run):
    folder = run.path('projects')
    return sorted(d for d in os.listdir(folder) if os.path.isdir(os.path.join(folder, d)))


def shot(run, name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        run.screenshot(os.path.join(SHOTS, name + '.png'))


# Refused-book fixtures, each made from the demo's text: the bytes of its book file.
def nested_6000(text):
    at = text.index('</PAGE>')
    return (text[:at] + '<G>' * 6000 + '</G>' * 6000 + text[at:]).encode('utf-8')


def doctype_entities(text):
    at = text.index('<STAGE')
    doctype = '<!DOCTYPE STAGE [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>\n'
    return (text[:at] + doctype + text[at:].replace('<PAGE ', '<PAGE label="&b;" ')).encode('utf-8')


def not_utf8(text):
    # An overlong "/" in a page's attribute.
    return text.encode('utf-8').replace(b'<PAGE ', b'<PAGE label="\xc0\xaf" ', 1)


class Road(unittest.TestCase):
    """Shared steps; each test makes its own program folder."""

    def editor(self):
        run = EditorRun(BIN, keep=bool(os.environ.get('PB_E2E_KEEP')))
        self.addCleanup(self.finish, run)
        return run

    def finish(self, run):
        if run.running():
            shot(run, 'last_' + self.id().split('.')[-1])
        for m in getattr(self, 'mounts', []):
            subprocess.run(['umount', '-l', m], capture_output=True)
        run.cleanup()

    def start(self, run, args=(), wait_open=True):
        run.start(args, wait_open)
        self.assertNoErrorBox(run)
        return run

    def assertNoErrorBox(self, run):
        self.assertEqual(run.error_boxes(), [], 'an "Ошибка интерфейса" box is open:\n' + run.program_output()[-2000:])

    def origin(self, run):
        x, y, _, _ = run.geometry(run.main)
        return x, y

    def open_drawer(self, run):
        # The drawer's bar lies at the window's foot while it is closed and at
        # its head while it is open: a double-click there toggles it.
        def bar(x, y, w, h):
            return x + w // 2, y + h - 16
        self.toggle_drawer(run, bar, 'open')

    def close_drawer(self, run):
        def bar(x, y, w, h):
            return x + w // 2, y + VIEW_Y // 2
        self.toggle_drawer(run, bar, 'closed')

    def toggle_drawer(self, run, bar, state, timeout=20):
        """Double-clicks the drawer's bar (bar(x, y, w, h) of the window) until
        the drawer rests `state`.
        Two clicks that a loaded machine sent too far apart for a double-click
        change nothing (a single click on the bar at the foot keeps the drawer
        closed, at the head open), nor do clicks while it is locked: they are
        made again, within timeout seconds times the time factor. Never while
        it slides: a press stops the slide and the next click would turn it."""
        # The bar is found again before each try, where the window is now.
        end = time.monotonic() + timeout * time_scale()
        while True:
            window = run.geometry(run.main)
            xdotool('mousemove', *bar(*window), 'click', '--repeat', 2, '--delay', 80, 1)
            # The looks reach the editor through the X server after the
            # clicks, so they are read after it has handled them.
            seen = self.drawer_at_rest(run)
            if seen == state:
                return
            if time.monotonic() > end:
                raise AssertionError('timed out waiting for the drawer %s (it rests %s, the window at %s)'
                                     % (state, seen, window))

    def drawer_at_rest(self, run):
        """The drawer's state once two looks half a second apart agree on
        "open" or "closed" (a slide that has begun moves it in between)."""
        def at_rest():
            first = run.drawer()
            time.sleep(0.5)
            return first if first != 'between' and run.drawer() == first else None
        return wait_until(at_rest, 20, 'the drawer to come to rest')

    def type_into(self, run, control, text):
        """Types `text` into a field of the open drawer (replacing what is
        there), then Enter."""
        # The editor reads the new keys' map before the look that follows
        # (through the X server too); the keys go where the pointer put them
        # last: into the field.
        bind_keys(text)
        run.js('"keys bound"')
        self.click(run, control)
        xdotool('key', 'ctrl+a', 'BackSpace')
        if text:
            xdotool('type', '--delay', 120, text)
        xdotool('key', 'Return')

    def type_text(self, run, text):
        """Types `text` into the text field and waits until Enter has put it
        on the page."""
        self.type_into(run, 'text', text)
        wait_until(lambda: text in run.js('editor.getProjectXML()'), 20, 'the text on the page')

    def click(self, run, control):
        x, y = self.origin(run)
        px, py = BUTTON[control]
        xdotool('mousemove', x + VIEW_X + px, y + VIEW_Y + py, 'click', 1)

    def box(self, run, pattern, timeout=20):
        """Waits for the message box whose title matches; returns its window."""
        return wait_until(lambda: (windows(pattern) or [None])[0], timeout, 'a box matching ' + pattern)

    def close_box(self, run, window):
        x, y, _, _ = run.geometry(window)
        xdotool('mousemove', x + BOX_OK[0], y + BOX_OK[1], 'click', 1)
        wait_until(lambda: window not in windows('.'), 10, 'the box to close')

    def last_message(self, run):
        boxes = run.boxes()
        return boxes[-1] if boxes else None

    def opened(self, run):
        return [m['path'] for m in run.messages() if m.get('cmd') == 'opened']

    def book_tag(self, run):
        return run.js('storage.pathDecode("book:\\\\\\\\")')

    def require(self, run, *slots):
        missing = [s for s in slots if run.js('typeof ' + s) != 'function']
        if missing:
            self.skipTest('this editor has no ' + ', '.join(missing))

    def quit(self, run):
        """Closes the window the ordinary way; the close question decides."""
        run.js('app.closeApp(), "closing"')

    @staticmethod
    def centre(box):
        return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2

    def whole_screen(self, run):
        # Every pool photo in sight, once the editor has laid itself out anew.
        # Without a window manager a request that comes while the starting
        # editor still places its window can be undone by it: the request is
        # made again while the window stays elsewhere.
        asked = [0.0]

        def placed():
            if run.window_size() == (0, 0, 1280, 1000):
                return True
            if time.monotonic() - asked[0] > 3:
                xdotool('windowmove', run.main, 0, 0)
                xdotool('windowsize', run.main, 1280, 1000)
                asked[0] = time.monotonic()
            return False
        wait_until(placed, 10, 'the window at 1280 x 1000')

    def pool_row(self, run):
        """The screen box of the pool's row of photos, under the pages."""
        x, y, w, h = run.geometry(run.main)
        return (x, y + h * 4 // 5, x + w, y + h)


class StartTest(Road):
    def test_first_start_copies_the_demo_and_later_starts_reopen_it(self):
        run = self.start(self.editor())
        demo = run.path('projects/Demo/book.folio')
        self.assertEqual(self.opened(run), [demo])
        self.assertEqual(self.book_tag(run), run.path('projects/Demo/'))
        with open(demo, 'rb') as f:
            stored = f.read()
        self.assertTrue(bookfile.is_transformed(stored), 'opening rewrites the book in the stored form')
        xml = run.path('e2e/demo.xml')
        with open(xml, 'w', encoding='utf-8') as f:
            f.write(bookfile.decode(stored))
        subprocess.run(['xmllint', '--noout', xml], check=True)
        with open(xml, encoding='utf-8') as f:
            self.assertEqual(f.read().count('<PAGE '), 12)
        self.assertEqual(photo_files(run.path('projects/Demo')), sorted(demo_photo(n) for n in range(1, 9)))
        self.assertTrue(os.path.isfile(run.path('projects/Demo/pool/index.xml')))
        template = os.path.join(BIN, 'products/books/square20/demo/book.folio')
        self.assertEqual(os.path.getsize(template), os.path.getsize(os.path.join(run.path('products/books/square20/demo/book.folio'))))
        self.assertTrue(filecmp.cmp(template, run.path('products/books/square20/demo/book.folio'), shallow=False),
                        'nothing under the packages is opened or rewritten')
        self.open_drawer(run)
        shot(run, 'start_screen')
        self.assertNoErrorBox(run)
        self.quit(run)
        self.assertEqual(run.wait_exit(), 0)

        photo_time = os.path.getmtime(run.path('projects/Demo/' + demo_photo(1)))
        os.remove(run.findings_file)
        self.start(run)
        self.assertEqual(self.opened(run), [demo], 'the last book is opened again')
        self.assertEqual(os.path.getmtime(run.path('projects/Demo/' + demo_photo(1))), photo_time, 'the demo is not copied again')

    def test_command_line_book_is_opened(self):
        run = self.editor()
        book = run.path('elsewhere/Trip/book.folio')
        shutil.copytree(os.path.join(BIN, 'products/books/square20/demo'), os.path.dirname(book))
        # A relative path counts from the working folder; switches are skipped.
        self.start(run, ['-disablePBO', 'elsewhere/Trip/book.folio'])
        self.assertEqual(self.opened(run), [book])
        self.assertFalse(os.path.exists(run.path('projects/Demo')), 'no demo when a book is named')


class CloseQuestionTest(Road):
    # The sample's close question, asked as the editor asks it before closing.
    # The book is marked changed through the control script's record of the
    # last save, so this runs with or without a page view.
    ANSWERS = [
        # what, button's x in the box, appCloseQueryEvent's answer, saves
        ('save', 99, 'true', True),
        ('cancel', 185, 'false', False),
        ("don't save", 271, 'true', False),
    ]

    def mark_changed(self, run):
        run.js('sample.savedXML = "a book as it was saved", "marked"')
        book = run.path('projects/Demo/book.folio')
        before = os.stat(book).st_mtime_ns
        # A save from here on must get a later time than before: the file
        # system's clock moves in steps of a few milliseconds.
        clock = run.path('e2e/clock')

        def clock_moved():
            with open(clock, 'w'):
                pass
            return os.stat(clock).st_mtime_ns > before
        wait_until(clock_moved, 5, "the file system's clock to pass the book's time")
        return book, before

    def test_answers(self):
        run = self.start(self.editor())
        for what, x_in_box, answer, saves in self.ANSWERS:
            with self.subTest(what):
                book, before = self.mark_changed(run)
                seq = run.send('appCloseQueryEvent()')
                box = self.box(run, 'save the changes')
                if what == 'save':
                    shot(run, 'close_box')
                x, y, _, _ = run.geometry(box)
                xdotool('mousemove', x + x_in_box, y + BOX_OK[1], 'click', 1)
                self.assertEqual(run.result(seq), answer)
                self.assertEqual(os.stat(book).st_mtime_ns != before, saves)
                self.assertNoErrorBox(run)

    def test_closing_with_a_change_saves_and_exits_0(self):
        run = self.start(self.editor())
        book, before = self.mark_changed(run)
        run.send('app.closeApp()')
        box = self.box(run, 'save the changes')
        x, y, _, _ = run.geometry(box)
        xdotool('mousemove', x + self.ANSWERS[0][1], y + BOX_OK[1], 'click', 1)
        self.assertEqual(run.wait_exit(), 0)
        self.assertNotEqual(os.stat(book).st_mtime_ns, before, 'the book was saved')


class NewBookTest(Road):
    REFUSED = [
        # what, typed name, part of the box title
        ('empty', '', 'Enter a name'),
        ('separator', 'summer/2024', 'cannot contain'),
        ('parent', '..', 'cannot contain'),
        ('dots inside', 'a..b', 'cannot contain'),
        ('taken', 'Demo', 'exists already'),
    ]

    def test_names_are_refused_and_a_good_one_makes_a_book(self):
        run = self.start(self.editor())
        before = books(run)
        self.open_drawer(run)
        for what, name, title in self.REFUSED:
            with self.subTest(what):
                self.type_into(run, 'name', name)
                window = self.box(run, title)
                self.assertEqual(books(run), before, 'nothing made')
                self.close_box(run, window)
                self.assertNoErrorBox(run)
        self.type_into(run, 'name', 'Летний отпуск')
        book = run.path('projects/Летний отпуск/book.folio')
        wait_until(lambda: book in self.opened(run), 20, 'the new book to open')
        self.assertEqual(self.book_tag(run), run.path('projects/Летний отпуск/'))
        self.assertNoErrorBox(run)

    def test_new_project_from_the_editor_reaches_the_page(self):
        run = self.start(self.editor())
        self.require(run, 'editor.newProject')
        run.js('editor.newProject(), "asked"')
        run.wait_drawer('open')
        # The drawer is open at the name field; the driver had the keyboard.
        self.click(run, 'name')
        xdotool('type', '--delay', 20, 'Holiday')
        xdotool('key', 'Return')
        book = run.path('projects/Holiday/book.folio')
        wait_until(lambda: book in self.opened(run), 20, 'the new book to open')
        self.assertNoErrorBox(run)


class BadBookTest(Road):
    def broken(self, run, what):
        """A bad book file for the row; returns its path."""
        folder = run.path('projects/' + what)
        shutil.copytree(os.path.join(BIN, 'products/books/square20/demo'), folder)
        book = os.path.join(folder, 'book.folio')
        with open(book, encoding='utf-8') as f:
            text = f.read()
        if what == 'cut':
            data = text.encode('utf-8')
            data = data[:len(data) // 2]
        else:
            data = text.replace('style="books\\square20"', 'style="books\\nosuch"').encode('utf-8')
        with open(book, 'wb') as f:
            f.write(data)
        return book

    ROWS = [
        # what, box title part
        ('cut', 'cannot be opened'),
        ('foreign', 'product is not installed'),
    ]

    def test_a_bad_book_on_the_command_line_is_refused_untouched(self):
        for what, title in self.ROWS:
            with self.subTest(what):
                run = self.editor()
                book = self.broken(run, what)
                keep = run.path('e2e/keep.folio')
                shutil.copy2(book, keep)
                self.start(run, [book])
                self.box(run, title)
                self.assertTrue(filecmp.cmp(book, keep, shallow=False), 'the book file is untouched')
                self.assertTrue(self.book_tag(run).startswith('book:'), 'no book is open')
                self.assertNoErrorBox(run)
                run.cleanup()

    def test_a_bad_book_from_the_recent_list_leaves_the_open_book(self):
        run = self.editor()
        for what, title in self.ROWS:
            with self.subTest(what):
                book = self.broken(run, what)
                keep = run.path('e2e/keep.folio')
                shutil.copy2(book, keep)
                demo = run.path('projects/Demo/book.folio')
                if not run.running():
                    self.start(run)
                with open(run.path('projects/.recent'), 'w', encoding='utf-8') as f:
                    f.write('["%s", "%s"]' % (demo, book))
                run.stop()
                self.start(run)
                self.open_drawer(run)
                self.click(run, 'recent1')
                window = self.box(run, title)
                self.assertTrue(filecmp.cmp(book, keep, shallow=False), 'the book file is untouched')
                self.assertEqual(self.book_tag(run), run.path('projects/Demo/'), 'the open book stays')
                self.close_box(run, window)
                self.assertNoErrorBox(run)
                run.stop()

    # Books that pass the page's first look (a streaming read of the first
    # element and its style) but that the editor refuses: what, fixture maker.
    REFUSED = [('nested-6000', nested_6000), ('doctype-entities', doctype_entities), ('not-utf8', not_utf8)]

    def test_a_refused_book_leaves_the_open_book_savable(self):
        run = self.start(self.editor())
        self.require(run, 'editor.getProjectXML', 'editor.setItemTextByGUID')
        caption = next(r.get('guid') for r in ET.fromstring(run.js('editor.getProjectXML()')).iter('REGION')
                       if r.get('type') == 'text')
        self.assertEqual(run.js('editor.setItemTextByGUID("%s", "Not saved yet")' % caption), 'true')
        with open(os.path.join(BIN, 'products/books/square20/demo/book.folio'), encoding='utf-8') as f:
            demo_text = f.read()
        for what, make in self.REFUSED:
            with self.subTest(what):
                folder = run.path('projects/' + what)
                os.makedirs(folder)
                book = os.path.join(folder, 'book.folio')
                data = make(demo_text)
                with open(book, 'wb') as f:
                    f.write(data)
                # The page's own open, as it goes on after the control script let it leave the book.
                run.js('sampleToPage({ cmd: "proceed", next: { action: "open", path: %s } }), "asked"'
                       % json.dumps(book))
                window = self.box(run, 'cannot be opened')
                with open(book, 'rb') as f:
                    self.assertEqual(f.read(), data, 'the refused book is byte for byte as it was')
                self.assertEqual(os.listdir(folder), ['book.folio'], 'nothing made in its folder')
                self.assertEqual(self.book_tag(run), run.path('projects/Demo/'), 'the open book stays')
                self.close_box(run, window)
                self.assertNoErrorBox(run)

        # The open book saves to its own file, the edit in it.
        self.open_drawer(run)
        self.click(run, 'save')
        wait_until(lambda: any(m.get('cmd') == 'saved' for m in run.messages()) or windows('could not be saved'),
                   20, 'the save or its refusal')
        self.assertEqual(windows('could not be saved'), [], 'the open book could not be saved')
        with open(run.path('projects/Demo/book.folio'), 'rb') as f:
            self.assertIn('Not saved yet', bookfile.decode(f.read()))
        self.assertNoErrorBox(run)


class OrderTest(Road):
    def order(self, run, on_packer=None):
        watcher = None
        if on_packer:
            def watch():
                try:
                    on_packer(wait_until(lambda: (windows('Подготовка макета') or [None])[0], 30, 'the packer'))
                except AssertionError:
                    pass
            watcher = threading.Thread(target=watch)
            watcher.start()
        self.click(run, 'order')
        if watcher:
            watcher.join()

    def test_order_makes_an_archive_and_a_missing_photo_makes_none(self):
        run = self.start(self.editor())
        self.open_drawer(run)
        self.order(run, lambda w: shot(run, 'packer_window'))
        window = self.box(run, 'order is ready', 120)
        archive = self.last_message(run)['explanation']
        self.assertTrue(archive.startswith(run.path('orders/')) and os.path.isfile(archive), archive)
        subprocess.run(['unzip', '-t', '-q', archive], check=True, capture_output=True)
        names = subprocess.run(['unzip', '-Z1', archive], check=True, capture_output=True, text=True).stdout.split()
        self.assertIn('book.folio', names)
        self.assertIn('book.folio.original', names)
        self.assertEqual(zip_entries.check(archive, run.path('projects/Demo')), [])
        self.close_box(run, window)
        self.assertNoErrorBox(run)

        # A photo deleted before ordering, in the same second as the first
        # order: the packer says so and exits 1, and the first order stays.
        os.remove(run.path('projects/Demo/' + demo_photo(3)))

        def close_packer_box(packer):
            failure = wait_until(lambda: (windows('^Ошибка!$') or [None])[0], 60, "the packer's message")
            shot(run, 'packer_failure')
            # Its OK takes the Return key once the box has the focus: tried
            # again while the box is still there.
            for _ in range(10):
                xdotool('windowfocus', '--sync', failure, check=False)
                xdotool('key', 'Return', check=False)
                try:
                    wait_until(lambda: failure not in windows('.'), 1, "the packer's message to close")
                    break
                except AssertionError:
                    pass
        self.order(run, close_packer_box)
        window = self.box(run, 'could not be processed', 120)
        self.assertEqual(glob.glob(run.path('orders/*')), [archive], 'no second archive')
        self.assertNotIn('ready', str(self.last_message(run)))
        self.close_box(run, window)
        self.assertNoErrorBox(run)


@unittest.skipUnless(os.geteuid() == 0, 'mounting a read-only folder or a full disk needs root')
class SaveFailureTest(Road):
    def mount(self, *args):
        subprocess.run(['mount'] + list(args), check=True, capture_output=True)
        self.mounts = getattr(self, 'mounts', [])
        self.mounts.insert(0, args[-1])

    def save_refused(self, run, book):
        keep = run.path('e2e/keep.folio')
        shutil.copy2(book, keep)
        self.open_drawer(run)
        self.click(run, 'save')
        window = self.box(run, 'could not be saved')
        self.assertTrue(filecmp.cmp(book, keep, shallow=False), 'the book file is byte-identical')
        self.close_box(run, window)
        self.assertNoErrorBox(run)

    def test_read_only_folder(self):
        run = self.start(self.editor())
        folder = run.path('projects/Demo')
        self.mount('--bind', folder, folder)
        self.mount('-o', 'remount,ro,bind', folder)
        self.save_refused(run, os.path.join(folder, 'book.folio'))

    def test_full_disk(self):
        run = self.editor()
        folder = run.path('projects/Full')
        os.makedirs(folder)
        self.mount('-t', 'tmpfs', '-o', 'size=4m', 'tmpfs', folder)
        shutil.copytree(os.path.join(BIN, 'products/books/square20/demo'), folder, dirs_exist_ok=True)
        book = os.path.join(folder, 'book.folio')
        self.start(run, [book])
        with open(os.path.join(folder, 'filler'), 'wb', buffering=0) as f:
            for chunk in (65536, 4096, 1):
                try:
                    while True:
                        f.write(b'\0' * chunk)
                except OSError:
                    pass
        self.save_refused(run, book)


class EditingRoadTest(Road):
    """Photos through the page's add path, a real mouse drag from the pool onto
    an empty photo region, text typed into a region, undo and redo, the saved
    file against getProjectXML(), the close question and a restart whose
    screen shows the photo: needs the page view and the pool."""

    PHOTO = (110, 40, 190)    # big.jpg's one colour, found on screen by it
    CROSS = (200, 0, 0)       # the pool's mark of a photo it cannot read
    FRAME = (255, 140, 0)     # the selection frame around a region
    PAGE = 5                  # the demo's "Page 4": an empty photo region and a caption

    def project_xml(self, run, name):
        path = run.path('e2e/' + name + '.xml')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(run.js('editor.getProjectXML()'))
        return path

    def same_tree(self, a, b):
        r = subprocess.run([sys.executable, COMPARE, a, b], capture_output=True, text=True)
        return r.returncode == 0 and not r.stdout.strip(), r.stdout

    def regions(self, run):
        """GUIDs of the photo region and the caption of the page."""
        root = ET.fromstring(run.js('editor.getProjectXML()'))
        page = list(root)[self.PAGE]
        kinds = {r.get('type'): r.get('guid') for r in reversed(list(page.iter('REGION')))}
        return kinds['image'], kinds['text']

    def region_source(self, run, guid):
        region = [r for r in ET.fromstring(run.js('editor.getProjectXML()')).iter('REGION') if r.get('guid') == guid][0]
        image = region.find('IMAGE')
        return image.get('src') if image is not None else None

    def frame(self, run):
        """Screen box of the selection frame: the rows where the frame colour
        runs along most of the widest row are its top and bottom edges (a
        handle's stem or a circle is never that long)."""
        near = colour_mask(run.grab(), self.FRAME, 40)
        counts = near.sum(axis=1)
        if counts.max() < 50:
            return None
        edges = numpy.flatnonzero(counts >= 0.6 * counts.max())
        columns = numpy.flatnonzero(near[edges[0]])
        return int(columns[0]), int(edges[0]), int(columns[-1]) + 1, int(edges[-1]) + 1

    def select(self, run, guid):
        """Opens the region's spread with the region selected; returns the
        frame's box once two looks agree (the switch animates)."""
        self.assertEqual(run.js('editor.selectItemsByGUID("%s")' % guid), 'true')
        return wait_until(steady(lambda: self.frame(run)), 10, 'the selected region on screen')

    def photo_in_pool(self, run):
        box = colour_box(run.grab(), self.PHOTO, 25)
        return box if box and box[2] - box[0] <= 130 and box[3] - box[1] <= 130 else None

    def drag_picture(self, run, point, before):
        """The pool's drag picture: a window of the editor's that was not there
        before the press, under the point; None while there is none."""
        for window in set(run.windows()) - before:
            box = run.geometry(window)
            if box and box[0] <= point[0] < box[0] + box[2] and box[1] <= point[1] < box[1] + box[3]:
                return window
        return None

    def drag(self, run, start, end):
        """A left-button drag: the press, a move past Qt's drag distance (10 px)
        still on the photo, then small steps to the end, each once the drag
        picture has followed the pointer, and the release over the end. A
        drag the pool did not start is released where it stands."""
        (sx, sy), (ex, ey) = start, end
        before = set(run.windows())
        xdotool('mousemove', sx, sy, 'mousedown', 1)
        length = max(1.0, ((ex - sx) ** 2 + (ey - sy) ** 2) ** 0.5)
        point = (sx + round(16 * (ex - sx) / length), sy + round(16 * (ey - sy) / length))
        xdotool('mousemove', *point)
        try:
            picture = wait_until(lambda: self.drag_picture(run, point, before), 10, 'the drag picture')
            steps = 15
            for i in range(1, steps + 1):
                point = (point[0] + (ex - point[0]) // (steps + 1 - i), point[1] + (ey - point[1]) // (steps + 1 - i))
                xdotool('mousemove', *point)
                wait_until(lambda: self.drag_picture(run, point, before) == picture, 10, 'the drag picture to follow')
        except AssertionError:
            pass
        xdotool('mouseup', 1)

    def click_pages(self, run, point):
        # Apart from the last click here by more than the double-click interval.
        wait = getattr(self, 'last_page_click', 0.0) + CLICK_APART_S - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        xdotool('mousemove', *point, 'click', 1)
        self.last_page_click = time.monotonic()

    def add_photos(self, run, photos):
        """The page's add path: its button, then the file dialog."""
        before = self.project_xml(run, 'before_photos')
        self.open_drawer(run)
        self.click(run, 'add')
        dialog = wait_until(lambda: (windows('Add photos') or [None])[0], 20, 'the file dialog')
        # Whole paths: the dialog takes them in whatever folder it shows. It
        # may drop keys typed while it sets itself up: the names are typed
        # again while it stays open.
        names = ' '.join('"%s"' % os.path.join(photos, n) for n in ('big.jpg', 'alpha.png', 'cut.jpg'))
        for attempt in range(3):
            xdotool('windowfocus', '--sync', dialog, check=False)
            xdotool('key', 'ctrl+a')
            xdotool('type', names)
            xdotool('key', 'Return')
            try:
                wait_until(lambda: dialog not in windows('.'), 5, 'the dialog to close')
                break
            except AssertionError:
                if attempt == 2:
                    raise
        pool_file = run.path('projects/Demo/pool/index.xml')

        def listed():
            with open(pool_file, encoding='utf-8') as f:
                text = f.read()
            return all(n in text for n in ('big.jpg', 'alpha.png', 'cut.jpg'))
        wait_until(listed, 20, 'the pool file to list the photos')
        self.close_drawer(run)
        # The cut JPEG: a red cross in the pool's row, the book unchanged.
        thumb = wait_until(lambda: self.photo_in_pool(run), 20, 'the photo in the pool')
        row = (0, thumb[1] - 40, run.grab().shape[1], thumb[3] + 40)
        cross = wait_until(lambda: colour_box(run.grab(), self.CROSS, 30, row), 20, 'the red cross of the cut JPEG')
        self.assertGreater(cross[2] - cross[0], 40, 'a cross across a cell, not a stray pixel')
        self.assertTrue(self.same_tree(before, self.project_xml(run, 'after_photos'))[0],
                        'adding photos (a corrupt one too) leaves the book unchanged')
        self.assertNoErrorBox(run)
        return thumb

    def test_photos_drag_text_undo_save_close_and_reopen(self):
        run = self.start(self.editor())
        self.require(run, 'editor.getProjectXML', 'editor.undo', 'editor.setItemText', 'pool.addItemsFromList')
        self.whole_screen(run)
        photos = run.path('e2e/photos')
        os.makedirs(photos)
        Image.new('RGB', (3000, 2000), self.PHOTO).save(os.path.join(photos, 'big.jpg'), quality=90)
        Image.new('RGBA', (800, 600), (20, 120, 220, 128)).save(os.path.join(photos, 'alpha.png'))
        with open(os.path.join(photos, 'big.jpg'), 'rb') as f:
            data = f.read()
        with open(os.path.join(photos, 'cut.jpg'), 'wb') as f:
            f.write(data[:len(data) // 3])
        self.add_photos(run, photos)

        # A real drag from the pool onto the empty photo region.
        region, caption = self.regions(run)
        self.assertIsNone(self.region_source(run, region))
        target = self.select(run, region)
        for attempt in range(2):   # a drag whose start the pool missed is made once more
            # The pool glides its photos into place after an addition.
            thumb = wait_until(steady(lambda: self.photo_in_pool(run)), 10, 'the photo in its place in the pool')
            self.drag(run, self.centre(thumb), self.centre(target))
            try:
                wait_until(lambda: self.region_source(run, region), 10, 'the photo in the region')
                break
            except AssertionError:
                if attempt:
                    raise
        self.assertRegex(self.region_source(run, region), r'^book:\\\\[0-9A-F]{32}$')
        self.assertNoErrorBox(run)

        # Text, Cyrillic too, through the page's text field.
        before_text = self.project_xml(run, 'before_text')
        run.js('sampleToPage({ cmd: "editText", text: "", guid: "%s" }), "asked"' % caption)
        run.wait_drawer('open')
        self.type_text(run, 'Озеро, first day')
        after_text = self.project_xml(run, 'after_text')
        run.wait_drawer('closed')   # the text applied closes it
        shot(run, 'book_with_photo_and_text')
        self.assertNoErrorBox(run)

        # Ctrl+Z gives the book as before, Ctrl+Y as after. The driver takes
        # the keyboard for each command: a click on the photo gives it back
        # to the pages before each key.
        self.click_pages(run, self.centre(target))
        xdotool('key', 'ctrl+z')
        wait_until(lambda: self.same_tree(before_text, self.project_xml(run, 'undone'))[0], 10, 'undo')
        self.click_pages(run, self.centre(target))
        xdotool('key', 'ctrl+y')
        wait_until(lambda: self.same_tree(after_text, self.project_xml(run, 'redone'))[0], 10, 'redo')
        self.assertNoErrorBox(run)

        # Saved: the file decodes to well-formed XML whose tree is getProjectXML().
        self.open_drawer(run)
        self.click(run, 'save')
        wait_until(lambda: any(m.get('cmd') == 'saved' for m in run.messages()), 10, 'the save')
        self.close_drawer(run)
        saved = run.path('e2e/saved.xml')
        with open(run.path('projects/Demo/book.folio'), 'rb') as f, open(saved, 'w', encoding='utf-8') as out:
            out.write(bookfile.decode(f.read()))
        subprocess.run(['xmllint', '--noout', saved], check=True)
        same, diff = self.same_tree(saved, self.project_xml(run, 'at_save'))
        self.assertTrue(same, diff)
        with open(saved, encoding='utf-8') as f:
            self.assertIn('Озеро, first day', f.read())
        photo = self.region_source(run, region)
        self.assertTrue(os.path.isfile(run.path('projects/Demo/' + photo[len('book:\\\\'):])), photo)
        self.assertNoErrorBox(run)

        # A change, then closing: the box asks; "Save" saves and the program ends with 0.
        run.js('editor.selectItemsByGUID("%s"), editor.setItemText("Последняя правка"), "changed"' % caption)
        changed = self.project_xml(run, 'changed')
        run.send('app.closeApp()')   # held by the box until it is answered
        box = self.box(run, 'save the changes')
        shot(run, 'close_box')
        x, y, _, _ = run.geometry(box)
        xdotool('mousemove', x + CloseQuestionTest.ANSWERS[0][1], y + BOX_OK[1], 'click', 1)
        self.assertEqual(run.wait_exit(), 0)

        # Restarted on the book: the same tree, and the photo on screen.
        os.remove(run.findings_file)
        self.start(run, [run.path('projects/Demo/book.folio')])
        self.whole_screen(run)
        same, diff = self.same_tree(changed, self.project_xml(run, 'reopened'))
        self.assertTrue(same, diff)
        box = self.select(run, region)
        # A quarter of the region clear of its handles (corners, centre).
        w, h = box[2] - box[0], box[3] - box[1]
        inner = (box[0] + w // 10, box[1] + h // 10, box[0] + 4 * w // 10, box[1] + 35 * h // 100)
        # 8 levels: the flat colour passes two JPEG codings and texture filtering.
        def drawn():
            colour = mean_colour(run.grab(), inner)
            return colour if max(abs(a - b) for a, b in zip(colour, self.PHOTO)) <= 8 else None
        wait_until(drawn, 20, 'the photo drawn in its region, mean colour within 8 of %s' % (self.PHOTO,))
        shot(run, 'reopened')
        self.assertNoErrorBox(run)

    def menu_at(self, run, point):
        """Right-clicks at the point; returns the menu window that opened."""
        before = set(run.windows())
        xdotool('mousemove', *point, 'click', 3)
        menu = wait_until(lambda: (sorted(set(run.windows()) - before) or [None])[0], 10, 'a context menu')
        # Placed before it is shown: two equal looks at it mean it stands.
        # (The driver is no use here: taking the focus closes a menu.)
        wait_until(steady(lambda: run.geometry(menu)), 10, 'the menu in its place')
        self.assertNoErrorBox(run)
        return menu

    def choose(self, run, menu, entry):
        x, y, w, _ = run.geometry(menu)
        xdotool('mousemove', x + w // 3, y + MENU_FIRST + entry * MENU_PITCH, 'click', 1)
        wait_until(lambda: menu not in run.windows(), 10, 'the menu to close')

    def test_context_menus(self):
        # Right-clicks on a text region and on a pool photo: the views ask
        # the control script, whose menus act; one menu at a time.
        run = self.start(self.editor())
        self.require(run, 'editor.selectItemsByGUID', 'editor.setItemText', 'pool.sortItemsByName')
        self.whole_screen(run)
        _, caption = self.regions(run)
        box = self.select(run, caption)
        in_caption = (box[0] + 40, (box[1] + box[3]) // 2)
        menu = self.menu_at(run, in_caption)
        shot(run, 'context_menu')
        pool = self.pool_row(run)
        thumb = wait_until(steady(lambda: colour_box(run.grab(), DEMO_SKY, 6, pool)), 20,
                           "the first demo photo's sky in its place in the pool")
        pool_menu = self.menu_at(run, self.centre(thumb))
        self.assertNotIn(menu, run.windows(), 'the page menu closed when the pool menu opened')
        self.choose(run, pool_menu, 1)   # "Sort by name"
        self.assertNoErrorBox(run)

        # On the page below the caption: "Add text" adds a text region there.
        def texts():
            page = list(ET.fromstring(run.js('editor.getProjectXML()')))[self.PAGE]
            return len([r for r in page.iter('REGION') if r.get('type') == 'text'])
        before = texts()
        self.choose(run, self.menu_at(run, ((box[0] + box[2]) // 2, box[3] + 20)), 1)
        wait_until(lambda: texts() == before + 1, 10, 'the new text region')
        self.assertNoErrorBox(run)

        # "Edit text" opens the drawer at the text field, which puts its text on the region.
        self.choose(run, self.menu_at(run, in_caption), 0)
        run.wait_drawer('open')
        self.type_text(run, 'Берег')
        self.assertNoErrorBox(run)


class EndTest(Road):
    """Closing the editor's window ends the program, whatever other window of
    it is on screen: the large preview of a pool photo (a window of its own),
    or a window that the control script left open. (Its message boxes are
    modal: the window does not close while one is open.)"""

    def preview(self, run):
        """Rests the pointer on the first demo photo in the pool; returns the
        preview's window once it is on screen above the photo."""
        self.whole_screen(run)
        thumb = wait_until(steady(lambda: colour_box(run.grab(), DEMO_SKY, 6, self.pool_row(run))), 20,
                           "the first demo photo's sky in its place in the pool")
        x, y = self.centre(thumb)
        before = set(run.windows())

        def above():
            for window in set(run.windows()) - before:
                box = run.geometry(window)
                if box and box[1] + box[3] <= y and box[0] <= x < box[0] + box[2]:
                    return window
            return None
        xdotool('mousemove', x, y)
        return wait_until(above, 20, 'the preview above the photo')

    def script_window(self, run):
        run.js('var e2eLeft = new QWidget(); e2eLeft.setWindowTitle("A window left open");'
               ' e2eLeft.setGeometry(300, 300, 200, 100); e2eLeft.show(), "shown"')
        return self.box(run, '^A window left open$')

    def test_closing_the_window_ends_the_program(self):
        for what, show in (('the preview of a pool photo', self.preview), ('a window of the control script', self.script_window)):
            with self.subTest(what):
                run = self.start(self.editor())
                self.assertIn(show(run), run.windows())
                shot(run, 'left_open_' + what.split()[-1])
                # The close question has nothing to ask: the book is as saved.
                self.quit(run)
                try:
                    code = run.wait_exit(30)
                except subprocess.TimeoutExpired:
                    self.fail('the editor still runs 30 s after its window closed, with %s on screen' % what)
                self.assertEqual(code, 0)
                run.cleanup()


    def test_a_window_manager_close_after_the_first_start_ends_the_editor(self):
        # The request a window manager sends, to the window a user sees: the
        # titled root window, not one of the editor's hidden top-level ones.
        # The demo was just copied and opened, so nothing is to be asked.
        run = self.start(self.editor())
        self.assertEqual(self.opened(run), [run.path('projects/Demo/book.folio')])
        titled = xdotool('search', '--all', '--onlyvisible', '--pid', run.process.pid,
                         '--name', '^Demo - Photo book$', check=False).split()
        self.assertEqual(titled, [run.main], 'the root window alone bears the book\'s title')
        ask_to_close(run.main)
        try:
            code = run.wait_exit(30)
        except subprocess.TimeoutExpired:
            shown = xdotool('search', '--maxdepth', 1, '--onlyvisible', '--pid', run.process.pid, check=False).split()
            self.fail('the editor still runs 30 s after its window was asked to close; its windows: %s'
                      % [xdotool('getwindowname', w, check=False) for w in shown])
        self.assertEqual(code, 0)


class PanelTest(Road):
    """The drawer shows the interface and nothing of a browser's own: the
    web view's reload key and its context menu would load the page again,
    which forgets the open book, and Save would then do nothing."""

    def test_reload_key_and_right_click_leave_the_page_its_book(self):
        run = self.start(self.editor())
        self.open_drawer(run)
        x, y = self.origin(run)
        blank = (x + VIEW_X + 600, y + VIEW_Y + 400)   # below the start screen's columns
        xdotool('mousemove', *blank, 'click', 1)
        xdotool('key', 'XF86Reload')
        run.js('"the keys handled"')
        xdotool('mousemove', *blank, 'click', 3)
        before = len(run.messages())
        self.click(run, 'save')
        wait_until(lambda: any(m.get('cmd') == 'saved' for m in run.messages()[before:]), 10, 'the save')
        self.assertNoErrorBox(run)

    def test_a_page_loaded_again_saves_the_open_book(self):
        # The page itself may load again (its own script, a navigation the
        # view does not stop): it asks for the open book and Save still saves.
        run = self.start(self.editor())
        before = len(run.messages())
        run.js('app.webControl.load(storage.pathDecode("interface_root:\\\\\\\\index.html")); "loading"')
        wait_until(lambda: any(m.get('cmd') == 'which' for m in run.messages()[before:]), 20, 'the page again')
        self.open_drawer(run)
        before = len(run.messages())
        self.click(run, 'save')
        wait_until(lambda: any(m.get('cmd') == 'saved' for m in run.messages()[before:]), 10, 'the save')
        self.assertEqual(run.boxes()[before:], [])
        self.assertNoErrorBox(run)


def main():
    global BIN
    BIN = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == '__main__':
    main()
