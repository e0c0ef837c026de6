#!/usr/bin/python3
"""Start-up of the editor on books of 100 and 400 pages, run by hand under Xvfb:

    scripts/with-display.sh bench/editor_startup.py [build/bin] [--runs 5] [--pages 100,400]

The books are the book-document fixture (tests/tools/book_fixture.py: a cover
and two pages a spread, four photos a page; 101 and 401 pages) in its "a4"
style, their photos the wallpaper photographs of Debian's
plasma-workspace-wallpapers (linked, not copied), opened from the command line
with the sample interface. The editor logs its milestones under
"editor.startup" (common/startuplog.h): start, control script run, page
loaded, book open and, from the page view, first page painted. Each run
reports them from the launch, the CPU time used in the 10 s after the first
paint and in the 10 s after those (the editor at rest), when background work
left after those ends (the first 10 s window at <= 2 % of a core, watched up
to 120 s), and VmHWM 5 s and at the end; the median of the runs is printed beside the same
start without a book (an empty interface: the floor the memory bars are
measured from) and the launcher on a blank page. Bars: first painted page
<= 1.5 s; reopening no slower than the first opening and <= 1.25x from the
smallest book to the largest; CPU at rest <= 2 % of a core; VmHWM <= 400 MB
and <= 150 MB above the start without a book; a save that changed nothing
costs about what its XML costs.

Two kinds of opening are timed: a book opened for the first time (no page
previews under its "pages" folder: every page is drawn from its photos) and
the same book reopened after a save (the save writes the previews, as it does
when the user saves). Between the two, one run with the road tests' driver
(tests/e2e/editorrun.py) saves the book until every page has its preview file,
so that the reopening is timed with all of them; the time of each save is
taken in the control script around app.saveProjectToFile, and the longest
save and a save after no change are reported.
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
HWM_EARLY_S = 5   # VmHWM this long after the first paint ...
REST_S = 10       # ... CPU in the first REST_S s after it, and in the REST_S s after those
SETTLE_LIMIT_S = 120  # a run still busy at 2 REST_S is watched this long for its end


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


def make_book(folder, spreads):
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
    pages = subprocess.run([sys.executable, FIXTURE, 'book', book_dir, '--spreads', str(spreads)], check=True,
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
    """One timed run: launch, then from the milestone waited for: CPU seconds
    in [0, REST_S) and [REST_S, 2 REST_S), VmHWM at HWM_EARLY_S and at the end.
    before() runs first (not timed)."""
    if before:
        before()
    p, marks = launch(folder, program, args, wait_for)
    t0 = time.time()
    cpu0 = cpu_seconds(p.pid)

    def until(s):
        time.sleep(max(0.0, t0 + s - time.time()))
    until(HWM_EARLY_S)
    hwm_early = proc_status(p.pid, 'VmHWM')
    until(REST_S)
    cpu1 = cpu_seconds(p.pid)
    until(2 * REST_S)
    cpu2 = cpu_seconds(p.pid)
    # Background work left (the first opening of a long book draws every
    # page's preview once): the time a REST_S window first uses <= 2 % of a
    # core, windows taken every REST_S / 2 s.
    settled, settled_cpu, window = None, None, [(2 * REST_S, cpu2), ]
    if cpu2 - cpu1 > 0.02 * REST_S:
        at = 2 * REST_S
        while at < SETTLE_LIMIT_S:
            at += REST_S / 2
            until(at)
            window.append((at, cpu_seconds(p.pid)))
            start = [w for w in window if w[0] <= at - REST_S]
            if start and window[-1][1] - start[-1][1] <= 0.02 * REST_S:
                settled, settled_cpu = at, window[-1][1] - start[-1][1]
                break
    else:
        settled, settled_cpu = 2 * REST_S, cpu2 - cpu1
    hwm_end = proc_status(p.pid, 'VmHWM')
    stop(p)
    return {'marks': marks, 'hwm_early': hwm_early, 'hwm_end': hwm_end, 'cpu_first': cpu1 - cpu0,
            'cpu_rest': cpu2 - cpu1, 'settled': settled, 'settled_cpu': settled_cpu}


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

        timed = ('(function () { var t = Date.now(); var ok = app.saveProjectToFile(%s);'
                 ' return (ok ? "true " : "false ") + (Date.now() - t); })()' % json.dumps(book))
        times = []

        def save(seq):
            with open(command, 'w', encoding='utf-8') as f:
                json.dump({'seq': seq, 'code': timed}, f)
            editorrun.xdotool('windowfocus', '--sync', driver)
            editorrun.xdotool('key', 'F12')

            def answer():
                if not os.path.exists(findings):
                    return None
                with open(findings, encoding='utf-8') as f:
                    found = [json.loads(line)['value'] for line in f if '"result"' in line]
                return ([r['value'] for r in found if r['seq'] == seq] or [None])[0]
            ok, ms = editorrun.wait_until(answer, 60, 'the save').split()
            if ok != 'true':
                sys.exit('the save failed')
            times.append(int(ms))
            # One file a page, named by the page's GUID.
            names = os.listdir(previews) if os.path.isdir(previews) else []
            return len([n for n in names if re.fullmatch('[0-9A-Fa-f]{32}', n)])

        seq, count, deadline = 1, save(1), time.time() + 900
        while count < pages:
            if time.time() > deadline:
                sys.exit('only %d of %d page previews after 900 s' % (count, pages))
            time.sleep(1)   # between saves, while the editor loads the other pages
            seq += 1
            count = save(seq)
        # Every page has its file now: a save that changed nothing.
        seq += 1
        save(seq)
    finally:
        if p:
            stop(p)
        os.replace(sample, control)
        shutil.rmtree(os.path.join(folder, 'e2e'), ignore_errors=True)
    print('saved %d times; %d page previews for %d pages; save times %s ms' % (seq, count, pages, times))
    return {'longest save': max(times[:-1]), 'save, no change': times[-1]}


def median(results, key):
    values = [r[key] for r in results if r.get(key) is not None]
    return statistics.median(values) if values else None


def median_report(name, results, keys):
    print('\n%s (median of %d runs)' % (name, len(results)))
    for key in keys:
        values = [r['marks'][key] for r in results if key in r['marks']]
        print('  %-22s %s' % (key, '%.0f ms' % statistics.median(values) if values else 'not reached'))
    print('  %-22s %.1f MB' % ('VmHWM at %d s' % HWM_EARLY_S, median(results, 'hwm_early')))
    print('  %-22s %.1f MB' % ('VmHWM at the end', median(results, 'hwm_end')))
    print('  %-22s %.2f s (%.1f %% of a core)' % ('CPU 0-%d s' % REST_S, median(results, 'cpu_first'),
                                                100.0 * median(results, 'cpu_first') / REST_S))
    print('  %-22s %.2f s (%.1f %% of a core)' % ('CPU %d-%d s (rest)' % (REST_S, 2 * REST_S),
                                                median(results, 'cpu_rest'), 100.0 * median(results, 'cpu_rest') / REST_S))
    ends = [r['settled'] for r in results]
    if None in ends:
        print('  %-22s still above 2 %% of a core at %d s' % ('at rest from', SETTLE_LIMIT_S))
    else:
        print('  %-22s %.0f s (%.1f %% of a core in the %d s before)'
              % ('at rest from', statistics.median(ends), 100.0 * median(results, 'settled_cpu') / REST_S, REST_S))


def painted(results):
    values = [r['marks'].get('first page painted') for r in results]
    return statistics.median(values) if all(values) else None


def load():
    with open('/proc/loadavg') as f:
        return ' '.join(f.read().split()[:3])


def main(argv):
    bin_dir = os.path.abspath(argv[0] if argv and not argv[0].startswith('-') else os.path.join(ROOT, 'build', 'bin'))
    runs = int(argv[argv.index('--runs') + 1]) if '--runs' in argv else 5
    sizes = [int(n) for n in (argv[argv.index('--pages') + 1] if '--pages' in argv else '100,400').split(',')]
    print('load average at the start: %s; %d cores' % (load(), os.cpu_count()))
    blank = program_folder(bin_dir, False)
    launcher = tempfile.mkdtemp(prefix='pb-startup-launcher-')
    folders = [blank, launcher]
    books = {}
    try:
        for size in sizes:
            with_book = program_folder(bin_dir, True)
            folders.append(with_book)
            # A cover and two pages a spread: size + 1 pages.
            book, page_count = make_book(with_book, size // 2 + 1)
            pages = os.path.join(os.path.dirname(book), 'pages')

            def no_previews():
                shutil.rmtree(pages, ignore_errors=True)
            # The first open rewrites the book in the stored form; the runs time a reopening.
            run_once(with_book, 'editor', [book], 'book open')
            cold = [run_once(with_book, 'editor', [book], 'first page painted', no_previews) for _ in range(runs)]
            saves = save_with_previews(with_book, book, page_count)
            warm = [run_once(with_book, 'editor', [book], 'first page painted') for _ in range(runs)]
            books[size] = (page_count, cold, warm, saves)
            print('load average after the %d-page book: %s' % (page_count, load()))
        base = [run_once(blank, 'editor', [], 'page loaded') for _ in range(runs)]
        shutil.copy2(os.path.join(bin_dir, 'launcher'), launcher)
        os.makedirs(os.path.join(launcher, 'Interface'))
        open(os.path.join(launcher, 'Interface', 'content.htm'), 'w').write('<html><body></body></html>')
        floor = [run_once(launcher, 'launcher', [], 'window') for _ in range(runs)]

        for size, (page_count, cold, warm, saves) in books.items():
            median_report('editor, %d-page book opened for the first time (no page previews)' % page_count, cold,
                          MILESTONES)
            median_report('editor, %d-page book reopened after a save (with its page previews)' % page_count, warm,
                          MILESTONES)
            print('  %-22s %d ms' % ('longest save', saves['longest save']))
            print('  %-22s %d ms' % ('save, no change', saves['save, no change']))
        median_report('editor, no book (empty interface): the floor', base, MILESTONES[:3])
        median_report('launcher, blank page', floor, ['window'])
        hwm0 = median(base, 'hwm_end')

        print('\nbars (load average now %s):' % load())
        for size, (page_count, cold, warm, saves) in books.items():
            for kind, results in (('first opening', cold), ('reopening', warm)):
                p = painted(results)
                hwm = max(median(results, 'hwm_early'), median(results, 'hwm_end'))
                rest = 100.0 * median(results, 'cpu_rest') / REST_S
                print('  %4d pages, %-13s painted %s; CPU at rest %.1f %% <= 2 %%: %s; VmHWM %.1f MB <= 400: %s,'
                      ' %.1f MB above no book <= 150: %s'
                      % (page_count, kind, '%.0f ms' % p if p else 'not reached', rest, rest <= 2.0, hwm, hwm <= 400,
                         hwm - hwm0, hwm - hwm0 <= 150))
            cold_p, warm_p = painted(cold), painted(warm)
            if cold_p and warm_p:
                print('  %4d pages, reopening / first opening %.2f (<= 1.0: %s)' % (page_count, warm_p / cold_p,
                                                                                   warm_p <= cold_p))
        if len(books) > 1:
            small, large = books[min(books)], books[max(books)]
            for kind, index in (('first opening', 1), ('reopening', 2)):
                a, b = painted(small[index]), painted(large[index])
                if a and b:
                    print('  %s, %d pages / %d pages: %.2f (<= 1.25: %s)' % (kind, large[0], small[0], b / a,
                                                                              b / a <= 1.25))
    finally:
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
