"""A remote caller on the connection the BBS hands over: the caller's
screen (painted by an independent terminal) equals the sysop's, a key from
the caller ends the door, the BBS gets its connection back, a hang-up ends
the call cleanly, and a port without a driver ends the door with its
message."""

import unittest

from caller import (SLAM, RemoteDoorRun, TelnetCaller, WatchedCaller, receive_until, terminal_for,
                    assert_screens_agree)
from harness import E2ETest, run_to_end

# Short texts and a pause of four ticks: a cycle takes about 1.3 s, and
# every character is followed by a quiet moment to compare the screens in.
QUICK_DOOR = ("--remote", "--headline", "In?", "--pause", "200", "--first", "Yes", "--second", "No")
NO_DRIVER = b"Unable to initialize fossil driver!!"


class RemoteTest(E2ETest):
    def start(self, *options: str, link: str = "fd", caller_class=WatchedCaller, **settings: str) -> RemoteDoorRun:
        system = self.make_system(*QUICK_DOOR, *options)
        settings.setdefault("TIVA_SCROLL_LOCK", "off")
        run = RemoteDoorRun(system, link=link, caller_class=caller_class, **settings)
        self.addCleanup(run.close)
        return run

    def assert_cycle_seen(self, run: RemoteDoorRun, timeout: float = 10.0) -> None:
        if not run.caller.read_until(SLAM, timeout):
            self.fail(f"the caller never saw a full cycle; exit {run.process.poll()}, "
                      f"received {len(run.caller.received)} bytes: {bytes(run.caller.received[-300:])!r}")


class CallerScreenTest(RemoteTest):
    def check_caller_sees_the_door(self, kind: str, *options: str) -> None:
        run = self.start(*options)
        terminal = terminal_for(kind)
        run.caller.terminal = terminal
        self.assert_cycle_seen(run)
        assert_screens_agree(run, terminal, colours=kind != "plain")
        # A plain terminal cannot move up, so after the screen file the
        # animation's rows slide; the speed is still sent.
        self.assertIn(b"38400 Bps", bytes(run.caller.received), "the caller's speed is shown")
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)

    def test_ansi_caller(self):
        self.check_caller_sees_the_door("ansi", "--ansi")

    def test_avatar_caller(self):
        # Without ANSI the door shows its plain screen file to an AVATAR
        # caller (the sample system has no .AVT), which this terminal paints.
        self.check_caller_sees_the_door("avatar", "--avatar", "--no-ansi")

    def test_plain_caller(self):
        self.check_caller_sees_the_door("plain", "--no-ansi")


class HandOverTest(RemoteTest):
    """At the end the door closes only its own descriptor: the BBS talks
    to its caller again on the copy it kept."""

    def check_connection_back_at_the_bbs(self, run: RemoteDoorRun) -> None:
        run.bbs.sendall(b"Back at the BBS\r\n")
        self.assertTrue(run.caller.read_until(b"Back at the BBS", 3.0), "the caller hears the BBS")
        run.caller.send(b"Menu choice")
        self.assertIn(b"Menu choice", receive_until(run.bbs, b"Menu choice", 3.0), "the BBS hears the caller")
        self.assertFalse(run.caller.closed_by_peer)

    def test_inherited_socket_ended_by_the_callers_key(self):
        run = self.start()
        self.assert_cycle_seen(run)
        run.caller.send(b"q")
        self.assertEqual(run.wait(), 0, run.err)
        self.check_connection_back_at_the_bbs(run)

    def test_standard_input_and_output_ended_by_the_sysops_key(self):
        run = self.start(link="stdio")
        self.assert_cycle_seen(run)
        run.press_local(b"q")
        self.assertEqual(run.wait(), 0, run.err)
        self.check_connection_back_at_the_bbs(run)

    def test_telnet_on_standard_input_and_output(self):
        run = self.start(link="telnet:stdio", caller_class=TelnetCaller)
        self.assert_cycle_seen(run)
        run.caller.send(b"q")
        self.assertEqual(run.wait(), 0, run.err)
        self.check_connection_back_at_the_bbs(run)


class HangUpTest(RemoteTest):
    def test_caller_hanging_up_mid_animation(self):
        run = self.start("--ansi")
        self.assertTrue(run.caller.read_until(b" Bps", 10.0), "the animation has begun")
        run.caller.hang_up()
        # No hang and no crash: the lost carrier ends the call the normal
        # way, and says so in the system log.
        self.assertEqual(run.wait(5), 0, run.err)
        self.assertIn(b"Carrier lost.", run.system.read("RA", "RA.LOG"))


class NoDriverTest(E2ETest):
    def check_no_driver_ending(self, code: int, run) -> None:
        self.assertEqual(code, 0, run.err)
        screen = run.screen()
        self.assertIn(NO_DRIVER, screen.dump().encode("cp437"))
        shown = b"".join(screen.row_text(r) for r in range(1, 26))
        self.assertNotIn(b"\x07", shown, "the bells show no glyph")

    def test_port_without_a_setting(self):
        system = self.make_system(*QUICK_DOOR)
        code, run = run_to_end(system)
        self.check_no_driver_ending(code, run)

    def test_drop_file_naming_port_0(self):
        # COM0 is no port at all, even though COM1 is set up.
        system = self.make_system(*QUICK_DOOR, "--port", "COM0")
        run = RemoteDoorRun(system)
        self.addCleanup(run.close)
        code = run.wait()
        self.check_no_driver_ending(code, run)
        self.assertEqual(run.caller.read_for(0.2), b"", "nothing reaches COM1's caller")


if __name__ == "__main__":
    unittest.main()
