"""Every way a call ends, on the real binary with a remote caller on a
socket and the sysop's terminal on a pty: the exit code, the system log,
the drop file written back and the terminal restored. Minutes pass in
seconds through libfaketime where they matter."""

import os
import signal
import struct
import time
import unittest

from caller import SLAM, RemoteDoorRun
from harness import E2ETest, fast_clock
from sysop_terminal import SysopTerminal

MINUTES_LEFT, MINUTES_USED, STATUS_PAGE = 1293, 721, 2263


def u16(data: bytes, offset: int) -> int:
    return struct.unpack_from("<H", data, offset)[0]


def end_by_caller_key(run, case):
    run.caller.send(b"x")


def end_by_sysop_key(run, case):
    run.press_local(b"q")


def end_by_hang_up(run, case):
    run.caller.hang_up()


def end_by_signal(signum):
    def send(run, case):
        run.process.send_signal(signum)
    return send


def end_by_waiting(run, case):
    pass  # the call monitor or the inactivity check ends it


class EndingMatrixTest(E2ETest):
    CASES = [
        # name, generator options, extra settings, how it ends, log must contain
        ("key from the caller", (), {}, end_by_caller_key, None),
        ("key from the sysop", (), {}, end_by_sysop_key, None),
        ("carrier drop", (), {}, end_by_hang_up, b"Carrier lost."),
        ("SIGHUP", (), {}, end_by_signal(signal.SIGHUP), b"Carrier lost."),
        ("SIGTERM", (), {}, end_by_signal(signal.SIGTERM), b"Carrier lost."),
        ("SIGINT", (), {}, end_by_signal(signal.SIGINT), b"Carrier lost."),
        ("SIGQUIT", (), {}, end_by_signal(signal.SIGQUIT), b"Carrier lost."),
        ("time used up", ("--minutes", "2"), {"fast": True}, end_by_waiting, None),
        ("inactivity", ("--minutes", "60"), {"fast": True}, end_by_waiting,
         b"Keyboard inactivity timeout. User disconnected."),
    ]

    def start(self, options, fast):
        system = self.make_system("--remote", "--pause", "30", *options)
        terminal = SysopTerminal()
        self.addCleanup(terminal.close)
        settings = {"TIVA_CONSOLE": os.ttyname(terminal.slave)}
        if fast:
            # A minute of the door's clock passes in a second.
            settings.update(fast_clock(60))
        run = RemoteDoorRun(system, **settings)
        self.addCleanup(run.close)
        return system, terminal, run

    def test_every_ending(self):
        for name, options, extra, end, log_text in self.CASES:
            with self.subTest(name):
                system, terminal, run = self.start(options, extra.get("fast", False))
                before = system.read("RA", "NODE1", "EXITINFO.BBS")
                self.assertTrue(run.caller.read_until(SLAM, timeout=10), "the caller saw the door")
                end(run, name)
                deadline = 15 if extra.get("fast") else 5
                while run.process.poll() is None and deadline > 0:
                    if run.caller.open and not run.caller.closed_by_peer:
                        run.caller.read_for(0.1)
                    else:
                        time.sleep(0.1)
                    deadline -= 0.1
                self.assertEqual(run.wait(timeout=2), 0, run.process.stderr and name)
                self.assertTrue(terminal.restored(), "sysop terminal restored")
                after = system.read("RA", "NODE1", "EXITINFO.BBS")
                self.assertEqual(after[1307], 5, "DoorTime written: the drop file went back")
                self.assertEqual(after[STATUS_PAGE], 8, "the page shown before the end")
                self.assertEqual(after[:MINUTES_USED], before[:MINUTES_USED])
                log = system.read("RA", "RA.LOG") if os.path.exists(system.path("RA", "RA.LOG")) else b""
                if log_text:
                    self.assertIn(log_text, log)
                self.assertNotIn(b"Runtime error", log)
                if name == "time used up":
                    self.assertEqual(u16(after, MINUTES_LEFT), 0)
                    self.assertEqual(u16(after, MINUTES_USED), u16(before, MINUTES_USED) + 2)
                    self.assertIn(b"Sorry, daily time limit exceeded -- call back tomorrow.",
                                  bytes(run.caller.received))
                    self.assertIn(b"WARNING -- Time remaining: 1 minutes!", bytes(run.caller.received))
                if name == "inactivity":
                    self.assertIn(b"You are about to be disconnected for inactivity!", bytes(run.caller.received))
                    self.assertIn(b"* User Inactivity Timeout, Disconnecting *", bytes(run.caller.received))

    def test_run_time_error_is_logged_and_ends_with_its_number(self):
        system = self.make_system("--remote", "--no-ctl")
        terminal = SysopTerminal()
        self.addCleanup(terminal.close)
        run = RemoteDoorRun(system, TIVA_CONSOLE=os.ttyname(terminal.slave))
        self.addCleanup(run.close)
        self.assertEqual(run.wait(timeout=5), 2)
        self.assertTrue(terminal.restored())
        self.assertRegex(system.read("RA", "RA.LOG"), rb"Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4} within door")
        self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS")[1307], 5)

    def test_remote_speed_without_a_caller_name_is_a_lost_carrier(self):
        system = self.make_system("--remote", "--name", "")
        run = RemoteDoorRun(system)
        self.addCleanup(run.close)
        self.assertEqual(run.wait(timeout=5), 0)
        self.assertIn(b"Carrier lost.", system.read("RA", "RA.LOG"))
        self.assertEqual(run.caller.received, b"", "the link is never opened")

    def test_missing_driver_setting_ends_with_the_drivers_message(self):
        system = self.make_system("--remote")
        terminal = SysopTerminal()
        self.addCleanup(terminal.close)
        run = RemoteDoorRun(system, link=None, TIVA_CONSOLE=os.ttyname(terminal.slave))
        self.addCleanup(run.close)
        self.assertEqual(run.wait(timeout=5), 0)
        self.assertTrue(terminal.restored())
        self.assertIn(b"Unable to initialize fossil driver!!", run.screen().dump().encode("cp437"))


if __name__ == "__main__":
    unittest.main()
