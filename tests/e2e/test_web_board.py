"""The board in a real headless Chromium: three doors on three nodes, each
node's screen on the page equal cell for cell to its screen file, a hot
key typed on the page changing that caller's record, a node message sent
from the page reaching the caller at the door's next clear screen, the
three callers in who's-on and the log lines live."""

import os
import shutil
import struct
import tempfile
import time
import unittest

from caller import CALLER_ROWS, rows_text
from harness import BUILD_DIR, E2ETest
from hot_keys import DOOR_SCREEN_END
from hot_keys import ALT_F, ALT_S, UP
from web_board import TOKEN, Board, add_node, expected_cells, node_paths, node_words, start_door

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:  # CI installs python3-selenium; a bare machine skips
    webdriver = None

CHROMIUM, CHROMEDRIVER = "/usr/bin/chromium", "/usr/bin/chromedriver"
QUIET_DOOR = ("--remote", "--ansi", "--headline", "In?", "--first", "Yes", "--second", "No", "--pause", "30000",
              "--useron-nodes", "3")
MINUTES_LEFT = 1293
HOLD = "Hold on"
PAGE_MESSAGE = "Sysop here: dinner is ready"
SCREENSHOT = os.path.join(BUILD_DIR, "tiva-web.png")

# What the page shows of a node: its rows (the element's text, line by
# line) and the computed colours of its cells (the elements without
# children, in order).
READ_NODE = """
const screen = document.querySelector('[data-node="' + arguments[0] + '"]');
if (!screen) return null;
const cells = Array.from(screen.querySelectorAll('*')).filter(e => e.children.length === 0);
return {rows: screen.innerText.split('\\n'),
        cells: cells.map(c => { const s = getComputedStyle(c);
                                return [s.color, s.backgroundColor, s.animationName !== 'none']; })};
"""


def browser(test: unittest.TestCase):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(prefix="tiva-web-chromium-")
    test.addCleanup(shutil.rmtree, profile, True)
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={profile}", "--window-size=1960,900", "--disable-dev-shm-usage"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    test.addCleanup(driver.quit)
    return driver


