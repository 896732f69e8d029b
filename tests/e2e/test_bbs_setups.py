"""The door under each BBS type as its sysop sets it up, off the happy path:
door lines with words of the BBS's own, -D naming the node folder, and the
other set-ups that once sent the caller straight back or showed the wrong
thing. Each case names the set-up (drop file, command line, link) and what
went wrong with it before.

The other faults of these set-ups are shown where their kind of run lives:
unnamed causes in test_host_diagnostics (a descriptor on the null device,
an empty DORINFO1.DEF, every link form named) and test_sysop_programs (a
program a key cannot start, on the status line), the words of codes that
stand for nothing in test_sysop_programs, Alt-J without a sysop terminal in
test_sysop_programs, the character set of the door's own Telnet listener in
test_caller_charset, the pre-flight check in test_check."""

import os
import unittest

from caller import SLAM
from hot_keys import ALT_J
from sysop_terminal import SysopTerminal

from dropfiles import DropFileRun, DropFileTest, dor_info_lines, door32_lines, door_sys_lines


class DoorLineTest(DropFileTest):
    def test_each_set_up_serves_the_caller(self):
        # name (what went wrong before), the drop file's lines, its name, the
        # command line (node: the node folder), what the error stream says
        cases = [
            ("DOOR32.SYS, extra words on the door line (were refused with exit 1)",
             lambda fd: door32_lines(2, fd), "DOOR32.SYS",
             lambda node: ["-D", os.path.join(node, "DOOR32.SYS"), "5", "{node}"],
             b'ignored the command line\'s words the kit does not know: "5" "{node}"'),
            ("DOOR.SYS, a user number before -D (was refused with exit 1)",
             lambda fd: door_sys_lines(), "DOOR.SYS",
             lambda node: ["12", "-D", os.path.join(node, "DOOR.SYS"), "--link", "fd:{fd}"],
             b'ignored the command line\'s word the kit does not know: "12"'),
            ("DOOR32.SYS, -D naming the node folder (looked in its parent)",
             lambda fd: door32_lines(2, fd), "DOOR32.SYS", lambda node: ["-D", node], None),
            ("DORINFO1.DEF alone, graphics 2 (the ANSI caller got AVATAR codes)",
             lambda fd: dor_info_lines(graphics=2), "DORINFO1.DEF",
             lambda node: ["-D", os.path.join(node, "DORINFO1.DEF"), "--link", "fd:{fd}"], None),
            ("DOOR32.SYS local (type 0, handle 0) with --link (the door sat at the local keyboard)",
             lambda fd: door32_lines(0, 0), "DOOR32.SYS",
             lambda node: ["-D", os.path.join(node, "DOOR32.SYS"), "--link", "fd:{fd}"], None),
            ("DOOR.SYS on COM0: with --link (the door sat at the local keyboard)",
             lambda fd: door_sys_lines(port="COM0:"), "DOOR.SYS",
             lambda node: ["-D", os.path.join(node, "DOOR.SYS"), "--link", "fd:{fd}"], None),
        ]
        for name, lines, drop_name, args, said in cases:
            with self.subTest(name):
                system = self.system()
                run = DropFileRun(system, lines, name=drop_name, cwd=system.root, TIVA_LOG=system.path("door.log"),
                                  args=lambda fd, a=args: [w.replace("{fd}", str(fd)) for w in a(system.node_dir)])
                self.addCleanup(run.close)
                self.check_remote_call(run)
                if said is not None:
                    self.assertIn(b"quibo: " + said + b"\n", run.err)
                    self.assertIn(said, system.read("door.log"))


class ShellUnderEveryTypeTest(DropFileTest):
    """Alt-J gives the sysop a shell under every BBS type (it ended the
    door at once without EXITINFO.BBS); the caller stays on line and the
    door goes on, with what the program left in a drop file written back."""

    def test_alt_j_runs_the_shell_and_the_door_goes_on(self):
        # name, the drop file's lines, its name, what the shell does to it
        cases = [
            ("DOOR32.SYS", lambda fd: door32_lines(2, fd), "DOOR32.SYS", ""),
            # The shell gives the caller 12 minutes in line 19.
            ("DOOR.SYS", lambda fd: door_sys_lines(), "DOOR.SYS", "sed -i '19s/.*/12\r/' DOOR.SYS"),
            ("DORINFO1.DEF", lambda fd: dor_info_lines(), "DORINFO1.DEF", ""),
        ]
        for name, lines, drop_name, change in cases:
            with self.subTest(name):
                system = self.system()
                marker, shell = system.path("marker"), system.path("shell.sh")
                with open(shell, "w") as f:
                    f.write(f"#!/bin/sh\necho ran > {marker}\n{change}\n")
                os.chmod(shell, 0o755)
                terminal = SysopTerminal()  # a shell wants a sysop terminal
                self.addCleanup(terminal.close)
                run = DropFileRun(system, lines, name=drop_name, args=lambda fd: ["--link", f"fd:{fd}"],
                                  COMSPEC=shell, TIVA_CONSOLE=os.ttyname(terminal.slave))
                self.addCleanup(run.close)
                self.assert_cycle_seen(run)
                mark = len(run.caller.received)
                run.press_local(ALT_J)
                self.assertTrue(run.caller.read_until(SLAM, timeout=10, start=mark + 1),
                                f"the door went on; exit {run.process.poll()}")
                self.assertTrue(os.path.exists(marker), "the shell ran")
                run.caller.send(b"x")
                self.assertEqual(run.wait(), 0, run.err)
                self.check_connection_back_at_the_bbs(run)
                if drop_name == "DOOR.SYS":
                    with open(run.drop_file, "rb") as f:
                        minutes = f.read().split(b"\r\n")[18]
                    self.assertIn(minutes, (b"11", b"12"), "the shell's time was taken and written back")


if __name__ == "__main__":
    unittest.main()
