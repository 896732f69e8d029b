"""The door in local mode: its screen, the Scroll Lock branch, the key that
ends it, the drop file written back, and the endings of a bad start."""

import os
import time
import unittest

from harness import EXITINFO_SIZE, DoorRun, E2ETest, run_to_end

SLAM = b"SLaM   eNTeR"
YELL = b"yELL iF Ya wANT"
DONT_YELL = b"So DoN'T YeLL!"
DOOR_TIME = slice(1307, 1313)  # length byte and five characters, HH:MM
STATUS_PAGE = 2263  # the door shows its own page 8, and that page goes back


def animated(screen):
    return screen.text(36, 6, len(SLAM)) == SLAM


class LocalScreenTest(E2ETest):
    def run_branch(self, scroll_lock: str):
        system = self.make_system("--headline", "Is the SysOp in?", "--pause", "30",
                                  "--first", "He is in!|Try him", "--second", "Gone fishing")
        run = DoorRun(system, TIVA_SCROLL_LOCK=scroll_lock)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        screen = run.wait_for_screen(animated)
        # A full cycle has been drawn once "SLaM   eNTeR" is there.
        return run, screen

    def check_common_layout(self, screen):
        self.assertEqual(screen.text(36, 6, len(SLAM)), SLAM)
        self.assertEqual(screen.text(38, 9, 5), b"0 Bps", "local callers show speed 0")
        self.assertEqual(screen.text(44, 16, 1), b"1", "node number")
        headline = b"Is the SysOp in?"  # 16 characters: column 32 + floor(3 / 2) = 33
        self.assertEqual(screen.text(33, 11, len(headline)), headline)

    def test_scroll_lock_off_shows_the_first_list_and_the_yell_prompt(self):
        run, screen = self.run_branch("off")
        self.check_common_layout(screen)
        self.assertEqual(screen.text(35, 15, len(YELL)), YELL)
        # "He is in!" has 9 characters: 31 + floor(12 / 2) = 37; "Try him" 7: 31 + 7 = 38.
        row12 = screen.row_text(12)
        self.assertTrue(screen.text(37, 12, 9) == b"He is in!" or screen.text(38, 12, 7) == b"Try him",
                        row12)
        self.assertNotIn(b"Gone fishing", row12)
        run.press(b"x")
        self.assertEqual(run.wait(), 0)

    def test_scroll_lock_on_shows_the_second_list_and_the_other_prompt(self):
        run, screen = self.run_branch("on")
        self.check_common_layout(screen)
        self.assertEqual(screen.text(35, 15, len(DONT_YELL)), DONT_YELL)
        self.assertEqual(screen.text(35, 12, 12), b"Gone fishing")  # 31 + floor(9 / 2) = 35
        run.press(b" ")
        self.assertEqual(run.wait(), 0)

    def test_scroll_lock_from_a_file_that_exists(self):
        system = self.make_system("--pause", "30", "--first", "first", "--second", "second")
        flag = system.path("scroll.on")
        open(flag, "w").close()
        run = DoorRun(system, TIVA_SCROLL_LOCK=flag)
        screen = run.wait_for_screen(animated)
        self.assertEqual(screen.text(35, 15, len(DONT_YELL)), DONT_YELL)
        run.press(b"q")
        self.assertEqual(run.wait(), 0)

    def test_colours_are_random_foregrounds_on_blue(self):
        run, screen = self.run_branch("off")
        for column in range(36, 36 + len(SLAM)):
            attr = screen.attr(column, 6)
            self.assertEqual(attr >> 4 & 7, 1, "blue background")
            self.assertGreaterEqual(attr & 0x0F, 2, "never black or blue")
        run.press(b"x")
        self.assertEqual(run.wait(), 0)


class ControlFileLineEndsTest(E2ETest):
    LINES = [b"Is the SysOp in?", b"30", b"1", b"He is in!", b"1", b"Gone fishing"]

    def shown_with(self, ends) -> tuple:
        system = self.make_system()
        text = b"".join(line + ends(i) for i, line in enumerate(self.LINES))
        system.write(text, "DOORS", "QUIBO", "quibo.ctl")
        run = DoorRun(system, TIVA_SCROLL_LOCK="off")
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        screen = run.wait_for_screen(animated)
        run.press(b"x")
        self.assertEqual(run.wait(), 0, run.err)
        return screen.row_text(11), screen.row_text(12)

    def test_linux_and_mixed_line_ends_give_the_same_screen(self):
        dos = self.shown_with(lambda i: b"\r\n")
        self.assertIn(b"Is the SysOp in?", dos[0])
        self.assertIn(b"He is in!", dos[1])
        styles = [("LF", lambda i: b"\n"), ("mixed", lambda i: b"\n" if i % 2 else b"\r\n")]
        for name, ends in styles:
            with self.subTest(name):
                self.assertEqual(self.shown_with(ends), dos)


