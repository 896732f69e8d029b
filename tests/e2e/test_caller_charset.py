"""Callers on UTF-8 terminals: with ",utf8" (or ",auto" and a terminal
that answers) on the port setting the caller gets UTF-8 and sees the
door's box characters in the right cells; without the option the bytes
are CP437 exactly as before; ",auto" falls back to CP437 when the
terminal stays silent."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from caller import (SLAM, AnsiTerminal, Cell, RemoteDoorRun, WatchedCaller, assert_screens_agree, free_tcp_port,
                    local_cells, screen_differences, stop_process, wait_for_listener, WINDOW_ROWS)
from harness import COLUMNS, DoorRun, E2ETest

# Short texts and a pause of four ticks after each animated character: a
# cycle takes about 1.3 s, and the screens stand still long enough between
# two characters to be compared.
QUICK_DOOR = ("--remote", "--ansi", "--headline", "In?", "--pause", "200", "--first", "Yes", "--second", "No")
QUESTION = b"\r\x1b[6n\xe2\x96\x91\x1b[6n"
BOX_CORNER = "\u2554"


def as_utf8(cp437: bytes) -> bytes:
    """What the door sends for CP437 text on a UTF-8 port: controls and
    ASCII as they are, every other byte as its glyph."""
    return b"".join(bytes([b]) if b < 0x80 else bytes([b]).decode("cp437").encode() for b in cp437)


class TmuxTelnet:
    """The real telnet client in a detached tmux pane of 80x24, the pane
    reading UTF-8."""

    def __init__(self, port: int):
        self.dir = tempfile.mkdtemp(prefix="quibo-tmux-")
        config = os.path.join(self.dir, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\n")
        self.env = dict(os.environ, LC_ALL="C.UTF-8", TMUX_TMPDIR=self.dir)
        self.env.pop("TMUX", None)
        self.tmux(["-f", config, "new-session", "-d", "-x", str(COLUMNS), "-y", "24",
                   "telnet", "127.0.0.1", str(port)])

    def tmux(self, args) -> str:
        return subprocess.run(["tmux", "-L", "quibo", *args], env=self.env, check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=10).stdout.decode("utf-8")

    def rows(self) -> list:
        lines = self.tmux(["capture-pane", "-p", "-N"]).split("\n")
        return [(lines[y] if y < len(lines) else "").ljust(COLUMNS)[:COLUMNS] for y in range(WINDOW_ROWS)]

    def type(self, keys: str) -> None:
        self.tmux(["send-keys", "-l", keys])

    def close(self) -> None:
        subprocess.run(["tmux", "-L", "quibo", "kill-server"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


def pane_cells(rows: list) -> list:
    return [[Cell(ch, 7, False, 0, False) for ch in row] for row in rows]


@unittest.skipUnless(shutil.which("tmux") and shutil.which("telnet"), "needs tmux and telnet")
class Utf8TelnetCallerTest(E2ETest):
    def assert_pane_shows_the_local_screen(self, run: DoorRun, pane: TmuxTelnet, timeout: float = 10.0) -> None:
        """Looks until the pane, captured while the local screen stood
        still, equals the local rows 1-23 cell for cell."""
        deadline = time.monotonic() + timeout
        differences = ["the local screen never stood still"]
        while time.monotonic() < deadline:
            self.assertIsNone(run.process.poll(), "the door ended early")
            before = run.screen()
            rows = pane.rows()
            if before.data == run.screen().data and BOX_CORNER in before.dump() and "SLaM" in before.dump():
                local = local_cells(before)
                differences = screen_differences(local, pane_cells(rows), colours=False)
                if not differences:
                    return
            time.sleep(0.05)
        self.fail("the caller's pane differs from the local screen:\n" + "\n".join(
            differences + ["pane:", *rows]))

    def check_caller_sees_the_box(self, option: str) -> None:
        system = self.make_system(*QUICK_DOOR)
        port = free_tcp_port()
        run = DoorRun(system, TIVA_COM1=f"telnet:listen:127.0.0.1:{port}{option}", TIVA_SCROLL_LOCK="off")
        self.addCleanup(stop_process, run.process)
        wait_for_listener(port, run.process)
        pane = TmuxTelnet(port)
        self.addCleanup(pane.close)
        self.assert_pane_shows_the_local_screen(run, pane)
        # A key typed as UTF-8 reaches the door: any key ends it.
        pane.type("\u00e9")
        self.assertEqual(run.wait(), 0, run.err)

    def test_utf8_option(self):
        self.check_caller_sees_the_box(",utf8")

    def test_auto_chooses_utf8_for_a_terminal_that_answers(self):
        self.check_caller_sees_the_box(",auto")

    def test_the_doors_own_listener_asks_without_the_option(self):
        # A UTF-8 telnet client once got CP437 here, and no box.
        self.check_caller_sees_the_box("")


class RawCallerCharsetTest(E2ETest):
    def run_door(self, option: str, link: str = "fd") -> RemoteDoorRun:
        system = self.make_system(*QUICK_DOOR)
        self.screen_file = system.read("DOORS", "QUIBO", "QUIBO.ANS")
        self.assertTrue(any(b >= 0x80 for b in self.screen_file), "the screen file has box characters")
        run = RemoteDoorRun(system, link=link, caller_class=WatchedCaller, port_option=option,
                            TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        return run

    def first_screen(self, run: RemoteDoorRun) -> bytes:
        self.assertTrue(run.caller.read_until(SLAM, 10.0), bytes(run.caller.received[-300:]))
        return bytes(run.caller.received)

    def test_without_the_option_the_bytes_are_cp437_as_ever(self):
        plain, explicit = self.run_door(""), self.run_door(",cp437")
        received = self.first_screen(plain)
        self.assertIn(self.screen_file, received, "the screen file arrives byte for byte")
        self.assertNotIn(b"\x1b[6n", received, "nothing is asked")
        # Everything up to the end of the screen file is the same, byte for
        # byte (the animation after it has random colours).
        end = received.index(self.screen_file) + len(self.screen_file)
        self.assertEqual(received[:end], self.first_screen(explicit)[:end])
        for run in (plain, explicit):
            run.caller.send(b"x")
            self.assertEqual(run.wait(), 0, run.err)

    def test_utf8_option_on_a_handed_over_socket(self):
        self.check_utf8_caller("fd")

    def test_utf8_option_on_standard_streams(self):
        self.check_utf8_caller("stdio")

    def check_utf8_caller(self, link: str) -> None:
        run = self.run_door(",utf8", link)
        terminal = AnsiTerminal("utf-8")
        run.caller.terminal = terminal
        received = self.first_screen(run)
        self.assertIn(as_utf8(self.screen_file), received, "the screen file arrives as UTF-8")
        self.assertNotIn(b"\x1b[6n", received, "nothing is asked when the set is given")
        assert_screens_agree(run, terminal, colours=True)
        run.caller.send("\u00e9".encode())
        self.assertEqual(run.wait(), 0, run.err)

    def test_auto_falls_back_to_cp437_when_the_terminal_stays_silent(self):
        run = self.run_door(",auto")
        self.assertTrue(run.caller.read_until(QUESTION, 5.0), bytes(run.caller.received))
        asked = time.monotonic()
        terminal = AnsiTerminal()
        run.caller.terminal = terminal
        # What a terminal that ignored the question shows of it is blanked.
        self.assertTrue(run.caller.read_until(QUESTION + b"\r" + b" " * 13 + b"\r", 5.0), bytes(run.caller.received))
        waited = time.monotonic() - asked
        self.assertGreater(waited, 0.8, "the door waited for an answer")
        self.assertLess(waited, 3.0, "but not for long")
        received = self.first_screen(run)
        self.assertTrue(received.startswith(QUESTION), received[:40])
        self.assertIn(self.screen_file, received, "no answer: the screen file arrives as CP437")
        assert_screens_agree(run, terminal, colours=True)
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)

    def test_auto_with_answers_that_move_one_column_chooses_utf8(self):
        run = self.run_door(",auto")
        self.assertTrue(run.caller.read_until(QUESTION, 5.0), bytes(run.caller.received))
        run.caller.send(b"\x1b[3;1R\x1b[3;2R")
        received = self.first_screen(run)
        self.assertIn(as_utf8(self.screen_file), received)
        # The door ends at the first key after a cycle: a second cycle
        # shows the answers were not keys.
        self.assertTrue(run.caller.read_until(SLAM, 10.0, start=len(received)), "another whole cycle")
        self.assertIsNone(run.process.poll())
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)


if __name__ == "__main__":
    unittest.main()
