#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tests of the real program in a real X window.

    window_test.py CASE --program PATH --artifacts DIR [--window-manager] [--chart-program PATH]

CASE is one of: start, entry, viewer, hover-resize, no-state, page-keys, analysis, star-clicks.
Screenshots of each run are left in DIR. star-clicks also needs --chart-program, the path of
trailvane-chart, to make the chart it calibrates.
"""

import argparse
import itertools
import math
import os
import re
import shutil
import subprocess
import sys

from xsession import (FIXTURES, PAGE_ORIGIN, Failure, Session, chart_shown, colour_of,
                      open_night_in_viewer, read_bmp, trail_points, wait_until)

CHART = os.path.join(FIXTURES, 'sky', 'perseids-chart.bmp')
NIGHT = os.path.join(FIXTURES, 'sky', 'perseids.tvd')
TRAIL_COLOUR = '#ff00ff'


def check(condition, message):
    if not condition:
        raise Failure(message)


def case_start(session, args):
    x, y, w, h = session.geometry()
    session.screenshot('start')
    session.no_message_box()
    check((w, h) == (822, 516), 'client area is %dx%d, not 822x516' % (w, h))
    if not args.window_manager:
        check((x, y) == (110, 136), 'client area at (%d, %d), not (110, 136)' % (x, y))


# -- entry page -------------------------------------------------------------------------------

def distinctive_point(chart, near, reach=40, half=4):
    """The brightest chart pixel near a point whose surroundings look like no shifted copy of
    themselves, so that a mark one pixel off would be told apart on the screen."""
    def patch(px, py):
        return [chart.px(px + dx, py + dy) for dy in range(-half, half + 1)
                for dx in range(-half, half + 1)]
    cx, cy = near
    candidates = sorted(((sum(chart.px(x, y)), x, y)
                         for x in range(cx - reach, cx + reach) for y in range(cy - reach, cy + reach)),
                        reverse=True)
    for _, x, y in candidates[:50]:
        here = patch(x, y)
        if all(patch(x + dx, y + dy) != here
               for dx in range(-3, 4) for dy in range(-3, 4) if (dx, dy) != (0, 0)):
            return x, y
    raise Failure('no distinctive chart pixel near %s' % (near,))


def case_entry(session, args):
    chart = read_bmp(CHART)

    session.click_page(648 + 76, 6 + 12)                       # Button1 "Открыть файл"
    session.choose_file(CHART, 'the open dialog for the chart')
    shown = wait_until(lambda: (lambda s: chart_shown(session, chart, s) and s)(session.client_shot()),
                       'the chart on the entry page')
    session.screenshot('entry-chart')
    chart_area = (PAGE_ORIGIN[0], PAGE_ORIGIN[1], chart.width, chart.height)

    # Where the chart is drawn follows from the screen alone; the program's mapping must agree.
    cx, cy, _, _ = session.geometry()
    wanted = [distinctive_point(chart, (150, 130)), distinctive_point(chart, (430, 330))]
    pointers = [(cx + PAGE_ORIGIN[0] + x, cy + PAGE_ORIGIN[1] + y) for x, y in wanted]
    for px, py in pointers:
        session.double_click_screen(px, py)

    for page_y, text in ((80, '12'), (104, '8'), (128, '2025')):   # Edit1, Edit2, Edit3
        session.click_page(720 + 40, page_y + 10)
        session.type_text(text)
    session.click_page(648 + 76, 152 + 12)                     # Button3 "Добавить метеор"

    # Something is drawn on the chart once the meteor is added.
    wait_until(lambda: session.client_shot().crop(*chart_area).rgb != shown.crop(*chart_area).rgb,
               'the added trail to be drawn')
    added = session.client_shot()
    session.screenshot('entry-added')
    session.no_message_box()

    session.click_page(648 + 76, 40 + 12)                      # Button2 "Сохранить данные"
    chosen = os.path.join(session.home, 'night')
    session.choose_file(chosen, 'the save dialog')
    saved = chosen + '.tvd'
    wait_until(lambda: os.path.exists(saved), saved)
    with open(saved, 'rb') as f:
        content = f.read()

    lines = content.split(b'\r\n')
    check(len(lines) == 9 and lines[0] == b'Trailvane file' and lines[8] == b'',
          'unexpected file written:\n%r' % content)
    values = [int(v) for v in lines[1:8]]
    check(values[4:] == [12, 8, 2025], 'date saved as %s' % values[4:])
    marks = [tuple(values[0:2]), tuple(values[2:4])]
    for (px, py), mark, want in zip(pointers, marks, wanted):
        # The chart pixels shown around the pointer, read back from the screen ...
        under = [shown.px(px - cx + dx, py - cy + dy) for dy in range(-4, 5) for dx in range(-4, 5)]
        # ... must be those around the chart pixel that was stored.
        stored = [chart.px(mark[0] + dx, mark[1] + dy) if chart.inside(mark[0] + dx, mark[1] + dy)
                  else None for dy in range(-4, 5) for dx in range(-4, 5)]
        check(mark == want and under == stored,
              'pointer at screen (%d, %d) over chart pixel %s, but %s was stored'
              % (px, py, want, mark))

    # And the trail is drawn in white between the points the observer double-clicked.
    white = (255, 255, 255)
    check(all(added.has_near(PAGE_ORIGIN[0] + x, PAGE_ORIGIN[1] + y, white)
              for x, y in trail_points(wanted[0] + wanted[1], fractions=(0.25, 0.5, 0.75))),
          'the added trail is not drawn between the double-clicked points')


# -- viewer page ------------------------------------------------------------------------------

def day_of_year(day, month):
    return sum((31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)[:month - 1]) + day


def distance_to_segment(point, record):
    (px, py), (sx, sy, ex, ey) = point, record[:4]
    dx, dy = ex - sx, ey - sy
    t = max(0.0, min(1.0, ((px - sx) * dx + (py - sy) * dy) / float(dx * dx + dy * dy or 1)))
    return ((sx + t * dx - px) ** 2 + (sy + t * dy - py) ** 2) ** 0.5


def case_viewer(session, args):
    chart, records, _ = open_night_in_viewer(session, CHART, NIGHT, TRAIL_COLOUR)
    session.screenshot('viewer-night')
    colour = colour_of(TRAIL_COLOUR)

    # Slider positions 0..366 spread over the file's earliest..latest day of the year. Move the
    # start to between the 8th and the 9th of August: 8 August and earlier go, from the 10th stay.
    days = [day_of_year(r[4], r[5]) for r in records]
    earliest, latest = min(days), max(days)
    target = day_of_year(8, 8) + 0.5
    position = int((target - earliest) / (latest - earliest) * 366)
    page_downs, downs = divmod(position, 2)                      # page keys 2 each, arrows 1

    gone = [r for r, d in zip(records, days) if d < day_of_year(8, 8)]
    stay = [r for r, d in zip(records, days) if d >= day_of_year(10, 8)]
    others = [r for r in records if r not in gone]
    # Points of the early trails clear of every trail that may still be drawn.
    gone_points = [p for r in gone for p in trail_points(r, (0.35, 0.5, 0.65))
                   if chart.inside(*p) and min(distance_to_segment(p, o) for o in others) > 3]
    check(len(gone) >= 5 and len(stay) >= 5 and len(gone_points) >= 10,
          'the night does not split into early and late trails as this test expects')

    session.keys('Tab')                                          # Button4 -> TrackBar1
    session.keys('Next', repeat=page_downs)
    session.keys('Down', repeat=downs)

    def early_gone_late_kept():
        shot = session.client_shot()
        ox, oy = PAGE_ORIGIN
        return (not any(shot.has_near(ox + x, oy + y, colour) for x, y in gone_points)
                and all(shot.has_near(ox + x, oy + y, colour)
                        for r in stay for x, y in trail_points(r) if chart.inside(x, y)))
    wait_until(early_gone_late_kept, 'the trails before 8 August to disappear, the later ones to stay')
    session.screenshot('viewer-from-august-8')
    session.no_message_box()


# -- hover and resize -------------------------------------------------------------------------

def dark_pixels(picture):
    return sum(1 for i in range(0, len(picture.rgb), 3) if sum(picture.rgb[i:i + 3]) < 3 * 110)


def case_hover_resize(session, args):
    chart, records, _ = open_night_in_viewer(session, CHART, NIGHT, TRAIL_COLOUR)

    # Label5, the readout, stands at page (656, 456); its text grows to the right.
    readout = (PAGE_ORIGIN[0] + 656, PAGE_ORIGIN[1] + 452, 110, 20)
    check(dark_pixels(session.client_shot().crop(*readout)) == 0, 'the readout is not empty at first')

    # Along the first quarter of a trail, where its own test passes.
    trail = next(r for r in records if abs(r[2] - r[0]) > 20 and abs(r[3] - r[1]) > 20
                 and chart.inside(*r[0:2]) and chart.inside(*r[2:4]))
    for x, y in trail_points(trail, (0.05, 0.1, 0.15, 0.2, 0.25)):
        session.xdotool('mousemove', *session.page_point(x, y))
    wait_until(lambda: dark_pixels(session.client_shot().crop(*readout)) > 10,
               'a date in the readout while the pointer is on a trail')
    session.screenshot('hover-date')

    # Outer size 830x543 grows by 200x100; the column keeps its distance to the right edge.
    before = session.client_shot()
    button4 = before.crop(PAGE_ORIGIN[0] + 648, PAGE_ORIGIN[1] + 6, 153, 25)
    session.xdotool('windowsize', session.main, 822 + 200, 516 + 100)

    def same_share(a, b):
        pixels = len(a.rgb) // 3
        return sum(1 for i in range(0, len(a.rgb), 3) if a.rgb[i:i + 3] == b.rgb[i:i + 3]) / pixels

    def moved():
        if session.geometry()[2:] != (1022, 616):
            return False
        shot = session.client_shot()
        new = shot.crop(PAGE_ORIGIN[0] + 848, PAGE_ORIGIN[1] + 6, 153, 25)
        old = shot.crop(PAGE_ORIGIN[0] + 648, PAGE_ORIGIN[1] + 6, 153, 25)
        return same_share(new, button4) > 0.95 and same_share(old, button4) < 0.5
    wait_until(moved, 'Button4 to follow the right edge to page x 848')
    session.screenshot('resized')
    session.no_message_box()


# -- Qt's dialogs and the notebook's keys --------------------------------------------------------

def russian(text):
    return re.search('[А-Яа-яЁё]', text) is not None and re.search('[A-Za-z]', text) is None


def case_no_state(session, args):
    """Every dialog speaks Russian, and a run through all of them leaves nothing in the user's
    configuration (Qt's dialogs keep their history and view in QtProject.conf there)."""
    config = os.path.join(session.home, 'config')

    def files_under(folder):
        return sorted(os.path.relpath(os.path.join(d, f), folder)
                      for d, _, names in os.walk(folder) for f in names)
    before = files_under(config)

    session.click_page(648 + 76, 6 + 12)                       # Button1 "Открыть файл"
    session.choose_file(CHART, 'the open dialog for the chart', screenshot='open-dialog')
    chart = read_bmp(CHART)
    wait_until(lambda: chart_shown(session, chart), 'the chart on the entry page')
    session.click_page(648 + 76, 40 + 12)                      # Button2 "Сохранить данные"
    session.choose_file(os.path.join(session.home, 'night'), 'the save dialog',
                        screenshot='save-dialog')
    wait_until(lambda: os.path.exists(os.path.join(session.home, 'night.tvd')), 'night.tvd')
    open_night_in_viewer(session, CHART, NIGHT, TRAIL_COLOUR)  # the viewer's open, the colour
    session.no_message_box()

    titles = session.dialog_titles
    check(len(titles) == 5, 'expected 5 dialogs, saw %r' % titles)
    # Qt adds the program's name after a dash.
    check(all(russian(t.rsplit(' — Trailvane', 1)[0]) for t in titles),
          'a dialog title is not Russian: %r' % titles)
    status = session.close_by_window_manager()
    check(status == 0, 'the program ended with status %s' % status)
    after = files_under(config)
    check(after == before, 'the run wrote into the configuration folder: %r'
          % sorted(set(after) - set(before)))


def case_page_keys(session, args):
    """Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp switch pages, wherever the focus."""
    def entry_shown():
        # The insides of Edit1..Edit3 are white only on the entry page.
        shot = session.client_shot()
        return all(shot.px(PAGE_ORIGIN[0] + 740, PAGE_ORIGIN[1] + y) == (255, 255, 255)
                   for y in (90, 114, 138))

    def not_entry_shown():
        shot = session.client_shot()
        return not any(shot.px(PAGE_ORIGIN[0] + 740, PAGE_ORIGIN[1] + y) == (255, 255, 255)
                       for y in (90, 114, 138))

    check(entry_shown(), 'the entry page is not shown at start')
    session.click_page(720 + 40, 80 + 10)                      # Edit1 takes the focus
    steps = (('ctrl+Tab', not_entry_shown, 'the viewer page after Ctrl+Tab'),
             # Button4 has the focus now; Tab takes it on to TrackBar1, which takes page keys.
             ('Tab', not_entry_shown, 'the viewer page to stay after Tab'),
             ('ctrl+Next', not_entry_shown, 'the analysis page after Ctrl+PageDown'),
             ('ctrl+Next', entry_shown, 'the entry page after Ctrl+PageDown (wrapping)'),
             ('ctrl+shift+Tab', not_entry_shown, 'the analysis page after Ctrl+Shift+Tab'),
             ('ctrl+Prior', not_entry_shown, 'the viewer page after Ctrl+PageUp'),
             ('ctrl+Prior', entry_shown, 'the entry page after Ctrl+PageUp'))
    for keys, shown, what in steps:
        session.keys(keys)
        wait_until(shown, what)
    session.screenshot('page-keys')
    # A slider that took a page key would have said that no chart is loaded.
    session.no_message_box()


# -- analysis page ----------------------------------------------------------------------------

PERSEID_COLOUR = (255, 170, 40)     # the page's colour for the largest shower of a night
SAMPLE_CALIBRATION = b'centre 40 50\nscale 430\nrotation 0\neast left\n'


def open_calibrated_night(session):
    """The sample chart copied beside its calibration file, opened on the viewer page with the
    sample night."""
    chart = os.path.join(session.home, 'perseids-chart.bmp')
    shutil.copyfile(CHART, chart)
    with open(os.path.join(session.home, 'perseids-chart.cal'), 'wb') as f:
        f.write(SAMPLE_CALIBRATION)
    return open_night_in_viewer(session, chart, NIGHT, TRAIL_COLOUR)


def show_analysis_page(session):
    """The first tab clicked, then Right twice: the third tab, "Анализ"."""
    session.xdotool('mousemove', *session.screen_point(30, 14), 'click', 1)
    session.keys('Right', repeat=2)


def count_colour(picture, colour):
    wanted = bytes(colour)
    return sum(1 for i in range(0, len(picture.rgb), 3) if picture.rgb[i:i + 3] == wanted)


def chart_perseids(session):
    """Pixels in the Perseids' colour in the chart area: the page's left part, left of the side
    column (whose table shows the colour too)."""
    shot = session.client_shot()
    return count_colour(shot.crop(PAGE_ORIGIN[0], PAGE_ORIGIN[1], shot.width - 360,
                                  shot.height - PAGE_ORIGIN[1] - 10), PERSEID_COLOUR)


def light_pixels(picture):
    return sum(1 for i in range(0, len(picture.rgb), 3) if min(picture.rgb[i:i + 3]) > 200)


def case_analysis(session, args):
    open_calibrated_night(session)
    show_analysis_page(session)
    perseids = wait_until(lambda: (lambda n: n > 300 and n)(chart_perseids(session)),
                          'the Perseids drawn in their colour on the analysis page')
    session.screenshot('analysis-822x516')
    session.no_message_box()
    # The side column stands at the right edge: its table is light where the chart area is not.
    _, _, width, height = session.geometry()
    check(light_pixels(session.client_shot().crop(width - 60, height - 160, 40, 120)) > 2000,
          'no table at the right edge of the analysis page')

    # Keyboard: Tab from the tabs reaches the chart first, Ctrl+minus zooms it out, step by step.
    session.keys('Tab')
    session.keys('ctrl+minus', repeat=2)
    wait_until(lambda: chart_perseids(session) < perseids * 0.85,
               'Ctrl+minus twice to make the chart smaller')
    # The next control is the extensions' switch; Space turns the extensions off.
    before = session.client_shot()
    session.keys('Tab', 'space')
    wait_until(lambda: session.client_shot().rgb != before.rgb, 'Space to hide the extensions')
    session.screenshot('analysis-keyboard')
    # Back to the whole chart, then a larger window: the chart grows with it, to full size.
    session.keys('ctrl+0')
    wait_until(lambda: chart_perseids(session) > perseids * 0.85,
               'Ctrl+0 to fit the chart to its area again')
    fitted = chart_perseids(session)
    session.xdotool('windowsize', session.main, 1100, 700)
    wait_until(lambda: session.geometry()[2:] == (1100, 700)
               and chart_perseids(session) > fitted * 1.2,
               'the chart to grow with the window')
    check(light_pixels(session.client_shot().crop(1100 - 60, 700 - 160, 40, 120)) > 2000,
          'the table did not follow the right edge')
    session.screenshot('analysis-1100x700')
    session.no_message_box()


# -- star mode: a chart calibrated by clicking its stars ----------------------------------------

CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'sky',
                         'bright-stars.txt')
