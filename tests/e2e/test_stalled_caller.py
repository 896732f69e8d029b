"""A caller who stops reading in the middle of a long display: the door goes
on watching the sysop's keys and the call while its output waits for room,
so the sysop's hang-up, lock-out and time keys act at once, a caller whose
time runs out is ended, and every ending still writes the drop file back."""

import os
import re
import signal
import time
import unittest

from caller import RemoteDoorRun
from harness import BUILD_DIR, fast_clock
from hot_keys import ALT_H, ALT_L, DOWN, MINUTES_LEFT, SECURITY, UP, HotKeyTest, u16

DOOR_SCREEN = ("DOORS", "QUIBO", "QUIBO.ANS")
# Far more than any socket holds, with colour changes all along.
LONG_SCREEN = b"".join(b"\x1b[1;3%dmLine %06d of a screen the caller stops reading\r\n" % (n % 8, n)
                       for n in range(160_000))
STALL_SETTLES = 0.5  # long enough for the door to fill the socket and wait
# A door on the kit that, unlike Quibo, leaves its status line to the
# sysop's keys, so the time they change shows there.
TEST_DOOR = os.path.join(BUILD_DIR, "tiva-failing-door")


class StalledCallerTest(HotKeyTest):
    def start_stalled(self, *options: str, **settings: str):
        """The door showing LONG_SCREEN to a caller who has read its start
        and then stopped reading."""
        system, run = self.start(*options, seen=b"Line 000001", files={DOOR_SCREEN: LONG_SCREEN}, **settings)
        time.sleep(STALL_SETTLES)
        self.assertIsNone(run.process.poll(), "the door waits for the caller")
        return system, run

    def ended_within(self, run, seconds: float) -> float:
        """Waits (without reading as the caller) for the door's end; how
        long it took."""
        start = time.monotonic()
        while run.process.poll() is None and time.monotonic() - start < 10:
            time.sleep(0.01)
        took = time.monotonic() - start
        self.assertIsNotNone(run.process.poll(), "the door never ended")
        self.assertLess(took, seconds)
        return took

    def test_alt_h_ends_the_call_at_once_and_the_drop_file_goes_back(self):
        system, run = self.start_stalled()
        run.press_local(ALT_H)
        self.ended_within(run, 1.0)
        drop_file = self.assert_handed_back(system, run)
        self.assertIn(b"Carrier lost.", self.log(system))
        self.assertEqual(u16(drop_file, MINUTES_LEFT), 60)

    def test_the_screen_file_follows_the_display_while_it_waits_for_the_caller(self):
        # Whoever watches the screen file (the sysop's console, the web
        # board) sees the display as far as it went, and it moving on.
        def last_line_shown(run) -> int:
            rows = run.screen().dump()
            numbers = [int(n) for n in re.findall(r"Line (\d{6}) of a screen", rows)]
            return max(numbers, default=-1)

        system, run = self.start_stalled()
        first = last_line_shown(run)
        self.assertGreater(first, 1, "the screen file shows the display")
        run.caller.read_for(0.3)  # the caller reads on for a while, then stops again
        time.sleep(STALL_SETTLES)
        self.assertGreater(last_line_shown(run), first, "the screen file moved on")
        run.press_local(ALT_H)
        self.ended_within(run, 1.0)

    def test_the_time_keys_act_while_the_caller_is_stalled(self):
        cases = [("up", UP + UP, 62), ("down", DOWN, 59)]
        for name, keys, minutes in cases:
            with self.subTest(name):
                system, run = self.start_stalled()
                run.press_local(keys)
                time.sleep(0.3)
                run.press_local(ALT_H)
                self.ended_within(run, 1.0)
                self.assertEqual(u16(self.assert_handed_back(system, run), MINUTES_LEFT), minutes)

    def test_up_shows_on_the_status_line_while_the_caller_is_stalled(self):
        system = self.make_system("--remote", "--ansi")
        system.write(LONG_SCREEN, "RA", "NODE1", "LONG.ANS")
        run = RemoteDoorRun(system, program=TEST_DOOR, TIVA_TEST_DISPLAY="LONG")
        self.addCleanup(run.close)
        self.assertTrue(run.caller.read_until(b"Line 000001", timeout=15), "the caller saw the display begin")
        time.sleep(STALL_SETTLES)
        self.assertIsNone(run.process.poll(), "the door waits for the caller")
        status = lambda: run.screen().row_text(24) + run.screen().row_text(25)
        self.assertIn(b"Time: 7 mins", status())  # what the test door gives the caller
        run.press_local(UP)
        pressed = time.monotonic()
        while b"Time: 8 mins" not in status() and time.monotonic() - pressed < 2:
            time.sleep(0.005)
        took = time.monotonic() - pressed
        self.assertIn(b"Time: 8 mins", status(), "Up shows on the status line")
        # A tick is 55 ms; the rest is the key's way through the FIFO and
        # this test's own look at the screen file, on a busy machine.
        self.assertLess(took, 0.25, f"Up showed after {took:.3f} s")
        run.press_local(ALT_H)
        self.ended_within(run, 1.0)

    def test_alt_l_locks_the_caller_out_without_waiting_for_the_link(self):
        system, run = self.start_stalled()
        run.press_local(ALT_L)
        self.ended_within(run, 3.0)
        drop_file = self.assert_handed_back(system, run)
        self.assertEqual(u16(drop_file, SECURITY), 0)
        self.assertIn(b"User disconnected after lockout message.", self.log(system))

    def test_a_caller_whose_time_runs_out_is_ended(self):
        # A minute of call time passes in about a second.
        system, run = self.start_stalled("--minutes", "1", **fast_clock(60))
        self.ended_within(run, 8.0)
        drop_file = self.assert_handed_back(system, run)
        self.assertEqual(u16(drop_file, MINUTES_LEFT), 0)

    def test_a_hang_up_signal_is_not_held_by_output_nobody_reads(self):
        # The caller has read nothing at all; the door's first screen waits
        # in the connection. The host that asks the door to end may not
        # wait long before it insists: the drop file must be back first.
        system = self.make_system("--remote", "--ansi", "--pause", "30")
        run = RemoteDoorRun(system, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        time.sleep(1.0)
        self.assertIsNone(run.process.poll(), "the door waits for the caller")
        run.process.send_signal(signal.SIGTERM)
        self.ended_within(run, 3.0)
        self.assert_handed_back(system, run)
        self.assertIn(b"Carrier lost.", self.log(system))


if __name__ == "__main__":
    unittest.main()
