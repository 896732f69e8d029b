"""Two doors at once on nodes 1 and 2 of one BBS, each in its own node
directory with its own drop file, sharing UserOn.BBS and the system log:
each node's user-does line is there while its door runs and goes with it,
whichever way it ends, without touching the other's; a message left for
node 2 reaches node 2's caller only, and is gone afterwards."""

import copy
import os
import shutil
import signal
import time
import unittest

from caller import CALLER_ROWS, SLAM, AnsiTerminal, RemoteDoorRun, WatchedCaller, rows_text
from harness import E2ETest

QUICK_DOOR = ("--remote", "--ansi", "--headline", "In?", "--pause", "30", "--first", "Yes", "--second", "No",
              "--useron-nodes", "2")
USER_DOES_LINE = b"Using a door created with TIVA v3.00\r\n"
NODE2_CALLER = b"Caller 2"  # the generator's name for the caller on node 2
USER_NAME_OFFSET = 241
NODE2_MESSAGE = "For node two only"


def make_node2(system) -> None:
    """RA/NODE2: node 1's drop files with the caller of node 2's record."""
    shutil.copytree(system.path("RA", "NODE1"), system.path("RA", "NODE2"))
    exit_info = bytearray(system.read("RA", "NODE2", "EXITINFO.BBS"))
    exit_info[USER_NAME_OFFSET] = len(NODE2_CALLER)
    exit_info[USER_NAME_OFFSET + 1:USER_NAME_OFFSET + 1 + len(NODE2_CALLER)] = NODE2_CALLER
    system.write(bytes(exit_info), "RA", "NODE2", "EXITINFO.BBS")


def start_node(test: unittest.TestCase, system, node: int) -> RemoteDoorRun:
    """The door on `node`, started in that node's directory, with a local
    screen and a local keyboard of its own."""
    view = copy.copy(system)
    view.node_dir = system.path("RA", f"NODE{node}")
    view.video = system.path(f"video{node}.bin")
    fifo = system.path(f"keys{node}.fifo")
    os.mkfifo(fifo)
    run = RemoteDoorRun(view, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off", TIVA_LOCAL_KEYS=fifo)
    run.fifo = fifo
    test.addCleanup(run.close)
    run.caller.terminal = AnsiTerminal()
    return run


def end_by_key(run: RemoteDoorRun) -> int:
    run.caller.send(b"x")
    return 0


def end_by_carrier_loss(run: RemoteDoorRun) -> int:
    run.caller.hang_up()
    return 0


def end_by_sigterm(run: RemoteDoorRun) -> int:
    run.process.send_signal(signal.SIGTERM)
    return 0


def end_by_run_time_error(run: RemoteDoorRun) -> int:
    # The door waits at its node message's Ctrl-A; the control file it
    # reads after the first screen is taken away meanwhile.
    run.system.remove("DOORS", "QUIBO", "quibo.ctl")
    run.caller.send(b"\r")
    return 2


class TwoNodesTest(E2ETest):
    def see_cycle(self, run: RemoteDoorRun) -> None:
        if not run.caller.read_until(SLAM, timeout=15):
            self.fail(f"the caller never saw the door; exit {run.process.poll()}: {run.err}")

    def wait_for_caller_screen(self, run: RemoteDoorRun, text: str, timeout: float = 10.0) -> None:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in rows_text(run.caller.terminal.cells(CALLER_ROWS)):
                return
            run.caller.read_for(0.05)
        self.fail(f"the caller's screen never showed {text!r}:\n" + rows_text(run.caller.terminal.cells(CALLER_ROWS)))

    def user_does(self, system, node: int):
        path = system.path("RA", f"UserDoes.{node}")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def test_each_node_keeps_its_own_line_whichever_way_the_other_ends(self):
        endings = [("key", end_by_key), ("carrier loss", end_by_carrier_loss), ("SIGTERM", end_by_sigterm),
                   ("run-time error", end_by_run_time_error)]
        for name, end in endings:
            with self.subTest(name):
                self.check_ending(end)

    def check_ending(self, end) -> None:
        # Node 2's door ends the named way while node 1's runs on; node 2
        # is held at a message when a run-time error is to end it.
        hold = ["--node-message", "2:Hold on\x01"] if end is end_by_run_time_error else []
        system = self.make_system(*QUICK_DOOR, *hold)
        make_node2(system)
        node1 = start_node(self, system, 1)
        self.see_cycle(node1)
        node2 = start_node(self, system, 2)
        if hold:
            self.wait_for_caller_screen(node2, "Hold on")
        else:
            self.see_cycle(node2)
        self.assertEqual(self.user_does(system, 1), USER_DOES_LINE)
        self.assertEqual(self.user_does(system, 2), USER_DOES_LINE)

        code = end(node2)
        self.assertEqual(node2.wait(), code, node2.err)
        self.assertIsNone(self.user_does(system, 2), "node 2's line goes with its door")
        self.assertEqual(self.user_does(system, 1), USER_DOES_LINE, "node 1's line stays")
        self.assertEqual(node1.process.poll(), None, "node 1 still runs")

        self.assertEqual(end_by_key(node1), 0)
        self.assertEqual(node1.wait(), 0, node1.err)
        self.assertIsNone(self.user_does(system, 1))
        log = system.read("RA", "RA.LOG") if os.path.exists(system.path("RA", "RA.LOG")) else b""
        self.assertNotIn(b"UserOn.BBS", log, "both callers were found on their nodes")
        if end is end_by_carrier_loss or end is end_by_sigterm:
            self.assertIn(b"RA02 Carrier lost.", log, "node 2 logs under its own number")

    def test_a_message_for_node_2_reaches_node_2_only(self):
        system = self.make_system(*QUICK_DOOR, "--node-message", f"2:{NODE2_MESSAGE}\x01\r\n")
        make_node2(system)
        node1 = start_node(self, system, 1)
        self.see_cycle(node1)
        node2 = start_node(self, system, 2)
        self.wait_for_caller_screen(node2, NODE2_MESSAGE)
        self.assertFalse(os.path.exists(system.path("RA", "NODE2.RA")), "taken when shown")
        node2.caller.send(b"\r")
        self.see_cycle(node2)
        for run in (node1, node2):
            end_by_key(run)
            self.assertEqual(run.wait(), 0, run.err)
        self.assertNotIn(NODE2_MESSAGE.encode(), bytes(node1.caller.received), "node 1 never shows it")
        self.assertFalse(os.path.exists(system.path("RA", "NODE2.RA")))


if __name__ == "__main__":
    unittest.main()
