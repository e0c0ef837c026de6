#!/usr/bin/python3
"""Start-up of the editor on a 100-page book, run by hand under Xvfb:

    scripts/with-display.sh bench/editor_startup.py [build/bin] [--runs 5]

The book is the book-document fixture (tests/tools/book_fixture.py: 101 pages,
four photos a page) in its "a4" style, its photos the wallpaper photographs of
Debian's plasma-workspace-wallpapers (linked, not copied), opened from the
command line with the sample interface. The editor logs its milestones under
"editor.startup" (common/startuplog.h): start, control script run, page
loaded, book open and, from the page view, first page painted. Each run
reports them from the launch, VmHWM after 5 s idle and the CPU time used in
the 10 s after that; the median of the runs is printed beside the same start
without a book (an empty interface) and, as a floor, the launcher on a blank
page. Bars: first painted page <= 1.5 s; VmHWM <= 400 MB and <= 150 MB above
the start without a book.

Two kinds of opening are timed: a book opened for the first time (no page
previews under its "pages" folder: every page is drawn from its photos) and
the same book reopened after a save (the save writes the previews, as it does
when the user saves). Between the two, one run with the road tests' driver
(tests/e2e/editorrun.py) saves the book until every page has its preview file,
so that the reopening is timed with all of them.
"""
import glob
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))
import editorrun  # noqa: E402
FIXTURE = os.path.join(ROOT, 'tests', 'tools', 'book_fixture.py')
MILESTONES = ['start', 'control script run', 'page loaded', 'book open', 'first page painted']
LINE = re.compile(r'milestone (.+) at (\d+) ms')
IDLE_S = 5
CPU_S = 10


def now_ms():
    return time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0


def proc_status(pid, key):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith(key + ':'):
                return int(line.split()[1]) / 1024.0   # kB to MB
    return None


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def windows_of(pid):
    r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(pid)], capture_output=True, text=True)
    return r.stdout.split()


def program_folder(bin_dir, interface):
    folder = tempfile.mkdtemp(prefix='pb-startup-')
    for program in ('editor', 'packer'):
        shutil.copy2(os.path.join(bin_dir, program), folder)
    shutil.copytree(os.path.join(bin_dir, 'products'), os.path.join(folder, 'products'), symlinks=True)
    if interface:
        shutil.copytree(os.path.join(bin_dir, 'interface'), os.path.join(folder, 'interface'))
    else:
        os.makedirs(os.path.join(folder, 'interface'))
        open(os.path.join(folder, 'interface', 'index.html'), 'w').write('<html><body></body></html>')
        open(os.path.join(folder, 'interface', 'control.js'), 'w').write('')
    return folder


def make_book(folder):
    """The fixture book and style in the program folder; returns the book file."""
    # The style is made apart and its style folder alone copied in: the
    # fixture writes products/shared/fonts/arial.ttf, which in the program
    # folder is a link to a system font.
    scratch = tempfile.mkdtemp(prefix='pb-startup-style-')
    style = subprocess.run([sys.executable, FIXTURE, 'style', scratch], check=True, capture_output=True,
                           text=True).stdout.strip()
    shutil.copytree(style, os.path.join(folder, 'products', 'books', 'a4'))
    shutil.rmtree(scratch)
    book_dir = os.path.join(folder, 'projects', 'big')
    pages = subprocess.run([sys.executable, FIXTURE, 'book', book_dir, '--spreads', '51'], check=True,
                           capture_output=True, text=True).stdout.strip()
    photos = sorted(p for p in glob.glob('/usr/share/wallpapers/*/contents/images/*.jpg')
                    if os.path.getsize(p) > 200000)
    if not photos:
        sys.exit('no wallpapers: install plasma-workspace-wallpapers (scripts/install-deps.sh)')
    for i, source in enumerate(sorted(os.listdir(os.path.join(book_dir, 'sources')))):
        os.symlink(photos[i % len(photos)], os.path.join(book_dir, source[:-len('.jpg')]))
    shutil.rmtree(os.path.join(book_dir, 'sources'))
    os.rename(os.path.join(book_dir, 'book.xml'), os.path.join(book_dir, 'book.folio'))
    print('book: %s pages, %d photos from %d wallpapers' % (pages, len(os.listdir(book_dir)) - 1, len(photos)))
    return os.path.join(book_dir, 'book.folio'), int(pages)


