"""Many doors sharing one system log, all told to end at the same moment:
each logs "Carrier lost." as it goes, and every line reaches the log whole,
however the doors crowd each other."""

import os
import re
import shutil
import signal
import time
import unittest

from harness import E2ETest, DoorRun, VideoScreen

DOORS = 20
ROUNDS = 30
# Every door is node 1, as on a BBS whose nodes all share one drop-file
# number: nothing about the node spreads them apart.
LINE = re.compile(rb"> \d\d-[A-Za-z]{3} \d\d:\d\d:\d\d RA01 Carrier lost\.\r\n")
# What another node had written before, in a round where the log exists.
OTHER_NODE = b"+ 21-Dec 16:20:00 RA02 Hello\r\n"
# The caller's speed on the door's screen, drawn once its call is running.
SPEED, SPEED_COLUMN, SPEED_ROW = b"0 Bps", 38, 9
# A long pause after each animated character: like most doors most of the
# time, each is asleep when the signal comes, so all wake at once.
PAUSE_MS = "200"


def running(video: str) -> bool:
    """True once the door's screen shows its call."""
    try:
        with open(video, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return False
    return len(data) == 4000 and VideoScreen(data).text(SPEED_COLUMN, SPEED_ROW, len(SPEED)) == SPEED


class SharedLogTest(E2ETest):
    def start_doors(self, system):
        """Starts every door in a node directory of its own and waits until
        all of them are running their call."""
        runs, videos = [], []
        for n in range(DOORS):
            node_dir = system.path("RA", f"DOOR{n:02}")
            video = system.path(f"video{n:02}.bin")
            # The last round's screen would pass for this door's.
            if os.path.exists(video):
                os.remove(video)
            run = DoorRun(system, keys_fifo=False, cwd=node_dir, TIVA_VIDEO=video)
            self.addCleanup(lambda p=run.process: p.poll() is None and p.kill())
            runs.append(run)
            videos.append(video)
        deadline = time.monotonic() + 10
        waiting = set(range(DOORS))
        while waiting and time.monotonic() < deadline:
            waiting = {n for n in waiting if not running(videos[n]) and runs[n].process.poll() is None}
            time.sleep(0.01)
        self.assertFalse(waiting, "doors that never started their call")
        return runs

    def test_doors_ending_at_once_lose_no_line(self):
        system = self.make_system("--pause", PAUSE_MS)
        for n in range(DOORS):
            shutil.copytree(system.node_dir, system.path("RA", f"DOOR{n:02}"))
        log_path = system.path("RA", "RA.LOG")
        # (lines found, lines torn, notices on the error stream, seconds from
        # the signal to the last door's end)
        rounds = []
        said = []  # (round, error streams, torn lines) where anything went wrong
        for round_number in range(ROUNDS):
            # Every other round the doors also race to create the log.
            if round_number % 2 == 0:
                if os.path.exists(log_path):
                    os.remove(log_path)
            else:
                system.write(OTHER_NODE, "RA", "RA.LOG")
            runs = self.start_doors(system)
            signalled = time.monotonic()
            for run in runs:
                run.process.send_signal(signal.SIGTERM)
            codes = [run.wait(timeout=10) for run in runs]
            self.assertEqual(codes, [0] * DOORS)
            log = system.read("RA", "RA.LOG") if os.path.exists(log_path) else b""
            lines = log.removeprefix(OTHER_NODE).splitlines(keepends=True)
            torn = sum(1 for line in lines if not LINE.fullmatch(line))
            notices = sum(1 for run in runs if run.err)
            if notices or torn:
                said.append((round_number, [run.err for run in runs if run.err],
                             [line for line in lines if not LINE.fullmatch(line)]))
            rounds.append((len(lines), torn, notices, round(time.monotonic() - signalled, 2)))
        self.figures = rounds
        self.assertEqual([r[:3] for r in rounds], [(DOORS, 0, 0)] * ROUNDS,
                         f"(lines, torn, notices, seconds) per round of {DOORS} doors: {rounds}; {said}")


if __name__ == "__main__":
    unittest.main()
