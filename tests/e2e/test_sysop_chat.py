"""The sysop's chat on the real binary: Alt-C typed into the key FIFO while a
remote caller is on line splits both screens, each side's typing lands in
its own half on both, Esc from the sysop ends it, and the log tells how long
it lasted."""

import re
import unittest

from caller import RemoteDoorRun, WatchedCaller, AnsiTerminal, assert_screens_agree, local_cells, rows_text
from hot_keys import ALT_Q, DOOR_SCREEN_END, QUICK_DOOR, HotKeyTest

ALT_C = b"\x1bc"
ESC = b"\x1b"
CHAT_TITLE = b"Sysop breaking in for a chat:"
CHAT_ENDED = b"Sysop chat mode ended"


class SysopChatTest(HotKeyTest):
    def start_chat(self):
        system = self.make_system(*QUICK_DOOR, "--pause", "30000")
        run = RemoteDoorRun(system, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        terminal = AnsiTerminal()
        run.caller.terminal = terminal
        self.assertTrue(run.caller.read_until(DOOR_SCREEN_END, timeout=15), run.err if run.process.poll() else "")
        self.assertTrue(run.caller.read_until_quiet(0.3))
        run.press_local(ALT_C)
        self.assertTrue(run.caller.read_until(CHAT_TITLE), "the chat's divider reaches the caller")
        return system, run, terminal

    def test_chat_both_ways_with_both_screens_the_same(self):
        system, run, terminal = self.start_chat()
        start = len(run.caller.received)
        run.press_local(b"Hello, this is the sysop")
        self.assertTrue(run.caller.read_until(b"sysop", start=start))
        run.caller.send(b"Hi sysop`A12:!")
        run.caller.read_until_quiet(0.2)
        # A line longer than the screen: the word that does not fit moves on.
        run.press_local(b"\r" + b"word " * 16 + b"wrapped")
        self.assertTrue(run.caller.read_until(b"wrapped", start=start))
        run.caller.read_until_quiet(0.3)

        local = rows_text(local_cells(run.screen()))
        rows = local.split("\n")
        self.assertEqual(rows[0], "Hello, this is the sysop")
        self.assertEqual(rows[1], ("word " * 15).rstrip())
        self.assertEqual(rows[2], "word wrapped")
        self.assertIn("Sysop breaking in for a chat:", rows[11])
        self.assertEqual(rows[12], "Hi sysop`A12:!", "the caller's typing is text, never a code")
        assert_screens_agree(run, terminal, colours=True, looks=1)

        run.press_local(ESC)
        self.assertTrue(run.caller.read_until(CHAT_ENDED, start=start), "Esc on the sysop's side ends the chat")
        run.press_local(ALT_Q)
        self.assertEqual(run.wait(), 0, run.err)
        self.assertRegex(self.log(system), re.compile(rb"Chat with sysop, 0:0\d"))

    def test_the_callers_escape_does_not_end_the_chat(self):
        system, run, terminal = self.start_chat()
        run.caller.send(ESC)
        run.caller.read_for(0.6)
        run.caller.send(b"still here")
        self.assertTrue(run.caller.read_until(b"still here"))
        run.caller.read_until_quiet(0.3)
        self.assertNotIn(CHAT_ENDED, bytes(run.caller.received))
        run.press_local(ESC)
        self.assertTrue(run.caller.read_until(CHAT_ENDED))
        run.press_local(ALT_Q)
        self.assertEqual(run.wait(), 0, run.err)


if __name__ == "__main__":
    unittest.main()
