"""Black-box test of the One-liner Wall, the multi-node example door built
against the installed kit: the door runs on nodes 1 and 2 of one
RemoteAccess system at once, each caller on a socket of their own; lines
written on either node (at the same moment, too) are on the wall for both,
each writer's node message reaches the other node's caller, the who's-on
list shows both callers, and both drop files go back when they quit.

ONELINER_WALL names the door's executable; QUIBO_BUILD_DIR a folder with
make-sample-system (the kit's installed bin/ will do)."""

import copy
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from caller import CALLER_ROWS, AnsiTerminal, RemoteDoorRun, WatchedCaller, rows_text  # noqa: E402
from harness import SampleSystem  # noqa: E402
from hot_keys import DOOR_TIME  # noqa: E402

DOOR = os.environ.get("ONELINER_WALL", "oneliner-wall")
MENU_END = b"uit: "
NODE1_CALLER, NODE2_CALLER = b"Joe Caller", b"Caller 2"
USER_NAME_OFFSET = 241
RECORD_SIZE = 128


class TwoNodes:
    """RA/NODE1 and RA/NODE2 of one sample system, with both callers in
    UserOn.BBS, and the door in DOORS/WALL."""

    def __init__(self):
        self.system = SampleSystem("--remote", "--ansi", "--useron-nodes", "2")
        self.door = self.system.path("DOORS", "WALL", "oneliner-wall")
        os.makedirs(os.path.dirname(self.door))
        shutil.copy(DOOR, self.door)
        shutil.copytree(self.system.path("RA", "NODE1"), self.system.path("RA", "NODE2"))
        exit_info = bytearray(self.system.read("RA", "NODE2", "EXITINFO.BBS"))
        exit_info[USER_NAME_OFFSET] = len(NODE2_CALLER)
        exit_info[USER_NAME_OFFSET + 1:USER_NAME_OFFSET + 1 + len(NODE2_CALLER)] = NODE2_CALLER
        self.system.write(bytes(exit_info), "RA", "NODE2", "EXITINFO.BBS")

    def start(self, test: unittest.TestCase, node: int) -> RemoteDoorRun:
        view = copy.copy(self.system)
        view.node_dir = self.system.path("RA", f"NODE{node}")
        view.video = self.system.path(f"video{node}.bin")
        fifo = self.system.path(f"keys{node}.fifo")
        os.mkfifo(fifo)
        run = RemoteDoorRun(view, caller_class=WatchedCaller, program=self.door, TIVA_SCROLL_LOCK="off",
                            TIVA_LOCAL_KEYS=fifo)
        test.addCleanup(run.close)
        run.caller.terminal = AnsiTerminal()
        return run


class WallTest(unittest.TestCase):
    def setUp(self):
        self.nodes = TwoNodes()
        self.addCleanup(self.nodes.system.cleanup)
        self.node1 = self.nodes.start(self, 1)
        self.node2 = self.nodes.start(self, 2)
        for run in (self.node1, self.node2):
            self.see(run, MENU_END)

    def see(self, run: RemoteDoorRun, text: bytes, start: int = 0) -> None:
        if not run.caller.read_until(text, 10.0, start=start):
            self.fail(f"the caller never saw {text!r}; exit {run.process.poll()}, "
                      f"last received: {bytes(run.caller.received[-300:])!r}")

    def press(self, run: RemoteDoorRun, keys: bytes, then_see: bytes) -> None:
        start = len(run.caller.received)
        run.caller.send(keys)
        self.see(run, then_see, start)

    def log(self) -> bytes:
        path = self.nodes.system.path("RA", "RA.LOG")
        return self.nodes.system.read("RA", "RA.LOG") if os.path.exists(path) else b""

    def wait_for_log_count(self, text: bytes, count: int) -> None:
        deadline = time.monotonic() + 10
        while self.log().count(text) < count:
            self.assertLess(time.monotonic(), deadline, self.log())
            for run in (self.node1, self.node2):
                run.caller.read_for(0.05)
        for run in (self.node1, self.node2):
            run.caller.read_until_quiet(0.3)

    def hear(self, run: RemoteDoorRun, message: bytes, since: int) -> None:
        """The message shown at the next clear screen: the one after the
        caller's own line, when it came in time, else the who's-on list's.
        Enter lets it go; the wall is shown again afterwards."""
        if message in bytes(run.caller.received[since:]):
            self.press(run, b"\r", MENU_END)
            return
        self.press(run, b"o", message)
        self.press(run, b"\r", b"Press any key")
        self.press(run, b" ", MENU_END)

    def screen(self, run: RemoteDoorRun) -> str:
        return rows_text(run.caller.terminal.cells(CALLER_ROWS))

    def quit(self, run: RemoteDoorRun, node: int) -> None:
        self.press(run, b"q", b"Back to the BBS...")
        self.assertEqual(run.wait(), 0, run.err)
        drop_file = self.nodes.system.read("RA", f"NODE{node}", "EXITINFO.BBS")
        self.assertEqual(drop_file[DOOR_TIME], 5, "the drop file went back")

    def test_two_nodes_share_the_wall_hear_of_each_other_and_see_who_is_on(self):
        self.press(self.node1, b"w", b"Your line: ")
        self.press(self.node1, b"Hello from one\r", MENU_END)
        self.assertIn("Joe Caller           Hello from one", self.screen(self.node1))

        # Node 2 hears of it at its next clear screen, which holds the
        # message until Enter; then the list of who is on.
        self.press(self.node2, b"o", b"Joe Caller wrote on the wall")
        self.press(self.node2, b"\r", b"On line now")
        self.see(self.node2, b"Press any key")
        listed = self.screen(self.node2)
        self.assertRegex(listed, r"1\s+Joe Caller")
        self.assertRegex(listed, r"2\s+Caller 2")
        self.press(self.node2, b" ", MENU_END)
        self.assertIn("Hello from one", self.screen(self.node2), "the wall is the same on every node")
        self.assertNotIn(b"Joe Caller wrote on the wall", bytes(self.node1.caller.received),
                         "nobody is told of their own line")

        # Both write at the same moment: two lines, neither lost.
        since = {run: len(run.caller.received) for run in (self.node1, self.node2)}
        self.press(self.node1, b"W", b"Your line: ")
        self.press(self.node2, b"W", b"Your line: ")
        self.node1.caller.send(b"Same time one\r")
        self.node2.caller.send(b"Same time two\r")
        self.wait_for_log_count(b"Wrote on the wall", 3)
        self.hear(self.node1, b"Caller 2 wrote on the wall", since[self.node1])
        self.hear(self.node2, b"Joe Caller wrote on the wall", since[self.node2])
        for run in (self.node1, self.node2):
            wall = self.screen(run)
            for line in ("Hello from one", "Same time one", "Same time two"):
                self.assertIn(line, wall)

        wall_file = self.nodes.system.read("DOORS", "WALL", "WALL.DAT")
        self.assertEqual(len(wall_file), 4 * RECORD_SIZE, "a count and three lines")
        self.assertEqual(wall_file[0], 3, "three lines written")
        self.quit(self.node1, 1)
        self.quit(self.node2, 2)
        self.assertEqual(self.log().count(b"Wrote on the wall"), 3)


if __name__ == "__main__":
    unittest.main()
