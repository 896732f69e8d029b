"""The door under a BBS that writes only DORINFO1.DEF (or the node's
DORINFOn.DEF), as many do for old doors: a local caller on COM0, a remote
one on the socket the command line names, the file in any case; nothing
is written back. Beside an EXITINFO.BBS it is RemoteAccess's own and is
not taken without Config.RA."""

import os
import unittest

from dropfiles import DropFileRun, DropFileTest, dor_info_lines


class DorInfoTest(DropFileTest):
    def start_dor_info(self, lines, name: str = "DORINFO1.DEF", **options) -> DropFileRun:
        run = self.start(lines, name=name, **options)
        with open(run.drop_file, "rb") as f:
            self.original = f.read()
        return run

    def check_nothing_written(self, run: DropFileRun) -> None:
        with open(run.drop_file, "rb") as f:
            self.assertEqual(f.read(), self.original, "the drop file is left as the BBS wrote it")
        # The node's lock file stays (with no holder in it once the door has
        # ended); nothing else appears.
        lock = os.path.join(run.system.node_dir, "NODELOCK.TIV")
        others = [name for name in os.listdir(run.system.node_dir) if name != os.path.basename(lock)]
        self.assertEqual(others, [os.path.basename(run.drop_file)], "no other file appears in the node directory")
        if os.path.exists(lock):
            with open(lock, "rb") as f:
                self.assertEqual(f.read().strip(), b"", "the lock file names no holder")

    def test_a_remote_caller_on_the_socket_the_command_line_names(self):
        run = self.start_dor_info(lambda fd: dor_info_lines(port="COM1"), args=lambda fd: ("--link", f"fd:{fd}"))
        self.check_remote_call(run)
        self.check_nothing_written(run)

    def test_a_local_caller_on_com0_in_a_lower_case_file(self):
        run = self.start_dor_info(lambda fd: dor_info_lines(port="COM0"), name="dorinfo1.def", line_end="\n")
        self.check_local_call(run)
        self.check_nothing_written(run)

    def test_the_nodes_own_file(self):
        run = self.start_dor_info(lambda fd: dor_info_lines(port="COM0"), name="DORINFO3.DEF", args=("-N", "3"))
        screen = run.wait_for_screen(lambda s: b"Bps" in s.dump().encode("cp437"), 10.0)
        self.assertEqual(screen.text(44, 16, 1), b"3", "node number")
        run.press_local(b"x")
        self.assertEqual(run.wait(), 0, run.err)
        self.check_nothing_written(run)

    def test_a_malformed_file_ends_the_door_with_its_cause(self):
        lines = dor_info_lines()
        lines[10] = "high"
        run = self.start_dor_info(lambda fd: lines)
        self.assertEqual(run.wait(), 0, run.err)
        self.assertIn(b"security level line 11", run.err)
        self.assertIn(b"DORINFO1.DEF is not a usable drop file", run.screen().dump().encode("cp437"))
        self.check_nothing_written(run)

    def test_beside_exit_info_without_config_ra_no_bbs_is_found(self):
        system = self.system()
        with open(os.path.join(system.node_dir, "EXITINFO.BBS"), "wb") as f:
            f.write(bytes(2363))
        run = DropFileRun(system, lambda fd: dor_info_lines(port="COM0"), name="DORINFO1.DEF")
        self.addCleanup(run.close)
        self.assertEqual(run.wait(), 0, run.err)
        self.assertIn(b"No BBS system detected, halting !", run.err)


if __name__ == "__main__":
    unittest.main()
