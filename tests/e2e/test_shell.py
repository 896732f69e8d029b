"""The sysop's shell (Alt-J) on the real binary: a remote caller on a socket,
the sysop's terminal a pty that is the door's controlling terminal. The
shell runs on that terminal in its usual settings, the caller is told on
both sides of it and keeps the connection, the local screen and the
sysop's terminal come back as they were, the caller's minutes stand still
meanwhile, and a hang-up while the shell runs ends it and then the call."""

import os
import re
import select
import signal
import struct
import termios
import threading
import time
import unittest

import pyte

from caller import SLAM, RemoteDoorRun
from harness import COLUMNS, ROWS, E2ETest, VideoScreen

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
ALT_J, ALT_Q = b"\x1bj", b"\x1bq"
PROMPT = b"QSHELL> "
SHELL_OUT = b"The SysOp has gone to DOS for a moment, please wait..."
SHELL_BACK = b"The SysOp is back."
MINUTES_LEFT, DOOR_TIME = 1293, 1307


class SysopTerminal:
    """A pty in its usual cooked state; what the door and the shell write
    to it is read all along (so neither ever blocks on it) and kept."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        attrs = termios.tcgetattr(self.slave)
        attrs[3] |= termios.ECHO | termios.ICANON | termios.ISIG
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.cooked = termios.tcgetattr(self.slave)
        self.shown = bytearray()
        self.lock = threading.Lock()
        self.open = True
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while self.open:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                with self.lock:
                    self.shown += chunk

    def output(self, start: int = 0) -> bytes:
        with self.lock:
            return bytes(self.shown[start:])

    def wait_for(self, needle: bytes, start: int = 0, timeout: float = 10.0) -> int:
        """Where `needle` first shows from offset `start` on."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.output(start).find(needle)
            if found >= 0:
                return start + found
            time.sleep(0.02)
        raise AssertionError(f"the terminal never showed {needle!r}; it showed {self.output(start)[-400:]!r}")

    def type(self, keys: bytes) -> None:
        os.write(self.master, keys)

    def close(self):
        self.open = False
        self.reader.join(timeout=1)
        os.close(self.master)
        os.close(self.slave)


def rendered(output: bytes) -> list:
    """The rows of an 80x25 terminal after `output`."""
    screen = pyte.Screen(COLUMNS, ROWS)
    stream = pyte.ByteStream(screen)
    stream.feed(output)
    return [line.ljust(COLUMNS) for line in screen.display]