CHART_AREA = (96, 96, 100)      # the chart view's colour around the chart
PROPOSAL_REACH = 12.0           # chart pixels a rough calibration may miss a star by and propose it
PROPOSAL_FAINTEST = 6.5         # the faintest catalogue star proposed, as a chart shows them


def read_calibration(path):
    """centre, scale, rotation, pixel and east of a calibration file; rotation 0 and east left
    unless it says otherwise, as the program reads it."""
    values = {'rotation': ['0'], 'east': ['left']}
    with open(path, encoding='utf-8') as f:
        for line in f:
            words = line.split('#', 1)[0].split()
            if words:
                values[words[0]] = words[1:]
    check('centre' in values and 'scale' in values, '%s has no centre or scale' % path)
    return {'ra': float(values['centre'][0]), 'dec': float(values['centre'][1]),
            'scale': float(values['scale'][0]), 'rotation': float(values['rotation'][0]),
            'pixel': tuple(float(v) for v in values['pixel']) if 'pixel' in values else None,
            'east_left': values['east'][0] == 'left'}


def sky_to_pixel(calibration, size, ra, dec):
    """Where the gnomonic projection of a calibration puts a sky point on a chart of size."""
    ra, dec = math.radians(ra), math.radians(dec)
    ra0, dec0 = math.radians(calibration['ra']), math.radians(calibration['dec'])
    cos_c = math.sin(dec) * math.sin(dec0) + math.cos(dec) * math.cos(dec0) * math.cos(ra - ra0)
    if cos_c <= 0:
        return None
    xi = math.cos(dec) * math.sin(ra - ra0) / cos_c
    eta = (math.sin(dec) * math.cos(dec0)
           - math.cos(dec) * math.sin(dec0) * math.cos(ra - ra0)) / cos_c
    if calibration['east_left']:
        xi = -xi
    turn = math.radians(calibration['rotation'])
    u = calibration['scale'] * (math.cos(turn) * xi - math.sin(turn) * eta)
    v = calibration['scale'] * (math.sin(turn) * xi + math.cos(turn) * eta)
    tx, ty = calibration['pixel'] or ((size[0] - 1) / 2.0, (size[1] - 1) / 2.0)
    return tx + u, ty - v


