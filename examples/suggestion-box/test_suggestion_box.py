"""Black-box test of the Suggestion Box, the example door built against the
installed kit: run as a BBS runs it, with the caller on a socket, the
caller's screen (painted by an independent terminal) equal to the sysop's,
the menu's hot keys, a suggestion that lands in the system log, the paged
bulletin, the sysop's keys acting while it runs, and the drop file written
back when the caller quits.

SUGGESTION_BOX names the door's executable; QUIBO_BUILD_DIR a folder with
tiva-sample-system (the kit's installed bin/ will do). The black-box
helpers of tests/e2e are used as they are.

Each kind of BBS set-up is a class with the interface of RemoteAccessCall
(make the system, start the door with its caller, the log, the drop file
handed back); the cases run under every one that a test class at the end
names: RemoteAccess, and a BBS that writes door32.sys naming the socket
the door inherits. Another BBS type is one more such class and two lines:

    class OnDoor32(SuggestionBoxCases, unittest.TestCase):
        call_kind = Door32Call
"""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from caller import RemoteDoorRun, WatchedCaller, assert_screens_agree, terminal_for  # noqa: E402
from dropfiles import DropFileRun, door32_lines, strip_remote_access  # noqa: E402
from harness import SampleSystem  # noqa: E402
from hot_keys import ALT_S, DOOR_TIME, MINUTES_LEFT, SECURITY, UP, u16  # noqa: E402

DOOR = os.environ.get("SUGGESTION_BOX", "suggestion-box")
MENU_END = b"Your choice: "
BULLETIN = b"".join(b"Bulletin line %03d\r\n" % n for n in range(1, 61))
MORE_PROMPT = b"Continue?"
QUIT_QUESTION = b"Leave the Suggestion Box? [Y/n] "
PASSWORD = b"Sesame42"


class RemoteAccessCall:
    """A call as RemoteAccess hands it to a door: a generated sample system
    (EXITINFO.BBS and DORINFO1.DEF in the node directory, Config.RA naming
    RA.LOG), the door and its bulletin in DOORS/SBOX, the caller on the
    socket the BBS passes on (TIVA_COM1=fd:N)."""

    def __init__(self):
        self.system = SampleSystem("--remote", "--ansi")
        self.door = self.system.path("DOORS", "SBOX", "suggestion-box")
        os.makedirs(os.path.dirname(self.door))
        shutil.copy(DOOR, self.door)
        self.system.write(BULLETIN, "DOORS", "SBOX", "SBNEWS.ASC")

    def start(self) -> RemoteDoorRun:
        return RemoteDoorRun(self.system, caller_class=WatchedCaller, program=self.door, TIVA_SCROLL_LOCK="off")

    def log(self) -> bytes:
        path = self.system.path("RA", "RA.LOG")
        return self.system.read("RA", "RA.LOG") if os.path.exists(path) else b""

    def handed_back(self, test: unittest.TestCase) -> dict:
        """The drop file as the door wrote it back: the fields the sysop's
        keys change (None for a BBS type that takes nothing back, whose
        drop file is then checked to be as the BBS wrote it)."""
        drop_file = self.system.read("RA", "NODE1", "EXITINFO.BBS")
        test.assertEqual(drop_file[DOOR_TIME], 5, "DoorTime written: the drop file went back")
        return {"security": u16(drop_file, SECURITY), "minutes left": u16(drop_file, MINUTES_LEFT)}

    def cleanup(self) -> None:
        self.system.cleanup()


class Door32Call(RemoteAccessCall):
    """A call from a BBS of today: no RemoteAccess file anywhere, door32.sys
    in the node directory naming the socket the door inherits (comm type
    2), the log named by TIVA_LOG. DOOR32.SYS takes nothing back."""

    def __init__(self):
        super().__init__()
        strip_remote_access(self.system)
        self.log_path = self.system.path("sbox.log")
        self.drop_file = None

    def start(self) -> RemoteDoorRun:
        run = DropFileRun(self.system, lambda fd: door32_lines(2, fd, minutes=60), name="door32.sys",
                          line_end="\n", program=self.door, TIVA_LOG=self.log_path)
        with open(run.drop_file, "rb") as f:
            self.drop_file = (run.drop_file, f.read())
        return run

    def log(self) -> bytes:
        if not os.path.exists(self.log_path):
            return b""
        with open(self.log_path, "rb") as f:
            return f.read()

    def handed_back(self, test: unittest.TestCase):
        path, written = self.drop_file
        with open(path, "rb") as f:
            test.assertEqual(f.read(), written, "door32.sys is left as the BBS wrote it")
        return None


