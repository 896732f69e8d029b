"""An idle board sleeps: with no page open tiva-web wakes only when the
HTTP library looks at its listening socket (every two seconds), and with a
page open and a door running only for its ten looks a second at the
screen file besides."""

import os
import re
import subprocess
import time
import unittest

from harness import E2ETest
from web_board import Board, RawSocket, node_words

WATCH_SECONDS = 1.5


def waits_made(pid: int) -> int:
    """How many poll calls the process's threads make in WATCH_SECONDS."""
    traced = subprocess.run(["timeout", "-s", "INT", str(WATCH_SECONDS), "strace", "-f", "-c", "-e",
                             "trace=poll,ppoll,epoll_wait,select,pselect6,nanosleep,clock_nanosleep",
                             "-p", str(pid)], capture_output=True, text=True)
    calls = 0
    for line in traced.stderr.splitlines():
        match = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)$", line)
        if match and match.group(2) != "total":
            calls += int(match.group(1))
    return calls


@unittest.skipIf(subprocess.run(["which", "strace"], capture_output=True).returncode != 0, "needs strace")
class WebIdleTest(E2ETest):
    def test_an_idle_board_sleeps(self):
        system = self.make_system()
        node_words(system, [1])
        door = os.open(system.path("keys1.fifo"), os.O_RDONLY | os.O_NONBLOCK)  # a running door's end
        self.addCleanup(os.close, door)
        with open(system.path("video1.bin"), "wb") as f:
            f.write(b" \x07" * 2000)
        board = Board(self, system, [1])
        time.sleep(0.3)
        # The library's listener alone wakes, once every two seconds.
        self.assertLessEqual(waits_made(board.process.pid), 2, "no page: nothing to look at")
        page = RawSocket(board, "/ws")
        self.addCleanup(page.close)
        page.read_until(lambda m: m["type"] == "hello")
        time.sleep(0.3)
        calls = waits_made(board.process.pid)
        print(f"\nwaits in {WATCH_SECONDS} s with a page open: {calls}")
        # The door tells of each change of its screen, so a still one costs
        # no looks: as without a page, only the library's listener wakes.
        self.assertLessEqual(calls, 2, "a page open on a still board: nothing to look at")

    def test_a_node_comes_alive_when_its_door_starts_and_goes_idle_when_it_ends(self):
        system = self.make_system()
        node_words(system, [1])
        board = Board(self, system, [1])
        page = RawSocket(board, "/ws")
        self.addCleanup(page.close)
        self.assertFalse(page.read_until(lambda m: m["type"] == "node")["live"], "no door yet")
        # The door starts: it makes its screen file and opens its FIFO.
        with open(system.path("video1.bin"), "wb") as f:
            f.write(b"A\x1f" + b" \x07" * 1999)
        door = os.open(system.path("keys1.fifo"), os.O_RDONLY | os.O_NONBLOCK)
        # The screen and the node's coming alive, in whichever order the
        # two files' changes were seen.
        seen = {}
        page.read_until(lambda m: seen.setdefault(m["type"], m) and "node" in seen and "screen" in seen)
        self.assertTrue(seen["node"]["live"])
        screen = seen["screen"]
        self.assertEqual(screen["runs"][0][1][0], "A")
        self.assertEqual(screen["runs"][0][2][0], 0x1F)
        os.close(door)  # the door ends
        self.assertFalse(page.read_until(lambda m: m["type"] == "node")["live"])


if __name__ == "__main__":
    unittest.main()
