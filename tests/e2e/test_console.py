"""tiva-console, the sysop's console for a door that runs without one
(TIVA_CONSOLE=none): attached in tmux to a door with a remote caller, it
shows what the door's TIVA_VIDEO file holds, and the keys typed into it
reach the door through the TIVA_LOCAL_KEYS FIFO."""

import fcntl
import os
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from caller import RemoteDoorRun
from harness import BUILD_DIR, COLUMNS, ROWS, E2ETest, VideoScreen, screen_glyph

CONSOLE = os.path.join(BUILD_DIR, "tiva-console")
# A 30-second pause after each animated character: between two of them the
# door's screen stands still.
STILL_DOOR = ("--remote", "--ansi", "--headline", "In?", "--pause", "30000", "--first", "Yes", "--second", "No")
MINUTES_LEFT, SYSOP_NEXT = 1293, 1972
STATUS_ROWS = 2



def screen_row(screen: VideoScreen, row: int, columns: int = COLUMNS) -> str:
    """1-based row of the door's screen as a terminal shows it."""
    return "".join(screen_glyph(screen.char(column, row)) for column in range(1, columns + 1))


def cpu_seconds(pid: int) -> float:
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_until(condition, what: str, timeout: float = 5.0, pump=None):
    """Waits for `condition()` to return something true and returns it;
    `pump` (a caller end) is read meanwhile, as a caller's terminal would."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        if pump is not None:
            pump.read_for(0.02)
        else:
            time.sleep(0.02)


class Tmux:
    """A private tmux server in which each console runs in a session of its
    own."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="quibo-tmux-")
        self.socket = os.path.join(self.dir, "socket")
        self.conf = os.path.join(self.dir, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g status off\nset -g history-limit 100\n")
        self.env = {k: v for k, v in os.environ.items() if k != "TMUX"}
        self.env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")

    def tmux(self, *args: str) -> str:
        done = subprocess.run(["tmux", "-S", self.socket, "-f", self.conf, *args], env=self.env,
                              capture_output=True, text=True, timeout=10)
        if done.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    def start(self, name: str, argv, columns: int, rows: int) -> None:
        """Runs `argv` in a new session `name`, in a shell that notes the
        program's exit status in a file and then keeps the pane open, so
        that all the program wrote stays there to be read."""
        status = shlex.quote(self.status_file(name))
        script = f'"$@"; echo $? > {status}.new && mv {status}.new {status}; exec sleep 3600'
        self.tmux("new-session", "-d", "-s", name, "-x", str(columns), "-y", str(rows), "/bin/sh", "-c", script,
                  "sh", *argv)

    def status_file(self, name: str) -> str:
        return os.path.join(self.dir, name + ".status")

    def lines(self, name: str, rows: int) -> list:
        """The pane's rows, each padded to `COLUMNS` or more."""
        text = self.tmux("capture-pane", "-p", "-t", name)
        lines = text.split("\n")[:rows]
        lines += [""] * (rows - len(lines))
        return [line.ljust(COLUMNS) for line in lines]

    def history(self, name: str) -> str:
        return self.tmux("capture-pane", "-p", "-t", name, "-S", "-100")

    def send(self, name: str, *keys: str) -> None:
        self.tmux("send-keys", "-t", name, *keys)

    def resize(self, name: str, columns: int, rows: int) -> None:
        self.tmux("resize-window", "-t", name, "-x", str(columns), "-y", str(rows))

    def field(self, name: str, field: str) -> str:
        return self.tmux("display-message", "-p", "-t", name, "#{" + field + "}").strip()

    def program_pid(self, name: str) -> int:
        """The process id of the program the pane's shell runs."""
        shell = self.field(name, "pane_pid")
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            return int(f.read().split()[0])

    def ended(self, name: str):
        """The exit status of the pane's program once it has ended, else None."""
        try:
            with open(self.status_file(name)) as f:
                return int(f.read())
        except FileNotFoundError:
            return None

    def close(self) -> None:
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.env, capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


def differing_cells(expected: list, shown: list) -> list:
    """(column, row, expected, shown) for every cell, 1-based, that differs."""
    found = []
    for row, (want, got) in enumerate(zip(expected, shown), start=1):
        for column, (a, b) in enumerate(zip(want, got), start=1):
            if a != b:
                found.append((column, row, a, b))
    return found


class ConsoleTest(E2ETest):
    def start_door(self) -> RemoteDoorRun:
        system = self.make_system(*STILL_DOOR)
        run = RemoteDoorRun(system, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        # The first character of the headline is out: the door now waits 30
        # seconds before the next one.
        def first_character_out():
            if not os.path.exists(system.video) or os.path.getsize(system.video) != 4000:
                return False
            return b"I" in run.screen().row_text(11)

        wait_until(first_character_out, "the door's first screen", timeout=15, pump=run.caller)
        return run

    def tmux(self) -> Tmux:
        tmux = Tmux()
        self.addCleanup(tmux.close)
        return tmux

    def console_argv(self, run: RemoteDoorRun):
        return [CONSOLE, "--video", run.system.video, "--keys", run.fifo]

    def assert_pane_shows(self, tmux: Tmux, name: str, run: RemoteDoorRun, expected_rows, rows: int) -> None:
        """Waits for the pane to equal `expected_rows(screen)`; fails with
        the cells that still differ."""
        last = {}

        def same():
            expected = [line.ljust(COLUMNS) for line in expected_rows(run.screen())]
            shown = tmux.lines(name, rows)
            last["differences"] = differing_cells(expected, shown)
            last["shown"] = shown
            return not last["differences"]

        try:
            wait_until(same, f"console {name} to show the door's screen", pump=run.caller)
        except AssertionError:
            self.fail(f"{len(last['differences'])} differing cells, first {last['differences'][:8]}; pane:\n" +
                      "\n".join(last["shown"]))

    def exit_status(self, tmux: Tmux, name: str, run: RemoteDoorRun) -> int:
        """Waits for the console in `name` to end; its exit status."""
        try:
            wait_until(lambda: tmux.ended(name) is not None, f"console {name} to end", pump=run.caller)
        except AssertionError:
            self.fail(f"console {name} did not end; pane:\n{tmux.history(name)}")
        return tmux.ended(name)

    def whole_screen(self, screen: VideoScreen) -> list:
        return [screen_row(screen, row) for row in range(1, ROWS + 1)]

    def test_console_shows_the_screen_passes_keys_and_detaches(self):
        run = self.start_door()
        tmux = self.tmux()
        tmux.start("first", self.console_argv(run), COLUMNS, ROWS + 1)
        tmux.start("second", self.console_argv(run), COLUMNS, ROWS + 1)
        for name in ("first", "second"):
            self.assert_pane_shows(tmux, name, run, self.whole_screen, ROWS)
            self.assertIn("Ctrl-] detaches", tmux.lines(name, ROWS + 1)[ROWS], "the help line below the screen")

        # While the screen stands still the console sleeps.
        pid = tmux.program_pid("first")
        start_cpu, start = cpu_seconds(pid), time.monotonic()
        run.caller.read_for(3.0)
        used = cpu_seconds(pid) - start_cpu
        share = used / (time.monotonic() - start) * 100
        print(f"\nconsole CPU while the screen stands still: {used:.3f} s over 3 s = {share:.2f} % of one core")
        self.assertLess(share, 1.0)

        # The sysop's keys from both consoles: Alt-N (sysop next), Up (a
        # minute more).
        tmux.send("first", "M-n")
        tmux.send("second", "Up")

        tmux.send("first", "C-]")
        self.assertEqual(self.exit_status(tmux, "first", run), 0)
        wait_until(lambda: "detached from " + run.system.video in tmux.history("first"), "the detach message")
        self.assertIsNone(run.process.poll(), "the door goes on running")
        self.assertIsNone(tmux.ended("second"), "the other console stays")

        # Attached again, from a terminal of its own.
        tmux.start("again", self.console_argv(run), COLUMNS, ROWS + 1)
        self.assert_pane_shows(tmux, "again", run, self.whole_screen, ROWS)

        tmux.send("again", "M-q")
        self.assertEqual(run.wait(), 0, run.err)
        ended = f"the door on {run.system.video} has ended"
        for name in ("again", "second"):
            self.assertEqual(self.exit_status(tmux, name, run), 0)
            wait_until(lambda: ended in tmux.history(name), f"console {name} to say the door has ended")
        drop_file = run.system.read("RA", "NODE1", "EXITINFO.BBS")
        self.assertEqual(drop_file[SYSOP_NEXT], 1, "Alt-N flipped sysop next")
        self.assertEqual(struct.unpack_from("<H", drop_file, MINUTES_LEFT)[0], 61, "Up gave a minute")

    def test_small_terminal_keeps_the_status_line_at_the_bottom(self):
        run = self.start_door()
        tmux = self.tmux()
        columns, rows = 60, 20
        tmux.start("small", self.console_argv(run), columns, rows)
        top_rows = rows - STATUS_ROWS - 1

        def clipped(screen):
            top = [screen_row(screen, row, columns) for row in range(1, top_rows + 1)]
            info = "Ctrl-] detaches | 80x25 screen clipped to 60x20".ljust(columns)
            status = [screen_row(screen, row, columns) for row in range(ROWS - 1, ROWS + 1)]
            return top + [info] + status

        self.assert_pane_shows(tmux, "small", run, clipped, rows)
        tmux.resize("small", COLUMNS, ROWS)
        self.assert_pane_shows(tmux, "small", run, self.whole_screen, ROWS)


class ConsoleFileTest(E2ETest):
    """The console's own errors, and its terminal, against a stand-in for
    the door: a screen file and a FIFO held open the way the door holds it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quibo-console-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.video = os.path.join(self.dir, "node1.video")
        with open(self.video, "wb") as f:
            f.write(b"\x00\x07" * 2000)
        self.keys = os.path.join(self.dir, "node1.keys")
        os.mkfifo(self.keys)

    def door_reads_keys(self) -> int:
        fd = os.open(self.keys, os.O_RDWR | os.O_NONBLOCK)
        self.addCleanup(os.close, fd)
        return fd

    def path(self, name: str) -> str:
        return os.path.join(self.dir, name)

    def test_errors_name_the_file_and_the_problem(self):
        with open(self.path("short.video"), "wb") as f:
            f.write(b"\x00" * 3998)
        with open(self.path("plain.keys"), "wb") as f:
            f.write(b"")
        cases = [
            ("no such screen file", self.path("none.video"), self.keys, "none.video: No such file or directory"),
            ("screen file of the wrong size", self.path("short.video"), self.keys,
             "short.video: holds 3998 bytes, not the 4000 of an 80x25 screen"),
            ("a directory for the screen", self.dir, self.keys, "not a regular file"),
            ("no such FIFO", self.video, self.path("none.keys"), "none.keys: No such file or directory"),
            ("a file for the FIFO", self.video, self.path("plain.keys"), "plain.keys: not a FIFO"),
            ("no door reads the FIFO", self.video, self.keys, "node1.keys: no door is reading it"),
        ]
        for name, video, keys, message in cases:
            with self.subTest(name):
                done = subprocess.run([CONSOLE, "--video", video, "--keys", keys], stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=5)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertTrue(done.stderr.startswith("tiva-console: "), done.stderr)

    def test_help_names_the_detach_key(self):
        done = subprocess.run([CONSOLE, "--help"], capture_output=True, text=True, timeout=5)
        self.assertEqual(done.returncode, 0)
        self.assertIn("--video FILE", done.stdout)
        self.assertIn("Ctrl-] detaches", done.stdout)

    def test_terminal_given_back_after_sigterm(self):
        self.door_reads_keys()
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        attrs = termios.tcgetattr(slave)
        attrs[3] |= termios.ECHO | termios.ICANON | termios.ISIG
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        # A row to spare below the screen, for the help line.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS + 1, COLUMNS, 0, 0))
        before = termios.tcgetattr(slave)
        process = subprocess.Popen([CONSOLE, "--video", self.video, "--keys", self.keys], stdin=slave,
                                   stdout=slave, stderr=slave, start_new_session=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        shown = bytearray()

        def drawn():
            try:
                shown.extend(os.read(master, 65536))
            except BlockingIOError:
                pass
            return b"\x1b[?1049h" in shown and b"Ctrl-] detaches" in shown

        os.set_blocking(master, False)
        wait_until(drawn, "the console to draw")
        self.assertNotEqual(termios.tcgetattr(slave), before, "raw while it runs")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=5), -signal.SIGTERM)
        self.assertEqual(termios.tcgetattr(slave), before, "terminal settings given back")
        wait_until(lambda: drawn() and b"\x1b[?1049l" in shown, "the normal screen back")
        self.assertIn(b"\x1b[?25h", shown[shown.rindex(b"\x1b[?1049h"):], "cursor shown again")


if __name__ == "__main__":
    unittest.main()
