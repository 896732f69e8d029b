"""Runs the real quibo binary the way a BBS would, on a generated sample
system, and reads what the sysop's screen shows from the TIVA_VIDEO file."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD_DIR = os.environ.get("QUIBO_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
QUIBO = os.path.join(BUILD_DIR, "quibo")
MAKE_SAMPLE = os.path.join(BUILD_DIR, "tiva-sample-system")

COLUMNS, ROWS = 80, 25
EXITINFO_SIZE = 2363
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


# What the sysop's console and the web board draw for a screen byte: a PC
# screen's glyphs for the bytes below 20h and for 7Fh (Python's cp437 codec
# reads those as control codes), nothing for FFh, code page 437 otherwise.
CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def screen_glyph(byte: int) -> str:
    if byte < 0x20:
        return CONTROL_GLYPHS[byte]
    if byte == 0x7F:
        return "⌂"
    if byte == 0xFF:
        return " "
    return bytes([byte]).decode("cp437")


def fast_clock(speed: int) -> dict:
    """Settings that make the door's clock (and its children's) run `speed`
    times as fast, through libfaketime."""
    # A sanitizer build wants its runtime first; the preloaded clock is
    # harmless to it.
    asan = os.environ.get("ASAN_OPTIONS", "")
    return {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": f"+0 x{speed}", "FAKETIME_NO_CACHE": "1",
            "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"}


class VideoScreen:
    """The 4000-byte text buffer: 80x25 cells of (character, attribute)."""

    def __init__(self, data: bytes):
        if len(data) != COLUMNS * ROWS * 2:
            raise ValueError(f"video file holds {len(data)} bytes, not 4000")
        self.data = data

    def char(self, column: int, row: int) -> int:
        """1-based column and row."""
        return self.data[((row - 1) * COLUMNS + column - 1) * 2]

    def attr(self, column: int, row: int) -> int:
        return self.data[((row - 1) * COLUMNS + column - 1) * 2 + 1]

    def text(self, column: int, row: int, length: int) -> bytes:
        return bytes(self.char(column + i, row) for i in range(length))

    def row_text(self, row: int) -> bytes:
        return self.text(1, row, COLUMNS)

    def dump(self) -> str:
        return "\n".join(self.row_text(r).decode("cp437") for r in range(1, ROWS + 1))


class SampleSystem:
    """A temporary BBS tree made by tiva-sample-system, with the door copied
    into its door directory; in `root` when given (which cleanup removes)."""

    def __init__(self, *options: str, root: str = None):
        self.root = root or tempfile.mkdtemp(prefix="quibo-e2e-")
        subprocess.run([MAKE_SAMPLE, self.root, *options], check=True, stdout=subprocess.DEVNULL)
        self.door_dir = os.path.join(self.root, "DOORS", "QUIBO")
        self.node_dir = os.path.join(self.root, "RA", "NODE1")
        shutil.copy(QUIBO, os.path.join(self.door_dir, "quibo"))
        self.video = os.path.join(self.root, "video.bin")

    def path(self, *parts: str) -> str:
        return os.path.join(self.root, *parts)

    def read(self, *parts: str) -> bytes:
        with open(self.path(*parts), "rb") as f:
            return f.read()

    def write(self, data: bytes, *parts: str) -> None:
        with open(self.path(*parts), "wb") as f:
            f.write(data)

    def remove(self, *parts: str) -> None:
        os.remove(self.path(*parts))

    def cleanup(self) -> None:
        shutil.rmtree(self.root, ignore_errors=True)

    def environment(self, **settings: str) -> dict:
        env = {k: v for k, v in os.environ.items() if not k.startswith("TIVA_") and k != "RA"}
        env.update({
            "TIVA_DRIVE_C": self.root,
            "RA": "C:\\RA",
            "TIVA_CONSOLE": "none",
            "TIVA_VIDEO": self.video,
        })
        env.update(settings)
        return env


class DoorRun:
    """One run of the door, started in the node directory."""

    def __init__(self, system: SampleSystem, keys_fifo: bool = True, cwd: str = None, prefix: tuple = (),
                 command: list = None, **settings: str):
        self.system = system
        self.fifo = None
        if keys_fifo:
            self.fifo = system.path("keys.fifo")
            if not os.path.exists(self.fifo):
                os.mkfifo(self.fifo)
            settings.setdefault("TIVA_LOCAL_KEYS", self.fifo)
        self.process = subprocess.Popen(
            # prefix: a tracer, say; command: the door started another way
            [*prefix, *(command or [os.path.join(system.door_dir, "quibo")])],
            cwd=cwd or system.node_dir,
            env=system.environment(**settings),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )

    def screen(self) -> VideoScreen:
        with open(self.system.video, "rb") as f:
            return VideoScreen(f.read())

    def wait_for_screen(self, predicate, timeout: float = 5.0) -> VideoScreen:
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            if os.path.exists(self.system.video) and os.path.getsize(self.system.video) == 4000:
                last = self.screen()
                if predicate(last):
                    return last
            if self.process.poll() is not None:
                break
            time.sleep(0.02)
        raise AssertionError("screen never showed what was expected; last screen:\n" +
                             (last.dump() if last else "(none)"))

    def press(self, keys: bytes) -> None:
        with open(self.fifo, "wb") as f:
            f.write(keys)

    def wait(self, timeout: float = 5.0) -> int:
        try:
            self.out, self.err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.out, self.err = self.process.communicate()
            raise AssertionError("door did not end in time")
        return self.process.returncode


def run_to_end(system: SampleSystem, timeout: float = 5.0, **settings: str):
    """Runs the door without a key source and waits for it to end by itself."""
    run = DoorRun(system, keys_fifo=False, **settings)
    code = run.wait(timeout)
    return code, run


class E2ETest(unittest.TestCase):
    def make_system(self, *options: str) -> SampleSystem:
        system = SampleSystem(*options)
        self.addCleanup(system.cleanup)
        return system