class DropFileTest(E2ETest):
    def test_exitinfo_is_written_back_with_only_the_door_time_changed(self):
        system = self.make_system("--pause", "30")
        before = system.read("RA", "NODE1", "EXITINFO.BBS")
        run = DoorRun(system)
        run.wait_for_screen(animated)
        run.press(b"\r")
        self.assertEqual(run.wait(), 0)
        after = system.read("RA", "NODE1", "EXITINFO.BBS")
        self.assertEqual(len(after), EXITINFO_SIZE)
        self.assertEqual(after[:DOOR_TIME.start], before[:DOOR_TIME.start])
        self.assertEqual(after[DOOR_TIME.stop:STATUS_PAGE], before[DOOR_TIME.stop:STATUS_PAGE])
        self.assertEqual(after[STATUS_PAGE], 8)
        self.assertEqual(after[STATUS_PAGE + 1:], before[STATUS_PAGE + 1:])
        self.assertEqual(after[1307], 5)
        hh, mm = int(after[1308:1310]), int(after[1311:1313])
        self.assertEqual(after[1310:1311], b":")
        now = time.localtime()
        self.assertLessEqual(abs((now.tm_hour * 60 + now.tm_min) - (hh * 60 + mm)) % (24 * 60 - 1), 1)

    def test_a_longer_drop_file_keeps_its_tail_and_a_shorter_one_grows(self):
        for length in (2400, 100):
            with self.subTest(length=length):
                system = self.make_system("--pause", "30", "--exitinfo-length", str(length))
                before = system.read("RA", "NODE1", "EXITINFO.BBS")
                self.assertEqual(len(before), length)
                run = DoorRun(system)
                # A 100-byte drop file leaves the ANSI flag off: plain cursor
                # moves cannot go up, so the layout slides; a running door will do.
                run.wait_for_screen(lambda s: b" Bps" in s.dump().encode("cp437"))
                run.press(b"x")
                self.assertEqual(run.wait(), 0)
                after = system.read("RA", "NODE1", "EXITINFO.BBS")
                self.assertEqual(len(after), max(length, EXITINFO_SIZE))
                if length > EXITINFO_SIZE:
                    self.assertEqual(after[EXITINFO_SIZE:], before[EXITINFO_SIZE:])
                else:
                    self.assertEqual(after[:length], before[:length])
                    expected = bytearray(EXITINFO_SIZE)
                    expected[:length] = before
                    expected[1293:1295] = b"\x01\x00"  # MinutesLeft 0 is read as 1
                    expected[1156] = 1  # LanguageNumber 0 is used, and kept, as language 1
                    expected[DOOR_TIME] = after[DOOR_TIME]
                    expected[STATUS_PAGE] = 8
                    self.assertEqual(after, bytes(expected))
                    self.assertEqual(after[1307], 5)


class BadStartTest(E2ETest):
    def test_missing_control_file_is_run_time_error_2(self):
        system = self.make_system("--no-ctl")
        code, run = run_to_end(system)
        self.assertEqual(code, 2, run.err)
        self.assertIn(b"run-time error 2", run.err)
        log = system.read("RA", "RA.LOG")
        self.assertRegex(log, rb"Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4} within door, back to the BBS\.")
        # The door had started, so the drop file went back.
        self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS")[1307], 5)

    def test_count_that_is_not_a_number_is_run_time_error_106(self):
        system = self.make_system()
        system.write(b"Headline\r\n100\r\nmany\r\none\r\n", "DOORS", "QUIBO", "quibo.ctl")
        code, run = run_to_end(system)
        self.assertEqual(code, 106, run.err)

    def test_no_config_ra_halts_with_the_message_and_exit_0(self):
        system = self.make_system("--no-config")
        before = system.read("RA", "NODE1", "EXITINFO.BBS")
        code, run = run_to_end(system)
        self.assertEqual(code, 0, run.err)
        screen = run.screen()
        self.assertIn(b" \xfe No BBS system detected, halting !", screen.row_text(1))
        self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS"), before, "drop file untouched")

    def test_old_config_version_is_incompatible(self):
        system = self.make_system("--config-version", "511")
        code, run = run_to_end(system)
        self.assertEqual(code, 0, run.err)
        self.assertIn(b" \xfe Incompatible Remote Access version", run.screen().dump().encode("cp437"))


if __name__ == "__main__":
    unittest.main()
