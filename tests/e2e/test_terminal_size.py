"""The local screen on sysop terminals of other sizes than 80x25: in a
real terminal emulator (tmux) that the sysop resizes while the door
animates, the pane shows the local screen after each resize, clipped to it
with the status line on its bottom rows; a terminal too small at start
gets one notice on the error stream; a terminal whose locale is not UTF-8
gets the CP437 bytes themselves."""

import fcntl
import os
import re
import shutil
import signal
import struct
import subprocess
import termios
import time
import unittest

from harness import COLUMNS, ROWS, DoorRun, E2ETest, VideoScreen
from sysop_terminal import SysopTerminal

TMUX = shutil.which("tmux")
NOTICE = b"the sysop's terminal is"

# What the door draws for the control-code bytes 01h-1Fh and 7Fh on a UTF-8
# terminal; 00h and FFh are blank.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(byte: int) -> str:
    if byte in (0x00, 0xFF):
        return " "
    if byte < 0x20:
        return CONTROL_GLYPHS[byte - 1]
    if byte == 0x7F:
        return "⌂"
    return bytes([byte]).decode("cp437")


# For each size, the local screen's rows (1-based) that the terminal's rows
# show from the top; the terminal's other rows stay blank. A short terminal
# keeps the status line, the screen's rows 24 and 25, on its bottom rows.
SHOWN_ROWS = {
    (80, 25): list(range(1, 26)),
    (60, 20): list(range(1, 19)) + [24, 25],
    (100, 30): list(range(1, 26)),
}


def expected_lines(screen: VideoScreen, columns: int, rows: int) -> list:
    shown = SHOWN_ROWS[(columns, rows)]
    lines = []
    for row in range(rows):
        text = ""
        if row < len(shown):
            text = "".join(glyph(screen.char(column, shown[row])) for column in range(1, min(columns, COLUMNS) + 1))
        lines.append(text.ljust(columns))
    return lines


def differing_cells(expected: list, shown: list) -> int:
    return sum(a != b for want, got in zip(expected, shown) for a, b in zip(want, got))


def door_shown(screen: VideoScreen) -> bool:
    return b"0 Bps" in screen.row_text(9)


def local_screen(system) -> VideoScreen:
    return VideoScreen(system.read("video.bin"))


class Tmux:
    """A tmux server of its own with one window, running `command` in a pane
    of `columns` x `rows` (no status bar), detached."""

    def __init__(self, directory: str, env: dict, columns: int, rows: int, command: str):
        self.socket = os.path.join(directory, "tmux.socket")
        self.env = env
        self.run("start-server", ";", "set-option", "-g", "status", "off", ";",
                 "new-session", "-d", "-s", "door", "-x", str(columns), "-y", str(rows), command)

    def run(self, *args: str) -> str:
        done = subprocess.run([TMUX, "-S", self.socket, "-f", "/dev/null", *args], env=self.env,
                              capture_output=True, text=True, timeout=10)
        if done.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    def show(self, formats: str) -> list:
        return self.run("display-message", "-p", "-t", "door", formats).split()

    def resize(self, columns: int, rows: int) -> None:
        self.run("resize-window", "-t", "door", "-x", str(columns), "-y", str(rows))

    def pane_size(self) -> tuple:
        columns, rows = self.show("#{pane_width} #{pane_height}")
        return int(columns), int(rows)

    def pane_lines(self, columns: int, rows: int) -> list:
        lines = self.run("capture-pane", "-p", "-t", "door").split("\n")[:rows]
        return [line.ljust(columns) for line in lines + [""] * (rows - len(lines))]

    def pane_pid(self) -> int:
        return int(self.show("#{pane_pid}")[0])

    def door_pid(self) -> int:
        """The door's process: the one child of the pane's shell."""
        shell = self.pane_pid()
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            return int(f.read().split()[0])

    def close(self) -> None:
        subprocess.run([TMUX, "-S", self.socket, "kill-server"], env=self.env, capture_output=True, timeout=10)


