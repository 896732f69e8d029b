"""The sysop's hot keys that run programs, on the real binary: the shell
(Alt-J) and the function keys Alt-F1 to Alt-F10, whose texts in Config.RA
show a display file, run a program (a shell script the test writes into
the sample) with the call's values in its arguments, or do nothing; and
the door survives whatever the program does to itself and to the drop
file."""

import os
import shlex
import unittest

from caller import SLAM
from sysop_terminal import SysopTerminal
from hot_keys import ALT_F, ALT_J, ALT_Q, DROP_FILE, MINUTES_LEFT, SECURITY, UP, HotKeyTest, u16

SCRIPT = "C:\\MARK.SH"  # the sample's root is drive C:
BULLETIN = b"\x1b[1;32mToday's bulletin: the BBS moves on Friday.\x1b[0m\r\n"
CLEAR = b"\x1b[2J"
KEY_BANNER = b"Running the sysop's key..."


class ProgramKeyTest(HotKeyTest):
    """A door whose Alt-F2 holds a given text, and the script it may run."""

    def start_with_key(self, text: str, script: str = None, quiet: bool = False, options: tuple = (),
                       **settings: str):
        """The door with Alt-F2 set to `text`, the script `script` (shell
        lines, with {root}, {marker} and {drop} standing for those paths)
        as C:\\MARK.SH, and the bulletin as RA/TXT/BULLETIN.ANS."""
        files = {("RA", "TXT", "BULLETIN.ANS"): BULLETIN}
        key_options = ("--function-key", "2:" + text, "--prompt", "473:" + KEY_BANNER.decode(), *options)
        starter = self.start_quiet if quiet else self.start
        system, run = starter(*key_options, files=files, **settings)
        if script is not None:
            paths = {"root": system.root, "marker": system.path("marker"), "drop": system.path(*DROP_FILE)}
            quoted = {name: shlex.quote(path) for name, path in paths.items()}
            with open(system.path("mark.sh"), "w") as f:
                f.write("#!/bin/sh\n" + script.format(**quoted) + "\n")
            os.chmod(system.path("mark.sh"), 0o755)
        return system, run

    def marker(self, system) -> list:
        """The lines the script left, or None when it did not run."""
        if not os.path.exists(system.path("marker")):
            return None
        with open(system.path("marker")) as f:
            return f.read().splitlines()

    def assert_door_goes_on(self, run, mark: int) -> None:
        self.assertTrue(run.caller.read_until(SLAM, timeout=5, start=mark),
                        f"the door went on animating; exit {run.process.poll()}")


