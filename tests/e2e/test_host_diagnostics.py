"""What the sysop learns on the host side when the door cannot do its job:
every mistake in a TIVA_COMn setting keeps the door's own message and exit
code and names its cause on the error stream and in the system log; the
door's own Telnet listener says where it waits and can be given up; the
halting messages reach the error stream without a local console."""

import os
import re
import signal
import socket
import termios
import time
import tty
import unittest

from caller import RemoteDoorRun, free_tcp_port, read_error_stream_until, stop_process
from harness import DoorRun, E2ETest, run_to_end
from test_endings import SysopTerminal

NO_DRIVER = b"Unable to initialize fossil driver!!"
FORMS = (rb"\(a device path, fd:N, stdio, telnet:fd:N, telnet:stdio, bridge:fd:N, bridge:stdio, tcp:HOST:PORT"
         rb" or telnet:listen:HOST:PORT\)")


class PortSettingMistakesTest(E2ETest):
    def held_port(self) -> int:
        """A port on 127.0.0.1 that something else already listens on."""
        holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(holder.close)
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        return holder.getsockname()[1]

    def test_each_mistake_names_its_cause(self):
        in_use = self.held_port()
        # name, TIVA_COM1 (None: not set), the cause the sysop reads
        cases = [
            ("unset", None, rb"TIVA_COM1 is not set"),
            ("a missing device", "/dev/quibo-no-such-tty",
             rb"TIVA_COM1=/dev/quibo-no-such-tty: No such file or directory"),
            ("a misspelt listen", "telnet:lisen:127.0.0.1:2323",
             rb"TIVA_COM1=telnet:lisen:127.0.0.1:2323: not a link setting " + FORMS),
            # Two dots in a row: no name server is asked, so the answer is quick.
            ("a bad host name", "telnet:listen:no..such..host:2323",
             rb"TIVA_COM1=telnet:listen:no\.\.such\.\.host:2323: Name or service not known"),
            ("a port in use", f"telnet:listen:127.0.0.1:{in_use}",
             rb"TIVA_COM1=telnet:listen:127\.0\.0\.1:" + str(in_use).encode() + rb": Address already in use"),
            ("a closed descriptor", "fd:9", rb"TIVA_COM1=fd:9: Bad file descriptor"),
            # Standard input is the null device here (it once read as "Carrier lost.").
            ("the null device", "fd:0",
             rb"TIVA_COM1=fd:0: descriptor 0 is the device /dev/null, which is no terminal, not a connection to a caller"),
        ]
        for name, setting, cause in cases:
            with self.subTest(name):
                system = self.make_system("--remote")
                settings = {} if setting is None else {"TIVA_COM1": setting}
                # No descriptor is handed over, so 9 is closed in the door.
                run = RemoteDoorRun(system, link=None, **settings)
                self.addCleanup(run.close)
                self.assertEqual(run.wait(timeout=5), 0, run.err)
                self.assertIn(NO_DRIVER, run.screen().dump().encode("cp437"))
                self.assertRegex(run.err, rb"(?m)^quibo: " + cause + rb"\r?\nquibo: " + re.escape(NO_DRIVER) + b"$")
                self.assertRegex(system.read("RA", "RA.LOG"), rb"(?m)RA01 " + cause + rb"\r$")


class EmptyDorInfoTest(E2ETest):
    def test_an_empty_dorinfo_is_named_as_empty(self):
        # It once read as COM0, "not a port that can be set", and nothing more.
        system = self.make_system("--remote")
        system.write(b"", "RA", "NODE1", "DORINFO1.DEF")
        run = RemoteDoorRun(system)
        self.addCleanup(run.close)
        self.assertEqual(run.wait(timeout=5), 0, run.err)
        said = os.fsencode(system.path("RA", "NODE1", "DORINFO1.DEF")) + b" is empty: it names no port for the caller"
        self.assertIn(b"quibo: " + said + b"\n", run.err)
        self.assertIn(said, system.read("RA", "RA.LOG"))


class HostSettingMistakesTest(E2ETest):
    def test_a_host_service_that_cannot_be_built_ends_the_door_before_any_file_is_touched(self):
        # name, the setting, the cause the sysop reads
        cases = [
            ("a screen file in a missing folder", {"TIVA_VIDEO": "/quibo-no-such-dir/video"},
             b"TIVA_VIDEO: /quibo-no-such-dir/video: cannot open the screen file: No such file or directory"),
            ("a missing console", {"TIVA_CONSOLE": "/dev/quibo-no-such-tty"},
             b"TIVA_CONSOLE: /dev/quibo-no-such-tty: No such file or directory"),
            ("a missing key source", {"TIVA_LOCAL_KEYS": "/quibo-no-such-keys"},
             b"TIVA_LOCAL_KEYS: /quibo-no-such-keys: No such file or directory"),
        ]
        for name, settings, cause in cases:
            with self.subTest(name):
                system = self.make_system()
                drop_file = system.read("RA", "NODE1", "EXITINFO.BBS")
                code, run = run_to_end(system, **settings)
                self.assertEqual(code, 1, run.err)
                self.assertEqual(run.err, b"quibo: " + cause + b"\n")
                self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS"), drop_file, "the drop file as it was")
                self.assertFalse(os.path.exists(system.path("RA", "RA.LOG")), "nothing logged")


