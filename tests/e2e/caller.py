"""The door started as a BBS starts it for a remote caller: the BBS hands a
connected socket over (TIVA_COM1=fd:N or stdio) and keeps its own copy; the
test holds the caller's end, reads what the caller receives, paints it the
way the caller's terminal would (ANSI through pyte, AVATAR and plain text
through a small PC-terminal painter of our own), and compares that with the
sysop's screen from TIVA_VIDEO."""

import codecs
import errno
import fcntl
import os
import select
import socket
import subprocess
import termios
import time
from typing import List, NamedTuple, Optional

import pyte

from harness import COLUMNS, DoorRun, SampleSystem, VideoScreen

SLAM = b"SLaM   eNTeR"
# Rows the door's window covers while the status line holds rows 24 and 25.
WINDOW_ROWS = 23
CALLER_ROWS = 24

CTRL_V, CTRL_Y, FORM_FEED = 0x16, 0x19, 0x0C


# --- the caller's end of the connection -----------------------------------

class CallerEnd:
    """The caller's side of the line (a socket, or the descriptor of a
    terminal): everything received is kept in `received`; reads never
    block past their deadline."""

    def __init__(self, end):
        if isinstance(end, socket.socket):
            end.setblocking(False)
            self.sock, self.fd = end, end.fileno()
        else:
            os.set_blocking(end, False)
            self.sock, self.fd = None, end
        self.received = bytearray()
        self.closed_by_peer = False
        self.open = True

    def _read_some(self, wait: float) -> bytes:
        """What arrives within `wait` seconds (b"" for nothing or end)."""
        if not self.open or self.closed_by_peer:
            return b""
        ready, _, _ = select.select([self.fd], [], [], max(wait, 0.0))
        if not ready:
            return b""
        try:
            chunk = os.read(self.fd, 65536)
        except (BlockingIOError, InterruptedError):
            return b""
        except OSError:  # a reset, or EIO on a terminal whose other side closed
            chunk = b""
        if not chunk:
            self.closed_by_peer = True
            return b""
        self.received += chunk
        self.on_bytes(chunk)
        return chunk

    def on_bytes(self, chunk: bytes) -> None:
        """Hook for terminals fed as bytes come in."""

    def read_until(self, needle: bytes, timeout: float = 10.0, start: int = 0) -> bool:
        """Reads until `needle` occurs in what was received from offset
        `start` on; False when the deadline passes or the peer closes."""
        deadline = time.monotonic() + timeout
        while needle not in self.received[start:]:
            left = deadline - time.monotonic()
            if left <= 0 or self.closed_by_peer:
                return False
            self._read_some(min(left, 0.1))
        return True

    def read_until_quiet(self, quiet: float, timeout: float = 5.0) -> bool:
        """Reads until nothing has arrived for `quiet` seconds; False when
        the stream never went quiet before the deadline."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self._read_some(min(quiet, max(deadline - time.monotonic(), 0.0))):
                return True
        return False

    def read_for(self, seconds: float) -> bytes:
        """Everything that arrives within `seconds`."""
        start = len(self.received)
        deadline = time.monotonic() + seconds
        while not self.closed_by_peer:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            self._read_some(left)
        return bytes(self.received[start:])

    def send(self, data: bytes, timeout: float = 5.0) -> None:
        deadline = time.monotonic() + timeout
        view = memoryview(data)
        while view:
            _, ready, _ = select.select([], [self.fd], [], max(deadline - time.monotonic(), 0.0))
            if not ready:
                raise AssertionError("the door does not take what the caller sends")
            view = view[os.write(self.fd, view):]

    def hang_up(self) -> None:
        """The caller drops the line: the caller's end is closed."""
        if self.open:
            self.open = False
            if self.sock is not None:
                self.sock.close()
            else:
                os.close(self.fd)


def receive_until(sock: socket.socket, needle: bytes, timeout: float = 5.0) -> bytes:
    """Reads `sock` until `needle` has come; returns all that was read."""
    sock.setblocking(False)
    seen = b""
    deadline = time.monotonic() + timeout
    while needle not in seen and time.monotonic() < deadline:
        ready, _, _ = select.select([sock], [], [], 0.1)
        if ready:
            chunk = sock.recv(65536)
            if not chunk:
                break
            seen += chunk
    return seen


# --- the door run with a remote caller ------------------------------------

