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


class IdleCpuTest(E2ETest):
    def test_long_pause_uses_almost_no_cpu(self):
        system = self.make_system("--pause", "10000", "--headline", "Slow")
        run = DoorRun(system)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        # The first character is out: the door is inside its 10-second pause.
        run.wait_for_screen(lambda s: s.char(39, 11) == ord("S") and s.char(40, 11) == 0x20)
        start_cpu, start = cpu_seconds(run.process.pid), time.monotonic()
        time.sleep(3.0)
        used = cpu_seconds(run.process.pid) - start_cpu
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