def launch(folder, program, args, wait_for, limit=20):
    """Launches and waits for the milestone (or the first window); returns the
    process and the milestones reached, in ms from the launch. A thread reads
    the program's stderr until it ends, so that a program that goes on
    logging never blocks on a full pipe: stop() ends both."""
    env = dict(os.environ, QT_LOGGING_RULES='editor.startup.info=true')
    t0 = now_ms()
    p = subprocess.Popen([os.path.join(folder, program)] + args, cwd=folder, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    marks = {}
    reached = threading.Condition()

    def drain():
        # The milestone's time is the program's own clock: how late this
        # thread reads it does not matter.
        for line in p.stderr:
            m = LINE.search(line.decode('utf-8', 'replace'))
            if m:
                with reached:
                    marks.setdefault(m.group(1), float(m.group(2)) - t0)
                    reached.notify_all()
    p.drain = threading.Thread(target=drain, daemon=True)
    p.drain.start()
    deadline = time.time() + limit   # far past the bar: a milestone not reached by then is missing
    while time.time() < deadline:
        with reached:
            if wait_for not in marks:
                reached.wait(0.01)
            done = wait_for in marks
        if done or (wait_for == 'window' and windows_of(p.pid)):
            with reached:
                marks.setdefault('window', now_ms() - t0)
            break
    with reached:
        return p, dict(marks)


def stop(p):
    p.kill()
    p.wait()
    p.drain.join()
    p.stderr.close()


def run_once(folder, program, args, wait_for, before=None):
    """One timed run: launch, idle, measure. before() runs first (not timed)."""
    if before:
        before()
    p, marks = launch(folder, program, args, wait_for)
    time.sleep(IDLE_S)
    hwm = proc_status(p.pid, 'VmHWM')
    cpu0 = cpu_seconds(p.pid)
    time.sleep(CPU_S)
    idle_cpu = cpu_seconds(p.pid) - cpu0
    stop(p)
    return marks, hwm, idle_cpu


def save_with_previews(folder, book, pages):
    """Opens the book with the road tests' driver in place of the control
    script and saves it until each of its pages has its preview file (a save
    writes the previews of the pages loaded by then, and the editor loads them
    in the background after the first paint); the sample's control script is
    put back."""
    control = os.path.join(folder, 'interface', 'control.js')
    sample = control + '.sample'
    os.rename(control, sample)
    os.makedirs(os.path.join(folder, 'e2e'), exist_ok=True)
    findings = os.path.join(folder, 'e2e', 'findings.jsonl')
    command = os.path.join(folder, 'e2e', 'command.js')
    with open(control, 'w', encoding='utf-8') as f:
        f.write(editorrun.DRIVER % {'sample': json.dumps(sample), 'findings': json.dumps(findings),
                                    'command': json.dumps(command)})
    p = None
    try:
        p, marks = launch(folder, 'editor', [book], 'first page painted', limit=120)
        if 'first page painted' not in marks:
            sys.exit('the book was not painted within 120 s')
        driver = editorrun.wait_until(lambda: (editorrun.windows('^e2e driver$') or [None])[0], 20, 'the driver')
        previews = os.path.join(os.path.dirname(book), 'pages')

        def save(seq):
            with open(command, 'w', encoding='utf-8') as f:
                json.dump({'seq': seq, 'code': 'app.saveProjectToFile(%s)' % json.dumps(book)}, f)
            editorrun.xdotool('windowfocus', '--sync', driver)
            editorrun.xdotool('key', 'F12')

            def answer():
                if not os.path.exists(findings):
                    return None
                with open(findings, encoding='utf-8') as f:
                    found = [json.loads(line)['value'] for line in f if '"result"' in line]
                return ([r['value'] for r in found if r['seq'] == seq] or [None])[0]
            if editorrun.wait_until(answer, 60, 'the save') != 'true':
                sys.exit('the save failed')
            # One file a page, named by the page's GUID.
            names = os.listdir(previews) if os.path.isdir(previews) else []
            return len([n for n in names if re.fullmatch('[0-9A-Fa-f]{32}', n)])

        seq, count, deadline = 1, save(1), time.time() + 300
        while count < pages:
            if time.time() > deadline:
                sys.exit('only %d of %d page previews after 300 s' % (count, pages))
            time.sleep(1)   # between saves, while the editor loads the other pages
            seq += 1
            count = save(seq)
    finally:
        if p:
            stop(p)
        os.replace(sample, control)
        shutil.rmtree(os.path.join(folder, 'e2e'), ignore_errors=True)
    print('saved %d times; %d page previews for %d pages' % (seq, count, pages))


def median_report(name, results, keys):
    print('\n%s (median of %d runs)' % (name, len(results)))
    for key in keys:
        values = [r[0][key] for r in results if key in r[0]]
        print('  %-20s %s' % (key, '%.0f ms' % statistics.median(values) if values else 'not reached'))
    print('  %-20s %.1f MB' % ('VmHWM after %d s' % IDLE_S, statistics.median(r[1] for r in results)))
    print('  %-20s %.2f s of CPU in %d s' % ('idle CPU', statistics.median(r[2] for r in results), CPU_S))
    return statistics.median(r[1] for r in results)


def main(argv):
    bin_dir = os.path.abspath(argv[0] if argv and not argv[0].startswith('-') else os.path.join(ROOT, 'build', 'bin'))
    runs = int(argv[argv.index('--runs') + 1]) if '--runs' in argv else 5
    with_book = program_folder(bin_dir, True)
    blank = program_folder(bin_dir, False)
    launcher = tempfile.mkdtemp(prefix='pb-startup-launcher-')
    try:
        book, page_count = make_book(with_book)
        pages = os.path.join(os.path.dirname(book), 'pages')

        def no_previews():
            shutil.rmtree(pages, ignore_errors=True)
        # The first open rewrites the book in the stored form; the runs time a reopening.
        run_once(with_book, 'editor', [book], 'book open')
        cold = [run_once(with_book, 'editor', [book], 'first page painted', no_previews) for _ in range(runs)]
        save_with_previews(with_book, book, page_count)
        results = [run_once(with_book, 'editor', [book], 'first page painted') for _ in range(runs)]
        base = [run_once(blank, 'editor', [], 'page loaded') for _ in range(runs)]
        shutil.copy2(os.path.join(bin_dir, 'launcher'), launcher)
        os.makedirs(os.path.join(launcher, 'Interface'))
        open(os.path.join(launcher, 'Interface', 'content.htm'), 'w').write('<html><body></body></html>')
        floor = [run_once(launcher, 'launcher', [], 'window') for _ in range(runs)]
        median_report('editor, 100-page book opened for the first time (no page previews)', cold, MILESTONES)
        hwm = median_report('editor, 100-page book reopened after a save (with its page previews)', results,
                            MILESTONES)
        hwm0 = median_report('editor, no book (empty interface)', base, MILESTONES[:3])
        median_report('launcher, blank page (floor)', floor, ['window'])
        painted = [r[0].get('first page painted') for r in results]
        print('\nbars: first painted page <= 1500 ms: %s; VmHWM %.1f MB <= 400 MB: %s; %.1f MB above no book <= 150 MB: %s'
              % ('%.0f ms' % statistics.median(painted) if all(painted) else 'not reached',
                 hwm, hwm <= 400, hwm - hwm0, hwm - hwm0 <= 150))
    finally:
        for folder in (with_book, blank, launcher):
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