class RemoteDoorRun(DoorRun):
    """The door with a remote caller. `link` says how the BBS hands the
    connection over on a new socket pair: "fd" (TIVA_COM1=fd:N), "stdio",
    "telnet:fd" or "telnet:stdio"; `bbs` is then the BBS's own copy of the
    connection and `caller` (a `caller_class`) the far end. With
    `link=None` no socket pair is made: TIVA_COM1 is whatever `settings`
    say (nothing, a device path...) and `caller` is the one given.
    `port_option` goes after the TIVA_COM1 setting made for `link`
    (",utf8", say). With `controlling_terminal` (a terminal's descriptor)
    the door runs in a session of its own with that terminal as its
    controlling terminal, as when the sysop starts it from a shell there.
    `program` is the door to run (Quibo in the system's door directory
    unless another is named)."""

    def __init__(self, system: SampleSystem, link: Optional[str] = "fd", caller_class=CallerEnd,
                 caller: Optional[CallerEnd] = None, controlling_terminal: Optional[int] = None,
                 port_option: str = "", program: Optional[str] = None, **settings: str):
        self.system = system
        self.fifo = system.path("keys.fifo")
        if not os.path.exists(self.fifo):
            os.mkfifo(self.fifo)
        settings.setdefault("TIVA_LOCAL_KEYS", self.fifo)
        self.bbs, self.caller = None, caller
        stdin, stdout, pass_fds = subprocess.DEVNULL, subprocess.PIPE, ()
        if link is not None:
            self.bbs, far = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
            self.caller = caller_class(far)
        if link in ("fd", "telnet:fd"):
            settings.setdefault("TIVA_COM1", f"{link}:{self.bbs.fileno()}{port_option}")
            pass_fds = (self.bbs.fileno(),)
        elif link in ("stdio", "telnet:stdio"):
            settings.setdefault("TIVA_COM1", link + port_option)
            stdin = stdout = self.bbs.fileno()
        elif link is not None:
            raise ValueError(f"unknown link kind {link!r}")
        preexec_fn = None
        if controlling_terminal is not None:
            def preexec_fn():
                os.setsid()
                fcntl.ioctl(controlling_terminal, termios.TIOCSCTTY, 0)
        self.process = subprocess.Popen(
            [program or os.path.join(system.door_dir, "quibo")],
            cwd=system.node_dir,
            env=system.environment(**settings),
            stdin=stdin,
            stdout=stdout,
            stderr=subprocess.PIPE,
            pass_fds=pass_fds,
            preexec_fn=preexec_fn,
        )

    def wait(self, timeout: float = 5.0) -> int:
        """Waits for the door's end while the caller's terminal goes on
        reading, as a real one does: the door drains its output before it
        ends, and on a local socket bytes count as unsent until read."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < deadline:
            if self.caller is not None and self.caller.open and not self.caller.closed_by_peer:
                self.caller.read_for(0.05)
            else:
                time.sleep(0.02)
        return super().wait(max(deadline - time.monotonic(), 0.5))

    def press_local(self, keys: bytes) -> None:
        """The sysop types `keys`; fails at once (instead of hanging) when
        the door no longer reads its key FIFO."""
        try:
            fd = os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as e:
            if e.errno == errno.ENXIO:
                raise AssertionError("the door is not reading its local keys (ended? exit code "
                                     f"{self.process.poll()})") from None
            raise
        try:
            os.write(fd, keys)
        finally:
            os.close(fd)

    def close(self) -> None:
        stop_process(self.process)
        if self.caller is not None:
            self.caller.hang_up()
        if self.bbs is not None:
            self.bbs.close()


# --- a cell as a person sees it -----------------------------------------

class Cell(NamedTuple):
    char: str   # the glyph (a CP437 byte decoded)
    fg: int     # PC colour 0-7
    bold: bool  # intensity
    bg: int     # PC colour 0-7
    blink: bool

    def looks_like(self, other: "Cell", colours: bool) -> bool:
        if self.char != other.char:
            return False
        if not colours:
            return True
        if self.bg != other.bg:
            return False
        # The foreground of a blank cell cannot be seen.
        return self.char == " " or (self.fg, self.bold, self.blink) == (other.fg, other.bold, other.blink)

    def describe(self) -> str:
        return (f"{self.char!r} fg {self.fg}{'+bright' if self.bold else ''} bg {self.bg}"
                f"{' blink' if self.blink else ''}")


def glyph(byte: int) -> str:
    # A NUL cell shows as a blank on a PC screen.
    return " " if byte == 0 else bytes([byte]).decode("cp437")


def cell_from_attr(byte: int, attr: int) -> Cell:
    return Cell(glyph(byte), attr & 7, bool(attr & 8), attr >> 4 & 7, bool(attr & 0x80))


def local_cells(screen: VideoScreen, rows: int = WINDOW_ROWS) -> List[List[Cell]]:
    """The sysop's screen, rows 1 to `rows`."""
    return [[cell_from_attr(screen.char(c, r), screen.attr(c, r)) for c in range(1, COLUMNS + 1)]
            for r in range(1, rows + 1)]


