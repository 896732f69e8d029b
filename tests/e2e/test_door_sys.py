"""The door under a BBS that writes DOOR.SYS and no RemoteAccess file: the
52-line and the 31-line form, for a local caller (COM0:) and for a remote
one reached through the port's TIVA_COMn setting or the socket the BBS
passes with --link fd:N. The caller's password in line 14 is repeated
nowhere; the file written back differs only in its two time lines; a
malformed file ends the door with its cause; RemoteAccess comes first."""

import os
import unittest

from caller import SLAM, RemoteDoorRun, WatchedCaller
from dropfiles import (DOOR_SYS_TIME_LINES, PASSWORD, QUICK_DOOR, DropFileRun, DropFileTest, door_sys_lines)
from harness import E2ETest


def split_lines(data: bytes, end: bytes) -> list:
    assert data.endswith(end), "the file still ends with its line end"
    return data[:-len(end)].split(end)


class DoorSysTest(DropFileTest):
    def start_door_sys(self, count: int, port: str, line_end: str = "\r\n", name: str = "DOOR.SYS",
                       **options) -> DropFileRun:
        system = self.system()
        self.log = system.path("door.log")
        # Seconds that do not match the minutes show that the door wrote
        # the time lines.
        run = DropFileRun(system, lambda fd: door_sys_lines(port=port, count=count, seconds=1799), name=name,
                          line_end=line_end, TIVA_LOG=self.log, **options)
        self.addCleanup(run.close)
        with open(run.drop_file, "rb") as f:
            self.original = f.read()
        return run

    def check_written_back(self, run: DropFileRun, line_end: str) -> None:
        """Only the seconds and minutes remaining lines changed, and they
        agree with each other; every other byte, line ends included, is
        as the BBS wrote it."""
        end = line_end.encode()
        with open(run.drop_file, "rb") as f:
            after = split_lines(f.read(), end)
        before = split_lines(self.original, end)
        self.assertEqual(len(after), len(before))
        for number, (was, now) in enumerate(zip(before, after)):
            if number not in DOOR_SYS_TIME_LINES:
                self.assertEqual(now, was, f"line {number + 1} is kept")
        seconds, minutes = (int(after[n]) for n in DOOR_SYS_TIME_LINES)
        self.assertIn(minutes, (29, 30))
        self.assertEqual(seconds, minutes * 60)

    def check_password_nowhere(self, run: DropFileRun) -> None:
        secret = PASSWORD.encode()
        self.assertNotIn(secret, run.err, "error stream")
        self.assertNotIn(secret, run.out or b"", "standard output")
        self.assertNotIn(secret, bytes(run.caller.received), "the caller's screen")
        self.assertNotIn(secret, run.screen().data, "the local screen")
        for directory, _, names in os.walk(run.system.root):
            for name in names:
                path = os.path.join(directory, name)
                if path == run.drop_file or not os.path.isfile(path):
                    continue
                with open(path, "rb") as f:
                    self.assertNotIn(secret, f.read(), path)
        self.assertIn(secret, open(run.drop_file, "rb").read(), "DOOR.SYS keeps it as the BBS wrote it")

    def test_a_remote_caller_on_the_socket_the_command_line_names(self):
        for count, line_end in ((52, "\r\n"), (31, "\n")):
            with self.subTest(lines=count):
                run = self.start_door_sys(count, "COM1:", line_end=line_end,
                                          args=lambda fd: ("--link", f"fd:{fd}"))
                self.check_remote_call(run)
                self.check_written_back(run, line_end)
                self.check_password_nowhere(run)

    def test_a_remote_caller_on_the_ports_own_setting(self):
        for count in (52, 31):
            with self.subTest(lines=count):
                run = self.start_door_sys(count, "COM2:", TIVA_COM2="fd:{fd}")
                self.check_remote_call(run)
                self.check_written_back(run, "\r\n")

    def test_the_file_the_command_line_names_wins_over_a_stale_door32_sys(self):
        # The stale file names a socket that is long gone: taken, it would
        # end the door.
        system = self.system()
        system.write(b"2\r\n99\r\n38400\r\nOld BBS\r\n1\r\nX\r\nx\r\n10\r\n5\r\n1\r\n1\r\n",
                     "RA", "NODE1", "door32.sys")
        self.log = system.path("door.log")
        run = DropFileRun(system, lambda fd: door_sys_lines(port="COM1:", seconds=1799), name="DOOR.SYS",
                          cwd=system.root,
                          args=lambda fd: ("-D", os.path.join(system.node_dir, "DOOR.SYS"), "--link", f"fd:{fd}"),
                          TIVA_LOG=self.log)
        self.addCleanup(run.close)
        with open(run.drop_file, "rb") as f:
            self.original = f.read()
        self.check_remote_call(run)
        self.check_written_back(run, "\r\n")

    def test_a_local_caller_on_com0(self):
        for count, name in ((52, "DOOR.SYS"), (31, "door.sys")):
            with self.subTest(lines=count, name=name):
                run = self.start_door_sys(count, "COM0:", name=name)
                self.check_local_call(run)
                self.check_written_back(run, "\r\n")
                self.check_password_nowhere(run)


