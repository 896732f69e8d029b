"""tiva-node from a script: `who` lists the callers of UserOn.BBS node by
node, and `send` leaves a node message that a running door shows at its
next clear screen, with the Ctrl-A wait the kit's reader keeps."""

import os
import subprocess
import unittest

from caller import CALLER_ROWS, rows_text
from harness import E2ETest
from hot_keys import ALT_Q, DOOR_SCREEN_END
from web_board import TIVA_NODE, add_node, node_words, start_door

QUIET_DOOR = ("--remote", "--ansi", "--headline", "In?", "--first", "Yes", "--second", "No", "--pause", "30000",
              "--useron-nodes", "3")


def tiva_node(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run([TIVA_NODE, *args], capture_output=True, timeout=10)


class TivaNodeTest(E2ETest):
    def wait_for_caller(self, run, text: str) -> None:
        import time
        deadline = time.monotonic() + 10
        while text not in rows_text(run.caller.terminal.cells(CALLER_ROWS)):
            self.assertLess(time.monotonic(), deadline, rows_text(run.caller.terminal.cells(CALLER_ROWS)))
            run.caller.read_for(0.05)

    def test_who_lists_every_named_node(self):
        system = self.make_system(*QUIET_DOOR)
        result = tiva_node(*node_words(system, [1, 2, 3, 4]), "--system", system.path("RA"), "who")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.decode().splitlines()
        self.assertEqual(len(lines), 5, lines)
        self.assertTrue(lines[2].startswith("2     Caller 2"), lines)
        self.assertTrue(lines[3].startswith("3     Caller 3"), lines)
        self.assertIn("(nobody)", lines[4])

    def test_a_message_sent_reaches_the_running_door_at_its_next_clear_screen(self):
        system = self.make_system(*QUIET_DOOR, "--node-message", "2:Hold on\x01")
        add_node(system, 2)
        run = start_door(self, system, 2)
        self.wait_for_caller(run, "Hold on")
        self.assertFalse(os.path.exists(system.path("RA", "NODE2.RA")), "the first message was taken")
        result = tiva_node("--system", system.path("RA"), "send", "2", "From the script")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(system.read("RA", "NODE2.RA"), b"From the script\x01\r\n")
        run.caller.send(b"\r")  # the first message's Ctrl-A; the door clears its screen
        self.wait_for_caller(run, "From the script")
        self.assertFalse(os.path.exists(system.path("RA", "NODE2.RA")))
        run.caller.send(b"\r")
        self.assertTrue(run.caller.read_until(DOOR_SCREEN_END, timeout=10), "the door went on")
        run.press_local(ALT_Q)
        self.assertEqual(run.wait(15), 0, run.err)

    def test_messages_go_to_the_node_files_folder_config_ra_names(self):
        system = self.make_system("--node-files-dir")
        result = tiva_node("--system", system.path("RA"), "send", "3", "Below the system")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(system.read("RA", "NODES", "NODE3.RA"), b"Below the system\x01\r\n")
        self.assertFalse(os.path.exists(system.path("RA", "NODE3.RA")))

    def test_wrong_commands_are_refused_with_the_reason(self):
        cases = [(("who",), "name the nodes"), (("send", "0", "hi", "--system", "/tmp"), "not a node number"),
                 (("send", "2", "hi"), "--system"), (("dance",), "not a command"), (("--bogus", "who"), "unknown"),
                 (("send", "2", "", "--system", "/tmp"), "empty")]
        for args, reason in cases:
            with self.subTest(args):
                result = tiva_node(*args)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(reason, result.stderr.decode())


if __name__ == "__main__":
    unittest.main()
