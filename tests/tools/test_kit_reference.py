"""Runs scripts/kit-reference on small trees built in a temporary folder."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "kit-reference")

# One header that kit/tiva.h names, with the declarations the script must
# tell apart: a comment above one function, one over several, a declaration
# on two lines, default arguments with braces, an inline body, members of a
# struct, constants, a function template, and a function of a namespace
# nested in another.
HEADER = """// calls.h — a few calls, for the test.
#pragma once

#include <string_view>

namespace tiva {

inline constexpr int kLimit = 3;

// A state.
struct Thing {
  // Not the kit's own call.
  void Member();
  int field = 0;
};

// Writes `text`.
void Write(Thing& thing, std::string_view text = {});

// The same two ways.
void Left(Thing& thing);
void Right(Thing& thing);

// A long one, on two lines.
int Long(Thing& thing, int first,
         int second);

// An inline one.
inline bool Empty(const Thing& thing) {
  return thing.field == 0;
}

void Uncommented(Thing& thing);

// A template, its comment above the template line.
template <typename... Args>
void Many(Thing& thing, const Args&... args);

}  // namespace tiva
"""

EXPECTED_CALLS = """## `kit/calls.h`

A few calls, for the test.

- `void Write(Thing& thing, std::string_view text = {})`  
  Writes `text`.
- `void Left(Thing& thing)`  
  `void Right(Thing& thing)`  
  The same two ways.
- `int Long(Thing& thing, int first, int second)`  
  A long one, on two lines.
- `inline bool Empty(const Thing& thing)`  
  An inline one.
- `void Uncommented(Thing& thing)`
- `void Many(Thing& thing, const Args&... args)`  
  A template, its comment above the template line.
"""


class KitReferenceTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kit-reference-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.write("kit/tiva.h", '// tiva.h — all.\n#pragma once\n#include "kit/calls.h"\n#include "kit/none.h"\n')
        self.write("kit/calls.h", HEADER)
        self.write("kit/none.h", "// none.h — nothing to call.\n#pragma once\nnamespace tiva {\nstruct X {};\n}\n")

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def run_script(self, *options):
        return subprocess.run([sys.executable, SCRIPT, "--root", self.root, *options], capture_output=True,
                              text=True)

    def reference(self):
        with open(os.path.join(self.root, "KIT-REFERENCE.md")) as f:
            return f.read()

    def test_each_call_with_its_contract_and_nothing_else(self):
        self.assertEqual(self.run_script().returncode, 0)
        text = self.reference()
        self.assertIn(EXPECTED_CALLS, text)
        self.assertTrue(text.rstrip("\n").endswith(EXPECTED_CALLS.rstrip("\n")), text)
        self.assertNotIn("Member", text)
        self.assertNotIn("none.h", text, "a header without calls has no section")

    def test_check_fails_when_the_reference_is_behind_its_headers(self):
        cases = [("missing", None), ("stale", "# an old reference\n")]
        for name, old in cases:
            with self.subTest(name):
                path = os.path.join(self.root, "KIT-REFERENCE.md")
                if old is None:
                    if os.path.exists(path):
                        os.remove(path)
                else:
                    self.write("KIT-REFERENCE.md", old)
                result = self.run_script("--check")
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("KIT-REFERENCE.md does not match the headers", result.stderr)
                self.assertEqual(os.path.exists(path), old is not None, "--check writes nothing")
        self.assertEqual(self.run_script().returncode, 0)
        self.assertEqual(self.run_script("--check").returncode, 0)


if __name__ == "__main__":
    unittest.main()