def screen_differences(local: List[List[Cell]], remote: List[List[Cell]], colours: bool,
                       limit: int = 12) -> List[str]:
    """Readable lines for the cells that differ (at most `limit`)."""
    found = []
    for row, (lrow, rrow) in enumerate(zip(local, remote), start=1):
        for column, (lc, rc) in enumerate(zip(lrow, rrow), start=1):
            if not lc.looks_like(rc, colours):
                found.append(f"column {column}, row {row}: local {lc.describe()}, caller {rc.describe()}")
                if len(found) >= limit:
                    return found
    return found


def rows_text(cells: List[List[Cell]]) -> str:
    return "\n".join("".join(c.char for c in row).rstrip() for row in cells)


# --- the caller's terminals -----------------------------------------------

# pyte's names for ANSI colours 30-37 / 40-47, by PC colour number (PC 1
# blue is ANSI 4, PC 6 brown is ANSI 3, ...). "default" is grey on black.
PYTE_COLOUR_OF_PC = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]
PC_COLOUR_OF_PYTE = {name: pc for pc, name in enumerate(PYTE_COLOUR_OF_PC)}

# C0 controls pyte acts on; it would draw any other one and, worse, stop
# drawing the rest of that piece of text. A terminal ignores them.
_PYTE_CONTROLS = {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1B}


class _PcAnsiScreen(pyte.Screen):
    """pyte keeps no blink attribute: carry SGR 5 / 25 in the strikethrough
    flag, which nothing the door sends uses."""

    def select_graphic_rendition(self, *attrs, **kwargs):
        mapped = [9 if a == 5 else 29 if a == 25 else a for a in attrs]
        super().select_graphic_rendition(*mapped, **kwargs)


class AnsiTerminal:
    """An ANSI terminal of 80x24 (pyte) reading text in `encoding`: CP437
    as BBS terminals do, or UTF-8."""

    def __init__(self, encoding: str = "cp437"):
        self.screen = _PcAnsiScreen(COLUMNS, CALLER_ROWS)
        self.stream = pyte.Stream(self.screen)
        self.decoder = codecs.getincrementaldecoder(encoding)(errors="replace")
        self.problems: List[str] = []

    def feed(self, data: bytes) -> None:
        kept = bytes(b for b in data if b >= 0x20 or b in _PYTE_CONTROLS)
        self.stream.feed(self.decoder.decode(kept))

    def cells(self, rows: int = WINDOW_ROWS) -> List[List[Cell]]:
        result = []
        for y in range(rows):
            line = self.screen.buffer[y]
            row = []
            for x in range(COLUMNS):
                ch = line[x]
                fg = 7 if ch.fg == "default" else PC_COLOUR_OF_PYTE[ch.fg]
                bg = 0 if ch.bg == "default" else PC_COLOUR_OF_PYTE[ch.bg]
                row.append(Cell(ch.data or " ", fg, bool(ch.bold), bg, bool(ch.strikethrough)))
            result.append(row)
        return result


