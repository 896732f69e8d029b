"""The sysop's shell (Alt-J) on the real binary: a remote caller on a socket,
the sysop's terminal a pty that is the door's controlling terminal. The
shell runs on that terminal in its usual settings, the caller is told on
both sides of it and keeps the connection, the local screen and the
sysop's terminal come back as they were, the caller's minutes stand still
meanwhile, and a hang-up while the shell runs ends it and then the call."""

import os
import re
import signal
import termios
import time
import unittest

import pyte

from harness import COLUMNS, ROWS, VideoScreen, fast_clock
from hot_keys import ALT_J, ALT_Q, MINUTES_LEFT, HotKeyTest, u16
from sysop_terminal import SysopTerminal

PROMPT = b"QSHELL> "
# The sample's texts of prompts 72 and 73.
SHELL_OUT = b"The SysOp has gone to DOS for a moment, please wait..."
SHELL_BACK = b"The SysOp is back."


def rendered(output: bytes) -> list:
    """The rows of an 80x25 terminal after `output`."""
    screen = pyte.Screen(COLUMNS, ROWS)
    stream = pyte.ByteStream(screen)
    stream.feed(output)
    return [line.ljust(COLUMNS) for line in screen.display]


class ShellTest(HotKeyTest):
    def start_on_terminal(self, quiet: bool = False, **settings: str):
        """The door with the sysop's terminal as its controlling terminal
        and /bin/sh as its command processor, with a prompt of our own:
        (system, terminal, run)."""
        terminal = SysopTerminal()
        self.addCleanup(terminal.close)
        settings.update(controlling_terminal=terminal.slave, TIVA_CONSOLE=os.ttyname(terminal.slave),
                        COMSPEC="/bin/sh", PS1=PROMPT.decode(), ENV="")
        system, run = self.start_quiet(**settings) if quiet else self.start(**settings)
        return system, terminal, run

    def shell_out(self, terminal, run) -> int:
        """Alt-J on the sysop's terminal; where the shell's prompt shows."""
        mark = len(terminal.output())
        terminal.type(ALT_J)
        return terminal.wait_for(PROMPT, mark)

    def test_the_shell_runs_on_the_sysops_terminal_and_everything_comes_back(self):
        # The door's half-minute pause keeps the screen still meanwhile.
        system, terminal, run = self.start_on_terminal(quiet=True)
        before = run.screen()

        self.shell_out(terminal, run)
        self.assertEqual(termios.tcgetattr(terminal.slave), terminal.before, "the sysop's own settings")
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

        self.assertTrue(run.caller.read_until_quiet(0.3), "the door went quiet")
        after = run.screen()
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
        self.assert_handed_back(system, run)
        self.assertNotIn(b"ended by signal", self.log(system))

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
        started = time.monotonic()
        system, terminal, run = self.start_on_terminal(**fast_clock(speed))
        self.shell_out(terminal, run)
        held = 6.0  # three minutes of the door's clock
        run.caller.read_for(held)
        terminal.type(b"exit\n")
        self.assertTrue(run.caller.read_until(SHELL_BACK, timeout=10))
        run.press_local(ALT_Q)
        drop_file = self.assert_handed_back(system, run)
        outside_shell = time.monotonic() - started - held
        # Whole minutes outside the shell, and one begun.
        self.assertLessEqual(60 - u16(drop_file, MINUTES_LEFT), int(outside_shell * speed / 60) + 1,
                             f"{outside_shell:.1f} s outside the shell")

    def test_a_hang_up_while_the_shell_runs_ends_it_and_then_the_call(self):
        system, terminal, run = self.start_on_terminal()
        self.shell_out(terminal, run)
        run.process.send_signal(signal.SIGHUP)
        self.assert_handed_back(system, run)
        self.assertIn(b"/bin/sh ended by signal 1", self.log(system))
        self.assertIn(b"Carrier lost.", self.log(system))
        self.assertTrue(terminal.restored(), "the sysop's terminal restored")


if __name__ == "__main__":
    unittest.main()