class FunctionKeyTest(ProgramKeyTest):
    def see_bulletin(self, run, key: bytes) -> None:
        """Presses `key`, which shows the bulletin, and waits until the door
        animates again: a key pressed while the display runs would wait
        for the door's next cycle, as another hot key does."""
        mark = len(run.caller.received)
        run.press_local(key)
        self.assertTrue(run.caller.read_until(BULLETIN, timeout=3, start=mark), run.caller.received[mark:])
        end = run.caller.received.index(BULLETIN, mark) + len(BULLETIN)
        self.assertNotIn(CLEAR, run.caller.received[mark:end], "a display file does not clear the screen")
        self.assert_door_goes_on(run, end)

    def test_a_hash_text_shows_the_display_file(self):
        for text in ("#BULLETIN", "  #bulletin  "):
            with self.subTest(text):
                system, run = self.start_with_key(text)
                self.see_bulletin(run, ALT_F[2])
                run.press_local(ALT_Q)
                self.assert_handed_back(system, run)

    def test_texts_that_name_nothing_to_run_or_show_do_nothing(self):
        for text in ("?C:\\MARK.SH *N", "", "   ", "#NOSUCH"):
            with self.subTest(repr(text)):
                system, run = self.start_with_key(text, script="echo ran > {marker}", quiet=True)
                mark = len(run.caller.received)
                run.press_local(ALT_F[2])
                self.assertTrue(run.caller.read_until_quiet(0.5))
                self.assertEqual(bytes(run.caller.received[mark:]), b"", "nothing reached the caller")
                self.assertIsNone(run.process.poll(), "the door still runs")
                run.press_local(ALT_Q)
                self.assert_handed_back(system, run)
                self.assertIsNone(self.marker(system), "no program ran")

    def test_other_keys_keep_their_own_texts(self):
        system, run = self.start_with_key("?", options=("--function-key", "10:#BULLETIN"))
        self.see_bulletin(run, ALT_F[10])
        run.press_local(ALT_Q)
        self.assert_handed_back(system, run)

    def test_a_command_runs_with_the_calls_values_in_its_arguments(self):
        script = ('for a in "$@"; do printf "%s\\n" "$a"; done > {marker}\n'
                  "pwd >> {marker}\n"
                  "od -An -tu2 -j1293 -N2 {drop} | tr -d ' ' >> {marker}")
        codes = "*F *L *N *T *X"
        cases = [
            # caller's name, the codes, the arguments they become
            ("Joe Caller", codes, ["Joe", "Caller", "1", "61", "*X"]),
            ("Cher", codes, ["Cher", "Cher", "1", "61", "*X"]),
            # A value stays one argument, and no shell reads it.
            ("Ann $(touch pwned) Lee", codes, ["Ann", "$(touch pwned) Lee", "1", "61", "*X"]),
            # A word of codes that stand for nothing is no argument (it was an empty one).
            ("Joe Caller", "*H *N *M*# *F", ["1", "Joe"]),
        ]
        for name, text, arguments in cases:
            with self.subTest(name=name, text=text):
                system, run = self.start_with_key(f"  {SCRIPT} {text}  ", script=script,
                                                  options=("--name", name))
                run.press_local(UP)
                run.caller.read_for(0.1)
                mark = len(run.caller.received)
                run.press_local(ALT_F[2])
                self.assert_door_goes_on(run, mark)
                received = bytes(run.caller.received[mark:])
                self.assertIn(CLEAR + b"\x1b[H" + KEY_BANNER + b"\r\n", received, "cleared, then prompt 473")
                run.press_local(ALT_Q)
                drop_file = self.assert_handed_back(system, run)
                lines = self.marker(system)
                self.assertIsNotNone(lines, "the script ran")
                self.assertEqual(lines[:-2], arguments)
                self.assertEqual(os.path.realpath(lines[-2]), os.path.realpath(system.node_dir),
                                 "run from the directory the door started in")
                self.assertEqual(lines[-1], "61", "the drop file was written before the run")
                self.assertEqual(u16(drop_file, MINUTES_LEFT), 61)
                self.assertFalse(os.path.exists(system.path("RA", "NODE1", "pwned")))


class ShellTest(ProgramKeyTest):
    SHELL_TEXTS = ("--prompt", "72:Gone to the shell", "--prompt", "73:Back from the shell")

    def test_alt_j_runs_the_command_processor_between_the_shell_texts(self):
        shell_texts = self.SHELL_TEXTS
        for name, options in (("as it is", ()), ("with the program hook asked for", ("--shell-through-hook",))):
            with self.subTest(name):
                terminal = SysopTerminal()  # a shell wants a sysop terminal
                self.addCleanup(terminal.close)
                system, run = self.start_with_key("?", script='echo "$#" > {marker}', options=(*shell_texts, *options),
                                                  COMSPEC=SCRIPT, TIVA_CONSOLE=os.ttyname(terminal.slave))
                mark = len(run.caller.received)
                run.press_local(ALT_J)
                self.assertTrue(run.caller.read_until(b"Back from the shell\r\n", timeout=3, start=mark))
                received = bytes(run.caller.received[mark:])
                # The door may still be finishing a frame when the key comes.
                self.assertIn(b"\r\nGone to the shell\r\n\r\nBack from the shell\r\n", received)
                self.assert_door_goes_on(run, mark + len(received))
                run.press_local(ALT_Q)
                self.assert_handed_back(system, run)
                # Quibo has no program hook: the shell runs as usual.
                self.assertEqual(self.marker(system), ["0"], "COMSPEC ran without arguments")

    def test_without_a_sysop_terminal_alt_j_says_so_and_runs_nothing(self):
        # Alt-J from tiva-console on a door drawing nowhere: the caller once
        # saw "gone to DOS ... back" while the shell ran on the null device.
        system, run = self.start_with_key("?", script="echo ran > {marker}", options=self.SHELL_TEXTS, quiet=True,
                                          COMSPEC=SCRIPT)
        mark = len(run.caller.received)
        run.press_local(ALT_J)
        run.wait_for_screen(lambda s: b"no sysop terminal for a shell here" in s.row_text(25))
        self.assertTrue(run.caller.read_until_quiet(0.3))
        self.assertNotIn(b"Gone to the shell", bytes(run.caller.received[mark:]), "the caller is told nothing")
        self.assertIsNone(self.marker(system), "no shell ran")
        run.press_local(ALT_Q)
        self.assert_handed_back(system, run)
        self.assertIn(b"no sysop terminal for a shell here", self.log(system))


