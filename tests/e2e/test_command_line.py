"""The two questions a person may ask the door by hand, --version and
--help: answered on standard output with exit code 0, in a bare
environment, without a file written anywhere."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import BUILD_DIR, QUIBO

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def project_version() -> str:
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.strip().split("=", 1)[1]
    raise AssertionError("no project version in the build's CMakeCache.txt")


def documented_variables() -> list:
    """The names in the README's table of host settings."""
    with open(README) as f:
        text = f.read()
    table = text.split("## Host settings", 1)[1].split("\n\n", 2)[1]
    names = []
    for row in table.splitlines()[2:]:
        first_cell = row.split("|")[1]
        names += re.findall(r"`([A-Z][A-Z0-9_]*)`", first_cell)
    return names


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        # The door sits in a directory of its own, found through PATH, and
        # is started in an empty one: neither may gain a file.
        self.root = tempfile.mkdtemp(prefix="quibo-e2e-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.door_dir = os.path.join(self.root, "door")
        self.work_dir = os.path.join(self.root, "work")
        os.mkdir(self.door_dir)
        os.mkdir(self.work_dir)
        shutil.copy(QUIBO, os.path.join(self.door_dir, "quibo"))

    def ask(self, argument: str) -> str:
        path = self.door_dir + os.pathsep + os.environ.get("PATH", os.defpath)
        result = subprocess.run(["quibo", argument], cwd=self.work_dir, env={"PATH": path},
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        self.assertEqual(result.returncode, 0, argument)
        self.assertEqual(result.stderr, b"", argument)
        self.assertEqual(os.listdir(self.work_dir), [], argument)
        self.assertEqual(os.listdir(self.door_dir), ["quibo"], argument)
        return result.stdout.decode("ascii")

    def test_version(self):
        self.assertEqual(self.ask("--version"), f"quibo {project_version()}\n")

    def test_help_names_every_host_setting(self):
        shown = self.ask("--help")
        self.assertTrue(shown.startswith("Usage: quibo"), shown)
        self.assertIn("README.md", shown)
        variables = documented_variables()
        self.assertIn("TIVA_CONSOLE", variables, "the README's table was not found")
        for name in variables:
            self.assertRegex(shown, rf"\b{name}\b")

    def test_a_malformed_kit_option_gets_a_usage_line_and_nothing_is_touched(self):
        for arguments in (["--node", "0"], ["-D"], ["-N=2"]):
            with self.subTest(arguments=arguments):
                path = self.door_dir + os.pathsep + os.environ.get("PATH", os.defpath)
                result = subprocess.run(["quibo", *arguments], cwd=self.work_dir, env={"PATH": path},
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"\nUsage: quibo ", result.stderr)
                self.assertEqual(os.listdir(self.work_dir), [])
                self.assertEqual(os.listdir(self.door_dir), ["quibo"])

    def test_a_drop_file_the_command_line_names_that_is_not_there_is_named(self):
        path = self.door_dir + os.pathsep + os.environ.get("PATH", os.defpath)
        missing = os.path.join(self.work_dir, "DOOR32.SYS")
        result = subprocess.run(["quibo", "-D", missing], cwd=self.root,
                                env={"PATH": path, "TIVA_CONSOLE": "none"},
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"the drop file {missing} named on the command line does not exist".encode(), result.stderr)
        self.assertIn(b"No BBS system detected, halting !", result.stderr)
        self.assertEqual(os.listdir(self.work_dir), [])


if __name__ == "__main__":
    unittest.main()
