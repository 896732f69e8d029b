"""What the black-box tests of the sysop's hot keys share: the keys as the
sysop's terminal sends them, the drop-file fields they change, and a door
started with a remote caller who has seen its first screen."""

import os
import struct

from caller import SLAM, RemoteDoorRun
from harness import E2ETest

QUICK_DOOR = ("--remote", "--ansi", "--headline", "In?", "--first", "Yes", "--second", "No")
# The last line of the sample's door screen: everything after it is the
# animation, or what a hot key sends.
DOOR_SCREEN_END = b"Press any key to return to the BBS"

ALT_G, ALT_H, ALT_J, ALT_L, ALT_N, ALT_O, ALT_Q, ALT_S = (bytes([0x1B, letter]) for letter in b"ghjlnoqs")
UP, DOWN = b"\x1b[A", b"\x1b[B"
# Alt-F1 to Alt-F10 as xterm sends them (modifier 3 is Alt).
ALT_F = (None, b"\x1b[1;3P", b"\x1b[1;3Q", b"\x1b[1;3R", b"\x1b[1;3S",
         *(b"\x1b[%d;3~" % code for code in (15, 17, 18, 19, 20, 21)))

SECURITY, MINUTES_USED, MINUTES_LEFT, DOOR_TIME, SYSOP_NEXT = 691, 721, 1293, 1307, 1972
DROP_FILE = ("RA", "NODE1", "EXITINFO.BBS")
LOG_FILE = ("RA", "RA.LOG")


def u16(data: bytes, offset: int) -> int:
    return struct.unpack_from("<H", data, offset)[0]


class HotKeyTest(E2ETest):
    def start(self, *options: str, pause: int = 30, seen: bytes = SLAM, files: dict = None, **settings: str):
        """A sample system made with QUICK_DOOR, `options` and the door's
        `pause`, with `files` (path parts: bytes) written into it, and the
        door run on it with a remote caller on a plain socket, who has
        received `seen`, and the environment `settings`: (system, run)."""
        system = self.make_system(*QUICK_DOOR, "--pause", str(pause), *options)
        for parts, data in (files or {}).items():
            system.write(data, *parts)
        run = RemoteDoorRun(system, TIVA_SCROLL_LOCK="off", **settings)
        self.addCleanup(run.close)
        if not run.caller.read_until(seen, timeout=15):
            self.fail(f"the caller never saw {seen!r}; exit {run.process.poll()}")
        return system, run

    def start_quiet(self, *options: str, files: dict = None, **settings: str):
        """The door waiting half a minute after its first animated character,
        the caller having received everything sent so far."""
        system, run = self.start(*options, pause=30000, seen=DOOR_SCREEN_END, files=files, **settings)
        self.assertTrue(run.caller.read_until_quiet(0.3), "the door went quiet")
        return system, run

    def log(self, system) -> bytes:
        return system.read(*LOG_FILE) if os.path.exists(system.path(*LOG_FILE)) else b""

    def assert_handed_back(self, system, run, code: int = 0) -> bytes:
        """The door ended with `code` and no run-time error, and wrote the
        drop file back; its bytes."""
        self.assertEqual(run.wait(), code, run.err)
        self.assertNotIn(b"Runtime error", self.log(system))
        drop_file = system.read(*DROP_FILE)
        self.assertEqual(drop_file[DOOR_TIME], 5, "DoorTime written: the drop file went back")
        return drop_file