class PcTerminal:
    """A PC terminal of 80x24: plain text with CR, LF, Backspace, Bell and
    form feed (clear), and with `avatar` the AVATAR codes the door sends
    (Ctrl-V Ctrl-A..H, Ctrl-Y repeat). Writing wraps at column 80 at once,
    as a PC console does. A code it does not know goes into `problems`."""

    def __init__(self, avatar: bool):
        self.avatar = avatar
        self.attr = 7
        self.x = self.y = 0
        self.grid = [[(0x20, 7)] * COLUMNS for _ in range(CALLER_ROWS)]
        self.pending = bytearray()
        self.problems: List[str] = []

    def feed(self, data: bytes) -> None:
        for b in data:
            if self.pending:
                self.pending.append(b)
                self._code()
            elif self.avatar and b in (CTRL_V, CTRL_Y):
                self.pending.append(b)
            else:
                self._byte(b)

    def _code(self) -> None:
        p = self.pending
        if p[0] == CTRL_Y:
            if len(p) == 3:
                for _ in range(p[2]):
                    self._put(p[1])
                p.clear()
            return
        lengths = {1: 3, 2: 2, 3: 2, 4: 2, 5: 2, 6: 2, 7: 2, 8: 4}
        if p[1] not in lengths:
            self.problems.append(f"AVATAR code Ctrl-V {p[1]} the door should not send")
            p.clear()
            return
        if len(p) < lengths[p[1]]:
            return
        code = p[1]
        if code == 1:
            self.attr = p[2] & 0x7F
        elif code == 2:
            self.attr |= 0x80
        elif code == 3:
            self.y = max(self.y - 1, 0)
        elif code == 4:
            self.y = min(self.y + 1, CALLER_ROWS - 1)
        elif code == 5:
            self.x = max(self.x - 1, 0)
        elif code == 6:
            self.x = min(self.x + 1, COLUMNS - 1)
        elif code == 7:
            for x in range(self.x, COLUMNS):
                self.grid[self.y][x] = (0x20, self.attr)
        elif code == 8:
            row, column = p[2], p[3]
            if not (1 <= row <= CALLER_ROWS and 1 <= column <= COLUMNS):
                self.problems.append(f"AVATAR cursor position row {row} column {column} off the screen")
            self.y = min(max(row, 1), CALLER_ROWS) - 1
            self.x = min(max(column, 1), COLUMNS) - 1
        p.clear()

    def _byte(self, b: int) -> None:
        if b == 0x0D:
            self.x = 0
        elif b == 0x0A:
            self._line_feed()
        elif b == 0x08:
            self.x = max(self.x - 1, 0)
        elif b == FORM_FEED:
            # An AVATAR terminal clears to cyan on black; a plain one has
            # no colours to speak of.
            self.attr = 3 if self.avatar else 7
            self.grid = [[(0x20, self.attr)] * COLUMNS for _ in range(CALLER_ROWS)]
            self.x = self.y = 0
        elif b < 0x20:
            pass  # bell and the other controls show nothing
        else:
            self._put(b)

    def _put(self, b: int) -> None:
        self.grid[self.y][self.x] = (b, self.attr)
        self.x += 1
        if self.x == COLUMNS:
            self.x = 0
            self._line_feed()

    def _line_feed(self) -> None:
        if self.y < CALLER_ROWS - 1:
            self.y += 1
            return
        self.grid.pop(0)
        self.grid.append([(0x20, self.attr)] * COLUMNS)

    def cells(self, rows: int = WINDOW_ROWS) -> List[List[Cell]]:
        return [[cell_from_attr(b, a) for b, a in self.grid[y]] for y in range(rows)]


def terminal_for(kind: str):
    """"ansi", "avatar" or "plain"."""
    if kind == "ansi":
        return AnsiTerminal()
    return PcTerminal(avatar=kind == "avatar")


class WatchedCaller(CallerEnd):
    """A caller end whose bytes also go to `terminal` as they arrive
    (set it before reading)."""

    terminal = None

    def on_bytes(self, chunk: bytes) -> None:
        if self.terminal is not None:
            self.terminal.feed(chunk)


# --- Telnet on the caller's side ------------------------------------------

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
OPTION_BINARY, OPTION_ECHO, OPTION_SGA = 0, 1, 3