class HaltingMessagesTest(E2ETest):
    def test_halting_messages_reach_the_error_stream(self):
        # name, what is taken away, the cause (ROOT: the system's host path),
        # the halting message
        cases = [
            ("no Config.RA", ("RA", "CONFIG.RA"),
             b"Config.RA not found as ROOT/RA/NODE1/Config.RA or ROOT/RA/Config.RA (RA=C:\\RA)",
             b"No BBS system detected, halting !"),
            ("no drop file", ("RA", "NODE1", "EXITINFO.BBS"),
             b"cannot read the drop file ROOT/RA/NODE1/EXITINFO.BBS: file not found",
             b"Error opening EXITINFO.BBS! (READ)"),
        ]
        for name, removed, cause, message in cases:
            with self.subTest(name):
                system = self.make_system()
                system.remove(*removed)
                code, run = run_to_end(system, TIVA_CONSOLE="none")
                self.assertEqual(code, 0, run.err)
                self.assertIn(message, run.screen().dump().encode("cp437"))
                # Host paths with / alone, whatever the kit joined them with.
                cause = cause.replace(b"ROOT", os.fsencode(os.path.realpath(system.root)))
                self.assertIn(b"quibo: " + cause + b"\nquibo: " + message + b"\n", run.err)

    def test_a_run_time_error_names_its_file(self):
        system = self.make_system("--remote", "--no-ctl")
        run = RemoteDoorRun(system)
        self.addCleanup(run.close)
        self.assertEqual(run.wait(timeout=5), 2)
        ctl = os.path.join(system.door_dir, "quibo.ctl").encode()
        self.assertRegex(run.err, rb"quibo: run-time error 2 at [0-9A-F]{4}:[0-9A-F]{4}\r?\n")
        self.assertIn(b"quibo: run-time error 2 on " + ctl + b": file not found", run.err)
        self.assertIn(b"run-time error 2 on " + ctl + b": file not found\r\n", system.read("RA", "RA.LOG"))


class ListenWaitTest(E2ETest):
    """The door waits for its own Telnet caller; whoever started it may give
    up: the door then ends at once as it would before its start."""

    def start(self, **settings) -> DoorRun:
        self.system = self.make_system("--remote")
        self.drop_file = self.system.read("RA", "NODE1", "EXITINFO.BBS")
        self.port = free_tcp_port()
        run = DoorRun(self.system, TIVA_COM1=f"telnet:listen:127.0.0.1:{self.port}", **settings)
        self.addCleanup(stop_process, run.process)
        self.said = read_error_stream_until(run.process, b"\n")
        self.assertIn(f"quibo: waiting for a caller on 127.0.0.1:{self.port}".encode(), self.said)
        return run

    def assert_ended_cleanly(self, run: DoorRun, since: float) -> None:
        code = run.wait(timeout=3)
        self.assertLess(time.monotonic() - since, 1.0, "the door ended within a second")
        self.assertEqual(code, 0, self.said + run.err)
        self.assertNotIn(b"fossil", self.said + run.err)
        self.assertNotIn(NO_DRIVER, run.screen().dump().encode("cp437"))
        self.assertEqual(self.system.read("RA", "NODE1", "EXITINFO.BBS"), self.drop_file, "drop file untouched")
        self.assertFalse(os.path.exists(self.system.path("RA", "RA.LOG")), "nothing logged")

    def test_a_signal_or_a_sysop_key_ends_the_wait(self):
        cases = [
            ("SIGTERM", lambda run: run.process.send_signal(signal.SIGTERM)),
            ("SIGINT", lambda run: run.process.send_signal(signal.SIGINT)),
            ("a key from the key FIFO", lambda run: run.press(b"q")),
        ]
        for name, end in cases:
            with self.subTest(name):
                run = self.start()
                since = time.monotonic()
                end(run)
                self.assert_ended_cleanly(run, since)

    def test_keys_typed_at_the_terminal_end_the_wait_and_stay_with_the_door(self):
        terminal = SysopTerminal()
        self.addCleanup(terminal.close)
        run = self.start(TIVA_CONSOLE=os.ttyname(terminal.slave))
        since = time.monotonic()
        os.write(terminal.master, b"ls -l")
        self.assert_ended_cleanly(run, since)
        self.assertTrue(terminal.restored(), "sysop terminal restored")
        # Whatever the door left unread would now reach the shell.
        tty.setraw(terminal.slave)
        attrs = termios.tcgetattr(terminal.slave)
        attrs[6][termios.VMIN], attrs[6][termios.VTIME] = 0, 0
        termios.tcsetattr(terminal.slave, termios.TCSANOW, attrs)
        self.assertEqual(os.read(terminal.slave, 100), b"", "no typed key is left for the shell")


if __name__ == "__main__":
    unittest.main()