def angular_distance(ra1, dec1, ra2, dec2):
    ra1, dec1, ra2, dec2 = map(math.radians, (ra1, dec1, ra2, dec2))
    cos_d = (math.sin(dec1) * math.sin(dec2)
             + math.cos(dec1) * math.cos(dec2) * math.cos(ra1 - ra2))
    return math.degrees(math.acos(max(-1.0, min(1.0, cos_d))))


def catalogue_stars(faintest):
    """(hr, ra, dec, magnitude) of the program's own catalogue down to a magnitude."""
    stars = []
    with open(CATALOGUE, encoding='utf-8') as f:
        for line in f:
            fields = line.split()
            if fields and not line.startswith('#') and float(fields[3]) <= faintest:
                stars.append((int(fields[0]), float(fields[1]), float(fields[2]),
                              float(fields[3])))
    return stars


def light_blobs(picture, level=60):
    """The 4-connected groups of pixels whose mean of red, green and blue is level or more, each
    a list of (x, y)."""
    width, height = picture.width, picture.height
    light = bytearray(1 if sum(picture.rgb[i:i + 3]) >= 3 * level else 0
                      for i in range(0, len(picture.rgb), 3))
    blobs = []
    for start in range(width * height):
        if not light[start]:
            continue
        light[start] = 0
        stack, pixels = [start], []
        while stack:
            i = stack.pop()
            x, y = i % width, i // width
            pixels.append((x, y))
            for j, inside in ((i - 1, x > 0), (i + 1, x < width - 1), (i - width, y > 0),
                              (i + width, y < height - 1)):
                if inside and light[j]:
                    light[j] = 0
                    stack.append(j)
        blobs.append(pixels)
    return blobs


