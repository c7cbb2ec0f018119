#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the README's screenshot: the viewer page showing the Perseid night of the sample files.

    readme_screenshot.py --program PATH --output PNG
"""

import argparse
import os
import sys
import tempfile

from xsession import FIXTURES, Failure, Session, open_night_in_viewer

TRAIL_COLOUR = '#ffb000'   # amber: stands out against the dark chart and its white stars


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--output', required=True)
    args = parser.parse_args()
    sky = os.path.join(FIXTURES, 'sky')
    artifacts = tempfile.mkdtemp(prefix='trailvane-screenshot-')
    try:
        with Session(args.program, artifacts) as session:
            _, _, shot = open_night_in_viewer(session, os.path.join(sky, 'perseids-chart.bmp'),
                                              os.path.join(sky, 'perseids.tvd'), TRAIL_COLOUR)
            shot.save_png(args.output)
    except Failure as failure:
        print('FAIL: %s (screenshots in %s)' % (failure, artifacts), file=sys.stderr)
        return 1
    os.rmdir(artifacts)
    print('wrote %s' % args.output)
    return 0


if __name__ == '__main__':
    sys.exit(main())