@unittest.skipUnless(TMUX, "needs tmux")
class ResizeTest(E2ETest):
    def start_in_tmux(self, pause: int):
        system = self.make_system("--pause", str(pause))
        settings = {"TIVA_CONSOLE": "tty", "TIVA_SCROLL_LOCK": "off", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        env = system.environment(**settings)
        env.pop("TMUX", None)
        # The shell keeps the door's exit code.
        script = system.path("door.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\ncd '{system.node_dir}' || exit 99\n"
                    f"'{os.path.join(system.door_dir, 'quibo')}' 2>'{system.path('stderr')}'\n"
                    f"echo $? >'{system.path('code.new')}' && mv '{system.path('code.new')}' '{system.path('code')}'\n")
        os.chmod(script, 0o755)
        tmux = Tmux(system.root, env, COLUMNS, ROWS, script)
        self.addCleanup(tmux.close)
        return system, tmux

    def wait_for_pane_to_show_the_screen(self, system, tmux, columns: int, rows: int, timeout: float = 10.0):
        """Until the pane shows the local screen as the layout places it,
        read while the screen stood still (the door animates meanwhile)."""
        deadline = time.monotonic() + timeout
        expected, shown = [], []
        while time.monotonic() < deadline:
            before = local_screen(system)
            shown = tmux.pane_lines(columns, rows)
            if local_screen(system).data == before.data:
                expected = expected_lines(before, columns, rows)
                if differing_cells(expected, shown) == 0:
                    return
            time.sleep(0.02)
        self.fail(f"{columns}x{rows}: {differing_cells(expected, shown)} differing cells; the pane showed\n" +
                  "\n".join(shown) + "\ninstead of\n" + "\n".join(expected))

    def test_the_pane_shows_the_local_screen_after_each_resize(self):
        # While the door animates, and while its screen stands still (a
        # long pause between two characters), when only the resize itself
        # can bring the redraw.
        for pause in (30, 30000):
            with self.subTest(pause=pause):
                self.check_resizes(pause)

    def check_resizes(self, pause: int):
        system, tmux = self.start_in_tmux(pause)
        deadline = time.monotonic() + 10
        while not (os.path.exists(system.video) and os.path.getsize(system.video) == 4000
                   and door_shown(local_screen(system))):
            self.assertLess(time.monotonic(), deadline, "the door never showed its screen")
            time.sleep(0.05)
        for columns, rows in [(80, 25), (60, 20), (100, 30), (80, 25)]:
            if (columns, rows) != tmux.pane_size():
                tmux.resize(columns, rows)
            self.assertEqual(tmux.pane_size(), (columns, rows))
            self.wait_for_pane_to_show_the_screen(system, tmux, columns, rows)
        self.assertFalse(os.path.exists(system.path("code")), "a resize is no hang-up")
        if pause < 1000:
            tmux.run("send-keys", "-t", "door", "x")
        else:
            os.kill(tmux.door_pid(), signal.SIGTERM)  # no key is read in the middle of a pause
        deadline = time.monotonic() + 10
        while not os.path.exists(system.path("code")):
            self.assertLess(time.monotonic(), deadline, "the door did not end")
            time.sleep(0.05)
        self.assertEqual(system.read("code"), b"0\n")
        self.assertNotIn(NOTICE, system.read("stderr"), "started on an 80x25 terminal")
        log = system.read("RA", "RA.LOG") if os.path.exists(system.path("RA", "RA.LOG")) else b""
        self.assertEqual(b"Carrier lost." in log, pause >= 1000, log)


def set_size(fd: int, columns: int, rows: int) -> None:
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


# The renderer's own sequences, for looking at the text between them.
SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


class PtyTerminalTest(E2ETest):
    def start_on_pty(self, columns: int, rows: int, **settings: str):
        terminal = SysopTerminal()
        self.addCleanup(terminal.close)
        set_size(terminal.slave, columns, rows)
        system = self.make_system("--pause", "30")
        run = DoorRun(system, TIVA_CONSOLE=os.ttyname(terminal.slave), TIVA_SCROLL_LOCK="off", **settings)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        run.wait_for_screen(door_shown)
        return terminal, run

    def test_a_terminal_whose_locale_is_not_utf8_gets_cp437_bytes(self):
        for locale in ("C", "POSIX"):
            with self.subTest(locale=locale):
                terminal, run = self.start_on_pty(80, 25, LC_ALL=locale, LANG=locale)
                terminal.wait_for(b"\xc9\xcd\xcd")  # the frame's top left corner, then its top line
                run.press(b"x")
                self.assertEqual(run.wait(), 0)
                text = SEQUENCE.sub(b"", terminal.output())
                self.assertNotIn("╔".encode(), text)
                self.assertFalse([byte for byte in text if byte < 0x20 and byte not in b"\r\n" or 0x7F <= byte < 0xA0],
                                 "no control codes among the characters")

    def test_a_small_terminal_gets_one_notice_at_start(self):
        terminal, run = self.start_on_pty(60, 20, LC_ALL="C.UTF-8")
        run.press(b"x")
        self.assertEqual(run.wait(), 0)
        notices = [line for line in run.err.split(b"\n") if NOTICE in line]
        self.assertEqual(len(notices), 1, run.err)
        self.assertIn(b"60x20", notices[0])
        self.assertIn(b"rows 19-23 and columns 61-80", notices[0])


if __name__ == "__main__":
    unittest.main()
