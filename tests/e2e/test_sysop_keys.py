"""The sysop's hot keys on the real binary: keys typed into the
TIVA_LOCAL_KEYS FIFO while a remote caller is on line, what the caller
receives, the system log, and what the written-back drop file says
afterwards."""

import os
import time
import unittest

from harness import DoorRun
from hot_keys import (ALT_G, ALT_H, ALT_L, ALT_N, ALT_O, ALT_Q, ALT_S, DOWN, DROP_FILE, MINUTES_LEFT,
                      MINUTES_USED, SECURITY, SYSOP_NEXT, UP, HotKeyTest, u16)

LOCK_OUT_PROMPT = b"Sorry, but your access to this system has been suspended by the sysop."
TIME_UP_PROMPT = b"Sorry, daily time limit exceeded -- call back tomorrow."
# Codes line noise never holds: they would make the caller's terminal or the
# control-code expander act.
LOCK_OUT_SCREEN = b"\x1b[1;31mYou have been locked out of this system.\x1b[0m\r\n"
NOISE_REJECTED = {0x01, 0x06, 0x0B, 0x0C, 0x11, 0x13, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x60}


class SysopKeysTest(HotKeyTest):
    def run_keys(self, *keys: bytes) -> bytes:
        """Starts the door, waits for its first screen, types `keys` one by
        one and then Alt-Q; the drop file as written back."""
        system, run = self.start()
        for key in keys:
            run.press_local(key)
            run.caller.read_for(0.1)
        run.press_local(ALT_Q)
        return self.assert_handed_back(system, run)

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
                system, run = self.start()
                run.press_local(hot_key + b"2")
                drop_file = self.assert_handed_back(system, run)
                self.assertEqual(u16(drop_file, SECURITY), 100, "the level the call came with")
                names = {n.upper() for n in os.listdir(system.path("RA"))}
                self.assertNotIn("PAGESTAT.RA", names, "paging left as it was")


class HangUpTest(HotKeyTest):
    def test_alt_h_drops_a_remote_caller_and_the_call_ends_as_a_lost_carrier(self):
        system, run = self.start()
        run.press_local(ALT_H)
        deadline = time.monotonic() + 5
        while not run.caller.closed_by_peer and time.monotonic() < deadline:
            run.caller.read_for(0.05)
        self.assertTrue(run.caller.closed_by_peer, "the caller's line was shut down")
        drop_file = self.assert_handed_back(system, run)
        self.assertIn(b"Carrier lost.", self.log(system))
        self.assertEqual(u16(drop_file, MINUTES_LEFT), 60, "the caller keeps the time")

    def test_alt_h_in_a_local_logon_ends_the_door_at_once(self):
        system = self.make_system("--pause", "30000")
        run = DoorRun(system)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        run.wait_for_screen(lambda screen: b" Bps" in screen.dump().encode("cp437"))
        run.press(ALT_H)
        # Inside a pause of half a minute: only the key can end it this soon.
        self.assertEqual(run.wait(timeout=2), 0, run.err)
        self.assert_handed_back(system, run)
        self.assertNotIn(b"Carrier lost.", self.log(system))


class LockOutTest(HotKeyTest):
    def test_alt_l_shows_the_lock_out_text_takes_the_time_and_the_level_and_hangs_up(self):
        cases = [
            # name, the display file in RA/TXT, what the caller must see, must not see
            ("with a LockOut file", {"LOCKOUT.ANS": LOCK_OUT_SCREEN}, LOCK_OUT_SCREEN, LOCK_OUT_PROMPT),
            ("a name in any case", {"lockout.ans": LOCK_OUT_SCREEN}, LOCK_OUT_SCREEN, LOCK_OUT_PROMPT),
            ("without one", {}, LOCK_OUT_PROMPT, LOCK_OUT_SCREEN),
        ]
        for name, files, shown, not_shown in cases:
            with self.subTest(name):
                system, run = self.start(files={("RA", "TXT", file_name): data for file_name, data in files.items()})
                before = system.read(*DROP_FILE)
                mark = len(run.caller.received)
                run.press_local(ALT_L)
                drop_file = self.assert_handed_back(system, run)
                received = bytes(run.caller.received[mark:])
                self.assertIn(shown, received)
                self.assertNotIn(not_shown, received)
                self.assertIn(b"\x1b[2J", received, "the caller's screen was cleared first")
                self.assertLess(received.index(b"\x1b[2J"), received.index(shown))
                self.assertTrue(run.caller.closed_by_peer, "the line was dropped")
                self.assertIn(b"User disconnected after lockout message.", self.log(system))
                self.assertEqual(u16(drop_file, SECURITY), 0)
                self.assertEqual(u16(drop_file, MINUTES_LEFT), 0)
                self.assertEqual(u16(drop_file, MINUTES_USED), u16(before, MINUTES_USED) + 60)


class LineNoiseTest(HotKeyTest):
    def test_alt_g_sends_51_characters_of_noise_the_terminal_only_shows(self):
        system, run = self.start_quiet()
        for _ in range(3):
            mark = len(run.caller.received)
            run.press_local(ALT_G)
            self.assertTrue(run.caller.read_until_quiet(0.5), "the noise ended")
            noise = bytes(run.caller.received[mark:])
            self.assertEqual(len(noise), 51, noise)
            self.assertFalse(NOISE_REJECTED & set(noise), noise)
            self.assertLessEqual(max(noise), 254, noise)
        run.press_local(ALT_Q)
        self.assert_handed_back(system, run)


class TimeKeysTest(HotKeyTest):
    def test_down_with_one_minute_left_ends_the_call_with_the_time_up_message(self):
        system, run = self.start("--minutes", "1")
        before = system.read(*DROP_FILE)
        mark = len(run.caller.received)
        run.press_local(DOWN)
        drop_file = self.assert_handed_back(system, run)
        self.assertIn(TIME_UP_PROMPT, bytes(run.caller.received[mark:]))
        self.assertEqual(u16(drop_file, MINUTES_LEFT), 0)
        self.assertEqual(u16(drop_file, MINUTES_USED), u16(before, MINUTES_USED) + 1)
        self.assertEqual(u16(drop_file, SECURITY), 100)


if __name__ == "__main__":
    unittest.main()
