"""Paths in the BBS's files that try to climb out of drive C with "..":
CONFIG.RA's log file, system path, text-file and info-file directories,
and LANGUAGE.RA's language file and text path, written as drive paths and
as paths relative to the node's directory. Drive C is one folder of a
scratch tree whose other folders hold bait for each path. The door must
create nothing and open nothing outside drive C, and show that it took the
path within the drive instead."""

import os
import re
import shutil
import struct
import tempfile
import unittest

from harness import DoorRun, E2ETest, SampleSystem

# Text fields (offset, size): a length byte, then the characters.
TEXT_FILES_DIR = (812, 183)
INFO_FILES_DIR = (995, 61)
SYSTEM_PATH = (1056, 256)
LOG_FILE = (1410, 61)
RAL_FILE = (22, 61)  # of a LANGUAGE.RA record
TEXT_PATH = (144, 61)
LANGUAGE_NUMBER = 1156  # of EXITINFO.BBS
DOOR_TIME_LENGTH = 1307
USER_RECORD_SIZE = 1016

SLAM = b"SLaM   eNTeR"
# The door's screen: the message count from MsgInfo.Bbs and the user count
# from Users.Bbs, both in the info-file directory (Ctrl-K D and Ctrl-K H).
COUNTS_SCREEN = b"MSGS[\x0bD] USERS[\x0bH]\r\n"
COUNTS_WITHIN = b"MSGS[0] USERS[0]"  # drive C holds neither file
STRACE = shutil.which("strace")

CASES = [
    # name, single node (drop files in the system directory), CONFIG.RA, LANGUAGE.RA
    ("drive paths", False,
     {LOG_FILE: "C:\\..\\..\\..\\..\\{log}",
      SYSTEM_PATH: "C:/..\\..\\RA/",
      TEXT_FILES_DIR: "C:..\\TXT\\",
      INFO_FILES_DIR: "C:\\RA\\..\\..\\"},
     {RAL_FILE: "C:\\..\\..\\..\\..\\..\\etc\\passwd",
      TEXT_PATH: "C:\\..\\LANGTXT\\"}),
    ("relative paths", True,
     {LOG_FILE: "..\\..\\..\\..\\{log}",
      SYSTEM_PATH: "..\\..\\..\\RA\\",
      TEXT_FILES_DIR: "..\\..\\..\\TXT\\",
      INFO_FILES_DIR: "..\\..\\..\\"},
     {RAL_FILE: "..\\..\\..\\..\\..\\etc\\passwd",
      TEXT_PATH: "..\\.\\..\\..\\LANGTXT\\"}),
]


def set_text(data: bytearray, field, text: str) -> None:
    offset, size = field
    raw = text.encode("cp437")
    assert len(raw) < size, text
    data[offset:offset + size] = bytes([len(raw)]) + raw + bytes(size - 1 - len(raw))


def patch(system: SampleSystem, fields: dict, *parts: str) -> None:
    data = bytearray(system.read(*parts))
    for field, text in fields.items():
        set_text(data, field, text)
    system.write(bytes(data), *parts)


def listing(top: str) -> dict:
    """Every entry under `top` with its kind and, for files, its bytes."""
    found = {}
    for directory, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(directory, name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    found[path] = f.read()
            else:
                found[path] = os.lstat(path).st_mode
    return found


def lay_bait(tree: str, drive: str) -> None:
    """What each path would reach if ".." climbed out of drive C."""
    def put(data: bytes, *parts: str):
        path = os.path.join(tree, *parts)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, 0o444)

    for name in ("LANGUAGE.RA", "ENGLISH.RAL", "MODEM.RA", "EXITINFO.BBS", "DORINFO1.DEF"):
        for source in (os.path.join(drive, "RA", "NODE1", name), os.path.join(drive, "RA", name)):
            if os.path.exists(source):
                with open(source, "rb") as f:
                    put(f.read(), "RA", name)
                break
    put(b"ESCAPED TO THE TEXT-FILE DIRECTORY\r\n", "TXT", "QUIBO.ANS")
    put(b"ESCAPED TO THE LANGUAGE TEXT PATH\r\n", "LANGTXT", "QUIBO.ANS")
    put(struct.pack("<HHH", 4321, 4322, 4323), "MSGINFO.BBS")
    put(bytes(7 * USER_RECORD_SIZE), "USERS.BBS")


