# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real Trailvane program in its own X server, as a user would.

Each Session starts a private Xvfb (a free display number, chosen by the server itself), optionally
openbox to decorate and manage the windows, and the program. Everything here waits on conditions:
a window appearing, a file appearing, pixels on a screenshot; never on the clock alone.
"""

import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

WAIT_SECONDS = 30.0       # generous: the same tests run against the AddressSanitizer build
POLL_SECONDS = 0.05

# Where the charts lie relative to the window's client area: the notebook's corner at (3, 3),
# the page 4 right and 24 below it.
PAGE_ORIGIN = (7, 27)
# The viewer's picture area: a larger chart shows its top-left part there.
PICTURE_AREA = (641, 481)


def shown(chart, x, y):
    """True when the chart pixel lies on the chart and within the viewer's picture area."""
    return chart.inside(x, y) and x < PICTURE_AREA[0] and y < PICTURE_AREA[1]


def _fixtures():
    # The build passes the folder; run by hand, the repository's own fixtures.
    if os.environ.get('TRAILVANE_FIXTURES'):
        return os.environ['TRAILVANE_FIXTURES']
    return os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures'))


FIXTURES = _fixtures()


class Failure(Exception):
    pass


def wait_until(condition, what, timeout=WAIT_SECONDS):
    """Polls condition() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure('timed out after %.0f s waiting for %s' % (timeout, what))
        time.sleep(POLL_SECONDS)


# ---------------------------------------------------------------------------------------------
# Pictures: screenshots (read as PPM from ImageMagick's import), BMP charts, PNG output.

class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def px(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def crop(self, x, y, w, h):
        rows = [self.rgb[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)]
                for r in range(h)]
        return Picture(w, h, b''.join(rows))

    def colours(self):
        return len({self.rgb[i:i + 3] for i in range(0, len(self.rgb), 3)})

    def has_near(self, x, y, colour, radius=1):
        return any(self.inside(x + dx, y + dy) and self.px(x + dx, y + dy) == colour
                   for dx in range(-radius, radius + 1) for dy in range(-radius, radius + 1))

    def save_png(self, path):
        # Each row filtered with "Sub" (the difference to the pixel on its left).
        raw = bytearray()
        for y in range(self.height):
            row = self.rgb[3 * y * self.width:3 * (y + 1) * self.width]
            raw.append(1)
            raw += bytes((row[i] - (row[i - 3] if i >= 3 else 0)) & 0xFF for i in range(len(row)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

        png = (b'\x89PNG\r\n\x1a\n'
               + chunk(b'IHDR', struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0))
               + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
               + chunk(b'IEND', b''))
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(png)


def parse_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b'P6' or fields[3] != b'255':
        raise Failure('unexpected screenshot format %r' % fields)
    width, height = int(fields[1]), int(fields[2])
    pos += 1
    return Picture(width, height, data[pos:pos + 3 * width * height])


def read_bmp(path):
    """A 24-bit uncompressed BMP, as the charts are."""
    with open(path, 'rb') as f:
        data = f.read()
    offset, = struct.unpack_from('<I', data, 10)
    width, height, _, bits, compression = struct.unpack_from('<iiHHI', data, 18)
    if bits != 24 or compression != 0:
        raise Failure('%s: only 24-bit uncompressed charts are read here' % path)
    stride = (3 * width + 3) & ~3
    rgb = bytearray()
    for y in range(abs(height)):
        src = y if height < 0 else abs(height) - 1 - y
        row = data[offset + src * stride:offset + src * stride + 3 * width]
        for x in range(width):
            b, g, r = row[3 * x:3 * x + 3]
            rgb += bytes((r, g, b))
    return Picture(width, abs(height), bytes(rgb))


def read_records(path):
    """The meteors of a data file: (start_x, start_y, end_x, end_y, day, month, year) each."""
    with open(path, 'rb') as f:
        lines = f.read().decode('ascii').split()
    if lines[0:2] != ['Trailvane', 'file']:
        raise Failure('%s is not a data file' % path)
    values = [int(v) for v in lines[2:]]
    return [tuple(values[i:i + 7]) for i in range(0, len(values) - 6, 7)]


# ---------------------------------------------------------------------------------------------
# The X session.

class Session:
    def __init__(self, program, artifacts, window_manager=False):
        self.program = os.path.abspath(program)
        self.artifacts = artifacts
        self.window_manager = window_manager
        self.processes = []
        self.home = tempfile.mkdtemp(prefix='trailvane-window-')
        self.app = None
        self.app_log = os.path.join(self.home, 'program.log')
        self.main = None
        self.shots = 0
        self.dialog_titles = []
        self.closed = False                   # the test closed the program on purpose
        os.makedirs(artifacts, exist_ok=True)
        for old in os.listdir(artifacts):
            if old.endswith('.png'):
                os.remove(os.path.join(artifacts, old))
        for tool in ('Xvfb', 'xdotool', 'xwininfo', 'xprop', 'import') + (
                ('openbox', 'xmessage') if window_manager else ()):
            if not shutil.which(tool):
                raise Failure('%s is missing; scripts/setup.sh installs it' % tool)

    # -- lifetime

    def __enter__(self):
        try:
            self._start_server()
            if self.window_manager:
                self._start_window_manager()
            self._start_program()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, kind, error, trace):
        if kind is not None:
            self._report_failure()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def _report_failure(self):
        try:
            self.screenshot('failure')
        except Exception as problem:  # the server may be gone already
            print('no failure screenshot: %s' % problem, file=sys.stderr)
        for name, path in (('program', self.app_log), ('openbox', self.home + '/openbox.log'),
                           ('Xvfb', self.home + '/xvfb.log')):
            if os.path.exists(path):
                with open(path, errors='replace') as f:
                    log = f.read()
                if log.strip():
                    print('--- %s output ---\n%s' % (name, log), file=sys.stderr)

    def _env(self, **extra):
        env = dict(os.environ)
        env.update(DISPLAY=self.display, HOME=self.home, XDG_CONFIG_HOME=self.home + '/config',
                   XDG_CACHE_HOME=self.home + '/cache', XDG_RUNTIME_DIR=self.home + '/run')
        env.update(extra)
        return env

    def _start_server(self):
        read_end, write_end = os.pipe()
        with open(self.home + '/xvfb.log', 'w') as log:
            # -noreset: a server that resets when its last client leaves refuses the next one
            # for a moment.
            server = subprocess.Popen(
                ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1280x1024x24',
                 '-nolisten', 'tcp', '-noreset'],
                pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(server)
        os.close(write_end)
        number = b''
        deadline = time.monotonic() + WAIT_SECONDS
        while not number.endswith(b'\n'):
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            chunk = os.read(read_end, 16) if ready else b''
            if not chunk:
                os.close(read_end)
                raise Failure('Xvfb did not report a display number')
            number += chunk
        os.close(read_end)
        self.display = ':' + number.decode().strip()
        os.makedirs(self.home + '/run', mode=0o700)
        wait_until(lambda: self.run(['xprop', '-root', '-len', '0']).returncode == 0,
                   'a connection to Xvfb on %s' % self.display)

    def _start_window_manager(self):
        log_path = self.home + '/openbox.log'
        with open(log_path, 'w') as log:
            manager = subprocess.Popen(['openbox', '--sm-disable'], env=self._env(),
                                       stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(manager)

        def managing():
            if manager.poll() is not None:
                with open(log_path, errors='replace') as f:
                    raise Failure('openbox ended (exit status %s): %s' % (manager.returncode, f.read()))
            return 'window id' in self.x('xprop', '-root', '_NET_SUPPORTING_WM_CHECK', check=False)
        wait_until(managing, 'openbox to take over the screen')
        # openbox announces itself before it is ready, and a window mapped in between can stay
        # unmapped for good; a throwaway window that it shows proves it is ready.
        wait_until(self._probe_shown, 'openbox to show a new window')

    def _probe_shown(self):
        probe = subprocess.Popen(['xmessage', '-name', 'trailvane-probe', 'probe'], env=self._env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            return wait_until(lambda: self.x('xdotool', 'search', '--onlyvisible', '--classname',
                                             '^trailvane-probe$', check=False).strip(),
                              'the probe window', timeout=2)
        except Failure:
            return False
        finally:
            probe.terminate()
            probe.wait()

    def _start_program(self):
        with open(self.app_log, 'w') as log:
            self.app = subprocess.Popen([self.program], env=self._env(QT_QPA_PLATFORM='xcb'),
                                        stdout=log, stderr=subprocess.STDOUT, cwd=self.home)
        self.processes.append(self.app)
        windows = wait_until(lambda: self.program_windows(name='^Trailvane$'),
                             'the window titled "Trailvane"')
        if len(windows) != 1:
            raise Failure('%d windows titled "Trailvane" at start' % len(windows))
        self.main = windows[0]
        # Painted: the first button's face is drawn (not one flat colour).
        wait_until(lambda: self.client_shot().crop(655, 33, 153, 25).colours() > 3,
                   'the window to be painted')

    # -- X tools

    def run(self, command):
        self.assert_running()
        try:
            return subprocess.run(command, env=self._env(), capture_output=True, timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure('%s did not finish' % ' '.join(command)) from None

    def x(self, *command, check=True):
        done = self.run(command)
        if check and done.returncode != 0:
            raise Failure('%s failed: %s' % (' '.join(command), done.stderr.decode(errors='replace')))
        return done.stdout.decode(errors='replace')

    def assert_running(self):
        if self.app is not None and not self.closed and self.app.poll() is not None:
            raise Failure('the program ended (exit status %s)' % self.app.returncode)

    def xdotool(self, *args):
        return self.x('xdotool', *[str(a) for a in args])

    def program_windows(self, name='.'):
        found = self.x('xdotool', 'search', '--all', '--onlyvisible', '--pid', str(self.app.pid),
                       '--name', name, check=False)
        return [int(w) for w in found.split()]

    def dialogs(self):
        """The program's visible dialogs and message boxes (not popups or tool tips)."""
        return [w for w in self.program_windows() if w != self.main and '_NET_WM_WINDOW_TYPE_DIALOG'
                in self.x('xprop', '-id', str(w), '_NET_WM_WINDOW_TYPE', check=False)]

    def geometry(self, window=None):
        """(x, y, width, height) of a window's client area on the screen."""
        info = self.x('xwininfo', '-id', str(window or self.main))
        fields = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(':')
            fields[key] = value.strip()
        return (int(fields['Absolute upper-left X']), int(fields['Absolute upper-left Y']),
                int(fields['Width']), int(fields['Height']))

    def parent(self, window=None):
        for line in self.x('xwininfo', '-id', str(window or self.main), '-tree').splitlines():
            if 'Parent window id:' in line:
                return int(line.split()[3], 16)
        raise Failure('no parent window reported')

    def root(self):
        for line in self.x('xwininfo', '-root').splitlines():
            if 'Window id:' in line:
                return int(line.split()[3], 16)
        raise Failure('no root window reported')

    # -- screenshots

    def shot(self):
        done = self.run(['import', '-window', 'root', '-depth', '8', 'ppm:-'])
        if done.returncode != 0:
            raise Failure('import failed: %s' % done.stderr.decode(errors='replace'))
        return parse_ppm(done.stdout)

    def client_shot(self):
        x, y, w, h = self.geometry()
        return self.shot().crop(x, y, w, h)

    def screenshot(self, name):
        """Saves the whole screen for a person to look at; returns the path."""
        self.shots += 1
        path = os.path.join(self.artifacts, '%02d-%s.png' % (self.shots, name))
        self.shot().save_png(path)
        return path

    # -- the user's hands, in the window's client coordinates

    def screen_point(self, client_x, client_y):
        x, y, _, _ = self.geometry()
        return x + client_x, y + client_y

    def page_point(self, page_x, page_y):
        return self.screen_point(PAGE_ORIGIN[0] + page_x, PAGE_ORIGIN[1] + page_y)

    def click_page(self, page_x, page_y):
        x, y = self.page_point(page_x, page_y)
        self.xdotool('mousemove', x, y, 'click', 1)

    def double_click_screen(self, x, y):
        self.xdotool('mousemove', x, y, 'click', '--repeat', 2, '--delay', 60, 1)

    def type_text(self, text):
        self.xdotool('type', '--delay', 8, text)

    def keys(self, *names, repeat=1):
        self.xdotool('key', '--delay', 8, '--repeat', repeat, *names)

    # -- dialogs and messages (Qt's own, each its own top-level window)

    def wait_dialog(self, what):
        """The one dialog open, once it has the keyboard focus; its title joins dialog_titles."""
        dialog = wait_until(lambda: (lambda d: len(d) == 1 and d[0])(self.dialogs()), what)
        wait_until(lambda: self.focused() == dialog, 'keyboard focus in %s' % what)
        self.dialog_titles.append(self.x('xdotool', 'getwindowname', str(dialog)).strip())
        return dialog

    def focused(self):
        out = self.x('xdotool', 'getwindowfocus', check=False).strip()
        return int(out) if out.isdigit() else None

    def wait_closed(self, window, what):
        wait_until(lambda: window not in self.dialogs(), '%s to close' % what)

    def choose_file(self, path, what='the file dialog', screenshot=None):
        """In an open or save dialog: the full path typed into the focused name field, then Return.
        With screenshot, the screen is saved under that name while the dialog is open."""
        dialog = self.wait_dialog(what)
        if screenshot:
            self.screenshot(screenshot)
        self.type_text(path)
        self.keys('Return')
        self.wait_closed(dialog, what)

    def choose_colour(self, html):
        """In the colour dialog: Alt+H reaches its "HTML" field, which takes #rrggbb."""
        dialog = self.wait_dialog('the colour dialog')
        self.keys('alt+h')
        self.keys('ctrl+a')
        self.type_text(html)
        self.keys('Return')
        self.wait_closed(dialog, 'the colour dialog')

    def close_by_window_manager(self):
        """Alt+F4, openbox's close key, asks the program to close; returns its exit status."""
        self.keys('alt+F4')
        self.closed = True
        wait_until(lambda: self.app.poll() is not None, 'the program to end after Alt+F4')
        return self.app.returncode

    def no_message_box(self):
        others = self.dialogs()
        if others:
            path = self.screenshot('unexpected-window')
            raise Failure('an unexpected window "%s" is open (see %s)'
                          % (self.x('xdotool', 'getwindowname', str(others[0])).strip(), path))


