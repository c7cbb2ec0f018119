#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the README's screenshots from the real program: the viewer page showing the Perseid night
of the sample files, the analysis page with the radiant map on a real night of camera-measured
meteors (the Perseid maximum of 2021, with the κ Cygnids beside the Perseids), and the analysis
page on the sample night with the catalogue's stars drawn over the chart through its calibration.

    readme_screenshot.py --program PATH --output PNG [--page viewer|analysis|calibration]
"""

import argparse
import os
import shutil
import sys
import tempfile

from xsession import FIXTURES, Failure, Session, open_night_in_viewer, wait_until

TRAIL_COLOUR = '#ffb000'   # amber: stands out against the dark chart and its white stars
ANALYSIS_SIZE = (1100, 700)


def viewer(session, sky):
    _, _, shot = open_night_in_viewer(session, os.path.join(sky, 'perseids-chart.bmp'),
                                      os.path.join(sky, 'perseids.tvd'), TRAIL_COLOUR)
    return shot


def settled(session):
    # Unchanged between two screenshots: painting is over.
    return wait_until(lambda: (lambda a, b: a.rgb == b.rgb and b)(session.client_shot(),
                                                                  session.client_shot()),
                      'the analysis page to settle')


def open_sample_analysis(session):
    # The window test's steps: the chart beside its calibration, the night on the viewer page.
    from window_test import chart_perseids, open_calibrated_night, show_analysis_page
    open_calibrated_night(session)
    session.xdotool('windowsize', session.main, *ANALYSIS_SIZE)
    wait_until(lambda: session.geometry()[2:] == ANALYSIS_SIZE, 'the larger window')
    show_analysis_page(session)
    wait_until(lambda: chart_perseids(session) > 300, 'the analysis drawn')


def map_pixels(picture):
    # The map's upper half of the viridis scale over the black chart: green to yellow, where no
    # trail colour (orange, blue, grey) lies.
    rgb = picture.rgb
    return sum(1 for i in range(0, len(rgb), 3)
               if rgb[i + 1] > 90 and rgb[i + 2] < 90 and abs(rgb[i] - rgb[i + 1]) < 60
               and rgb[i + 1] > rgb[i + 2] + 50)


def analysis(session, sky):
    night = os.path.join(os.path.dirname(sky), 'real', 'real-gmn-perseids-2021')
    for name in ('real-gmn-perseids-2021-chart.bmp', 'real-gmn-perseids-2021-chart.cal'):
        shutil.copyfile(os.path.join(night, name), os.path.join(session.home, name))
    open_night_in_viewer(session, os.path.join(session.home, 'real-gmn-perseids-2021-chart.bmp'),
                         os.path.join(night, 'real-gmn-perseids-2021.tvd'), TRAIL_COLOUR)
    session.xdotool('windowsize', session.main, *ANALYSIS_SIZE)
    wait_until(lambda: session.geometry()[2:] == ANALYSIS_SIZE, 'the larger window')
    from window_test import show_analysis_page
    show_analysis_page(session)
    # From the page's tabs: the chart, the extensions' and the showers' switches, then the map's.
    # The map comes with the analysis that follows.
    session.keys('Tab', 'Tab', 'Tab', 'Tab', 'space')
    # The sanitizer build takes a minute or more for the night.
    wait_until(lambda: map_pixels(session.client_shot()) > 200, 'the radiant map drawn',
               timeout=600)
    # The side's third tab, "Радианты": the radiants found, strongest first.
    before = settled(session)
    session.xdotool('mousemove', *session.screen_point(956, 328), 'click', 1)
    wait_until(lambda: session.client_shot().rgb != before.rgb, 'the radiants tab')
    return settled(session)


def calibration(session, sky):
    open_sample_analysis(session)
    # From the page's tabs: the chart, then the switches in their order. The extensions and the
    # showers' radiants go, the map stays off, and the catalogue's rings stand alone over the
    # chart's stars.
    session.keys('Tab', 'Tab', 'space', 'Tab', 'space', 'Tab', 'Tab', 'space')
    wait_until(lambda: count_rings(session.client_shot()) > 200, 'the catalogue stars drawn')
    return settled(session)


def near_colour(picture, colour, tolerance=40):
    # Smoothed lines take the colour only near their middle.
    rgb = picture.rgb
    return sum(1 for i in range(0, len(rgb), 3)
               if all(abs(rgb[i + k] - colour[k]) <= tolerance for k in range(3)))


def count_rings(picture):
    # The catalogue's rings are drawn in their own pink.
    return near_colour(picture, (255, 120, 220))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--output', required=True)
    parser.add_argument('--page', choices=('viewer', 'analysis', 'calibration'), default='viewer')
    args = parser.parse_args()
    sky = os.path.join(FIXTURES, 'sky')
    artifacts = tempfile.mkdtemp(prefix='trailvane-screenshot-')
    try:
        with Session(args.program, artifacts) as session:
            shot = {'viewer': viewer, 'analysis': analysis,
                    'calibration': calibration}[args.page](session, sky)
            shot.save_png(args.output)
    except Failure as failure:
        print('FAIL: %s (screenshots in %s)' % (failure, artifacts), file=sys.stderr)
        return 1
    os.rmdir(artifacts)
    print('wrote %s' % args.output)
    return 0


if __name__ == '__main__':
    sys.exit(main())
