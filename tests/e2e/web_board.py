"""What the black-box tests of tiva-web and tiva-node share: a sample
system with doors on several nodes, the board started on it, the CP437
glyphs and PC colours the page must show, and a WebSocket client small
enough to send the board anything, valid or not."""

import base64
import copy
import os
import re
import shutil
import socket
import subprocess
import time
import unittest

from caller import AnsiTerminal, RemoteDoorRun, WatchedCaller
from harness import BUILD_DIR, screen_glyph

TIVA_WEB = os.path.join(BUILD_DIR, "tiva-web")
TIVA_NODE = os.path.join(BUILD_DIR, "tiva-node")
TOKEN = "e2e-token-0123456789abcdef"
USER_NAME_OFFSET = 241

PALETTE = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
           "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"]


def css_rgb(colour: str) -> str:
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return f"rgb({r}, {g}, {b})"


def expected_cells(screen: bytes):
    """(rows of text, [(foreground, background, blinks) per cell]) as the
    page must show the 4000-byte screen."""
    rows = ["".join(screen_glyph(screen[(row * 80 + col) * 2]) for col in range(80)) for row in range(25)]
    colours = [(css_rgb(PALETTE[a & 15]), css_rgb(PALETTE[(a >> 4) & 7]), bool(a & 0x80))
               for a in screen[1::2]]
    return rows, colours


def add_node(system, node: int) -> None:
    """RA/NODEn: node 1's drop files with the caller of node n's record."""
    if node == 1:
        return
    name = f"Caller {node}".encode()
    shutil.copytree(system.path("RA", "NODE1"), system.path("RA", f"NODE{node}"))
    exit_info = bytearray(system.read("RA", f"NODE{node}", "EXITINFO.BBS"))
    exit_info[USER_NAME_OFFSET] = len(name)
    exit_info[USER_NAME_OFFSET + 1:USER_NAME_OFFSET + 1 + len(name)] = name
    system.write(bytes(exit_info), "RA", f"NODE{node}", "EXITINFO.BBS")


def node_paths(system, node: int):
    return system.path(f"video{node}.bin"), system.path(f"keys{node}.fifo"), system.path("RA", f"NODE{node}")


def start_door(test: unittest.TestCase, system, node: int) -> RemoteDoorRun:
    """The door on `node` with a remote caller, its screen file and key
    FIFO named by node_paths."""
    video, fifo, folder = node_paths(system, node)
    view = copy.copy(system)
    view.node_dir = folder
    view.video = video
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    run = RemoteDoorRun(view, caller_class=WatchedCaller, TIVA_SCROLL_LOCK="off", TIVA_LOCAL_KEYS=fifo,
                        TIVA_VIDEO=video)
    run.fifo = fifo
    test.addCleanup(run.close)
    run.caller.terminal = AnsiTerminal()
    return run


def node_words(system, nodes) -> list:
    words = []
    for node in nodes:
        video, fifo, folder = node_paths(system, node)
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        words += ["--node", f"{node}:{video}:{fifo}:{folder}"]
    return words


class Board:
    """tiva-web on port 0 of 127.0.0.1 (unless told) for `nodes` of `system`."""

    def __init__(self, test: unittest.TestCase, system, nodes, *options: str):
        # A port of its own: several boards run at once on one machine.
        listen = () if "--listen" in options else ("--listen", "127.0.0.1:0")
        self.process = subprocess.Popen(
            [TIVA_WEB, *node_words(system, nodes), "--system", system.path("RA"),
             "--log", system.path("RA", "RA.LOG"), *listen, *options],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        test.addCleanup(self.close)
        line = self.process.stdout.readline().decode()
        match = re.search(r"http://([^/]+):(\d+)/(?:\?token=(\w+))?", line)
        if not match:
            self.process.kill()
            self.process.wait()
            test.fail(f"tiva-web did not start: {line!r} {self.process.stderr.read()!r}")
        given = options[options.index("--token") + 1] if "--token" in options else None
        self.host, self.port, self.token = match.group(1), int(match.group(2)), match.group(3) or given
        self.printed_token = match.group(3)
        self.url = f"http://{self.host}:{self.port}/"

    def close(self) -> None:
        if self.process.stderr.closed:
            return
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        err = self.process.stderr.read()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        # The sanitizer build reports what it finds on the error stream.
        if b"Sanitizer" in err or b"runtime error" in err:
            raise AssertionError("tiva-web: " + err.decode(errors="replace")[-3000:])


def http_get(board: Board, path: str, headers: dict = None):
    """(status, body) of a GET, with `headers`."""
    import http.client
    connection = http.client.HTTPConnection(board.host, board.port, timeout=5)
    try:
        connection.request("GET", path, headers=headers or {})
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


class RawSocket:
    """A WebSocket client of our own making, so that frames of any shape
    can be sent: `handshake` gives the HTTP status the server answered."""

    def __init__(self, board: Board, path: str = "/ws", origin: str = None, headers: dict = None):
        self.sock = socket.create_connection((board.host, board.port), timeout=5)
        self.buffer = b""
        origin = origin if origin is not None else f"http://{board.host}:{board.port}"
        key = base64.b64encode(os.urandom(16)).decode()
        lines = [f"GET {path} HTTP/1.1", f"Host: {board.host}:{board.port}", "Upgrade: websocket",
                 "Connection: Upgrade", f"Sec-WebSocket-Key: {key}", "Sec-WebSocket-Version: 13"]
        if origin:
            lines.append(f"Origin: {origin}")
        lines += [f"{name}: {value}" for name, value in (headers or {}).items()]
        self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                break
            self.buffer += chunk
        head, _, self.buffer = self.buffer.partition(b"\r\n\r\n")
        status = head.split(b"\r\n")[0].split(b" ")
        self.handshake = int(status[1]) if len(status) > 1 and status[1].isdigit() else 0

    def send_frame(self, payload: bytes, opcode: int = 1, final: bool = True) -> None:
        mask = os.urandom(4)
        head = bytes([(0x80 if final else 0) | opcode])
        if len(payload) < 126:
            head += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            head += bytes([0x80 | 126]) + len(payload).to_bytes(2, "big")
        else:
            head += bytes([0x80 | 127]) + len(payload).to_bytes(8, "big")
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def _take(self, count: int) -> bytes:
        while len(self.buffer) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def read_frame(self):
        """(opcode, payload) of the next frame from the server."""
        first, second = self._take(2)
        length = second & 0x7F
        if length == 126:
            length = int.from_bytes(self._take(2), "big")
        elif length == 127:
            length = int.from_bytes(self._take(8), "big")
        return first & 0x0F, self._take(length)

    def read_until(self, predicate, timeout: float = 5.0):
        """The first text message (parsed) for which `predicate` holds."""
        import json
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.sock.settimeout(max(deadline - time.monotonic(), 0.01))
            opcode, payload = self.read_frame()
            if opcode == 1:
                message = json.loads(payload)
                if predicate(message):
                    return message
        raise AssertionError("no such message came")

    def close(self) -> None:
        self.sock.close()