# ---------------------------------------------------------------------------------------------
# The viewer page, shared by the viewer tests and the README screenshot.

def colour_of(html):
    return tuple(int(html[i:i + 2], 16) for i in (1, 3, 5))


def trail_points(record, fractions=(0.3, 0.5, 0.7)):
    """Points well inside a trail's line, in chart pixels."""
    sx, sy, ex, ey = record[:4]
    return [(round(sx + t * (ex - sx)), round(sy + t * (ey - sy))) for t in fractions]


def chart_shown(session, chart, shot=None):
    """True when the page's picture area shows the chart's own pixels (sampled on a grid)."""
    shot = shot or session.client_shot()
    ox, oy = PAGE_ORIGIN
    return all(shot.px(ox + x, oy + y) == chart.px(x, y)
               for x in range(3, min(chart.width, PICTURE_AREA[0]), 37)
               for y in range(5, min(chart.height, PICTURE_AREA[1]), 41))


def show_viewer_page(session):
    """Clicks the first tab, then the Right key moves to the second, "Просмотр результатов"."""
    before = session.client_shot().crop(655, 60, 160, 120)
    session.xdotool('mousemove', *session.screen_point(30, 14), 'click', 1)
    session.keys('Right')
    wait_until(lambda: session.client_shot().crop(655, 60, 160, 120).rgb != before.rgb,
               'the viewer page to be shown')


def open_night_in_viewer(session, chart_path, data_path, html):
    """Viewer page: Button4 opens the chart, Button4 again the data file, whose trails take html."""
    chart = read_bmp(chart_path)
    colour = colour_of(html)
    if any(chart.rgb[i:i + 3] == bytes(colour) for i in range(0, len(chart.rgb), 3)):
        raise Failure('the chart itself holds the trail colour %s' % html)
    records = read_records(data_path)

    show_viewer_page(session)
    session.click_page(648 + 76, 6 + 12)                       # Button4 "Открыть файл"
    session.choose_file(chart_path, 'the open dialog for the chart')
    wait_until(lambda: chart_shown(session, chart), 'the chart on the viewer page')

    session.click_page(648 + 76, 6 + 12)
    session.choose_file(data_path, 'the open dialog for the data file')
    session.choose_colour(html)

    def every_trail_drawn():
        shot = session.client_shot()
        ox, oy = PAGE_ORIGIN
        return all(shot.has_near(ox + x, oy + y, colour)
                   for r in records for x, y in trail_points(r)
                   if shown(chart, x, y)) and shot
    shot = wait_until(every_trail_drawn, 'every trail of %s drawn in %s' % (data_path, html))
    session.no_message_box()
    return chart, records, shot
