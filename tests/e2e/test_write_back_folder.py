"""A node folder that cannot take the drop file written back (a read-only
mount) is told to the sysop at start, on the error stream and in the
system log, and the caller's call goes on."""

import os
import subprocess
import unittest

from harness import DoorRun, E2ETest

SAID = b"the drop file cannot be written back: read-only file system"

# Runs the door ("$@") with the node folder ($1) mounted read-only in a
# mount namespace of its own, which nothing outside the run sees.
READ_ONLY_NODE = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && shift && exec "$@"'


def read_only_mounts_work() -> str:
    """Empty when this machine lets a test mount a folder read-only in a
    namespace of its own; otherwise why not."""
    try:
        probe = subprocess.run(["unshare", "-m", "sh", "-c", READ_ONLY_NODE, "sh", "/", "true"],
                               capture_output=True, timeout=5)
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"unshare cannot be run: {e}"
    return "" if probe.returncode == 0 else "no read-only bind mount here: " + probe.stderr.decode(errors="replace")


class WriteBackFolderTest(E2ETest):
    def test_a_read_only_node_folder_is_told_at_start_and_the_call_goes_on(self):
        why_not = read_only_mounts_work()
        if why_not:
            self.skipTest(why_not)
        system = self.make_system("--headline", "Read-only node", "--pause", "30")
        prefix = ("unshare", "-m", "sh", "-c", READ_ONLY_NODE, "sh", system.node_dir)
        run = DoorRun(system, prefix=prefix)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        # The log line is there while the caller is still in the door.
        run.wait_for_screen(lambda s: b"Read-only node" in s.dump().encode("cp437"))
        self.assertIn(SAID, system.read("RA", "RA.LOG"))
        run.press(b"x")
        self.assertEqual(run.wait(), 0, run.err)
        self.assertRegex(run.err, rb"(?m)^quibo: " + SAID + rb" \(" + os.fsencode(system.node_dir) +
                         rb" cannot take a new file\)$")

    def test_a_writable_node_folder_says_nothing(self):
        system = self.make_system("--headline", "Writable node", "--pause", "30")
        run = DoorRun(system)
        run.wait_for_screen(lambda s: b"Writable node" in s.dump().encode("cp437"))
        run.press(b"x")
        self.assertEqual(run.wait(), 0, run.err)
        self.assertNotIn(b"cannot be written back", run.err)
        # The test at start leaves nothing behind: only the door's node lock is new.
        self.assertEqual(sorted(os.listdir(system.node_dir)), ["DORINFO1.DEF", "EXITINFO.BBS", "NODELOCK.TIV"])


if __name__ == "__main__":
    unittest.main()
