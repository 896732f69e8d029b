"""The node's files for the other nodes, on the real binary with a remote
ANSI caller whose screen pyte paints: a message another node left for this
one is shown on the first screen and removed, its codes may colour and
insert data but not run, show or hang up anything, a message left while
one is on the screen is not lost, and the user-does line is there while
the door runs and gone after every ending."""

import os
import signal
import subprocess
import time
import unittest

from caller import (CALLER_ROWS, SLAM, AnsiTerminal, RemoteDoorRun, WatchedCaller, assert_screens_agree,
                    rows_text)
from harness import E2ETest

QUICK_DOOR = ("--remote", "--ansi", "--headline", "In?", "--pause", "30", "--first", "Yes", "--second", "No")
USER_DOES_LINE = b"Using a door created with TIVA v3.00\r\n"
CTRL_A, CTRL_F, CTRL_K, CTRL_X, ESC = "\x01", "\x06", "\x0b", "\x18", "\x1b"


class NodeFilesTest(E2ETest):
    def start(self, *options: str) -> RemoteDoorRun:
        system = self.make_system(*QUICK_DOOR, *options)
        return self.run_door(system)

    def run_door(self, system) -> RemoteDoorRun:
        run = RemoteDoorRun(system, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off")
        self.addCleanup(run.close)
        run.caller.terminal = AnsiTerminal()
        return run

    def caller_rows(self, run: RemoteDoorRun) -> str:
        return rows_text(run.caller.terminal.cells(CALLER_ROWS))

    def wait_for_caller_screen(self, run: RemoteDoorRun, text: str, timeout: float = 10.0) -> str:
        """Reads until the caller's painted screen shows `text`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rows = self.caller_rows(run)
            if text in rows:
                return rows
            if run.caller.closed_by_peer or run.process.poll() is not None:
                break
            run.caller.read_for(0.05)
        self.fail(f"the caller's screen never showed {text!r} (exit {run.process.poll()}):\n"
                  + self.caller_rows(run))

    def see_cycle(self, run: RemoteDoorRun, start: int = 0) -> None:
        if not run.caller.read_until(SLAM, timeout=15, start=start):
            self.fail(f"the caller never saw the door; exit {run.process.poll()}")

    def end_by_key(self, run: RemoteDoorRun) -> None:
        run.caller.send(b"x")
        self.assertEqual(run.wait(), 0, run.err)

    def cell_at(self, run: RemoteDoorRun, text: str):
        """The caller's cell where `text` begins."""
        cells = run.caller.terminal.cells(CALLER_ROWS)
        for row in cells:
            line = "".join(c.char for c in row)
            column = line.find(text)
            if column >= 0:
                return row[column]
        self.fail(f"{text!r} is not on the caller's screen:\n" + self.caller_rows(run))


class NodeMessageTest(NodeFilesTest):
    def test_a_message_left_before_the_start_is_shown_and_removed(self):
        run = self.start("--node-message", "1:Hello Joe, this is node 2." + CTRL_A + "\r\n",
                         "--node-message", "2:Not for you\r\n")
        self.wait_for_caller_screen(run, "Hello Joe, this is node 2.")
        self.assertFalse(os.path.exists(run.system.path("RA", "NODE1.RA")), "taken before it is shown")
        run.caller.send(b"\r")
        start = len(run.caller.received)
        self.see_cycle(run, start)
        self.assertNotIn(b"Hello Joe", bytes(run.caller.received[start:]), "shown once")
        self.end_by_key(run)
        self.assertEqual(run.system.read("RA", "NODE2.RA"), b"Not for you\r\n", "another node's message stays")

    def test_a_message_in_the_node_files_directory(self):
        run = self.start("--node-files-dir", "--node-message", "1:From the node files directory" + CTRL_A)
        self.wait_for_caller_screen(run, "From the node files directory")
        self.assertFalse(os.path.exists(run.system.path("RA", "NODES", "NODE1.RA")))
        run.caller.send(b"\r")
        self.see_cycle(run)
        self.end_by_key(run)

    def test_a_messages_colours_and_data_show_but_its_commands_files_and_hang_up_do_not_act(self):
        system = self.make_system(*QUICK_DOOR, "--command-codes")
        marker = system.path("ran")
        secret = b"TOP SECRET DISPLAY FILE\r\n"
        for folder in (("DOORS", "QUIBO"), ("RA", "TXT"), ("RA", "NODE1")):
            system.write(secret, *folder, "SECRET.ASC")
        lines = [
            ESC + "[1;31mRed alert" + ESC + "[0m",
            "Caller " + CTRL_F + "A on node " + CTRL_K + "W",
            "`F14:Yellow`A7: and grey",
            "File <" + CTRL_K + "!SECRET|>",
            "Hang-up <" + CTRL_K + "X>",
            "Command <" + CTRL_X + "touch " + marker + "|>",
            "Waiting for Enter" + CTRL_A,
        ]
        message = "\r\n".join(lines) + "\r\n"
        system.write(message.encode("cp437"), "RA", "NODE1.RA")
        run = self.run_door(system)
        rows = self.wait_for_caller_screen(run, "Waiting for Enter")
        for shown in ("Red alert", "Caller Joe Caller on node 01", "Yellow and grey", "File <>", "Hang-up <>",
                      "Command <>"):
            self.assertIn(shown, rows)
        red = self.cell_at(run, "Red alert")
        self.assertEqual((red.fg, red.bold), (4, True), red.describe())
        yellow = self.cell_at(run, "Yellow")
        self.assertEqual((yellow.fg, yellow.bold), (6, True), yellow.describe())
        grey = self.cell_at(run, "and grey")
        self.assertEqual((grey.fg, grey.bold), (7, False), grey.describe())
        assert_screens_agree(run, run.caller.terminal, colours=True, looks=1)

        run.caller.send(b"\r")
        self.see_cycle(run)
        self.assertNotIn(b"TOP SECRET", bytes(run.caller.received))
        self.assertNotIn(b"TOP SECRET", run.screen().dump().encode("cp437"))
        self.assertFalse(run.caller.closed_by_peer, "the line was not hung up")
        self.assertFalse(os.path.exists(marker), "no command ran")
        self.end_by_key(run)
        log_path = system.path("RA", "RA.LOG")
        self.assertFalse(os.path.exists(log_path) and b"Carrier lost" in system.read("RA", "RA.LOG"))

    def test_a_message_left_while_one_is_shown_is_shown_next(self):
        run = self.start("--node-message", "1:First message" + CTRL_A + "\r\n")
        self.wait_for_caller_screen(run, "First message")
        path = run.system.path("RA", "NODE1.RA")
        # Another node appends its message the way a BBS does: to the end
        # of the file, creating it when it is not there.
        subprocess.run(["/bin/sh", "-c", 'printf "Second message\\001\\r\\n" >> "$1"', "sh", path], check=True)
        run.caller.send(b"\r")
        self.wait_for_caller_screen(run, "Second message")
        self.assertFalse(os.path.exists(path))
        run.caller.send(b"\r")
        self.see_cycle(run)
        self.end_by_key(run)


def hang_up(run: RemoteDoorRun) -> None:
    run.caller.hang_up()


def terminate(run: RemoteDoorRun) -> None:
    run.process.send_signal(signal.SIGTERM)


class UserDoesTest(NodeFilesTest):
    def check_line_while_running_and_gone_after(self, end, *options: str, folder=("RA",)) -> None:
        run = self.start(*options)
        self.see_cycle(run)
        path = run.system.path(*folder, "UserDoes.1")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), USER_DOES_LINE)
        end(run)
        self.assertEqual(run.wait(), 0, run.err)
        self.assertFalse(os.path.exists(path))

    def test_the_line_is_there_while_the_door_runs_and_gone_after_each_ending(self):
        endings = [("key", lambda run: run.caller.send(b"x")), ("carrier lost", hang_up), ("SIGTERM", terminate)]
        for name, end in endings:
            with self.subTest(name):
                self.check_line_while_running_and_gone_after(end)

    def test_in_the_node_files_directory(self):
        self.check_line_while_running_and_gone_after(lambda run: run.caller.send(b"x"), "--node-files-dir",
                                                     folder=("RA", "NODES"))

    def test_a_run_time_error_still_removes_the_line(self):
        # A message holds the door at its first screen, after the line was
        # written; the control file is taken away meanwhile.
        run = self.start("--node-message", "1:Hold on" + CTRL_A)
        self.wait_for_caller_screen(run, "Hold on")
        path = run.system.path("RA", "UserDoes.1")
        self.assertEqual(run.system.read("RA", "UserDoes.1"), USER_DOES_LINE)
        run.system.remove("DOORS", "QUIBO", "quibo.ctl")
        run.caller.send(b"\r")
        self.assertEqual(run.wait(), 2, run.err)
        self.assertFalse(os.path.exists(path))
        self.assertRegex(run.system.read("RA", "RA.LOG"), rb"Runtime error 2 at ")

    def test_a_single_node_system_writes_no_line(self):
        run = self.start("--single-node")
        self.see_cycle(run)
        self.assertFalse(os.path.exists(run.system.path("RA", "UserDoes.1")))
        self.end_by_key(run)


if __name__ == "__main__":
    unittest.main()
