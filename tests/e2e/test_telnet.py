"""The caller on Telnet: a real telnet client connecting to the door's own
listener, and a raw Telnet peer on a handed-over socket that checks the
protocol bytes (0xFF doubled going out, commands coming in never keys)."""

import shutil
import socket
import subprocess
import unittest

from caller import (DO, DONT, IAC, OPTION_BINARY, SB, SE, SLAM, WILL, WONT, AnsiTerminal, RemoteDoorRun,
                    TelnetCaller, free_tcp_port, read_error_stream_until, stop_process, wait_for_listener,
                    assert_screens_agree)
from harness import DoorRun, E2ETest

NOP, GA = 241, 249
OPTION_NAWS, OPTION_UNKNOWN = 31, 42

# Expect exits with the number of the step that failed.
TELNET_SCRIPT = r"""
set timeout 10
spawn -noecho telnet HOST PORT
expect {
  "SLaM   eNTeR" {}
  timeout { exit 2 }
  eof { exit 3 }
}
send "x"
expect {
  "Connection closed by foreign host." {}
  timeout { exit 4 }
  eof { exit 5 }
}
expect eof
exit 0
"""
EXPECT_STEPS = {2: "no full cycle seen (timeout)", 3: "telnet ended before a full cycle",
                4: "the connection was not closed after the key", 5: "telnet ended without saying why"}


def ipv6_loopback() -> bool:
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


@unittest.skipUnless(shutil.which("expect") and shutil.which("telnet"), "needs expect and telnet")
class TelnetClientTest(E2ETest):
    def test_telnet_client_on_the_doors_own_listener(self):
        system = self.make_system("--remote", "--pause", "30", "--headline", "In?")
        port = free_tcp_port()
        run = DoorRun(system, TIVA_COM1=f"telnet:listen:127.0.0.1:{port}", TIVA_SCROLL_LOCK="off")
        self.addCleanup(stop_process, run.process)
        wait_for_listener(port, run.process)
        self.call_with_telnet("127.0.0.1", port)
        self.assertEqual(run.wait(), 0, run.err)

    def call_with_telnet(self, host: str, port: int) -> None:
        script = TELNET_SCRIPT.replace("HOST", host).replace("PORT", str(port))
        client = subprocess.run(["expect", "-c", script], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=30)
        self.assertEqual(client.returncode, 0,
                         EXPECT_STEPS.get(client.returncode, "expect failed") + "\n" +
                         client.stdout[-2000:].decode("latin-1"))

    def test_a_host_name_and_ipv6(self):
        # setting's host, what the door says it waits on, what telnet dials
        cases = [("localhost", "127.0.0.1", "localhost")]
        if ipv6_loopback():
            cases.append(("[::1]", "[::1]", "::1"))
        for host, shown, dialled in cases:
            with self.subTest(host):
                system = self.make_system("--remote", "--pause", "30", "--headline", "In?")
                port = free_tcp_port()
                run = DoorRun(system, TIVA_COM1=f"telnet:listen:{host}:{port}", TIVA_SCROLL_LOCK="off")
                self.addCleanup(stop_process, run.process)
                said = read_error_stream_until(run.process, b"\n")
                self.assertIn(f"quibo: waiting for a caller on {shown}:{port}".encode(), said)
                self.call_with_telnet(dialled, port)
                self.assertEqual(run.wait(), 0, run.err)
                self.assertNotIn(b"fossil", said + run.err)


class RawTelnetTest(E2ETest):
    def start(self, control_file: bytes = None) -> RemoteDoorRun:
        system = self.make_system("--remote", "--ansi", "--headline", "In?", "--pause", "200",
                                  "--first", "Yes", "--second", "No")
        if control_file is not None:
            system.write(control_file, "DOORS", "QUIBO", "quibo.ctl")
        run = RemoteDoorRun(system, link="telnet:fd", caller_class=TelnetCaller, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        return run

    def test_ff_is_doubled_and_the_caller_sees_the_screen(self):
        # A headline with the CP437 byte 0xFF in the middle.
        run = self.start(b"I\xffn\r\n200\r\n1\r\nYes\r\n1\r\nNo\r\n")
        terminal = AnsiTerminal()
        run.caller.terminal = terminal
        self.assertTrue(run.caller.read_until(SLAM, 10.0), bytes(run.caller.received[-300:]))
        self.assertIn(b"\xff\xff", run.caller.received)
        self.assertIn((WILL, OPTION_BINARY), run.caller.commands, "the door offers binary")
        self.assertIn((DO, OPTION_BINARY), run.caller.commands, "and asks for it")
        # Three characters: column 32 + floor(16 / 2).
        self.assertEqual(run.screen().text(40, 11, 3), b"I\xffn")
        assert_screens_agree(run, terminal, colours=True)
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)

    def test_commands_from_the_client_are_not_keys(self):
        run = self.start()
        self.assertTrue(run.caller.read_until(SLAM, 10.0), bytes(run.caller.received[-300:]))
        run.caller.send(bytes([IAC, NOP, IAC, WILL, OPTION_NAWS, IAC, SB, OPTION_NAWS, 0, 80, 0, 24, IAC, SE,
                               IAC, DO, OPTION_UNKNOWN, IAC, GA]))
        since = len(run.caller.received)
        self.assertTrue(run.caller.read_until(SLAM, 10.0, start=since), "another whole cycle")
        self.assertIsNone(run.process.poll(), "the commands did not end the door")
        self.assertIn((DONT, OPTION_NAWS), run.caller.commands, "window size refused")
        self.assertIn((WONT, OPTION_UNKNOWN), run.caller.commands, "unknown option refused")
        # IAC IAC is the data byte 0xFF: a key.
        run.caller.send(bytes([IAC, IAC]))
        self.assertEqual(run.wait(), 0, run.err)


if __name__ == "__main__":
    unittest.main()
