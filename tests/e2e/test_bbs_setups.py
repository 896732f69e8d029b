"""The door under each BBS type as its sysop sets it up, off the happy path:
door lines with words of the BBS's own, -D naming the node folder, and the
other set-ups that once sent the caller straight back or showed the wrong
thing. Each case names the set-up (drop file, command line, link) and what
went wrong with it before."""

import os
import unittest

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


if __name__ == "__main__":
    unittest.main()
