#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tests of the real program in a real X window.

    window_test.py CASE --program PATH --artifacts DIR [--window-manager]

CASE is one of: start, entry, viewer, hover-resize, no-state, page-keys, analysis. Screenshots
of each run are left in DIR.
"""

import argparse
import os
import re
import shutil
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


CASES = {'start': case_start, 'entry': case_entry, 'viewer': case_viewer,
         'hover-resize': case_hover_resize, 'no-state': case_no_state,
         'page-keys': case_page_keys, 'analysis': case_analysis}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('case', choices=sorted(CASES))
    parser.add_argument('--program', required=True)
    parser.add_argument('--artifacts', required=True)
    parser.add_argument('--window-manager', action='store_true', help='run under openbox')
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