class ShellTest(E2ETest):
    def start(self, *options: str, **settings: str):
        system = self.make_system("--remote", "--ansi", *options)
        terminal = SysopTerminal()
        self.addCleanup(terminal.close)
        run = RemoteDoorRun(system, controlling_terminal=terminal.slave, TIVA_CONSOLE=os.ttyname(terminal.slave),
                            TIVA_SCROLL_LOCK="off", COMSPEC="/bin/sh", PS1=PROMPT.decode(), ENV="", **settings)
        self.addCleanup(run.close)
        return system, terminal, run

    def settled_screen(self, run, timeout: float = 10.0) -> VideoScreen:
        """The local screen once the door's speed shows and the screen has
        stood still for half a second. The caller reads all along: the
        door waits for its output to leave before it goes on."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            run.caller.read_for(0.05)
            now = run.screen()
            if last is None or now.data != last.data:
                last, since = now, time.monotonic()
            elif b"Bps" in now.row_text(9) and time.monotonic() - since >= 0.5:
                return now
        raise AssertionError("the local screen never settled; last screen:\n" + last.dump())

    def shell_out(self, terminal, run) -> int:
        """Alt-J on the sysop's terminal; where the shell's prompt shows."""
        mark = len(terminal.output())
        terminal.type(ALT_J)
        return terminal.wait_for(PROMPT, mark)

    def test_the_shell_runs_on_the_sysops_terminal_and_everything_comes_back(self):
        # A pause of half a minute after each character keeps the screen
        # still while the shell runs.
        system, terminal, run = self.start("--pause", "30000")
        before = self.settled_screen(run)

        self.shell_out(terminal, run)
        self.assertEqual(termios.tcgetattr(terminal.slave), terminal.cooked, "the sysop's own settings")
        during = run.screen()
        self.assertEqual(bytes(during.char(c, r) for r in range(1, ROWS + 1) for c in range(1, COLUMNS + 1)).strip(),
                         b"", "the shell has the whole screen:\n" + during.dump())

        mark = len(terminal.output())
        # The connection the BBS handed over is the shell's, under its number.
        connection = run.bbs.fileno()
        terminal.type(f"echo to the caller >&{connection}; echo $PPID; exit\n".encode())
        self.assertTrue(run.caller.read_until(SHELL_BACK, timeout=10), bytes(run.caller.received)[-300:])
        received = bytes(run.caller.received)
        self.assertIn(b"to the caller\n", received)
        self.assertLess(received.find(b"to the caller\n"), received.find(SHELL_BACK))
        # The door draws its whole screen again once the shell has gone.
        redraw = terminal.wait_for(b"\x1b[2J", mark)
        echoed = re.search(rb"exit\r\n(\d+)\r\n", terminal.output(mark)[:redraw - mark])
        self.assertIsNotNone(echoed, terminal.output(mark)[:200])
        self.assertEqual(int(echoed.group(1)), run.process.pid, "the shell is the door's child")

        after = self.settled_screen(run)
        self.assert_same_screen_but_the_shell_lines(before, after)
        self.assertFalse(termios.tcgetattr(terminal.slave)[3] & termios.ICANON, "raw again")
        # The terminal shows the local screen again.
        shown = rendered(terminal.output())
        self.assertEqual(shown, after.dump().split("\n"))

        received = bytes(run.caller.received)
        self.assertIn(b"\r\n" + SHELL_OUT + b"\r\n", received)
        self.assertIn(b"\r\n" + SHELL_BACK + b"\r\n", received)
        self.assertLess(received.find(SHELL_OUT), received.find(SHELL_BACK))
        # The connection survived the shell: what the door sent after it
        # arrived, and the caller is still there until the sysop quits.
        self.assertFalse(run.caller.closed_by_peer, "the caller's connection is still open")
        run.press_local(ALT_Q)
        self.assertEqual(run.wait(timeout=10), 0, run.err)
        self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS")[DOOR_TIME], 5, "the drop file went back")
        log = system.read("RA", "RA.LOG") if os.path.exists(system.path("RA", "RA.LOG")) else b""
        self.assertNotIn(b"ended by signal", log)

    def assert_same_screen_but_the_shell_lines(self, before: VideoScreen, after: VideoScreen):
        """Every cell as before, except those that show the two lines the
        caller is told (they go to both screens)."""
        told = set()
        for text in (SHELL_OUT, SHELL_BACK):
            rows = [r for r in range(1, ROWS + 1) if after.row_text(r).startswith(text)]
            self.assertEqual(len(rows), 1, f"{text!r} once, at the start of a row:\n" + after.dump())
            told |= {(c, rows[0]) for c in range(1, len(text) + 1)}
        for row in range(1, ROWS + 1):
            for column in range(1, COLUMNS + 1):
                if (column, row) in told:
                    continue
                self.assertEqual((after.char(column, row), after.attr(column, row)),
                                 (before.char(column, row), before.attr(column, row)),
                                 f"column {column} of row {row}; before:\n{before.dump()}\nafter:\n{after.dump()}")

    def test_the_callers_minutes_stand_still_while_the_shell_runs(self):
        # A minute of the door's clock passes in two seconds.
        speed = 30
        asan = os.environ.get("ASAN_OPTIONS", "")
        started = time.monotonic()
        system, terminal, run = self.start(
            "--pause", "30", LD_PRELOAD=FAKETIME_LIB, FAKETIME=f"+0 x{speed}", FAKETIME_NO_CACHE="1",
            ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0")
        self.assertTrue(run.caller.read_until(SLAM, timeout=10), "the caller saw the door")
        self.shell_out(terminal, run)
        held = 6.0  # three minutes of the door's clock
        run.caller.read_for(held)
        terminal.type(b"exit\n")
        self.assertTrue(run.caller.read_until(SHELL_BACK, timeout=10))
        run.press_local(b"q")
        self.assertEqual(run.wait(timeout=10), 0, run.err)
        outside_shell = time.monotonic() - started - held

        used = 60 - struct.unpack_from("<H", system.read("RA", "NODE1", "EXITINFO.BBS"), MINUTES_LEFT)[0]
        # Whole minutes outside the shell, and one begun.
        self.assertLessEqual(used, int(outside_shell * speed / 60) + 1, f"{outside_shell:.1f} s outside the shell")

    def test_a_hang_up_while_the_shell_runs_ends_it_and_then_the_call(self):
        system, terminal, run = self.start("--pause", "30")
        self.assertTrue(run.caller.read_until(SLAM, timeout=10), "the caller saw the door")
        self.shell_out(terminal, run)
        run.process.send_signal(signal.SIGHUP)
        self.assertEqual(run.wait(timeout=10), 0, run.err)
        log = system.read("RA", "RA.LOG")
        self.assertIn(b"/bin/sh ended by signal 1", log)
        self.assertIn(b"Carrier lost.", log)
        self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS")[DOOR_TIME], 5, "the drop file went back")
        self.assertEqual(termios.tcgetattr(terminal.slave), terminal.cooked, "the sysop's terminal restored")


if __name__ == "__main__":
    unittest.main()
