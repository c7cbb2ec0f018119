#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The README's first command, as written, from a clean clone: a new user's first step.

    readme_commands_test.py [--repository DIR] [--revision REV] [--keep]

Clones the repository's committed HEAD (or REV) into a temporary folder, reads the first command of
the first code block of that clone's README.md and runs it there with bash, on a private Xvfb
managed by openbox. The command installs what is missing, builds and starts the program; the test
waits for a window titled "Trailvane", closes it with Alt+F4 as a user does, and passes only when
the program then ends with exit status 0. It builds a whole clone, so scripts/test.sh runs it after
the ctest runs rather than as one of them.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'window'))
from xsession import Failure, Session, wait_until  # noqa: E402

BUILD_SECONDS = 3600      # set-up and a whole build of a clean clone, on a slow machine
GIT_SECONDS = 600
POLL_SECONDS = 0.5
LOG_LINES = 8             # of the command's output, shown when it fails


def git(*args, cwd=None):
    # Without the caller's GIT_DIR, GIT_INDEX_FILE and the like, which would steer git elsewhere.
    env = {name: value for name, value in os.environ.items() if not name.startswith('GIT_')}
    done = subprocess.run(['timeout', str(GIT_SECONDS), 'git', *args], cwd=cwd, env=env,
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise Failure('git %s failed: %s' % (' '.join(args), done.stderr.strip()))
    return done.stdout.strip()


def first_command(readme):
    """The first line of the first fenced code block that is neither blank nor a comment."""
    in_block = False
    with open(readme, encoding='utf-8') as f:
        for line in f:
            if line.startswith('```'):
                if in_block:
                    break
                in_block = True
            elif in_block and line.strip() and not line.lstrip().startswith('#'):
                return line.strip()
    raise Failure('%s has no command in its first code block' % readme)


class ReadmeSession(Session):
    """The X session of the window tests, with the README's command in place of the program."""

    def __init__(self, command, clone, log):
        super().__init__(clone, os.path.join(os.path.dirname(log), 'screens'), window_manager=True)
        self.command, self.clone, self.app_log = command, clone, log
        self.waited = 0.0

    def _start_program(self):
        with open(self.app_log, 'w') as log:
            # timeout bounds the whole command and, ended early, takes the build down with it.
            self.app = subprocess.Popen(
                ['timeout', '--kill-after=30', str(BUILD_SECONDS + 600), 'bash', '-c', self.command],
                cwd=self.clone, env=self._env(QT_QPA_PLATFORM='xcb'), stdin=subprocess.DEVNULL,
                stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(self.app)
        start = time.monotonic()
        while True:
            status = self.app.poll()
            if status is not None:
                raise Failure('it ended with exit status %s before a window titled "Trailvane" '
                              'appeared' % status)
            found = self.x('xdotool', 'search', '--onlyvisible', '--name', '^Trailvane$',
                           check=False).split()
            if found:
                break
            if time.monotonic() - start > BUILD_SECONDS:
                raise Failure('no window titled "Trailvane" within %d s' % BUILD_SECONDS)
            try:
                self.app.wait(timeout=POLL_SECONDS)   # returns at once when the command ends
            except subprocess.TimeoutExpired:
                pass
        if len(found) != 1:
            raise Failure('%d windows titled "Trailvane"' % len(found))
        self.main = int(found[0])
        self.waited = time.monotonic() - start

    def close(self):
        """Alt+F4 once openbox has given the window the keyboard; the program's exit status."""
        self.xdotool('windowactivate', self.main)
        wait_until(lambda: self.focused() == self.main, 'the keyboard focus in the window')
        return self.close_by_window_manager()

    def _report_failure(self):
        pass                      # the command's output is shown by run(), after the reason


def output_tail(log):
    if not os.path.exists(log):
        return ''
    with open(log, errors='replace') as f:
        tail = f.read().splitlines()[-LOG_LINES:]
    return ''.join('\n    ' + line for line in tail)


def run(args, work):
    repository = args.repository or git('rev-parse', '--show-toplevel',
                                        cwd=os.path.dirname(os.path.abspath(__file__)))
    commit = git('rev-parse', '--verify', args.revision + '^{commit}', cwd=repository)
    clone = os.path.join(work, 'clone')
    git('clone', '--quiet', '--no-checkout', repository, clone)
    git('-c', 'advice.detachedHead=false', 'checkout', '--quiet', '--detach', commit, cwd=clone)
    command = first_command(os.path.join(clone, 'README.md'))
    shown = command.split('#')[0].strip()
    print('README command `%s` in a clean clone of %s' % (shown, commit[:12]), flush=True)
    log = os.path.join(work, 'command.log')
    try:
        with ReadmeSession(command, clone, log) as session:
            status = session.close()
            if status != 0:
                raise Failure('the window appeared, but the program ended with exit status %s after '
                              'Alt+F4' % status)
    except Failure as failure:
        raise Failure('`%s`: %s; its output ended:%s' % (shown, failure, output_tail(log))) from None
    print('ok: the window appeared %.0f s after the command started; Alt+F4 ended the program '
          'with exit status 0' % session.waited)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--repository', help='the repository to clone (default: this one)')
    parser.add_argument('--revision', default='HEAD', help='the commit to check out (default: HEAD)')
    parser.add_argument('--keep', action='store_true',
                        help='keep the clone, its build and the command\'s output')
    args = parser.parse_args()
    # Ended from outside (a CI time limit), the X session and the build still go.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    work = tempfile.mkdtemp(prefix='trailvane-readme-')
    try:
        run(args, work)
        passed = True
    except Failure as failure:
        print('FAIL: %s' % failure)
        passed = False
    finally:
        if args.keep:
            print('kept: %s' % work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print('1 passed, 0 failed' if passed else '0 passed, 1 failed')
    return 0 if passed else 1


if __name__ == '__main__':
    sys.exit(main())
