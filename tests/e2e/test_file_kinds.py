"""Something other than a file where the door expects one: a FIFO, a
directory, a Unix socket or a loop of symbolic links in place of each file
the door reads. The door never waits on it: it ends as that file's failure
says, or goes on without it, and the drop file goes back whenever it was
read. Cases run side by side, so the whole table takes seconds."""

import os
import signal
import socket
import stat
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import DoorRun, E2ETest, SampleSystem

SLAM = b"SLaM   eNTeR"
DOOR_TIME = slice(1307, 1313)
STATUS_PAGE = 2263
END_WITHIN = 5.0  # seconds: a door that ends by itself does so at once


def make_fifo(path):
    os.mkfifo(path)


def make_directory(path):
    os.mkdir(path)


def make_socket(path):
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)  # the socket file stays after the listener is closed
    listener.close()


def make_link_loop(path):
    os.symlink(os.path.basename(path), path)


KINDS = {
    "FIFO": (make_fifo, stat.S_ISFIFO),
    "directory": (make_directory, stat.S_ISDIR),
    "socket": (make_socket, stat.S_ISSOCK),
    "symlink loop": (make_link_loop, stat.S_ISLNK),
}


class Ending:
    """How the door ends when the file is refused."""

    def __init__(self, goes_on=False, code=0, code_for_loop=None, drop_file_read=True, screen=None, log=None,
                 drop_file_changes=None):
        self.goes_on = goes_on  # it runs on without the file until a key ends it
        self.code = code
        # A loop of links leads nowhere: "path not found" rather than "access denied".
        self.code_for_loop = code if code_for_loop is None else code_for_loop
        self.drop_file_read = drop_file_read
        self.screen = screen  # shown on the local screen at the end
        self.log = log  # written to the system log
        # Bytes of the drop file that the ending sets, by offset.
        self.drop_file_changes = drop_file_changes or {}


LANGUAGE_NUMBER = 1156

GOES_ON = Ending(goes_on=True)
# Without a language file the built-in texts stand in, as language 0.
NO_RAL = Ending(goes_on=True, log=b"WARNING: Unable to open any .RAL file.", drop_file_changes={LANGUAGE_NUMBER: 0})

FILES = [
    # file, where it lies, how the door ends without it
    ("EXITINFO.BBS", ("RA", "NODE1", "EXITINFO.BBS"),
     Ending(drop_file_read=False, screen=b"\xfe Error opening EXITINFO.BBS! (READ)")),
    ("DORINFO1.DEF", ("RA", "NODE1", "DORINFO1.DEF"), GOES_ON),
    ("CONFIG.RA", ("RA", "CONFIG.RA"),
     Ending(drop_file_read=False, screen=b"\xfe No BBS system detected, halting !")),
    ("MODEM.RA", ("RA", "MODEM.RA"), GOES_ON),
    ("quibo.ctl", ("DOORS", "QUIBO", "quibo.ctl"),
     Ending(code=5, code_for_loop=3, log=b"Runtime error ")),
    # An ANSI caller is shown the plain screen when the ANSI one is refused.
    ("QUIBO.ANS", ("DOORS", "QUIBO", "QUIBO.ANS"), Ending(goes_on=True, screen=b"+-----")),
    ("QUIBO.ASC", ("DOORS", "QUIBO", "QUIBO.ASC"), GOES_ON),
    ("PageStat.RA", ("RA", "PageStat.RA"), GOES_ON),
    ("LANGUAGE.RA", ("RA", "LANGUAGE.RA"), NO_RAL),
    ("ENGLISH.RAL", ("RA", "ENGLISH.RAL"), NO_RAL),
]


def animated(screen):
    return SLAM in screen.dump().encode("cp437")


class Outcome:
    """What one run showed, gathered in a worker thread and checked after."""

    def __init__(self):
        self.error = None
        self.code = None
        self.seconds = None
        self.ended_alone = False
        self.screen = b""
        self.log = b""
        self.before = b""
        self.after = b""
        self.left_in_place = False


def replace_file(system, parts, kind):
    path = system.path(*parts)
    if os.path.lexists(path):
        os.remove(path)
    KINDS[kind][0](path)
    return path


def still_in_place(path, kind):
    return KINDS[kind][1](os.lstat(path).st_mode)


def gather_end(run, system, outcome, started):
    outcome.code = run.process.returncode
    outcome.seconds = time.monotonic() - started
    if os.path.exists(system.video) and os.path.getsize(system.video) == 4000:
        outcome.screen = run.screen().dump().encode("cp437")
    log = system.path("RA", "RA.LOG")
    outcome.log = open(log, "rb").read() if os.path.exists(log) else b""
    drop = system.path("RA", "NODE1", "EXITINFO.BBS")
    if os.path.isfile(drop):
        outcome.after = system.read("RA", "NODE1", "EXITINFO.BBS")