def opened_paths(trace: str, cwd: str) -> list:
    """Every path the traced door tried to open, made absolute."""
    paths = []
    with open(trace, errors="replace") as f:
        for line in f:
            match = re.search(r'\bopen(?:at)?\((?:AT_FDCWD, )?"((?:[^"\\]|\\.)*)"', line)
            if match:
                paths.append(os.path.normpath(os.path.join(cwd, match.group(1))))
    return paths


class PathEscapeTest(E2ETest):
    def start(self, single_node: bool, config: dict, language: dict, log: str):
        """A fresh tree for each case, drive C a folder in it."""
        self.tree = tempfile.mkdtemp(prefix="quibo-escape-")
        self.addCleanup(shutil.rmtree, self.tree, ignore_errors=True)
        drive = os.path.join(self.tree, "c")
        options = ["--pause", "10"] + (["--single-node"] if single_node else [])
        system = SampleSystem(*options, root=drive)
        lay_bait(self.tree, drive)
        patch(system, {field: text.format(log=log) for field, text in config.items()}, "RA", "CONFIG.RA")
        patch(system, language, "RA", "LANGUAGE.RA")
        # The door's own screens give way to the one in the text-file directory.
        system.remove("DOORS", "QUIBO", "QUIBO.ANS")
        system.remove("DOORS", "QUIBO", "QUIBO.ASC")
        os.makedirs(system.path("TXT"))
        system.write(COUNTS_SCREEN, "TXT", "QUIBO.ANS")
        return system

    def test_dot_dot_never_leaves_drive_c(self):
        for number, (name, single_node, config, language) in enumerate(CASES):
            with self.subTest(name):
                log = f"ESC{os.getpid() % 10000:04d}{number}.LOG"
                system = self.start(single_node, config, language, log)
                climbed_to = ("/", os.path.dirname(self.tree), self.tree)
                for directory in climbed_to:  # a door that did climb leaves nothing behind
                    self.addCleanup(lambda p=os.path.join(directory, log): os.path.exists(p) and os.remove(p))
                drop = system.path("RA", "EXITINFO.BBS") if single_node else system.path("RA", "NODE1", "EXITINFO.BBS")
                before = listing(self.tree)
                trace = os.path.join(tempfile.mkdtemp(prefix="quibo-trace-"), "opens")
                self.addCleanup(shutil.rmtree, os.path.dirname(trace), ignore_errors=True)
                prefix = (STRACE, "-f", "-qq", "-e", "trace=open,openat,creat", "-o", trace) if STRACE else ()
                settings = {}
                if STRACE:
                    # A sanitizer build cannot check for leaks under a tracer;
                    # the other tests do that.
                    asan = os.environ.get("ASAN_OPTIONS", "")
                    settings["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"

                run = DoorRun(system, prefix=prefix, **settings)
                self.addCleanup(lambda r=run: r.process.poll() is None and r.process.kill())
                screen = run.wait_for_screen(lambda s: SLAM in s.dump().encode("cp437"), timeout=10)
                run.press(b"x")
                self.assertEqual(run.wait(), 0, run.err)

                # Each path was taken within drive C, where its file is not.
                self.assertIn(COUNTS_WITHIN, screen.dump().encode("cp437"))
                self.assertIn(b"WARNING: Unable to open any .RAL file.", system.read(log))
                with open(drop, "rb") as f:
                    after_drop = f.read()
                self.assertEqual(after_drop[DOOR_TIME_LENGTH], 5, "the drop file went back")
                self.assertEqual(after_drop[LANGUAGE_NUMBER], 0, "the built-in texts stood in")

                after = listing(self.tree)
                outside = {path: kind for path, kind in after.items() if not path.startswith(system.root + os.sep)}
                self.assertEqual(outside, {p: k for p, k in before.items() if not p.startswith(system.root + os.sep)},
                                 "nothing created or changed outside drive C")
                for directory in climbed_to:
                    self.assertFalse(os.path.exists(os.path.join(directory, log)), directory)
                if STRACE:
                    opened = opened_paths(trace, system.node_dir)
                    self.assertGreater(len(opened), 10, "the trace holds the door's opens")
                    self.assertEqual([path for path in opened if self.escapes(path, system.root, log)], [],
                                     "opened outside drive C")

    def escapes(self, path: str, drive: str, log: str) -> bool:
        if path == drive or path.startswith(drive + os.sep):
            return False
        return path == "/etc/passwd" or os.path.basename(path) == log or path.startswith(self.tree + os.sep)


if __name__ == "__main__":
    unittest.main()