class ProgramFaultTest(ProgramKeyTest):
    """What a program run by a function key may do wrong, and how the door
    takes it: it goes on with the drop file as the program left it, or,
    when the drop file is gone, ends the call the way it ends one whose
    drop file cannot be read."""

    CASES = [
        # name, the script, the door goes on, what the written-back drop
        # file holds (offset: value) or None when there is none
        ("exits with an error", "exit 3", True, {MINUTES_LEFT: 60}),
        ("kills itself", "kill -KILL $$", True, {MINUTES_LEFT: 60}),
        ("changes its directory", "cd {root}/DOORS && : > here", True, {MINUTES_LEFT: 60}),
        ("truncates the drop file", ": > {drop}", True, {MINUTES_LEFT: 60, SECURITY: 100}),
        ("gives the caller 30 minutes",
         "printf '\\036\\000' | dd of={drop} bs=1 seek=1293 conv=notrunc 2>/dev/null", True, {MINUTES_LEFT: 30}),
        ("deletes the drop file", "rm {drop}", False, None),
    ]

    def test_the_door_survives_its_program(self):
        for name, script, goes_on, fields in self.CASES:
            with self.subTest(name):
                system, run = self.start_with_key(SCRIPT, script=script)
                mark = len(run.caller.received)
                run.press_local(ALT_F[2])
                if goes_on:
                    self.assert_door_goes_on(run, mark)
                    run.press_local(ALT_Q)
                    drop_file = self.assert_handed_back(system, run)
                    self.assertEqual(len(drop_file), 2363, "the whole record went back")
                    for offset, value in fields.items():
                        self.assertEqual(u16(drop_file, offset), value, f"offset {offset}")
                else:
                    self.assertEqual(run.wait(), 0, run.err)
                    self.assertNotIn(b"Runtime error", self.log(system))
                    shown = run.screen().dump()
                    self.assertIn("Error opening EXITINFO.BBS! (READ)", shown)
                    # The sysop learns which file and why, on the error stream and in the log.
                    cause = b"cannot read the drop file " + system.path(*DROP_FILE).encode()
                    self.assertIn(cause, run.err)
                    self.assertIn(cause, self.log(system))
                    self.assertFalse(os.path.exists(system.path(*DROP_FILE)))
                self.assertEqual(sorted(os.listdir(system.path("DOORS"))), ["QUIBO", "here"]
                                 if name == "changes its directory" else ["QUIBO"])

    def test_a_program_that_is_not_there_is_logged_and_the_door_goes_on(self):
        system, run = self.start_with_key("C:\\NOSUCH.EXE /X")
        mark = len(run.caller.received)
        run.press_local(ALT_F[2])
        self.assert_door_goes_on(run, mark)
        # The sysop sees it at once on the status line (once shown nowhere).
        run.wait_for_screen(lambda s: b"Unable to run C:\\NOSUCH.EXE" in s.row_text(25))
        run.press_local(ALT_Q)
        self.assert_handed_back(system, run)
        self.assertIn(b"Unable to run C:\\NOSUCH.EXE", self.log(system))


if __name__ == "__main__":
    unittest.main()
