"""Runs ./quibo-demo, copied into a temporary folder, on the build named by
QUIBO_BUILD_DIR: a sample the sysop has edited survives --help and a
mistyped option, and a new one replaces it only when it was made."""

import glob
import os
import shutil
import subprocess
import tempfile
import time
import unittest

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
BUILD_DIR = os.path.abspath(os.environ.get("QUIBO_BUILD_DIR", os.path.join(SOURCE_DIR, "build")))


def screen_text(video):
    """The characters of the door's local screen file, or "" before it is made."""
    try:
        with open(video, "rb") as f:
            return f.read()[::2].decode("cp437")
    except FileNotFoundError:
        return ""


class QuiboDemoTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quibo-demo-test.")
        self.addCleanup(shutil.rmtree, self.dir)
        shutil.copy(os.path.join(SOURCE_DIR, "quibo-demo"), self.dir)
        self.sample = os.path.join(self.dir, "sample")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TIVA_") and k != "RA"}
        self.env.update(QUIBO_BUILD_DIR=BUILD_DIR, TIVA_CONSOLE="none")

    def edited_sample(self):
        """A sample made earlier, with a file of the sysop's own in it."""
        subprocess.run([os.path.join(BUILD_DIR, "tiva-sample-system"), self.sample], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(self.sample, "edited"), "w") as f:
            f.write("the sysop's edit\n")

    def demo(self, *args):
        return subprocess.run([os.path.join(self.dir, "quibo-demo"), *args], cwd=self.dir, env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)

    def assert_sample_kept(self):
        with open(os.path.join(self.sample, "edited")) as f:
            self.assertEqual(f.read(), "the sysop's edit\n")
        self.assertEqual(glob.glob(os.path.join(self.dir, "sample.new.*")), [])

    def test_help_and_a_mistyped_option_change_nothing(self):
        self.edited_sample()
        for args, code in ((["--help"], 0), (["--remote", "--help"], 0), (["--version"], 0), (["--bogus"], 2),
                           (["--fresh", "--speed", "many"], 2)):
            with self.subTest(args=args):
                result = self.demo(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assert_sample_kept()
        self.assertIn(b"--headline", self.demo("--help").stdout)

    def test_options_make_a_new_sample_that_names_its_own_folder(self):
        self.edited_sample()
        keys = os.path.join(self.dir, "keys")
        os.mkfifo(keys)
        video = os.path.join(self.dir, "video")
        self.env.update(TIVA_LOCAL_KEYS=keys, TIVA_VIDEO=video)
        demo = subprocess.Popen([os.path.join(self.dir, "quibo-demo"), "--headline", "A new sample"], cwd=self.dir,
                                env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while "A new sample" not in screen_text(video):
            self.assertIsNone(demo.poll(), "the demo ended before the door showed the new sample")
            self.assertLess(time.monotonic(), deadline, "the door never showed the new sample")
            time.sleep(0.05)
        with open(keys, "wb") as f:
            f.write(b"x")
        _, err = demo.communicate(timeout=10)
        self.assertEqual(demo.returncode, 0, err)
        self.assertFalse(os.path.exists(os.path.join(self.sample, "edited")))
        self.assertEqual(glob.glob(os.path.join(self.dir, "sample.new.*")), [])
        with open(os.path.join(self.sample, "sample.env")) as f:
            self.assertIn(f"TIVA_DRIVE_C='{self.sample}'", f.read())


if __name__ == "__main__":
    unittest.main()