def stars_to_click(chart, true, rough):
    """Three star dots of the chart an observer would click: large, round, well inside the chart,
    spread over it and not on one line, each drawn for one catalogue star that the rough
    calibration proposes unmistakably. (x, y, hr) each, x and y the dot's centre."""
    size = (chart.width, chart.height)
    stars = []
    for hr, ra, dec, _ in catalogue_stars(PROPOSAL_FAINTEST):
        place, guess = sky_to_pixel(true, size, ra, dec), sky_to_pixel(rough, size, ra, dec)
        if place and guess and -20 < place[0] < size[0] + 20 and -20 < place[1] < size[1] + 20:
            stars.append((hr, place, guess))
    candidates = []
    for pixels in sorted(light_blobs(chart), key=len, reverse=True):
        xs, ys = [x for x, _ in pixels], [y for _, y in pixels]
        width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
        x, y = sum(xs) / len(xs), sum(ys) / len(ys)
        if (len(pixels) < 30 or abs(width - height) > 2 or len(pixels) < 0.6 * width * height
                or not (20 < x < size[0] - 20 and 20 < y < size[1] - 20)):
            continue
        by_place = sorted(stars, key=lambda s: math.hypot(s[1][0] - x, s[1][1] - y))
        by_guess = sorted(stars, key=lambda s: math.hypot(s[2][0] - x, s[2][1] - y))
        own, neighbour = by_place[0], by_place[1]
        off = [math.hypot(s[2][0] - x, s[2][1] - y) for s in by_guess[:2]]
        # One star under the dot and none beside it, and the rough calibration's nearest star,
        # well within reach, is that one by a clear margin.
        if (math.hypot(own[1][0] - x, own[1][1] - y) < 1.0
                and math.hypot(neighbour[1][0] - x, neighbour[1][1] - y) > 15
                and by_guess[0] is own and off[0] < PROPOSAL_REACH - 3 and off[1] > off[0] + 4):
            candidates.append((x, y, own[0]))
    least = chart.height / 4.0
    for trio in itertools.combinations(candidates, 3):
        (ax, ay, _), (bx, by, _), (cx, cy, _) = trio
        sides = [math.hypot(ax - bx, ay - by), math.hypot(bx - cx, by - cy),
                 math.hypot(cx - ax, cy - ay)]
        twice_area = abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay))
        if min(sides) > least and twice_area / max(sides) > least * 0.8:
            return list(trio)
    raise Failure('no three clear, spread star dots on the chart (%d candidates)'
                  % len(candidates))


