"""The sysop's terminal for black-box tests: a pty the door draws on (and a
program it runs may use), read all along so that nobody ever blocks on it."""

import os
import select
import termios
import threading
import time


class SysopTerminal:
    """A pty in its usual cooked state (`before`); everything written to it
    is kept, to be looked at with `output` and `wait_for`."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        attrs = termios.tcgetattr(self.slave)
        attrs[3] |= termios.ECHO | termios.ICANON | termios.ISIG
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.before = termios.tcgetattr(self.slave)
        self._shown = bytearray()
        self._lock = threading.Lock()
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
                with self._lock:
                    self._shown += chunk

    def output(self, start: int = 0) -> bytes:
        """What the terminal was sent, from offset `start` on."""
        with self._lock:
            return bytes(self._shown[start:])

    def wait_for(self, needle: bytes, start: int = 0, timeout: float = 10.0) -> int:
        """The offset where `needle` first shows from offset `start` on."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.output(start).find(needle)
            if found >= 0:
                return start + found
            time.sleep(0.02)
        raise AssertionError(f"the terminal never showed {needle!r}; it showed {self.output(start)[-400:]!r}")

    def type(self, keys: bytes) -> None:
        """The sysop types `keys`."""
        os.write(self.master, keys)

    def restored(self) -> bool:
        return termios.tcgetattr(self.slave) == self.before

    def close(self):
        self.open = False
        self.reader.join(timeout=1)
        os.close(self.master)
        os.close(self.slave)
