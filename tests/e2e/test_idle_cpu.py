"""While the door waits in a long pause it sleeps: its CPU time stays near
zero. The measured figure is printed for the record."""

import os
import time
import unittest

from harness import DoorRun, E2ETest


def cpu_seconds(pid: int) -> float:
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wake_ups(pid: int) -> int:
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    raise AssertionError("no switch count")


class IdleCpuTest(E2ETest):
    def test_long_pause_uses_almost_no_cpu(self):
        system = self.make_system("--pause", "10000", "--headline", "Slow")
        run = DoorRun(system)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        # The first character is out: the door is inside its 10-second pause.
        run.wait_for_screen(lambda s: s.char(39, 11) == ord("S") and s.char(40, 11) == 0x20)
        start_cpu, start, start_wakes = cpu_seconds(run.process.pid), time.monotonic(), wake_ups(run.process.pid)
        time.sleep(3.0)
        used = cpu_seconds(run.process.pid) - start_cpu
        # Nothing is due in these seconds (a counted minute at most): the
        # door sleeps through them instead of waking on a beat.
        self.assertLessEqual(wake_ups(run.process.pid) - start_wakes, 1)
        share = used / (time.monotonic() - start) * 100
        print(f"\nidle CPU during a pause: {used:.3f} s over 3 s = {share:.2f} % of one core")
        self.assertLess(share, 2.0)
        # A key would only be looked at after the cycle's remaining pauses.
        run.process.kill()
        run.process.wait()

    def test_animation_without_pauses_does_not_take_a_core(self):
        # A pause below one tick means no wait inside a cycle; the door
        # still gives the processor away once per cycle.
        system = self.make_system("--pause", "0")
        run = DoorRun(system)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        run.wait_for_screen(lambda s: s.text(36, 6, 12) == b"SLaM   eNTeR")
        start_cpu, start = cpu_seconds(run.process.pid), time.monotonic()
        time.sleep(2.0)
        share = (cpu_seconds(run.process.pid) - start_cpu) / (time.monotonic() - start) * 100
        print(f"\nCPU while animating without pauses: {share:.1f} % of one core")
        self.assertLess(share, 30.0)
        run.press(b"x")
        self.assertEqual(run.wait(), 0)


if __name__ == "__main__":
    unittest.main()
