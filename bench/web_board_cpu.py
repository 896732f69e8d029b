#!/usr/bin/env python3
"""tiva-web's CPU use with many nodes: `bench/web_board_cpu.py BUILD_DIR
[NODES] [SECONDS]`. Each node is a screen file and a key FIFO held open
for reading, as a running door holds them; a writer changes the screens
through shared mappings, as doors do, scrolling 1 MB of text a node
through them; one page is connected over the WebSocket and reads every
update. Prints tiva-web's CPU share of one core while the screens change,
while they stand still with the page open, and with no page open."""

import mmap
import os
import random
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from web_board import RawSocket  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid: int) -> float:
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class Page:
    """A page connected to the board that reads every update in a thread."""

    def __init__(self, board):
        import threading
        self.client = RawSocket(board, "/ws?token=" + board.token)
        self.bytes = 0
        self.messages = 0
        self.running = True
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        self.client.sock.settimeout(None)
        while self.running:
            try:
                _, payload = self.client.read_frame()
            except OSError:
                return
            self.bytes += len(payload)
            self.messages += 1

    def close(self):
        self.running = False
        self.client.close()


class Board:
    def __init__(self, build: str, root: str, nodes: int):
        words = []
        for n in range(1, nodes + 1):
            words += ["--node", f"{n}:{root}/video{n}.bin:{root}/keys{n}.fifo:{root}"]
        self.process = subprocess.Popen([os.path.join(build, "tiva-web"), "--listen", "127.0.0.1:0", *words],
                                        stdout=subprocess.PIPE)
        match = re.search(rb"http://([^/]+):(\d+)/\?token=(\w+)", self.process.stdout.readline())
        self.host, self.port, self.token = match.group(1).decode(), int(match.group(2)), match.group(3).decode()


def measure(pid: int, seconds: float, during=None) -> float:
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    if during:
        during(seconds)
    else:
        time.sleep(seconds)
    return 100.0 * (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


def main() -> None:
    build = sys.argv[1]
    nodes = int(sys.argv[2]) if len(sys.argv) > 2 else 64
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    root = tempfile.mkdtemp(prefix="tiva-web-bench-")
    maps, paths, readers = [], [], []
    for n in range(1, nodes + 1):
        path = f"{root}/video{n}.bin"
        paths.append(path)
        with open(path, "wb") as f:
            f.write(b" \x07" * 2000)
        fd = os.open(path, os.O_RDWR)
        maps.append(mmap.mmap(fd, 4000))
        os.close(fd)
        os.mkfifo(f"{root}/keys{n}.fifo")
        readers.append(os.open(f"{root}/keys{n}.fifo", os.O_RDONLY | os.O_NONBLOCK))
    board = Board(build, root, nodes)
    time.sleep(0.5)
    idle_without_page = measure(board.process.pid, seconds)
    page = Page(board)
    time.sleep(1.0)
    idle_with_page = measure(board.process.pid, seconds)

    # 1 MB of text a node, shown as a door shows a long display: lines of
    # 80 characters scrolling up the screen, in changing colours, as fast
    # as the writer goes, for the time measured.
    text = bytes(random.choice(b"abcdefghijklmnopqrstuvwxyz .,") for _ in range(1 << 20))
    line_bytes = [bytes(b for ch in text[i:i + 80] for b in (ch, 0x07 + (i // 80) % 8))
                  for i in range(0, len(text), 80)]
    shown = [0]

    def scroll(seconds_to_run: float) -> None:
        end = time.monotonic() + seconds_to_run
        line = 0
        while time.monotonic() < end:
            for screen, path in zip(maps, paths):
                screen.move(0, 160, 3840)  # up one row
                screen[3840:4000] = line_bytes[line % len(line_bytes)].ljust(160, b"\x00")
                # As a door does before each sleep: the file's time says
                # the screen changed (writes to the mapping raise no event).
                os.utime(path)
            line += 1
            shown[0] += 160 * len(maps)
            time.sleep(0.001)

    before = page.bytes
    busy = measure(board.process.pid, seconds, scroll)
    sent = page.bytes - before
    page.close()
    board.process.terminate()
    board.process.wait()
    print(f"{nodes} nodes, {seconds:.0f} s each:")
    print(f"  screens changing ({shown[0] / seconds / nodes / 1024:.0f} KiB of cells a node a second; "
          f"{sent / seconds / 1024:.0f} KiB/s of updates to the page): {busy:.1f} % of one core")
    print(f"  screens still, one page open: {idle_with_page:.2f} % of one core")
    print(f"  no page open: {idle_without_page:.2f} % of one core")
    for fd in readers:
        os.close(fd)
    subprocess.run(["rm", "-rf", root])


if __name__ == "__main__":
    main()
