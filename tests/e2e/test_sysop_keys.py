"""The sysop's hot keys on the real binary: keys typed into the
TIVA_LOCAL_KEYS FIFO while a remote caller is on line, and what the
written-back drop file says afterwards."""

import os
import struct
import unittest

from caller import SLAM, RemoteDoorRun
from harness import E2ETest

QUICK_DOOR = ("--remote", "--ansi", "--headline", "In?", "--pause", "30", "--first", "Yes", "--second", "No")
ALT_Q, ALT_N, ALT_O, ALT_S = b"\x1bq", b"\x1bn", b"\x1bo", b"\x1bs"
UP, DOWN = b"\x1b[A", b"\x1b[B"
MINUTES_LEFT, SYSOP_NEXT, DOOR_TIME, SECURITY = 1293, 1972, 1307, 691


def u16(data: bytes, offset: int) -> int:
    return struct.unpack_from("<H", data, offset)[0]


class SysopKeysTest(E2ETest):
    def run_keys(self, *keys: bytes) -> bytes:
        """Starts the door, waits for its first screen, types `keys` one by
        one and then Alt-Q; the drop file as written back."""
        system = self.make_system(*QUICK_DOOR)
        run = RemoteDoorRun(system, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        if not run.caller.read_until(SLAM, timeout=15):
            self.fail(f"the caller never saw the door; exit {run.process.poll()}")
        for key in keys:
            run.press_local(key)
            run.caller.read_for(0.1)
        run.press_local(ALT_Q)
        self.assertEqual(run.wait(), 0, run.err)
        drop_file = system.read("RA", "NODE1", "EXITINFO.BBS")
        self.assertEqual(drop_file[DOOR_TIME], 5, "written back")
        return drop_file

    def test_alt_q_ends_the_call_and_hands_the_drop_file_back(self):
        self.assertEqual(u16(self.run_keys(), MINUTES_LEFT), 60)

    def test_up_and_down_give_and_take_a_minute(self):
        cases = [("up", (UP,), 61), ("down", (DOWN,), 59), ("up twice, down once", (UP, UP, DOWN), 61)]
        for name, keys, minutes in cases:
            with self.subTest(name):
                self.assertEqual(u16(self.run_keys(*keys), MINUTES_LEFT), minutes)

    def test_alt_n_flips_sysop_next(self):
        self.assertEqual(self.run_keys()[SYSOP_NEXT], 0)
        self.assertEqual(self.run_keys(ALT_N)[SYSOP_NEXT], 1)
        self.assertEqual(self.run_keys(ALT_N, ALT_N)[SYSOP_NEXT], 0)

    def test_alt_o_and_alt_s_do_nothing_while_quibo_locks_the_status_line(self):
        # Neither waits for an answer: the digit after it is an ordinary key,
        # which ends Quibo, and nothing it would have set has changed.
        for name, hot_key in (("Alt-O", ALT_O), ("Alt-S", ALT_S)):
            with self.subTest(name):
                system = self.make_system(*QUICK_DOOR)
                run = RemoteDoorRun(system, TIVA_SCROLL_LOCK="off")
                self.addCleanup(run.close)
                if not run.caller.read_until(SLAM, timeout=15):
                    self.fail(f"the caller never saw the door; exit {run.process.poll()}")
                run.press_local(hot_key + b"2")
                self.assertEqual(run.wait(), 0, run.err)
                drop_file = system.read("RA", "NODE1", "EXITINFO.BBS")
                self.assertEqual(u16(drop_file, SECURITY), 100, "the level the call came with")
                names = {n.upper() for n in os.listdir(system.path("RA"))}
                self.assertNotIn("PAGESTAT.RA", names, "paging left as it was")

if __name__ == "__main__":
    unittest.main()
