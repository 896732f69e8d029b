"""The caller on a serial line: a pseudo-terminal pair made by socat stands
for the null-modem cable; the door opens one end as its COM1 and the test
is the caller's terminal on the other."""

import os
import shutil
import subprocess
import time
import unittest

from caller import SLAM, AnsiTerminal, RemoteDoorRun, WatchedCaller, assert_screens_agree
from harness import E2ETest


@unittest.skipUnless(shutil.which("socat"), "needs socat")
class SerialLineTest(E2ETest):
    def make_line(self, system) -> tuple:
        door_end, caller_end = system.path("ttyDOOR"), system.path("ttyCALLER")
        socat = subprocess.Popen(["socat", f"pty,raw,echo=0,link={door_end}", f"pty,raw,echo=0,link={caller_end}"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            socat.kill()
            socat.wait()
        self.addCleanup(stop)
        deadline = time.monotonic() + 5
        while not (os.path.exists(door_end) and os.path.exists(caller_end)):
            if time.monotonic() > deadline or socat.poll() is not None:
                self.fail("socat made no terminal pair")
            time.sleep(0.01)
        return door_end, caller_end

    def test_door_on_a_serial_line(self):
        system = self.make_system("--remote", "--ansi", "--headline", "In?", "--pause", "200",
                                  "--first", "Yes", "--second", "No")
        door_end, caller_end = self.make_line(system)
        line = os.open(caller_end, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        caller = WatchedCaller(line)
        terminal = AnsiTerminal()
        caller.terminal = terminal

        run = RemoteDoorRun(system, link=None, caller=caller, TIVA_COM1=door_end, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        self.assertTrue(caller.read_until(SLAM, 10.0), bytes(caller.received[-300:]))
        assert_screens_agree(run, terminal, colours=True)
        caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)


if __name__ == "__main__":
    unittest.main()
