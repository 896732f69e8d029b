"""The door under a BBS that writes DOOR32.SYS and no RemoteAccess file:
the caller on the socket it names (raw bytes, or Telnet when the sysop
says so), on a socket named with comm type 0, or local; the file named in
any case with either line end; and RemoteAccess first when both are
there."""

import os
import socket
import unittest

from caller import SLAM, RemoteDoorRun, TelnetCaller, WatchedCaller, assert_screens_agree, terminal_for
from dropfiles import QUICK_DOOR, DropFileRun, DropFileTest, door32_lines
from harness import E2ETest


class Door32Base(DropFileTest):
    """A DOOR32.SYS run: the common checks of every drop-file run."""


class Door32Test(Door32Base):
    def test_comm_type_2_with_the_inherited_socket(self):
        for line_end in ("\r\n", "\n"):
            with self.subTest(line_end=repr(line_end)):
                run = self.start(lambda fd: door32_lines(2, fd), line_end=line_end)
                self.check_remote_call(run)

    def test_a_telnet_caller_when_the_setting_says_so(self):
        run = self.start(lambda fd: door32_lines(2, fd), caller_class=TelnetCaller, TIVA_TELNET="on")
        self.check_remote_call(run, telnet=True)

    def test_comm_type_0_with_the_live_socket(self):
        run = self.start(lambda fd: door32_lines(0, fd))
        self.check_remote_call(run)

    def test_the_file_named_in_lower_case(self):
        run = self.start(lambda fd: door32_lines(2, fd), name="door32.sys", line_end="\n")
        self.check_remote_call(run)

    def test_comm_type_0_with_handle_0_is_local(self):
        self.check_local_call(self.start(lambda fd: door32_lines(0, 0)))


class Door32CommandLineTest(Door32Base):
    def test_the_drop_file_named_from_another_directory(self):
        system = self.system()
        run = DropFileRun(system, lambda fd: door32_lines(2, fd), cwd=system.root,
                          args=("-D", os.path.join(system.node_dir, "DOOR32.SYS")))
        self.addCleanup(run.close)
        self.check_remote_call(run)

    def test_the_node_from_the_command_line(self):
        run = self.start(lambda fd: door32_lines(0, 0, node=2), args=("--node", "4"))
        screen = run.wait_for_screen(lambda s: SLAM in s.dump().encode("cp437"), 10.0)
        self.assertEqual(screen.text(44, 16, 1), b"4", "node number")
        run.press_local(b"x")
        self.assertEqual(run.wait(), 0, run.err)

    def test_a_port_the_bbs_opened_for_the_door(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(listener.close)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        listener.settimeout(10)
        port = listener.getsockname()[1]
        run = self.start(lambda fd: door32_lines(2, -1), args=("--link", f"tcp:127.0.0.1:{port}"))
        connection, _ = listener.accept()
        self.assertIsNone(run.process.poll())
        run.caller.hang_up()
        run.caller = WatchedCaller(connection)
        self.assert_cycle_seen(run)
        self.assertNotIn(b"\xff", bytes(run.caller.received), "raw bytes, no Telnet")
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)


class PseudoTerminalTest(Door32Base):
    def run_on_a_pseudo_terminal(self, **settings) -> DropFileRun:
        system = self.system()
        run = DropFileRun(system, lambda fd: door32_lines(2, -1), cwd=system.root, caller_terminal=True,
                          args=("-D", os.path.join(system.node_dir, "door32.sys")), name="door32.sys", **settings)
        self.addCleanup(run.close)
        self.check_pseudo_terminal_call(run)
        return run

    def test_the_caller_on_a_pseudo_terminal_in_line_mode(self):
        self.run_on_a_pseudo_terminal()

    def test_the_local_screen_stays_off_the_callers_terminal_without_a_console_setting(self):
        # Standard input is a terminal, which the door would otherwise take
        # for the sysop's: the drop file says it is the caller's.
        run = self.run_on_a_pseudo_terminal(TIVA_CONSOLE="")
        self.assertTrue(self.status_line, "the local screen has a status line")
        self.assertNotIn(self.status_line, bytes(run.caller.received), "the local screen is not drawn for the caller")


MALFORMED = [
    # (what, the file's bytes or lines for the BBS's descriptor, what the error stream says)
    ("missing lines", lambda fd: door32_lines(2, fd)[:7], b"has 7 lines, fewer than the 11"),
    ("a serial handle that is not open", lambda fd: door32_lines(1, 250), b"serial handle 250"),
    ("a comm type that is not a number", lambda fd: ["two"] + door32_lines(2, fd)[1:],
     b"comm type line 1 that is not a number"),
    ("a time left that is not a number", lambda fd: door32_lines(2, fd)[:8] + ["lots"] + door32_lines(2, fd)[9:],
     b"time left line 9"),
    ("a huge file", lambda fd: door32_lines(2, fd) + ["x" * 1000] * 100, b"is larger than 65536 bytes"),
    ("a binary file", lambda fd: door32_lines(2, fd)[:5] + ["\0\x01\x02"] + door32_lines(2, fd)[6:],
     b"holds NUL bytes"),
]


class MalformedDoor32Test(Door32Base):
    def test_each_malformed_file_ends_the_door_with_a_clear_message(self):
        for what, lines, says in MALFORMED:
            with self.subTest(what):
                run = self.start(lines)
                self.assertEqual(run.wait(), 0, run.err)
                self.assertIn(says, run.err)
                self.assertIn(b"DOOR32.SYS is not a usable drop file", run.err)
                self.assertIn(b"DOOR32.SYS is not a usable drop file", run.screen().dump().encode("cp437"))
                self.assertEqual(run.caller.read_for(0.1), b"", "nothing reaches the caller")

    def test_remote_access_is_not_disturbed_by_a_malformed_door32_sys(self):
        for what, lines, _ in MALFORMED:
            with self.subTest(what):
                system = self.make_system(*QUICK_DOOR, "--ansi")
                with open(system.path("RA", "NODE1", "DOOR32.SYS"), "w", encoding="latin-1") as f:
                    f.write("\r\n".join(lines(5)) + "\r\n")
                run = RemoteDoorRun(system, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off")
                self.addCleanup(run.close)
                self.assertTrue(run.caller.read_until(SLAM, 10.0), "the RemoteAccess caller sees the door")
                run.caller.send(b"x")
                self.assertEqual(run.wait(), 0, run.err)


class RemoteAccessFirstTest(E2ETest):
    def test_remote_access_wins_over_door32_sys(self):
        # A DOOR32.SYS naming a local caller beside RemoteAccess's files for
        # a remote one: the call is the remote one, on TIVA_COM1.
        system = self.make_system(*QUICK_DOOR, "--ansi")
        with open(system.path("RA", "NODE1", "DOOR32.SYS"), "w") as f:
            f.write("\r\n".join(door32_lines(0, 0)) + "\r\n")
        run = RemoteDoorRun(system, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        self.assertTrue(run.caller.read_until(SLAM, 10.0), "the RemoteAccess caller sees the door")
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)


if __name__ == "__main__":
    unittest.main()
