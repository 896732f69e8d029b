"""A BBS other than RemoteAccess: a sample system with every RemoteAccess
file taken away, and a drop file of another kind (DOOR32.SYS, DOOR.SYS,
DORINFO1.DEF) written for the caller on a socket pair whose BBS end the
door inherits."""

import os
import shutil
import socket
import subprocess
import termios
from typing import Optional, Sequence

from caller import SLAM, RemoteDoorRun, WatchedCaller, assert_screens_agree, receive_until, terminal_for
from harness import E2ETest, SampleSystem

QUICK_DOOR = ("--remote", "--headline", "In?", "--pause", "200", "--first", "Yes", "--second", "No")


def strip_remote_access(system: SampleSystem) -> None:
    """Leaves the node directory empty and no RemoteAccess file anywhere."""
    shutil.rmtree(system.path("RA"))
    os.makedirs(system.node_dir)


def door32_lines(comm: int, handle: int, name: str = "Ann Caller", emulation: int = 1, node: int = 1,
                 minutes: int = 30) -> list:
    return [str(comm), str(handle), "38400", "Some BBS 1.0", "3", name, "annie", "50", str(minutes),
            str(emulation), str(node)]


# What some BBSes write in DOOR.SYS's line 14: the caller's password, in
# clear. The door must never repeat it anywhere.
PASSWORD = "Pw-s3cr3t-Q7"
DOOR_SYS_TIME_LINES = (17, 18)  # seconds and minutes remaining, from 0


def door_sys_lines(port: str = "COM1:", count: int = 52, name: str = "Ann Caller", minutes: int = 30,
                   graphics: str = "GR", node: int = 1, seconds: Optional[int] = None) -> list:
    """A DOOR.SYS as BBSes fill it, loosely: a placeholder phone and
    12-hour times without AM or PM; the seconds remaining are the
    minutes' unless given."""
    lines = [port, "38400", "8", str(node), "38400", "Y", "N", "Y", "Y", name, "Somewhere", "(___) ___-____",
             "555-0101", PASSWORD, "50", "12", "12/24/26", str(minutes * 60 if seconds is None else seconds), str(minutes), graphics, "24", "N",
             "1,2,3", "1", "12/31/99", "3", "Z", "0", "0", "0", "9999",
             "01/01/70", "C:\\BBS\\", "C:\\BBS\\GEN\\", "Sy Sop", "annie", "00:00", "Y", "N", "Y", "7", "0",
             "12/24/26", "7:15", "7:15", "9999", "0", "0", "0", "A comment", "0", "0"]
    assert len(lines) == 52
    return lines[:count]


def dor_info_lines(port: str = "COM1", graphics: int = 1, first: str = "ANN", last: str = "CALLER") -> list:
    return ["Some BBS", "SY", "SOP", port, "38400 BAUD,N,8,1", " 0", first, last, "Somewhere", str(graphics), "50",
            "30", "-1"]


class DropFileRun(RemoteDoorRun):
    """The door under a BBS that wrote `lines(bbs_descriptor)` into
    `directory`/`name` (the node directory by default), the caller on a new
    socket pair whose BBS end is inherited at its own number (above 2);
    `args` may be a function of that number, and "{fd}" in a setting
    stands for it.
    With `caller_terminal` the caller is on a new pseudo-terminal in its
    usual line mode with echo on, the door's standard input and output
    (`terminal` is that side), and `caller` its other side. `program` is
    the door to run (Quibo in the system's door directory unless another
    is named)."""

    def __init__(self, system: SampleSystem, lines, name: str = "DOOR32.SYS", line_end: str = "\r\n",
                 caller_class=WatchedCaller, args: Sequence[str] = (), cwd: Optional[str] = None,
                 directory: Optional[str] = None, caller_terminal: bool = False, program: Optional[str] = None,
                 **settings: str):
        self.system = system
        self.fifo = system.path("keys.fifo")
        if not os.path.exists(self.fifo):
            os.mkfifo(self.fifo)
        settings.setdefault("TIVA_LOCAL_KEYS", self.fifo)
        settings.setdefault("TIVA_SCROLL_LOCK", "off")
        self.bbs, far = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
        assert self.bbs.fileno() > 2
        self.caller = caller_class(far)
        stdin, stdout, self.terminal = subprocess.DEVNULL, subprocess.PIPE, None
        if caller_terminal:
            far.close()
            controller, self.terminal = os.openpty()
            # Taken before the door starts: the door makes the terminal raw
            # at once, and a look after the start would race it.
            self.terminal_settings = termios.tcgetattr(self.terminal)
            self.caller = caller_class(controller)
            stdin = stdout = self.terminal
        self.drop_file = os.path.join(directory or system.node_dir, name)
        with open(self.drop_file, "wb") as f:
            f.write("".join(line + line_end for line in lines(self.bbs.fileno())).encode("cp437"))
        if callable(args):
            args = args(self.bbs.fileno())
        settings = {key: value.replace("{fd}", str(self.bbs.fileno())) for key, value in settings.items()}
        env = system.environment(**settings)
        env.pop("RA", None)
        self.process = subprocess.Popen(
            [program or os.path.join(system.door_dir, "quibo"), *args],
            cwd=cwd or system.node_dir,
            env=env,
            stdin=stdin,
            stdout=stdout,
            stderr=subprocess.PIPE,
            pass_fds=(self.bbs.fileno(),),
        )

    def close(self) -> None:
        super().close()
        if self.terminal is not None:
            os.close(self.terminal)
            self.terminal = None