class TelnetCaller(CallerEnd):
    """A caller whose client speaks Telnet: `received` keeps the raw bytes,
    `data` the decoded data bytes (IAC IAC is 0xFF, CR NUL is CR), and
    `commands` the (verb, option) pairs the door sent. The door's offers of
    binary, echo and go-ahead suppression are accepted, once each;
    anything else is refused. Decoded data also goes to `terminal`."""

    terminal = None

    def __init__(self, sock: socket.socket):
        super().__init__(sock)
        self.data = bytearray()
        self.commands: List[tuple] = []
        self._state = "data"
        self._verb = 0
        self._after_cr = False
        self._answered = set()

    def on_bytes(self, chunk: bytes) -> None:
        out = bytearray()
        for b in chunk:
            if self._state == "data":
                if b == IAC:
                    self._state = "iac"
                elif self._after_cr and b == 0:
                    self._after_cr = False
                else:
                    self._after_cr = b == 0x0D
                    out.append(b)
            elif self._state == "iac":
                if b == IAC:
                    out.append(IAC)
                    self._after_cr = False
                    self._state = "data"
                elif b in (WILL, WONT, DO, DONT):
                    self._verb = b
                    self._state = "option"
                elif b == SB:
                    self._state = "sub"
                else:
                    self.commands.append((b, None))
                    self._state = "data"
            elif self._state == "option":
                self.commands.append((self._verb, b))
                self._answer(self._verb, b)
                self._state = "data"
            elif self._state == "sub":
                if b == IAC:
                    self._state = "sub-iac"
            elif self._state == "sub-iac":
                self._state = "data" if b == SE else "sub"
        self.data += out
        if self.terminal is not None and out:
            self.terminal.feed(bytes(out))

    def _answer(self, verb: int, option: int) -> None:
        if (verb, option) in self._answered:
            return
        self._answered.add((verb, option))
        if verb == WILL:
            reply = DO if option in (OPTION_BINARY, OPTION_ECHO, OPTION_SGA) else DONT
        elif verb == DO:
            reply = WILL if option in (OPTION_BINARY, OPTION_SGA) else WONT
        else:
            return
        self.send(bytes([IAC, reply, option]))


# --- comparing the two screens --------------------------------------------

def assert_screens_agree(run: RemoteDoorRun, terminal, colours: bool, looks: int = 3, timeout: float = 8.0,
                         quiet: float = 0.08) -> None:
    """Looks `looks` times, each at a moment when the door is quiet (inside
    a pause), and asserts every time that the caller's screen equals the
    sysop's rows 1-23. The caller's bytes must reach `terminal` (a
    WatchedCaller or TelnetCaller)."""
    caller = run.caller
    deadline = time.monotonic() + timeout
    while looks > 0:
        if time.monotonic() > deadline:
            raise AssertionError("the door never went quiet long enough to compare the screens")
        if not caller.read_until_quiet(quiet, timeout=max(deadline - time.monotonic(), 0.1)):
            continue
        before = len(caller.received)
        local = local_cells(run.screen())
        # Anything sent after the look makes it a look in the middle of a
        # write, which proves nothing: look again.
        caller.read_for(0.02)
        if len(caller.received) != before:
            continue
        if terminal.problems:
            raise AssertionError("the caller's terminal met codes it cannot show: " + "; ".join(terminal.problems))
        remote = terminal.cells()
        differences = screen_differences(local, remote, colours)
        if differences:
            raise AssertionError("the caller's screen differs from the local one:\n" + "\n".join(
                differences + ["local screen:", rows_text(local), "caller's screen:", rows_text(remote)]))
        looks -= 1
        # The next look is at a later pause.
        caller.read_for(quiet * 2)


def stop_process(process: subprocess.Popen) -> None:
    """Cleanup: kills the process if it still runs and collects it."""
    if process.poll() is None:
        process.kill()
    process.communicate()


def free_tcp_port() -> int:
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_error_stream_until(process: subprocess.Popen, needle: bytes, timeout: float = 5.0) -> bytes:
    """Reads the door's error stream (a pipe) as it comes until `needle` has
    come, and returns what was read; the rest is left for communicate()."""
    fd = process.stderr.fileno()
    seen = b""
    deadline = time.monotonic() + timeout
    while needle not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError(f"the door never said {needle!r}; it said {seen!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise AssertionError(f"the door ended (exit {process.wait()}) without saying {needle!r}: {seen!r}")
            seen += chunk
    return seen


def wait_for_listener(port: int, process: subprocess.Popen, timeout: float = 5.0) -> None:
    """Waits until something listens on 127.0.0.1:`port` (seen in
    /proc/net/tcp, so that no connection is used up by looking)."""
    wanted = f"0100007F:{port:04X}"
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open("/proc/net/tcp") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if fields[1] == wanted and fields[3] == "0A":
                    return
        if process.poll() is not None:
            raise AssertionError(f"the door ended (exit {process.returncode}) before listening")
        time.sleep(0.02)
    raise AssertionError(f"nothing listens on port {port}")

