"""What a sysop's machine can do to a door, on the real binaries: a disk
that fills up, an empty drop file, a second door started on a busy node, a
first door that was killed, a door whose own code throws. For each: the
exit code, the message (error stream, log, local screen), the drop file's
bytes and the node files.

The full disk is a small tmpfs mounted over the node directory (tests run
as root here and in CI; without the right to mount, those cases are
skipped and say so)."""

import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

from dropfiles import door32_lines, door_sys_lines, strip_remote_access
from harness import BUILD_DIR, DoorRun, E2ETest, VideoScreen, run_to_end

FAILING_DOOR = os.path.join(BUILD_DIR, "tiva-failing-door")
MINUTES_LEFT = 1293
DOOR_TIME = slice(1307, 1313)
SLAM = b"SLaM   eNTeR"
LOCK_NAME = "NODELOCK.TIV"
QUICK = ("--pause", "30")


def animated(screen: VideoScreen) -> bool:
    return screen.text(36, 6, len(SLAM)) == SLAM


def shows(text: bytes):
    return lambda screen: any(text in screen.row_text(row) for row in range(1, 26))


def read_bytes(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


def u16(data: bytes, offset: int) -> int:
    return struct.unpack_from("<H", data, offset)[0]


def fill_up(directory: str) -> None:
    """Writes a filler file until the file system has no room left."""
    chunk = b"\0" * 65536
    with open(os.path.join(directory, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(chunk)
        except OSError:
            pass
        for size in (4096, 512, 1):
            try:
                while True:
                    f.write(chunk[:size])
            except OSError:
                pass


class NothingLostTest(E2ETest):
    def log(self, system) -> bytes:
        path = system.path("RA", "RA.LOG")
        return read_bytes(path) if os.path.exists(path) else b""

    def user_does(self, system) -> str:
        return system.path("RA", "UserDoes.1")

    def mount_small_disk(self, directory: str) -> None:
        """Puts `directory` (its files kept) on a tmpfs of its own, for the
        test's length."""
        saved = tempfile.mkdtemp(prefix="quibo-e2e-saved-")
        self.addCleanup(shutil.rmtree, saved, True)
        for name in os.listdir(directory):
            shutil.move(os.path.join(directory, name), saved)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs", directory],
                                 stderr=subprocess.PIPE)
        if mounted.returncode != 0:
            self.skipTest("a tmpfs cannot be mounted here: " + mounted.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, ["umount", "-l", directory], stderr=subprocess.DEVNULL)
        for name in os.listdir(saved):
            shutil.move(os.path.join(saved, name), directory)

    # A full disk during the write-back.

    def test_a_full_disk_leaves_exit_info_as_the_bbs_wrote_it(self):
        system = self.make_system(*QUICK)
        self.mount_small_disk(system.node_dir)
        drop = os.path.join(system.node_dir, "EXITINFO.BBS")
        before = read_bytes(drop)
        fill_up(system.node_dir)
        run = DoorRun(system)
        run.wait_for_screen(animated)
        run.press(b" ")
        self.assertEqual(run.wait(), 101, run.err)
        cause = b"EXITINFO.BBS was not written back: no space left on device; the BBS keeps the caller's record as it was"
        self.assertIn(cause, run.err)
        self.assertIn(cause, self.log(system))
        self.assertIn("was not written back: no space", run.screen().dump().replace("\n", ""),
                      "shown on the local screen")
        self.assertEqual(read_bytes(drop), before, "byte for byte as it was")
        self.assertNotIn("EXITINFO.BBS.new", os.listdir(system.node_dir))
        self.assertFalse(os.path.exists(self.user_does(system)), "the user-does file is taken back")

    def test_a_full_disk_everywhere_tells_every_lost_line_and_node_file(self):
        system = self.make_system(*QUICK, "--node-files-dir")
        self.mount_small_disk(system.node_dir)
        # The log and the node files are on the full disk too.
        os.makedirs(os.path.join(system.node_dir, "NODES"))
        shutil.rmtree(system.path("RA", "NODES"))
        os.symlink(os.path.join(system.node_dir, "NODES"), system.path("RA", "NODES"))
        open(os.path.join(system.node_dir, "RA.LOG"), "wb").close()
        os.symlink(os.path.join(system.node_dir, "RA.LOG"), system.path("RA", "RA.LOG"))
        drop = os.path.join(system.node_dir, "EXITINFO.BBS")
        before = read_bytes(drop)
        fill_up(system.node_dir)
        run = DoorRun(system)
        run.wait_for_screen(animated)
        run.process.send_signal(signal.SIGTERM)  # logs "Carrier lost."
        self.assertEqual(run.wait(), 101, run.err)
        self.assertEqual(read_bytes(drop), before)
        err = run.err.decode(errors="replace")
        self.assertIn("cannot be written (no space left on device); this line was not written: > ", err)
        self.assertIn("RA01 Carrier lost.", err)
        told = [line for line in err.splitlines()
                if "UserDoes.1 cannot be written (no space left on device)" in line and "system log" not in line]
        self.assertEqual(len(told), 1, err)
        self.assertFalse(os.path.exists(os.path.join(system.node_dir, "NODES", "UserDoes.1")),
                         "no empty user-does file")
        self.assertEqual(os.path.getsize(os.path.join(system.node_dir, "RA.LOG")), 0)

    def test_a_full_disk_leaves_door_sys_as_the_bbs_wrote_it(self):
        system = self.make_system(*QUICK)
        strip_remote_access(system)
        self.mount_small_disk(system.node_dir)
        drop = os.path.join(system.node_dir, "DOOR.SYS")
        with open(drop, "wb") as f:
            f.write("".join(line + "\r\n" for line in door_sys_lines(port="COM0:")).encode())
        before = read_bytes(drop)
        fill_up(system.node_dir)
        run = DoorRun(system, TIVA_SCROLL_LOCK="off")
        run.wait_for_screen(animated)
        run.press(b" ")
        self.assertEqual(run.wait(), 0, run.err)
        self.assertIn(b"DOOR.SYS was not written back: no space left on device; the BBS keeps the file as it was",
                      run.err)
        self.assertEqual(read_bytes(drop), before)
        self.assertNotIn("DOOR.SYS.new", os.listdir(system.node_dir))

    # Empty drop files.

    def test_an_empty_exit_info_is_no_drop_file(self):
        system = self.make_system(*QUICK)
        system.write(b"", "RA", "NODE1", "EXITINFO.BBS")
        code, run = run_to_end(system)
        self.assertEqual(code, 0)
        self.assertIn(b"EXITINFO.BBS is empty (0 bytes), so there is no caller to run the door for", run.err)
        self.assertIn(b"EXITINFO.BBS is empty (0 bytes)", self.log(system))
        self.assertTrue(shows(b"EXITINFO.BBS is empty, halting !")(run.screen()), run.screen().dump())
        self.assertEqual(system.read("RA", "NODE1", "EXITINFO.BBS"), b"", "left as it is")
        self.assertFalse(os.path.exists(self.user_does(system)))

    def test_an_empty_door32_or_door_sys_is_no_drop_file(self):
        for name in ("DOOR32.SYS", "DOOR.SYS"):
            with self.subTest(name=name):
                system = self.make_system(*QUICK)
                strip_remote_access(system)
                drop = os.path.join(system.node_dir, name)
                open(drop, "wb").close()
                code, run = run_to_end(system)
                self.assertEqual(code, 0)
                self.assertIn(name.encode() + b" is empty (0 bytes), so it names no caller", run.err)
                self.assertTrue(shows(name.encode() + b" is not a usable drop file")(run.screen()))
                self.assertEqual(os.path.getsize(drop), 0)
                self.assertEqual(os.listdir(system.node_dir), [name], "nothing else is written")

    # One door per node.

    def test_a_second_door_on_a_busy_node_touches_nothing(self):
        system = self.make_system(*QUICK)
        first = DoorRun(system)
        self.addCleanup(lambda: first.process.poll() is None and first.process.kill())
        first.wait_for_screen(animated)
        drop = system.path("RA", "NODE1", "EXITINFO.BBS")
        before = read_bytes(drop)
        user_does = read_bytes(self.user_does(system))
        since = time.strftime("%H:")

        second_video = system.path("video2.bin")
        code, second = run_to_end(system, TIVA_VIDEO=second_video)
        self.assertEqual(code, 0)
        message = f"node 1 is in use by process {first.process.pid} since {since}".encode()
        self.assertIn(message, second.err)
        self.assertIn(message, self.log(system))
        with open(second_video, "rb") as f:
            screen = VideoScreen(f.read())
        self.assertTrue(shows(f"Node 1 is in use by process {first.process.pid}".encode())(screen), screen.dump())
        self.assertEqual(read_bytes(drop), before, "no write-back")
        self.assertEqual(read_bytes(self.user_does(system)), user_does, "the first door's line stays")

        first.press(b" ")
        self.assertEqual(first.wait(), 0)
        after = read_bytes(drop)
        self.assertNotEqual(after, before, "the first door's write-back")
        self.assertFalse(os.path.exists(self.user_does(system)))
        with open(system.path("RA", "NODE1", LOCK_NAME), "rb") as f:
            self.assertEqual(f.read().strip(), b"", "the lock file names no holder once the door has ended")

    def test_a_killed_door_leaves_no_lock_behind(self):
        system = self.make_system(*QUICK)
        first = DoorRun(system)
        first.wait_for_screen(animated)
        first.process.kill()
        first.process.wait()
        with open(system.path("RA", "NODE1", LOCK_NAME), "rb") as f:
            self.assertTrue(f.read().startswith(str(first.process.pid).encode() + b" "), "its text stays")
        os.remove(system.video)

        second = DoorRun(system)
        second.wait_for_screen(animated)
        second.press(b" ")
        self.assertEqual(second.wait(), 0, second.err)
        self.assertNotIn(b"in use", second.err)
        drop = system.read("RA", "NODE1", "EXITINFO.BBS")
        self.assertEqual(drop[DOOR_TIME][0], 5, "written back")
        self.assertFalse(os.path.exists(self.user_does(system)))

    # Door code that fails.

    def run_failing_door(self, how: str):
        system = self.make_system(*QUICK)
        run = subprocess.run([FAILING_DOOR], cwd=system.node_dir, env=system.environment(TIVA_TEST_FAILURE=how),
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        return system, run

    def test_a_door_that_throws_hands_the_caller_back(self):
        system, run = self.run_failing_door("throw")
        self.assertEqual(run.returncode, 217, run.stderr)
        self.assertIn(b"failing-door: the door failed: the score table is broken", run.stderr)
        self.assertIn(b"RA01 the door failed: the score table is broken\r\n", self.log(system))
        drop = system.read("RA", "NODE1", "EXITINFO.BBS")
        self.assertEqual(u16(drop, MINUTES_LEFT), 7, "the drop file is written back")
        self.assertFalse(os.path.exists(self.user_does(system)), "the user-does file is taken back")

    def test_an_ending_the_door_swallows_still_ends_it(self):
        system, run = self.run_failing_door("swallow")
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertNotIn(b"the door failed", run.stderr)
        self.assertNotIn(b"went on", run.stderr)
        drop = system.read("RA", "NODE1", "EXITINFO.BBS")
        self.assertEqual(u16(drop, MINUTES_LEFT), 7)
        self.assertFalse(os.path.exists(self.user_does(system)))


if __name__ == "__main__":
    unittest.main()
