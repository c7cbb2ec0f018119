#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the README's screenshots from the real program: the viewer page showing the Perseid night
of the sample files, the analysis page on the same night with the chart calibrated, and that page
with the catalogue's stars drawn over the chart through its calibration.

    readme_screenshot.py --program PATH --output PNG [--page viewer|analysis|calibration]
"""

import argparse
import os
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


def analysis(session, sky):
    # The window test's steps: the chart beside its calibration, the night on the viewer page.
    from window_test import chart_perseids, open_calibrated_night, show_analysis_page
    open_calibrated_night(session)
    session.xdotool('windowsize', session.main, *ANALYSIS_SIZE)
    wait_until(lambda: session.geometry()[2:] == ANALYSIS_SIZE, 'the larger window')
    show_analysis_page(session)
    wait_until(lambda: chart_perseids(session) > 300, 'the analysis drawn')
    return settled(session)


def calibration(session, sky):
    analysis(session, sky)
    # From the page's tabs: the chart, then the switches in their row. The extensions and the
    # showers' radiants go, so that the catalogue's rings stand alone over the chart's stars.
    session.keys('Tab', 'Tab', 'space', 'Tab', 'space', 'Tab', 'space')
    return settled(session)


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