def chart_origin(shot, chart):
    """The client point where the chart's pixel (0, 0) is drawn at 100 %, or None: where most rows
    and columns of the chart view leave its grey area, if the chart's own pixels are there."""
    grey = [(x, y) for y in range(0, shot.height, 4) for x in range(0, shot.width - 340, 4)
            if shot.px(x, y) == CHART_AREA]
    if not grey:
        return None
    left, right = min(x for x, _ in grey), max(x for x, _ in grey)
    top, bottom = min(y for _, y in grey), max(y for _, y in grey)

    def first_off_grey(points):
        return next((i for i, p in enumerate(points) if shot.px(*p) != CHART_AREA), None)

    def most_common(values):
        values = [v for v in values if v is not None]
        return max(set(values), key=values.count) if values else 0
    origin = (left + most_common(first_off_grey([(x, y) for x in range(left, right)])
                                 for y in range(top, bottom)),
              top + most_common(first_off_grey([(x, y) for y in range(top, bottom)])
                                for x in range(left, right)))
    samples = [(x, y) for x in range(2, chart.width, 13) for y in range(3, chart.height, 11)]
    same = sum(1 for x, y in samples if shot.inside(origin[0] + x, origin[1] + y)
               and shot.px(origin[0] + x, origin[1] + y) == chart.px(x, y))
    # Trails, their extensions and the showers' radiants cover some of it.
    return same > 0.85 * len(samples) and origin