class SuggestionBoxCases:
    """The cases, for the set-up class `call_kind`."""

    call_kind = None

    def start(self) -> RemoteDoorRun:
        self.call = self.call_kind()
        self.addCleanup(self.call.cleanup)
        run = self.call.start()
        self.addCleanup(run.close)
        run.caller.terminal = self.terminal = terminal_for("ansi")
        self.see(run, MENU_END)
        return run

    def see(self, run: RemoteDoorRun, text: bytes, start: int = 0) -> None:
        if not run.caller.read_until(text, 10.0, start=start):
            self.fail(f"the caller never saw {text!r}; exit {run.process.poll()}, "
                      f"last received: {bytes(run.caller.received[-300:])!r}")

    def press(self, run: RemoteDoorRun, keys: bytes, then_see: bytes) -> None:
        """The caller types `keys` and waits for `then_see` in what comes after."""
        start = len(run.caller.received)
        run.caller.send(keys)
        self.see(run, then_see, start)

    def quit(self, run: RemoteDoorRun, key: bytes = b"Q", answer: bytes = b"\r") -> dict:
        """Quits with `key`, then `answer`s the question (Enter: its default, yes)."""
        self.press(run, key, QUIT_QUESTION)
        run.caller.send(answer)
        self.assertEqual(run.wait(), 0, run.err)
        self.assertIn(b"Back to the BBS...", bytes(run.caller.received))
        self.assertNotIn(b"Runtime error", self.call.log())
        return self.call.handed_back(self)

    def test_the_menu_shows_alike_on_both_screens_and_q_hands_the_caller_back(self):
        run = self.start()
        assert_screens_agree(run, self.terminal, colours=True, looks=1)
        self.assertIn(b"The Suggestion Box", run.screen().row_text(1))
        handed_back = self.quit(run)
        if handed_back is not None:
            self.assertEqual(handed_back, {"security": 100, "minutes left": 60}, "the call as it came")
        self.assertIn(b"Suggestion Box opened", self.call.log(), "the door's own entry in the log")

    def test_a_suggestion_is_typed_on_a_line_and_lands_in_the_system_log(self):
        run = self.start()
        # Hot keys in either case, no Enter needed.
        self.press(run, b"s", b"Type your suggestion and press Enter:")
        self.press(run, b"More doors", b"More doors")
        self.press(run, b"\x08\x08\x08\x08\x08chess, please\r", b"Thank you: your suggestion is in the box.")
        self.see(run, MENU_END, len(run.caller.received) - len(MENU_END))
        assert_screens_agree(run, self.terminal, colours=True, looks=1)
        self.press(run, b"S", b"Type your suggestion")
        self.press(run, b"   \r", b"Nothing was put in the box.")
        self.quit(run, b"q")
        log = self.call.log()
        self.assertIn(b"Suggestion: More chess, please\r\n", log, log)
        self.assertEqual(log.count(b"Suggestion: "), 1, "an empty line is not logged")

    def test_the_backspace_key_of_modern_terminals_rubs_out(self):
        # xterm, PuTTY and most telnet clients send DEL (7Fh) for Backspace,
        # which the door reads as the Del key: at the end of the line it once
        # did nothing.
        run = self.start()
        self.press(run, b"s", b"Type your suggestion and press Enter:")
        self.press(run, b"More doors", b"More doors")
        self.press(run, b"\x7f" * 5 + b"chess\r", b"Thank you: your suggestion is in the box.")
        self.quit(run)
        self.assertIn(b"Suggestion: More chess\r\n", self.call.log())

    def test_the_bulletin_stops_after_each_screenful_until_the_caller_goes_on(self):
        run = self.start()
        self.press(run, b"R", MORE_PROMPT)
        first_page = bytes(run.caller.received)
        self.assertIn(b"Bulletin line 020", first_page)
        self.assertNotIn(b"Bulletin line 030", first_page, "the bulletin waits at the prompt")
        run.caller.read_for(0.3)
        self.assertNotIn(b"Bulletin line 030", bytes(run.caller.received), "still waiting for the caller")
        self.press(run, b"\r", MORE_PROMPT)
        self.assertIn(b"Bulletin line 030", bytes(run.caller.received))
        self.press(run, b"=", b"Press any key for the menu")
        self.assertIn(b"Bulletin line 060", bytes(run.caller.received), "= shows the rest without stopping")
        self.press(run, b" ", b"That was the bulletin.")
        self.see(run, MENU_END, len(run.caller.received) - len(MENU_END))
        # The screens are compared on the menu only: a full page scrolls the
        # sysop's window (23 rows above the status line) one row further
        # than the caller's 24-row screen.
        assert_screens_agree(run, self.terminal, colours=True, looks=1)
        self.quit(run)

    def test_the_sysops_keys_act_while_the_door_runs(self):
        # The status line is left unlocked: Alt-S asks the sysop for a level
        # there, and Up gives a minute; the status line shows both, and a
        # BBS that takes a drop file back gets them.
        cases = [("Alt-S 250 Enter", ALT_S + b"250\r", b"Security: 250", {"security": 250, "minutes left": 60}),
                 ("Up", UP, b"Time: 61", {"security": 100, "minutes left": 61})]
        for name, keys, shown, expected in cases:
            with self.subTest(name):
                run = self.start()
                run.press_local(keys)
                run.wait_for_screen(lambda screen, shown=shown: shown in screen.row_text(25))
                # The door goes on as before.
                self.press(run, b"x", MENU_END)
                handed_back = self.quit(run)
                if handed_back is not None:
                    self.assertEqual(handed_back, expected)


    def test_quitting_asks_first_and_no_keeps_the_caller_in(self):
        run = self.start()
        self.press(run, b"q", QUIT_QUESTION)
        self.press(run, b"x", b"")  # neither yes nor no: still asking
        self.press(run, b"N", b"Welcome back.")
        self.see(run, MENU_END, len(run.caller.received) - len(MENU_END))
        self.quit(run, b"Q", b"y")

    def test_the_sysops_corner_takes_its_password_masked_and_never_shows_or_logs_it(self):
        run = self.start()
        self.press(run, b"S", b"Type your suggestion")
        self.press(run, b"A chess door\r", MENU_END)
        self.press(run, b"C", b"The sysop's corner is closed.")
        self.call.system.write(PASSWORD + b"\r\n", "DOORS", "SBOX", "SBOX.PWD")
        self.press(run, b"C", b"Password: ")
        self.press(run, b"guess1", b"******")
        self.press(run, b"\r", b"Wrong password.")
        self.press(run, b"c", b"Password: ")
        start = len(run.caller.received)
        self.press(run, PASSWORD.lower(), b"*" * len(PASSWORD))
        local = run.screen().dump().encode("cp437")
        self.press(run, b"\r", b"the suggestions so far")
        self.see(run, b"A chess door", start)
        self.press(run, b" ", b"You were in the sysop's corner.")
        self.quit(run)
        seen = bytes(run.caller.received)
        log = self.call.log()
        for typed in (PASSWORD, PASSWORD.lower(), b"guess1"):
            self.assertNotIn(typed, seen, "never on the caller's screen")
            self.assertNotIn(typed, local, "never on the sysop's")
            self.assertNotIn(typed, log, "never in the log")
        self.assertEqual(log.count(b"wrong password for the sysop's corner"), 1)
        self.assertNotIn(b"`", seen, "the colour codes of the door's texts act, none shows")
        self.assertIn(b"\x1b[1;33mThe sysop's corner: the suggestions so far", seen, "`A14: is yellow")


class HostTest(unittest.TestCase):
    def test_a_host_setting_that_cannot_be_met_is_named_under_the_doors_own_name(self):
        call = RemoteAccessCall()
        self.addCleanup(call.cleanup)
        drop_file = call.system.read("RA", "NODE1", "EXITINFO.BBS")
        done = subprocess.run([call.door], cwd=call.system.node_dir, capture_output=True, timeout=10,
                              env=call.system.environment(TIVA_VIDEO="/sbox-no-such-dir/video"))
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertEqual(done.stderr, b"suggestion-box: TIVA_VIDEO: /sbox-no-such-dir/video: "
                         b"cannot open the screen file: No such file or directory\n")
        self.assertEqual(call.system.read("RA", "NODE1", "EXITINFO.BBS"), drop_file, "no file touched")


class OnRemoteAccess(SuggestionBoxCases, unittest.TestCase):
    call_kind = RemoteAccessCall


class OnDoor32(SuggestionBoxCases, unittest.TestCase):
    call_kind = Door32Call


if __name__ == "__main__":
    unittest.main()
