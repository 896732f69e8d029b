"""The door on a real terminal (a pty): it draws there, a key typed on the
terminal ends it, and the terminal's settings are exactly restored."""

import fcntl
import os
import select
import signal
import subprocess
import termios
import time
import unittest

from harness import E2ETest, QUIBO

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def read_until(fd: int, needle: bytes, timeout: float = 10.0) -> bytes:
    seen = b""
    deadline = time.monotonic() + timeout
    while needle not in seen and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
    return seen


class PtyRun:
    def __init__(self, argv, cwd, env):
        self.master, self.slave = os.openpty()
        # A terminal in its usual cooked state, as a sysop's shell leaves it.
        attrs = termios.tcgetattr(self.slave)
        attrs[3] |= termios.ECHO | termios.ICANON | termios.ISIG
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.before = termios.tcgetattr(self.slave)
        slave = self.slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
                                        preexec_fn=controlling_terminal)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)


class TerminalTest(E2ETest):
    def start(self, argv, cwd, env):
        run = PtyRun(argv, cwd, env)
        self.addCleanup(run.close)
        return run

    def check_draws_and_restores(self, run):
        # The terminal gets changed cells only: a blank that stays blank is
        # skipped, so the words of a text may arrive apart.
        shown = read_until(run.master, b"eNTeR")
        for word in (b"SLaM", b"eNTeR", b"yELL", b"wANT"):
            self.assertIn(word, shown)
        os.write(run.master, b"k")
        self.assertEqual(run.process.wait(timeout=10), 0)
        self.assertEqual(termios.tcgetattr(run.slave), run.before, "terminal settings restored")
        rest = read_until(run.master, b"\x1b[?25h", timeout=2)
        self.assertIn(b"\x1b[?25h", shown + rest, "cursor shown again")

    def test_door_on_its_terminal(self):
        system = self.make_system("--pause", "30")
        env = system.environment(TIVA_CONSOLE="tty", TIVA_SCROLL_LOCK="off")
        del env["TIVA_VIDEO"]
        run = self.start([os.path.join(system.door_dir, "quibo")], system.node_dir, env)
        self.check_draws_and_restores(run)

    def test_terminal_restored_after_sigterm(self):
        system = self.make_system("--pause", "30")
        env = system.environment(TIVA_CONSOLE="tty", TIVA_SCROLL_LOCK="off")
        run = self.start([os.path.join(system.door_dir, "quibo")], system.node_dir, env)
        self.assertIn(b"SLaM", read_until(run.master, b"SLaM"))
        run.process.send_signal(signal.SIGTERM)
        run.process.wait(timeout=10)
        self.assertEqual(termios.tcgetattr(run.slave), run.before)

    def test_readme_demo_command(self):
        env = dict(os.environ, TIVA_SCROLL_LOCK="off")
        env.pop("TIVA_VIDEO", None)
        run = self.start([os.path.join(REPO, "quibo-demo")], REPO, env)
        self.check_draws_and_restores(run)


if __name__ == "__main__":
    unittest.main()