def green(pixel):
    """Of a star's mark, (120, 255, 120) smoothed into what lies under it."""
    r, g, b = pixel
    return g - max(r, b) >= 50


def new_ring(before, after, centre, radius):
    """How many of 32 points on a circle about a client point turned green (a star mark drawn)
    between two screenshots."""
    count = 0
    for k in range(32):
        x = round(centre[0] + radius * math.cos(k * math.pi / 16))
        y = round(centre[1] + radius * math.sin(k * math.pi / 16))
        near = [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        if (any(green(after.px(*p)) for p in near)
                and not any(green(before.px(*p)) for p in near)):
            count += 1
    return count


def write_data_file(path, records):
    with open(path, 'wb') as f:
        f.write(b'Trailvane file\r\n' + b''.join(b'%d\r\n' % v for r in records for v in r))


def case_star_clicks(session, args):
    """A chart made with its exact calibration is given a rough one; the observer switches on
    star marking, clicks three bright stars, takes each catalogue star offered with Enter and has
    the calibration fitted. The file saved beside the chart must agree with the exact one."""
    check(args.chart_program, 'star-clicks needs --chart-program')
    name = os.path.join(session.home, 'geminids')
    made = subprocess.run([args.chart_program, 'make', '--centre', '100,20', '--pixels-per-degree', '12',
                           '--size', '560x440', '--out', name], capture_output=True)
    check(made.returncode == 0, 'trailvane-chart make failed: %s'
          % made.stderr.decode(errors='replace'))
    chart_path, calibration_path = name + '.bmp', name + '.cal'
    true = read_calibration(calibration_path)
    # Half a degree off and 2 % too large, as a calibration guessed from an atlas may be.
    rough = dict(true, ra=true['ra'] + 0.4 / math.cos(math.radians(true['dec'])),
                 dec=true['dec'] - 0.3, scale=true['scale'] * 1.02)
    rough_text = ('centre %r %r\nscale %r\nrotation 0\neast left\n'
                  % (rough['ra'], rough['dec'], rough['scale'])).encode()
    with open(calibration_path, 'wb') as f:
        f.write(rough_text)
    chart = read_bmp(chart_path)
    targets = stars_to_click(chart, true, rough)
    night = name + '.tvd'
    write_data_file(night, [(480, 40, 520, 20, 13, 12, 2026), (470, 80, 530, 90, 13, 12, 2026),
                            (440, 30, 450, 10, 14, 12, 2026)])

    open_night_in_viewer(session, chart_path, night, TRAIL_COLOUR)
    session.xdotool('windowsize', session.main, 1100, 700)
    wait_until(lambda: session.geometry()[2:] == (1100, 700), 'the window at 1100x700')
    show_analysis_page(session)
    origin = wait_until(lambda: chart_origin(session.client_shot(), chart),
                        'the chart at 100 % on the analysis page')

    # The side column's "Калибровка" tab: from the meteors' table back to the tabs, then right;
    # into its page, past the calibration's fields and buttons, to star marking.
    session.xdotool('mousemove', *session.screen_point(1100 - 60, 700 - 40), 'click', 1)
    session.keys('shift+Tab', 'Right')
    session.keys('Tab', repeat=9)
    session.keys('space')

    for number, (x, y, hr) in enumerate(targets, 1):
        point = (origin[0] + round(x), origin[1] + round(y))
        before = session.client_shot()

        def ringed(marked, added):
            # A star being marked has a dotted ring 8 pixels round, one taken a full ring of 6.
            shot = session.client_shot()
            return ((new_ring(before, shot, point, 8) >= 20) == marked
                    and (new_ring(before, shot, point, 6) >= 26) == added)
        session.xdotool('mousemove', *session.screen_point(*point), 'click', 1)
        wait_until(lambda: ringed(True, False),
                   'star %d (HR %d) marked at client %s' % (number, hr, point))
        session.screenshot('star-%d-marked' % number)
        # The catalogue star offered for it: Enter takes it.
        session.keys('Return')
        wait_until(lambda: ringed(False, True), 'star %d (HR %d) taken' % (number, hr))
        session.no_message_box()
    # From the star's right ascension on to "Вписать по звёздам": δ, the name, the two list
    # buttons and the list in between.
    session.keys('Tab', repeat=6)
    session.keys('space')

    def fitted():
        with open(calibration_path, 'rb') as f:
            return f.read() != rough_text and read_calibration(calibration_path)
    fit = wait_until(fitted, 'the fitted calibration saved in %s' % calibration_path)
    session.screenshot('stars-fitted')
    session.no_message_box()

    size = (chart.width, chart.height)
    centre_off = angular_distance(fit['ra'], fit['dec'], true['ra'], true['dec'])
    scale_off = fit['scale'] / true['scale'] - 1
    turn_off = (fit['rotation'] + 180) % 360 - 180
    # Every catalogue star on the chart, where the fit puts it against where it is drawn.
    worst = max(math.hypot(a[0] - b[0], a[1] - b[1])
                for a, b in ((sky_to_pixel(fit, size, ra, dec), sky_to_pixel(true, size, ra, dec))
                             for _, ra, dec, _ in catalogue_stars(PROPOSAL_FAINTEST))
                if a and b and 0 <= b[0] < size[0] and 0 <= b[1] < size[1])
    print('stars HR %s: centre %.4f° off, scale %+.3f %%, rotation %+.3f°, stars at most %.2f px '
          'off' % (', '.join(str(t[2]) for t in targets), centre_off, 100 * scale_off, turn_off,
                   worst))
    check(fit['east_left'] and fit['pixel'] is None,
          'the fit is mirrored or moved its tangent point: %r' % fit)
    check(centre_off < 0.01 and abs(scale_off) < 0.001 and abs(turn_off) < 0.03 and worst < 0.3,
          'the fitted calibration %r is not the true one %r' % (fit, true))


CASES = {'start': case_start, 'entry': case_entry, 'viewer': case_viewer,
         'hover-resize': case_hover_resize, 'no-state': case_no_state,
         'page-keys': case_page_keys, 'analysis': case_analysis,
         'star-clicks': case_star_clicks}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('case', choices=sorted(CASES))
    parser.add_argument('--program', required=True)
    parser.add_argument('--artifacts', required=True)
    parser.add_argument('--window-manager', action='store_true', help='run under openbox')
    parser.add_argument('--chart-program', help='trailvane-chart, for star-clicks')
    args = parser.parse_args()
    try:
        with Session(args.program, args.artifacts, args.window_manager) as session:
            if args.window_manager:
                check(session.parent() != session.root(), 'openbox did not frame the window')
            CASES[args.case](session, args)
            session.assert_running()
    except Failure as failure:
        print('FAIL: %s (screenshots in %s)' % (failure, args.artifacts), file=sys.stderr)
        return 1
    print('ok: %s (screenshots in %s)' % (args.case, args.artifacts))
    return 0


if __name__ == '__main__':
    sys.exit(main())
