"""The sysop's status line as the door leaves it: the door's own page 8 with
its two information lines on the bottom rows, locked against the page keys,
never sent to the caller, and the page that went back into EXITINFO.BBS."""

import time
import unittest

from caller import RemoteDoorRun
from harness import DoorRun, E2ETest

SLAM = b"SLaM   eNTeR"
STATUS_PAGE = 2263  # offset of the status page in EXITINFO.BBS

DOOR_LINE_1 = b"   Vintrel's Presents 'Quibo' V1.1 - 'Is the SysOp in?' Door for RemoteAccess"
# The sample system's status colours: black on cyan.
STATUS_ATTR = 0x30

# The sysop's function keys as an xterm sends them.
F_KEYS = [b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1bOS", b"\x1b[15~",
          b"\x1b[17~", b"\x1b[18~", b"\x1b[19~", b"\x1b[20~", b"\x1b[21~"]


def animated(screen):
    return screen.text(36, 6, len(SLAM)) == SLAM


def padded(line: bytes) -> bytes:
    return line.ljust(80, b" ")


class StatusLineTest(E2ETest):
    def start(self, *options: str):
        system = self.make_system("--pause", "30", *options)
        run = DoorRun(system, TIVA_SCROLL_LOCK="off")
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        return system, run

    def assert_door_page(self, screen):
        self.assertEqual(screen.row_text(24), padded(DOOR_LINE_1), screen.dump())
        line2 = screen.row_text(25)
        self.assertTrue(line2.startswith(b"      ") and line2[6:7] != b" ", line2)
        self.assertEqual(line2, line2.rstrip(b" ").ljust(80, b" "))
        for row in (24, 25):
            for column in range(1, 81):
                self.assertEqual(screen.attr(column, row), STATUS_ATTR, f"column {column} of row {row}")

    def test_the_door_shows_its_own_page(self):
        system, run = self.start("--status-page", "2")
        screen = run.wait_for_screen(animated)
        self.assert_door_page(screen)
        run.press(b"x")
        self.assertEqual(run.wait(), 0)
        self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS")[STATUS_PAGE], 8)

    def test_the_page_keys_do_not_change_the_locked_page(self):
        system, run = self.start()
        run.wait_for_screen(animated)
        run.press(b"".join(F_KEYS))
        # The page stays while the keys are read, one per poll.
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            self.assert_door_page(run.screen())
            time.sleep(0.05)
        self.assertIsNone(run.process.poll(), "the function keys are not keys for the door")
        # The key after them ends the door, so they have all been taken; an
        # unlocked status line would now be on page 10, switched off.
        run.press(b"x")
        self.assertEqual(run.wait(), 0)
        self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS")[STATUS_PAGE], 8)


class StatusLineCallerTest(E2ETest):
    def test_the_caller_never_receives_the_status_line(self):
        system = self.make_system("--pause", "30", "--remote", "--speed", "2400")
        run = RemoteDoorRun(system, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        self.assertTrue(run.caller.read_until(SLAM), bytes(run.caller.received))
        self.assert_door_page_locally(run)
        run.press_local(b"".join(F_KEYS) + b"x")
        self.assertEqual(run.wait(), 0)
        received = bytes(run.caller.received)
        for text in (b"Vintrel's Presents", b"Latest version", b"[F9]=Help", b"Security:", b"[Line:"):
            self.assertNotIn(text, received)

    def assert_door_page_locally(self, run):
        screen = run.wait_for_screen(animated)
        self.assertEqual(screen.row_text(24), padded(DOOR_LINE_1), screen.dump())


if __name__ == "__main__":
    unittest.main()