@unittest.skipIf(webdriver is None or not os.path.exists(CHROMEDRIVER), "needs chromium-driver and python3-selenium")
class WebBoardTest(E2ETest):
    def wait_for(self, what: str, check, timeout: float = 10.0):
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            last = check()
            if last and last[0]:
                return last
            time.sleep(0.1)
        self.fail(f"{what}: {last[1] if last else ''}")

    def page_equals_file(self, driver, system, node: int):
        video, _, _ = node_paths(system, node)
        with open(video, "rb") as f:
            rows, colours = expected_cells(f.read())
        shown = driver.execute_script(READ_NODE, node)
        if shown is None:
            return False, "no screen on the page"
        if shown["rows"] != rows:
            wrong = [i for i, (a, b) in enumerate(zip(shown["rows"], rows)) if a != b][:1]
            return False, f"row {wrong} differs: {shown['rows'][wrong[0]] if wrong else shown['rows']!r} vs {rows[wrong[0]] if wrong else ''!r}"
        cells = [tuple(c) for c in shown["cells"]]
        if cells != colours:
            wrong = next(i for i, (a, b) in enumerate(zip(cells, colours)) if a != b)
            return False, f"cell {wrong} is {cells[wrong]}, the file says {colours[wrong]}"
        return True, ""

    def test_three_doors_on_the_board(self):
        system = self.make_system(*QUIET_DOOR, "--node-message", f"2:{HOLD}\x01")
        for node in (2, 3):
            add_node(system, node)
        with open(system.path("RA", "RA.LOG"), "ab") as log:
            log.write(b"+ 01-Jan 21:00:00 RA01 Before the board\r\n")
        runs = {node: start_door(self, system, node) for node in (1, 2, 3)}
        for node in (1, 3):
            self.assertTrue(runs[node].caller.read_until(DOOR_SCREEN_END, timeout=15), runs[node].process.poll())
        self.assertTrue(runs[2].caller.read_until(HOLD.encode(), timeout=15), "node 2 waits at its message")
        board = Board(self, system, [1, 2, 3], "--token", TOKEN)
        driver = browser(self)
        driver.get(board.url + f"?token={TOKEN}")

        for node in (1, 2, 3):
            self.wait_for(f"node {node}'s screen", lambda: self.page_equals_file(driver, system, node))
        who = driver.find_element(By.ID, "who")
        self.wait_for("who's on", lambda: (all(n in who.text for n in ("Caller 2", "Caller 3")), who.text))
        log = driver.find_element(By.ID, "log")
        self.wait_for("the log", lambda: ("Before the board" in log.text, log.text))
        with open(system.path("RA", "RA.LOG"), "ab") as log_file:
            log_file.write(b"+ 01-Jan 21:00:01 RA01 While the board watches\r\n")
        self.wait_for("a new log line", lambda: ("While the board watches" in log.text, log.text))
        driver.save_screenshot(SCREENSHOT)

        # A node message from the page waits in the file until node 2's
        # caller has read the first one; the door's next clear screen shows it.
        form = driver.find_element(By.ID, "send")
        form.find_element(By.NAME, "node").send_keys("2")
        form.find_element(By.NAME, "text").send_keys(PAGE_MESSAGE)
        form.find_element(By.TAG_NAME, "button").click()
        result = form.find_element(By.NAME, "result")
        self.wait_for("the message sent", lambda: ("left for node 2" in result.text, result.text))
        runs[2].caller.send(b"\r")
        deadline = time.monotonic() + 10
        while PAGE_MESSAGE not in rows_text(runs[2].caller.terminal.cells(CALLER_ROWS)):
            self.assertLess(time.monotonic(), deadline, rows_text(runs[2].caller.terminal.cells(CALLER_ROWS)))
            runs[2].caller.read_for(0.05)

        # Up on node 1's screen gives its caller a minute more; Alt-Q ends
        # the call and the door writes the record back.
        screen = driver.find_element(By.CSS_SELECTOR, '[data-node="1"]')
        screen.click()
        screen.send_keys(Keys.ARROW_UP)
        runs[1].caller.read_for(0.3)
        ActionChains(driver).key_down(Keys.ALT).send_keys("q").key_up(Keys.ALT).perform()
        self.assertEqual(runs[1].wait(15), 0, runs[1].err)
        drop_file = system.read("RA", "NODE1", "EXITINFO.BBS")
        self.assertEqual(struct.unpack_from("<H", drop_file, MINUTES_LEFT)[0], 61)
        node1 = driver.find_element(By.CSS_SELECTOR, '[data-node="1"]').find_element(By.XPATH, "..")
        self.wait_for("node 1 idle", lambda: ("idle" in node1.get_attribute("class"), node1.get_attribute("class")))

    def test_keys_reach_the_door_as_an_xterm_sends_them(self):
        system = self.make_system()
        node_words(system, [1])
        with open(system.path("video1.bin"), "wb") as f:
            f.write(b" \x07" * 2000)
        door = os.open(system.path("keys1.fifo"), os.O_RDONLY | os.O_NONBLOCK)  # a running door's end
        self.addCleanup(os.close, door)
        board = Board(self, system, [1], "--token", TOKEN)
        driver = browser(self)
        driver.get(board.url + f"?token={TOKEN}")
        screen = self.wait_for("the screen", lambda: (driver.find_elements(By.CSS_SELECTOR, '[data-node="1"]'), ""))[0][0]
        self.wait_for("the door running", lambda: ("idle" not in screen.find_element(By.XPATH, "..").get_attribute(
            "class"), "idle"))
        screen.click()

        def alt(key):
            return lambda: ActionChains(driver).key_down(Keys.ALT).send_keys(key).key_up(Keys.ALT).perform()

        def ctrl(key):
            return lambda: ActionChains(driver).key_down(Keys.CONTROL).send_keys(key).key_up(Keys.CONTROL).perform()

        def key(k):
            return lambda: ActionChains(driver).send_keys(k).perform()

        cases = [("a", key("a"), b"a"), ("Enter", key(Keys.ENTER), b"\r"), ("Alt-S", alt("s"), ALT_S),
                 ("Up", key(Keys.ARROW_UP), UP), ("F1", key(Keys.F1), b"\x1bOP"), ("F10", key(Keys.F10), b"\x1b[21~"),
                 ("Alt-F2", alt(Keys.F2), ALT_F[2]), ("Alt-F10", alt(Keys.F10), ALT_F[10]),
                 ("Ctrl-C", ctrl("c"), b"\x03"), ("Backspace", key(Keys.BACKSPACE), b"\x08")]
        for name, press, expected in cases:
            with self.subTest(name):
                press()
                got = b""
                deadline = time.monotonic() + 5
                while len(got) < len(expected) and time.monotonic() < deadline:
                    try:
                        got += os.read(door, 64)
                    except BlockingIOError:
                        time.sleep(0.02)
                self.assertEqual(got, expected)


if __name__ == "__main__":
    unittest.main()
