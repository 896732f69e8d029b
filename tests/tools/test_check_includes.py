"""Runs scripts/check-includes on small trees built in a temporary folder."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-includes")

# A small one-way map: door on kit/high on kit/low on platform, and fakes.
LAYERED = {
    "platform": "nothing",
    "platform/testing": "`platform`",
    "kit/low": "`platform`",
    "kit/high": "`kit/low`, `platform`",
    "door": "`kit/high`, `kit/low`",
}


HEADER = "| Folder | What lives there | May include | Its tests may also include |\n|---|---|---|---|\n"


def map_text(rows):
    """A map from {folder: may include} or {folder: (may include, its tests may also include)}."""
    def row(folder, lists):
        allowed, tests = lists if isinstance(lists, tuple) else (lists, "nothing")
        return f"| `{folder}` | some code | {allowed} | {tests} |\n"

    table = HEADER + "".join(row(folder, lists) for folder, lists in rows.items())
    return "# Code map\n\nA few words first.\n\n" + table + "\nAnd a few after.\n"


def includes(*paths):
    """A source file whose includes start on line 2."""
    return "// a file\n" + "".join(f'#include "{p}"\n' for p in paths)


class Tree:
    """A project root holding a CODE-MAP.md and the given files."""

    def __init__(self, map_file, files):
        self.root = tempfile.mkdtemp(prefix="check-includes-")
        self.write("CODE-MAP.md", map_file)
        for path, text in files.items():
            self.write(path, text)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def git(self, *arguments):
        subprocess.run(["git", "-C", self.root, *arguments], check=True, capture_output=True)

    def check(self, *options):
        result = subprocess.run([sys.executable, SCRIPT, "--root", self.root, *options],
                                capture_output=True, text=True)
        return result.returncode, result.stdout, result.stderr


class CheckIncludesTest(unittest.TestCase):
    def tree(self, files, rows=LAYERED, map_file=None):
        tree = Tree(map_file if map_file is not None else map_text(rows), files)
        self.addCleanup(shutil.rmtree, tree.root)
        return tree

    def check(self, files, rows=LAYERED, *options):
        code, _, errors = self.tree(files, rows).check(*options)
        return code, errors

    def test_allowed_includes_pass(self):
        cases = {
            "a folder of the list": {"door/main.cpp": includes("kit/high/a.h", "kit/low/b.h")},
            "the same folder": {"kit/low/a.cpp": includes("kit/low/a.h", "kit/low/b.h")},
            "angle brackets": {"kit/low/a.cpp": "#include <vector>\n#include <gtest/gtest.h>\n"},
            "spaces in the directive": {"door/a.cpp": '  #  include   "kit/low/b.h"  // why\n'},
            "a path with ..": {"door/a.cpp": includes("kit/high/../low/b.h")},
            "fakes use what they fake": {"platform/testing/fake.h": includes("platform/clock.h")},
            "a test uses fakes": {"kit/low/a_test.cpp": includes("platform/testing/fake.h")},
            "a fuzz target uses fakes": {"kit/low/a_fuzz.cpp": includes("platform/testing/fake.h")},
            "a benchmark uses fakes": {"door/a_bench.cpp": includes("platform/testing/fake.h")},
            "a test helper uses fakes": {"kit/low/low_testing.h": includes("platform/testing/fake.h")},
            "a test uses a lower test helper": {"kit/high/a_test.cpp": includes("kit/low/low_testing.h")},
            "a test helper uses another": {"kit/high/high_testing.h": includes("kit/low/low_testing.h")},
        }
        for name, files in cases.items():
            with self.subTest(name):
                self.assertEqual((0, ""), self.check(files))

    def test_forbidden_includes_fail_naming_file_and_line(self):
        cases = {
            "an upward include": (
                {"kit/low/a.cpp": includes("kit/low/a.h", "kit/high/h.h")},
                'kit/low/a.cpp:3: includes "kit/high/h.h" (folder kit/low may include only: platform)'),
            "a folder that may include nothing": (
                {"platform/clock.cpp": includes("kit/low/a.h")},
                'platform/clock.cpp:2: includes "kit/low/a.h" (folder platform may include nothing)'),
            "platform/testing is not part of platform": (
                {"platform/clock.cpp": includes("platform/testing/fake.h")},
                'platform/clock.cpp:2: includes "platform/testing/fake.h" (folder platform may include nothing)'),
            "the product uses fakes": (
                {"kit/low/a.cpp": includes("platform/testing/fake.h")},
                'kit/low/a.cpp:2: includes "platform/testing/fake.h" (folder kit/low may include only: platform)'),
            "a test reaches up": (
                {"kit/low/a_test.cpp": includes("kit/high/h.h")},
                'kit/low/a_test.cpp:2: includes "kit/high/h.h" '
                '(tests in folder kit/low may include only: platform, platform/testing)'),
            "the product uses a test helper of its own folder": (
                {"kit/low/a.cpp": includes("kit/low/low_testing.h")},
                'kit/low/a.cpp:2: includes "kit/low/low_testing.h", a header for tests only'),
            "a path in no folder": (
                {"kit/low/a.cpp": includes("gtest/gtest.h")},
                'kit/low/a.cpp:2: includes "gtest/gtest.h", which is in no folder of the code map'),
            "a file in no folder": (
                {"other/x.cpp": includes()},
                "other/x.cpp: not in the code map (no row of CODE-MAP.md holds its folder)"),
            "a folder is matched whole, not as a prefix of a name": (
                {"kit/lowest/x.h": includes()},
                "kit/lowest/x.h: not in the code map (no row of CODE-MAP.md holds its folder)"),
        }
        for name, (files, expected) in cases.items():
            with self.subTest(name):
                code, errors = self.check(files)
                self.assertEqual(1, code, errors)
                self.assertIn(expected, errors.splitlines())

    def test_every_problem_is_reported(self):
        files = {"kit/low/a.cpp": includes("kit/high/h.h", "door/d.h"), "kit/low/b.h": includes("door/d.h")}
        code, errors = self.check(files)
        self.assertEqual(1, code)
        self.assertEqual(["kit/low/a.cpp:2", "kit/low/a.cpp:3", "kit/low/b.h:2"],
                         [line.split(": ")[0] for line in errors.splitlines()[:-1]])

    def test_cycles_in_the_map_fail(self):
        cases = {
            "two folders": ({"a": "`b`", "b": "`a`"}, ["a -> b -> a"]),
            "three folders": ({"a": "`b`", "b": "`c`", "c": "`a`", "d": "`a`"}, ["a -> b -> c -> a"]),
            "a folder listing itself": ({"a": "`a`"}, ["a -> a"]),
            "two separate cycles": ({"a": "`b`", "b": "`a`", "c": "`d`", "d": "`c`"}, ["a -> b -> a", "c -> d -> c"]),
            "one knot, each folder's own cycle": ({"a": "`b`, `c`", "b": "`a`", "c": "`a`"},
                                                  ["a -> b -> a", "a -> c -> a"]),
        }
        for name, (rows, cycles) in cases.items():
            with self.subTest(name):
                code, errors = self.check({}, rows)
                self.assertEqual(1, code, errors)
                found = [line.split("the map has a cycle: ")[1] for line in errors.splitlines() if "cycle" in line]
                self.assertEqual(cycles, found)

    def test_a_one_way_map_with_shared_lower_folders_has_no_cycle(self):
        rows = {"a": "`b`, `c`", "b": "`c`, `d`", "c": "`d`", "d": "nothing"}
        self.assertEqual((0, ""), self.check({}, rows))

    def test_cycles_may_be_allowed_while_includes_are_still_checked(self):
        rows = dict(LAYERED, **{"kit/low": "`kit/high`, `platform`"})
        code, errors = self.check({"door/a.cpp": includes("kit/low/b.h")}, rows, "--allow-map-cycles")
        self.assertEqual(0, code, errors)
        self.assertIn("warning: CODE-MAP.md: the map has a cycle: kit/high -> kit/low -> kit/high", errors)
        code, errors = self.check({"platform/a.cpp": includes("door/d.h")}, rows, "--allow-map-cycles")
        self.assertEqual(1, code)
        self.assertIn('platform/a.cpp:2: includes "door/d.h" (folder platform may include nothing)', errors)

    def test_malformed_maps_fail(self):
        table = HEADER
        cases = {
            "no table": ("# Code map\n", "CODE-MAP.md: no table with the columns"),
            "a list without backticks": (table + "| `a` | x | b | nothing |\n| `b` | x | nothing | nothing |\n",
                                         "CODE-MAP.md:3: May include"),
            "a test list without backticks": (table + "| `a` | x | nothing | b |\n| `b` | x | nothing | nothing |\n",
                                              "CODE-MAP.md:3: Its tests may also include"),
            "a folder with a trailing slash": (table + "| `a/` | x | nothing | nothing |\n",
                                               "CODE-MAP.md:3: the folder must"),
            "a missing cell": (table + "| `a` | nothing | nothing |\n", "CODE-MAP.md:3: a row needs 4 cells"),
            "a second row": (table + "| `a` | x | nothing | nothing |\n| `a` | y | nothing | nothing |\n",
                             "CODE-MAP.md:4: folder a"),
            "a folder without a row": (table + "| `a` | x | `b` | nothing |\n", "a may include b, which has no row"),
            "a test folder without a row": (table + "| `a` | x | nothing | `b` |\n",
                                            "a may include b, which has no row"),
        }
        for name, (map_file, expected) in cases.items():
            with self.subTest(name):
                code, _, errors = self.tree({}, map_file=map_file).check()
                self.assertEqual(1, code, errors)
                self.assertIn(expected, errors)

    def test_tests_may_also_include_their_own_list_which_may_point_up(self):
        rows = dict(LAYERED, **{"kit/low": ("`platform`", "`kit/high`")})
        files = {"kit/low/a_test.cpp": includes("kit/high/h.h"), "kit/low/a_testing.h": includes("kit/high/h.h")}
        code, errors = self.check(files, rows)
        self.assertEqual(0, code, errors)
        self.assertNotIn("cycle", errors)
        code, errors = self.check({"kit/low/a.cpp": includes("kit/high/h.h")}, rows)
        self.assertEqual(1, code)
        self.assertIn('kit/low/a.cpp:2: includes "kit/high/h.h" (folder kit/low may include only: platform)', errors)
        code, errors = self.check({"kit/low/b_test.cpp": includes("door/d.h")}, rows)
        self.assertEqual(1, code)
        self.assertIn("tests in folder kit/low may include only: platform, kit/high, platform/testing", errors)

    def test_build_and_hidden_folders_are_skipped(self):
        bad = includes("door/d.h")
        files = {"build/x.cpp": bad, "build-asan/kit/low/y.cpp": bad, ".cache/z.h": bad, "kit/low/build/w.h": bad}
        code, errors = self.check(files)
        self.assertEqual(1, code)
        self.assertEqual(["kit/low/build/w.h:2"], [line.split(": ")[0] for line in errors.splitlines()[:-1]])

    @unittest.skipUnless(shutil.which("git"), "needs git")
    def test_in_a_git_checkout_only_tracked_files_count(self):
        tree = self.tree({"kit/low/tracked.cpp": includes("kit/low/a.h"), "kit/low/scratch.cpp": includes("door/d.h")})
        tree.git("init", "-q")
        tree.git("add", "CODE-MAP.md", "kit/low/tracked.cpp")
        self.assertEqual(0, tree.check()[0])
        tree.write("kit/low/tracked.cpp", includes("door/d.h"))
        code, _, errors = tree.check()
        self.assertEqual(1, code)
        self.assertIn("kit/low/tracked.cpp:2", errors)
        self.assertNotIn("scratch", errors)

    def test_the_graph_of_today_separates_what_only_tests_include(self):
        files = {
            "kit/high/h.cpp": includes("kit/low/a.h"),
            "kit/high/h_test.cpp": includes("door/d.h", "platform/testing/fake.h"),
        }
        _, graph, _ = self.tree(files).check("--show-graph")
        self.assertIn("kit/high: `door`, `kit/low`  (only from tests: door)", graph.splitlines())
        self.assertIn("platform: nothing", graph.splitlines())


if __name__ == "__main__":
    unittest.main()