class DropFileTest(E2ETest):
    """Runs of the door on a sample system without RemoteAccess's files."""

    def system(self):
        system = self.make_system(*QUICK_DOOR, "--ansi")
        strip_remote_access(system)
        return system

    def start(self, lines, **options) -> DropFileRun:
        run = DropFileRun(self.system(), lines, **options)
        self.addCleanup(run.close)
        return run

    def assert_cycle_seen(self, run: DropFileRun) -> None:
        if not run.caller.read_until(SLAM, 10.0):
            self.fail(f"the caller never saw a full cycle; exit {run.process.poll()}, "
                      f"error stream {run.process.stderr.read1() if run.process.poll() is not None else b''!r}")

    def check_connection_back_at_the_bbs(self, run: DropFileRun) -> None:
        run.bbs.sendall(b"Back at the BBS\r\n")
        self.assertTrue(run.caller.read_until(b"Back at the BBS", 3.0), "the caller hears the BBS")
        run.caller.send(b"Menu choice")
        self.assertIn(b"Menu choice", receive_until(run.bbs, b"Menu choice", 3.0), "the BBS hears the caller")

    def check_remote_call(self, run: DropFileRun, telnet: bool = False) -> None:
        terminal = terminal_for("ansi")
        run.caller.terminal = terminal
        self.assert_cycle_seen(run)
        assert_screens_agree(run, terminal, colours=True)
        if not telnet:
            self.assertNotIn(b"\xff", bytes(run.caller.received), "no Telnet bytes reach the caller")
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)
        self.check_connection_back_at_the_bbs(run)

    def check_local_call(self, run: DropFileRun) -> None:
        screen = run.wait_for_screen(lambda s: SLAM in s.dump().encode("cp437"), 10.0)
        self.assertIn(b"0 Bps", screen.dump().encode("cp437"))
        self.assertEqual(run.caller.read_for(0.2), b"", "nothing goes to the socket")
        run.press_local(b"x")
        self.assertEqual(run.wait(), 0, run.err)
        self.check_connection_back_at_the_bbs(run)

    def check_pseudo_terminal_call(self, run: DropFileRun) -> None:
        """The caller on a pseudo-terminal in its line mode with echo on:
        the screens agree, a key reaches the door alone and is not echoed,
        the terminal's settings are back afterwards. `status_line` keeps
        the local screen's status line, which must never reach the caller."""
        before = run.terminal_settings
        self.assertTrue(before[3] & termios.ECHO and before[3] & termios.ICANON, "line mode, echo on")
        terminal = terminal_for("ansi")
        run.caller.terminal = terminal
        self.assert_cycle_seen(run)
        assert_screens_agree(run, terminal, colours=True)
        self.status_line = run.screen().row_text(24).strip()
        # One key, without a line end, reaches the door (which it ends)
        # and is not echoed back.
        seen = len(run.caller.received)
        run.caller.send(b"q")
        self.assertEqual(run.wait(), 0, run.err)
        self.assertNotIn(b"q", bytes(run.caller.received[seen:]), "the key is not echoed")
        self.assertEqual(termios.tcgetattr(run.terminal), before, "the terminal's settings are back")
