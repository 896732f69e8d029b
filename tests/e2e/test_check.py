"""The sysop's pre-flight check, `quibo --check` with the words the BBS
will pass: one line per item, OK or the problem and its cause; exit 0 when
a caller could be served, 1 when not; nothing written anywhere."""

import os
import re
import socket
import subprocess
import unittest

from dropfiles import door32_lines, strip_remote_access
from harness import E2ETest, SampleSystem
from test_write_back_folder import READ_ONLY_NODE, read_only_mounts_work

ITEMS = ["node folder", "BBS type", "drop file", "write-back", "caller link", "language", "system log",
         "node files", "free space", "door file", "display file"]


def snapshot(root: str) -> dict:
    """Every file and folder under `root`, with its bytes and times."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            data = b""
            if os.path.isfile(path) and not os.path.islink(path) and name != "keys.fifo":
                with open(path, "rb") as f:
                    data = f.read()
            seen[os.path.relpath(path, root)] = (info.st_mtime_ns, info.st_size, data)
    return seen


class CheckTest(E2ETest):
    def check(self, system: SampleSystem, *words: str, cwd: str = None, prefix: tuple = (),
              stdin=subprocess.DEVNULL, **settings: str):
        """`quibo --check words` from the node folder: (exit code, lines, error stream)."""
        before = snapshot(system.root)
        env = system.environment(**settings)
        env.pop("TIVA_VIDEO")  # the check opens no screen
        result = subprocess.run([*prefix, os.path.join(system.door_dir, "quibo"), "--check", *words],
                                cwd=cwd or system.node_dir, env=env, stdin=stdin,
                                capture_output=True, timeout=10)
        self.assertEqual(snapshot(system.root), before, "nothing is written")
        return result.returncode, result.stdout.decode("cp437").splitlines(), result.stderr

    def assert_all_ok(self, lines: list) -> None:
        self.assertEqual([line.split(":")[0] for line in lines[:-1]], ITEMS, lines)
        for line in lines[:-1]:
            self.assertRegex(line, r"^[a-zA-Z -]+: OK: ", line)
        self.assertEqual(lines[-1], "A caller could be served.")

    def test_a_good_remote_access_set_up(self):
        system = self.make_system()
        code, lines, err = self.check(system)
        self.assertEqual(code, 0, lines)
        self.assert_all_ok(lines)
        self.assertIn("door file: OK: quibo.ctl found as " + os.path.join(system.door_dir, "quibo.ctl"), lines)
        self.assertEqual(err, b"")

    def test_a_good_door32_set_up_with_the_bbs_words(self):
        system = self.make_system("--remote")
        strip_remote_access(system)
        bbs, caller = socket.socketpair()  # the caller on standard input, as a BBS hands one over
        self.addCleanup(bbs.close)
        self.addCleanup(caller.close)
        with open(os.path.join(system.node_dir, "DOOR32.SYS"), "w") as f:
            f.write("\r\n".join(door32_lines(0, 0)) + "\r\n")
        code, lines, _ = self.check(system, "-D", system.node_dir, "--link", "stdio", "5", stdin=caller.fileno(),
                                    TIVA_LOG=system.path("l"))
        self.assertEqual(code, 0, lines)
        self.assert_all_ok(lines)
        self.assertIn("caller link: OK: --link=stdio", lines)
        self.assertIn("write-back: OK: DOOR32.SYS is not written back", lines)

    def test_each_broken_set_up_names_its_cause(self):
        def no_drop_file(system):
            system.remove("RA", "NODE1", "EXITINFO.BBS")
            system.remove("RA", "CONFIG.RA")
            system.remove("RA", "NODE1", "DORINFO1.DEF")
            return (), {}

        def empty_exit_info(system):
            system.write(b"", "RA", "NODE1", "EXITINFO.BBS")
            return (), {}

        def named_drop_file_missing(system):
            return ("-D", system.path("RA", "NODE1", "DOOR32.SYS")), {}

        def malformed_door32(system):
            strip_remote_access(system)
            system.write(b"2\r\nx\r\n", "RA", "NODE1", "DOOR32.SYS")
            return (), {}

        def remote_caller_without_a_port_setting(system):
            system.remove("RA", "NODE1", "EXITINFO.BBS")
            SampleSystem("--remote", root=system.root)  # the remote caller's files, over the old ones
            return (), {}

        def closed_descriptor(system):
            return ("--link", "fd:9"), {}

        def descriptor_that_is_no_connection(system):
            return ("--link", "fd:0"), {}

        def missing_control_file(system):
            system.remove("DOORS", "QUIBO", "quibo.ctl")
            return (), {}

        # name, the set-up, the line that names the cause
        cases = [
            ("no drop file", no_drop_file, r"BBS type: PROBLEM: no BBS found"),
            ("an empty EXITINFO.BBS", empty_exit_info, r"drop file: PROBLEM: .*EXITINFO\.BBS is empty"),
            ("a named drop file that is not there", named_drop_file_missing,
             r"drop file: PROBLEM: the drop file .*DOOR32\.SYS named on the command line does not exist"),
            ("a malformed DOOR32.SYS", malformed_door32, r"drop file: PROBLEM: .*DOOR32\.SYS has 2 lines"),
            ("a remote caller and no TIVA_COM1", remote_caller_without_a_port_setting,
             r"caller link: PROBLEM: TIVA_COM1 is not set"),
            ("a closed descriptor", closed_descriptor, r"caller link: PROBLEM: --link=fd:9: descriptor 9 is not open"),
            ("the null device", descriptor_that_is_no_connection,
             r"caller link: PROBLEM: --link=fd:0: descriptor 0 is the device /dev/null, which is no terminal"),
            ("no control file", missing_control_file,
             r"door file: PROBLEM: quibo\.ctl was not found: looked for .*quibo\.ctl"),
        ]
        for name, set_up, cause in cases:
            with self.subTest(name):
                system = self.make_system()
                words, settings = set_up(system)
                code, lines, _ = self.check(system, *words, **settings)
                self.assertEqual(code, 1, lines)
                self.assertTrue(any(re.match(cause, line) for line in lines), "\n".join(lines))
                self.assertEqual(lines[-1], "A caller could not be served.")

    def test_a_malformed_kit_option_gets_the_usage_line(self):
        system = self.make_system()
        code, lines, err = self.check(system, "-N", "0")
        self.assertEqual(code, 1)
        self.assertIn(b"-N wants a node number from 1 to 255", err)
        self.assertEqual(lines, [])

    def test_a_read_only_node_folder_is_a_problem_the_call_survives(self):
        why_not = read_only_mounts_work()
        if why_not:
            self.skipTest(why_not)
        system = self.make_system()
        code, lines, _ = self.check(system, prefix=("unshare", "-m", "sh", "-c", READ_ONLY_NODE, "sh", system.node_dir))
        self.assertEqual(code, 0, lines)
        self.assertIn("write-back: PROBLEM: the drop file cannot be written back: read-only file system", lines)


if __name__ == "__main__":
    unittest.main()