class Case:
    """One door run with one file replaced, set up before any door starts:
    a door started while another thread still writes its copy of the
    program could not be run ("text file busy")."""

    def __init__(self, parts, kind, end):
        self.system = SampleSystem("--pause", "10")
        self.before = self.system.read("RA", "NODE1", "EXITINFO.BBS")
        self.kind = kind
        self.path = replace_file(self.system, parts, kind)
        self.end = end  # ends a door that goes on; returns when it did


def run_case(case):
    outcome = Outcome()
    system = case.system
    outcome.before = case.before
    try:
        started = time.monotonic()
        run = DoorRun(system)
        try:
            deadline = started + END_WITHIN
            while run.process.poll() is None and time.monotonic() < deadline:
                if os.path.exists(system.video) and os.path.getsize(system.video) == 4000 and animated(run.screen()):
                    break
                time.sleep(0.02)
            outcome.ended_alone = run.process.poll() is not None
            if not outcome.ended_alone:
                started = case.end(run)
            run.wait(timeout=3)
            gather_end(run, system, outcome, started)
        finally:
            if run.process.poll() is None:
                run.process.kill()
                run.process.wait()
        outcome.left_in_place = still_in_place(case.path, case.kind)
    except Exception as error:  # reported by the checking thread
        outcome.error = error
    finally:
        system.cleanup()
    return outcome


def end_with_a_key(run):
    run.press(b"x")
    return time.monotonic()


def end_with_sigterm(run):
    run.process.send_signal(signal.SIGTERM)
    return time.monotonic()


def run_all(settings):
    cases = [Case(*each) for each in settings]
    with ThreadPoolExecutor(max_workers=8) as pool:
        return list(pool.map(run_case, cases))


class FileKindsTest(E2ETest):
    def assert_written_back(self, outcome, changes):
        after = outcome.after
        before = bytearray(outcome.before)
        for offset, value in changes.items():
            before[offset] = value
        self.assertEqual(len(after), len(before), "the drop file went back")
        self.assertEqual(after[DOOR_TIME.start], 5, "DoorTime written")
        self.assertEqual(after[:DOOR_TIME.start], bytes(before[:DOOR_TIME.start]))
        self.assertEqual(after[DOOR_TIME.stop:STATUS_PAGE], bytes(before[DOOR_TIME.stop:STATUS_PAGE]))
        self.assertEqual(after[STATUS_PAGE], 8, "the door's own status page")
        self.assertEqual(after[STATUS_PAGE + 1:], bytes(before[STATUS_PAGE + 1:]))

    def test_each_file_replaced_by_each_kind(self):
        cases = [(name, kind, parts, ending) for name, parts, ending in FILES for kind in KINDS]
        outcomes = run_all([(parts, kind, end_with_a_key) for _, kind, parts, _ in cases])
        for (name, kind, _, ending), outcome in zip(cases, outcomes):
            with self.subTest(file=name, kind=kind):
                if outcome.error:
                    raise outcome.error
                self.assertEqual(outcome.ended_alone, not ending.goes_on,
                                 "went on until a key" if ending.goes_on else "ended by itself")
                self.assertLess(outcome.seconds, END_WITHIN)
                code = ending.code_for_loop if kind == "symlink loop" else ending.code
                self.assertEqual(outcome.code, code)
                if ending.goes_on:
                    self.assertIn(SLAM, outcome.screen, "the door ran")
                if ending.screen:
                    self.assertIn(ending.screen, outcome.screen)
                if ending.log:
                    self.assertIn(ending.log, outcome.log)
                if ending.drop_file_read:
                    self.assert_written_back(outcome, ending.drop_file_changes)
                elif name != "EXITINFO.BBS":
                    self.assertEqual(outcome.after, outcome.before, "drop file untouched")
                self.assertTrue(outcome.left_in_place, "nothing was put in the file's place")

    def test_sigterm_ends_a_door_with_a_fifo_in_place_of_a_file(self):
        # The files read after the drop file that the door can do without.
        cases = [(name, parts, ending) for name, parts, ending in FILES if ending.goes_on and name != "MODEM.RA"]
        outcomes = run_all([(parts, "FIFO", end_with_sigterm) for _, parts, _ in cases])
        for (name, _, ending), outcome in zip(cases, outcomes):
            with self.subTest(file=name):
                if outcome.error:
                    raise outcome.error
                self.assertFalse(outcome.ended_alone)
                self.assertEqual(outcome.code, 0)
                self.assertLess(outcome.seconds, 1.0, "ended within a second of SIGTERM")
                self.assertIn(b"Carrier lost.", outcome.log)
                self.assert_written_back(outcome, ending.drop_file_changes)


if __name__ == "__main__":
    unittest.main()
