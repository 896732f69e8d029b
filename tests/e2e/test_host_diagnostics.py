"""What the sysop learns on the host side when the door cannot do its job:
the halting messages reach the error stream without a local console, each
after the line that names its cause, and a run-time error names its file."""

import os
import unittest

from caller import RemoteDoorRun
from harness import E2ETest, run_to_end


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


if __name__ == "__main__":
    unittest.main()
