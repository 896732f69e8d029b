"""The caller's node as the BBS's UserOn.BBS gives it: shown in the door's
frame and in the system log's node field, and, when the caller is not in
the file of a multi-node system, said once in the log and the file left
as it was."""

import os
import re
import signal
import unittest

from harness import DoorRun, E2ETest

SLAM = b"SLaM   eNTeR"
NOT_FOUND = b"Caller not found in UserOn.BBS; node files left alone."
UNREADABLE = b"UserOn.BBS could not be read; node files left alone."
# A full log line up to its node field: "> 23-Dec 17:59:18 ".
LINE_START = rb"^> \d\d-\w{3} \d\d:\d\d:\d\d "


def animated(screen):
    return screen.text(36, 6, len(SLAM)) == SLAM


class UserOnTest(E2ETest):
    def run_door(self, *options: str):
        """Runs the door until its first full frame, then ends the call as
        a BBS would on a hang-up; the frame's node, the log, the system."""
        system = self.make_system("--pause", "10", *options)
        before = system.read("RA", "USERON.BBS") if "--no-useron" not in options else None
        run = DoorRun(system, TIVA_SCROLL_LOCK="off")
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        screen = run.wait_for_screen(animated)
        run.process.send_signal(signal.SIGTERM)
        self.assertEqual(run.wait(), 0, run.err)
        self.assertEqual(run.err, b"")
        node = screen.text(44, 16, 3).rstrip(b" ")
        return node, system.read("RA", "RA.LOG"), system, before

    def test_the_caller_on_node_3_is_node_3_everywhere(self):
        node, log, system, before = self.run_door("--node", "3", "--useron-nodes", "5")
        self.assertEqual(node, b"3")
        self.assertRegex(log, LINE_START + rb"RA03 Carrier lost\.\r\n$")
        self.assertEqual(system.read("RA", "USERON.BBS"), before)

    def test_a_caller_missing_on_a_multi_node_system_is_logged_once(self):
        node, log, system, before = self.run_door("--node", "3", "--useron-nodes", "5", "--useron-without-caller")
        self.assertEqual(node, b"1", "the node number keeps its default")
        self.assertEqual(log.count(NOT_FOUND), 1, log)
        self.assertEqual(log.count(b"UserOn.BBS"), 1, log)
        lines = log.splitlines()
        self.assertEqual(len(lines), 2, log)
        self.assertRegex(lines[0], LINE_START + rb"RA01 " + re.escape(NOT_FOUND) + rb"$")
        self.assertTrue(lines[1].endswith(b" RA01 Carrier lost."), log)
        self.assertEqual(system.read("RA", "USERON.BBS"), before, "no record written")

    def test_a_missing_file_on_a_multi_node_system_is_logged_once(self):
        node, log, system, _ = self.run_door("--no-useron")
        self.assertEqual(node, b"1")
        self.assertEqual(log.count(UNREADABLE), 1, log)
        self.assertEqual(log.count(b"UserOn.BBS"), 1, log)
        self.assertFalse(os.path.exists(system.path("RA", "USERON.BBS")), "the door makes none")

    def test_a_single_node_system_has_no_unknown_node(self):
        for options in (("--useron-without-caller",), ("--no-useron",)):
            with self.subTest(options=options):
                node, log, _, _ = self.run_door("--single-node", *options)
                self.assertEqual(node, b"1")
                self.assertNotIn(b"UserOn.BBS", log)
                self.assertIn(b"Carrier lost.", log)


if __name__ == "__main__":
    unittest.main()
