"""Where the door finds its own files (quibo.ctl here): beside the program
as the BBS started it (a link in the door folder is not followed), in the
folder TIVA_DOOR_DIR names, or in the door's folder under the system's
configuration folder; a file found nowhere names every place looked at."""

import os
import shutil
import unittest

from harness import QUIBO, DoorRun, E2ETest, SampleSystem

HEADLINE = b"Beside the door"


def finish(run: DoorRun, timeout: float = 10.0) -> tuple:
    """Waits for the door's own screen (or its end), presses a key: (exit code, error stream)."""
    try:
        run.wait_for_screen(lambda s: HEADLINE in s.dump().encode("cp437"), timeout=timeout)
        run.press(b"x")
    except AssertionError:
        pass  # ended before it showed anything: the exit code tells
    return run.wait(timeout), run.err


class DoorFilesTest(E2ETest):
    def system(self) -> SampleSystem:
        return self.make_system("--headline", HEADLINE.decode(), "--pause", "30")

    def assert_found(self, system: SampleSystem, command: list, **settings: str) -> None:
        code, err = finish(DoorRun(system, command=command, **settings))
        self.assertEqual(code, 0, err)
        self.assertNotIn(b"not found", err)

    def test_the_control_file_is_found_however_the_bbs_starts_the_door(self):
        outside = self.make_system()  # somewhere else for the program itself
        # name, how the program is placed and started: (system) -> (command, settings)
        def link_in_door_folder(system):
            door = os.path.join(system.door_dir, "quibo")
            os.remove(door)
            os.symlink(os.path.abspath(QUIBO), door)
            return [door], {}

        def copy_in_door_folder(system):
            return [os.path.join(system.door_dir, "quibo")], {}

        def relative_link(system):
            link_in_door_folder(system)
            return [os.path.join("..", "..", "DOORS", "QUIBO", "quibo")], {}

        def bare_name_on_path(system):
            link_in_door_folder(system)
            return ["quibo"], {"PATH": system.door_dir + ":" + os.environ.get("PATH", "")}

        def setting_names_the_folder(system):
            program = os.path.join(outside.root, "quibo")
            shutil.copy(QUIBO, program)
            return [program], {"TIVA_DOOR_DIR": system.door_dir}

        cases = [("a link in the door folder", link_in_door_folder),
                 ("a copy in the door folder", copy_in_door_folder),
                 ("a relative link", relative_link),
                 ("a bare name found on PATH", bare_name_on_path),
                 ("TIVA_DOOR_DIR", setting_names_the_folder)]
        for name, place in cases:
            with self.subTest(name):
                system = self.system()
                command, settings = place(system)
                self.assert_found(system, command, **settings)

    def test_a_missing_control_file_names_every_place_looked_at(self):
        system = self.system()
        system.remove("DOORS", "QUIBO", "quibo.ctl")
        data = system.path("DATA")
        os.mkdir(data)
        door = os.path.join(system.door_dir, "quibo")
        os.remove(door)
        os.symlink(os.path.abspath(QUIBO), door)
        code, err = finish(DoorRun(system, command=[door], TIVA_DOOR_DIR=data))
        self.assertEqual(code, 2, err)
        looked = (os.path.join(system.door_dir, "quibo.ctl") + ", " + os.path.join(data, "quibo.ctl") +
                  " and ").encode()
        said = rb"quibo.ctl was not found: looked for " + looked
        self.assertRegex(err, rb"(?m)^quibo: " + said.replace(b".", rb"\.") + rb"/\S*/quibo/quibo\.ctl$")
        self.assertIn(said, system.read("RA", "RA.LOG"))
        self.assertIn(b"run-time error 2 on " + os.path.join(system.door_dir, "quibo.ctl").encode(), err)


if __name__ == "__main__":
    unittest.main()
