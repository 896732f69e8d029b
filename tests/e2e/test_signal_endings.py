"""The interrupt and quit signals a BBS (or a sysop with kill) sends to a
door, at any moment of a remote call: each ends the call as a lost
carrier, with exit code 0 and the drop file written back."""

import os
import random
import select
import signal
import time
import unittest

from caller import RemoteDoorRun
from harness import E2ETest

RUNS_PER_SIGNAL = 12
LATEST_SIGNAL = 1.5  # seconds after the door has taken the signal over
DOOR_TIME_LENGTH = 1307  # 5 once EXITINFO.BBS has been written back


def catches(pid: int, signum: int) -> bool:
    """True once the process has a handler for `signum` (SigCgt in /proc)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) >> (signum - 1) & 1)
    except FileNotFoundError:
        pass
    return False


class Ending:
    """One door run that is sent `signum` `delay` seconds after it has
    installed its handler for it."""

    def __init__(self, test: E2ETest, signum: int, delay: float):
        self.signum, self.delay = signum, delay
        self.system = test.make_system("--remote", "--pause", "30")
        self.before = self.system.read("RA", "NODE1", "EXITINFO.BBS")
        self.run = RemoteDoorRun(self.system)
        test.addCleanup(self.run.close)
        self.send_at = None
        self.sent = False

    def name(self) -> str:
        return f"{signal.Signals(self.signum).name} {self.delay:.3f} s after start"

    def step(self, now: float) -> None:
        """Sends the signal when its moment has come."""
        if self.sent or self.run.process.poll() is not None:
            return
        if self.send_at is None and catches(self.run.process.pid, self.signum):
            self.send_at = now + self.delay
        if self.send_at is not None and now >= self.send_at:
            self.run.process.send_signal(self.signum)
            self.sent = True


def read_callers(endings, wait: float) -> None:
    """Reads whatever the doors sent their callers, as a caller's terminal
    would: a door drains its output before it ends."""
    callers = {e.run.caller.fd: e.run.caller for e in endings
               if e.run.caller.open and not e.run.caller.closed_by_peer}
    if not callers:
        time.sleep(wait)
        return
    ready, _, _ = select.select(list(callers), [], [], wait)
    for fd in ready:
        callers[fd].read_for(0.001)


class SignalEndingTest(E2ETest):
    def test_interrupt_and_quit_at_random_moments_write_the_drop_file_back(self):
        rng = random.Random()
        endings = [Ending(self, signum, rng.uniform(0.0, LATEST_SIGNAL))
                   for signum in (signal.SIGINT, signal.SIGQUIT) for _ in range(RUNS_PER_SIGNAL)]
        deadline = time.monotonic() + LATEST_SIGNAL + 10
        while time.monotonic() < deadline and any(e.run.process.poll() is None for e in endings):
            now = time.monotonic()
            for e in endings:
                e.step(now)
            read_callers(endings, 0.005)

        for e in endings:
            with self.subTest(e.name()):
                self.assertTrue(e.sent, "the door never handles the signal, so it would die of it")
                self.assertEqual(e.run.wait(timeout=2), 0, e.run.err)
                after = e.system.read("RA", "NODE1", "EXITINFO.BBS")
                self.assertNotEqual(e.before[DOOR_TIME_LENGTH], 5)
                self.assertEqual(after[DOOR_TIME_LENGTH], 5, "the drop file went back")
                self.assertIn(b"Carrier lost.", e.system.read("RA", "RA.LOG"))


if __name__ == "__main__":
    unittest.main()
