"""The door's own display file as a remote caller gets it: the version that
fits the caller's terminal (.ANS for ANSI, .ASC for plain text, a .TVA for
everyone), shown whole without pauses, and cut short by the caller's space
bar, with the caller's screen equal to the sysop's all along."""

import signal
import unittest

from caller import SLAM, RemoteDoorRun, WatchedCaller, assert_screens_agree, local_cells, terminal_for
from harness import E2ETest

QUICK_DOOR = ("--remote", "--headline", "In?", "--pause", "200", "--first", "Yes", "--second", "No")
DOOR_DIR = ("DOORS", "QUIBO")
TVA_SCREEN = b"\r\n   The same screen for every terminal\r\n"
# The glyph at the top left corner of the sample frame, row 4 column 27.
ANSI_CORNER, PLAIN_CORNER = 0xC9, ord("+")


class DisplayFileTest(E2ETest):
    def start(self, *options: str, files: dict = None) -> RemoteDoorRun:
        system = self.make_system(*QUICK_DOOR, *options)
        for name, data in (files or {}).items():
            system.write(data, *DOOR_DIR, name)
        run = RemoteDoorRun(system, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        return run

    def door_file(self, run: RemoteDoorRun, name: str) -> bytes:
        return run.system.read(*DOOR_DIR, name)

    def see_cycle(self, run: RemoteDoorRun, timeout: float = 20.0) -> None:
        if not run.caller.read_until(SLAM, timeout):
            self.fail(f"the caller never saw a full cycle; exit {run.process.poll()}, "
                      f"received {len(run.caller.received)} bytes")

    def end(self, run: RemoteDoorRun) -> None:
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)

    def check_version_shown(self, kind: str, option: str, shown: str, not_shown: str, corner: int) -> bytes:
        run = self.start(option)
        terminal = terminal_for(kind)
        run.caller.terminal = terminal
        self.see_cycle(run)
        received = bytes(run.caller.received)
        self.assertIn(self.door_file(run, shown), received, f"the caller gets {shown}")
        self.assertNotIn(self.door_file(run, not_shown), received)
        self.assertEqual(run.screen().char(27, 4), corner, run.screen().dump())
        assert_screens_agree(run, terminal, colours=kind != "plain", looks=2)
        self.end(run)
        return received

    def test_an_ansi_caller_gets_the_ansi_screen(self):
        self.check_version_shown("ansi", "--ansi", "QUIBO.ANS", "QUIBO.ASC", ANSI_CORNER)

    def test_a_plain_caller_gets_the_plain_screen(self):
        received = self.check_version_shown("plain", "--no-ansi", "QUIBO.ASC", "QUIBO.ANS", PLAIN_CORNER)
        self.assertNotIn(b"\x1b", received, "nothing a plain terminal would print as garbage")

    def test_a_tva_screen_is_for_every_caller(self):
        for option in ("--ansi", "--no-ansi"):
            with self.subTest(option):
                run = self.start(option, files={"quibo.tva": TVA_SCREEN})
                self.see_cycle(run)
                received = bytes(run.caller.received)
                self.assertIn(TVA_SCREEN, received)
                self.assertNotIn(self.door_file(run, "QUIBO.ANS"), received)
                self.assertNotIn(self.door_file(run, "QUIBO.ASC"), received)
                self.assertIn(b"The same screen for every terminal", run.screen().dump().encode("cp437"))
                self.end(run)

    def test_a_screen_longer_than_the_callers_is_shown_whole_without_pauses(self):
        long_screen = b"".join(b"Line %03d of the long screen\r\n" % n for n in range(1, 201))
        run = self.start("--ansi", files={"QUIBO.ANS": long_screen})
        self.see_cycle(run)
        received = bytes(run.caller.received)
        self.assertIn(long_screen, received)
        self.assertNotIn(b"Continue?", received, "the door's screen has no More prompt")
        self.end(run)

    def test_the_callers_space_ends_the_screen_early(self):
        # About a megabyte, all of it on the first row (no scrolling, no
        # cursor codes), so wherever it stops both screens show the same.
        row = b"\r" + b"".join(b"%05d " % n for n in range(13))
        big_screen = b"".join(row.replace(b"00000", b"%05d" % n) for n in range(13000))
        run = self.start("--ansi", files={"QUIBO.ANS": big_screen})
        terminal = terminal_for("ansi")
        run.caller.terminal = terminal
        self.assertTrue(run.caller.read_until(b"\r00100", 20.0), "the screen is being shown")
        run.caller.send(b" ")
        self.see_cycle(run)
        received = bytes(run.caller.received)
        self.assertLess(len(received), len(big_screen) // 2, "the rest of the screen was not sent")
        self.assertRegex(run.screen().row_text(1), rb"^\d{5} 00001 00002 00003", "row 1 holds what was shown")
        assert_screens_agree(run, terminal, colours=True, looks=2)
        # The space ended the screen, not the door.
        self.assertIsNone(run.process.poll())
        self.end(run)


class MorePromptTest(E2ETest):
    """A display started by a text's own code (Ctrl-K "!" name "|") pages
    with the More prompt; the caller's Enter shows the next screenful."""

    def test_a_long_display_stops_at_the_more_prompt_and_goes_on_with_the_callers_key(self):
        long_screen = b"".join(b"Line %03d of the long screen\r\n" % n for n in range(1, 61))
        system = self.make_system("--remote", "--ansi")
        # The message is the code itself: Ctrl-K "!", the file name, the bar.
        system.write(b"In?\r\n30\r\n1\r\n\x0b!LONG|\r\n1\r\nNo\r\n", *DOOR_DIR, "quibo.ctl")
        system.write(long_screen, *DOOR_DIR, "LONG.ANS")
        run = RemoteDoorRun(system, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        self.assertTrue(run.caller.read_until(b"Continue?", 10), bytes(run.caller.received[-400:]))
        first_page = bytes(run.caller.received)
        self.assertIn(b"Line 020", first_page)
        self.assertNotIn(b"Line 030", first_page, "the display waits at the prompt")
        run.caller.read_for(0.5)
        self.assertNotIn(b"Line 030", bytes(run.caller.received), "still waiting for the caller")
        run.caller.send(b"\r")
        self.assertTrue(run.caller.read_until(b"Line 030", 20), "Enter shows the next screenful")
        # Keys typed while a page is being sent are not answers: wait for the
        # next prompt.
        self.assertTrue(run.caller.read_until(b"Continue?", 20, start=len(first_page)))
        run.caller.send(b"=")
        self.assertTrue(run.caller.read_until(b"Line 060", 20), "= shows the rest without stopping")
        self.assertTrue(run.caller.read_until(SLAM, 20))
        # The message shows the display again every cycle, and keys other
        # than the stop keys are taken by it: end the call as the BBS would.
        run.process.send_signal(signal.SIGTERM)
        self.assertEqual(run.wait(), 0, run.err)


if __name__ == "__main__":
    unittest.main()