class DoorSysPseudoTerminalTest(DropFileTest):
    def test_the_caller_on_the_standard_streams_the_command_line_names(self):
        # Without a console setting the terminal would be taken for the
        # sysop's; --link stdio says it is the caller's.
        run = DropFileRun(self.system(), lambda fd: door_sys_lines(port="COM1:"), name="DOOR.SYS",
                          caller_terminal=True, args=("--link", "stdio"), TIVA_CONSOLE="")
        self.addCleanup(run.close)
        self.check_pseudo_terminal_call(run)
        self.assertTrue(self.status_line, "the local screen has a status line")
        self.assertNotIn(self.status_line, bytes(run.caller.received), "the local screen is not drawn for the caller")


MALFORMED = [
    # (what, the file's lines, what the error stream says)
    ("missing lines", door_sys_lines()[:20], b"has 20 lines, fewer than the 31"),
    ("a port line that is no port", ["LPT1:"] + door_sys_lines()[1:], b"port line 1"),
    ("a security level that is not a number", door_sys_lines()[:14] + ["high"] + door_sys_lines()[15:],
     b"security level line 15"),
    ("a huge file", door_sys_lines() + ["x" * 1000] * 100, b"is larger than 65536 bytes"),
    ("a binary file", door_sys_lines()[:30] + ["\0\x01\x02"] + door_sys_lines()[31:], b"holds NUL bytes"),
]


class MalformedDoorSysTest(DropFileTest):
    def test_each_malformed_file_ends_the_door_with_a_clear_message(self):
        for what, lines, says in MALFORMED:
            with self.subTest(what):
                run = self.start(lambda fd: lines, name="DOOR.SYS")
                with open(run.drop_file, "rb") as f:
                    original = f.read()
                self.assertEqual(run.wait(), 0, run.err)
                self.assertIn(says, run.err)
                self.assertIn(b"DOOR.SYS is not a usable drop file", run.err)
                self.assertIn(b"DOOR.SYS is not a usable drop file", run.screen().dump().encode("cp437"))
                self.assertNotIn(PASSWORD.encode(), run.err)
                self.assertEqual(run.caller.read_for(0.1), b"", "nothing reaches the caller")
                with open(run.drop_file, "rb") as f:
                    self.assertEqual(f.read(), original, "the file is left as it was")

    def test_a_serial_port_that_is_not_open(self):
        # The port's setting names a descriptor the door did not inherit.
        run = self.start(lambda fd: door_sys_lines(port="COM3:"), name="DOOR.SYS", TIVA_COM3="fd:250")
        self.assertEqual(run.wait(), 0, run.err)
        self.assertIn(b"TIVA_COM3=fd:250", run.err)
        self.assertIn(b"Unable to initialize fossil driver!!", run.screen().dump().encode("cp437"))


class RemoteAccessFirstTest(E2ETest):
    def test_remote_access_wins_over_door_sys(self):
        # A DOOR.SYS for a local caller, and a malformed one in the system
        # directory, beside RemoteAccess's files for a remote caller: the
        # call is the remote one, on TIVA_COM1.
        system = self.make_system(*QUICK_DOOR, "--ansi")
        with open(system.path("RA", "NODE1", "DOOR.SYS"), "w") as f:
            f.write("\r\n".join(door_sys_lines(port="COM0:")) + "\r\n")
        with open(system.path("RA", "door.sys"), "wb") as f:
            f.write(b"\0binary\r\n")
        run = RemoteDoorRun(system, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        self.assertTrue(run.caller.read_until(SLAM, 10.0), "the RemoteAccess caller sees the door")
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)


if __name__ == "__main__":
    unittest.main()
