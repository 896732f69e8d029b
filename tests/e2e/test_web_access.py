"""tiva-web's rules on who may see and act: the page and the WebSocket
need the token away from the loopback address, keys and node messages
always; a WebSocket from another Origin is refused; read-only takes no
keys; and nothing a client sends, however malformed, stops the server."""

import json
import os
import socket
import time
import unittest

from harness import E2ETest
from web_board import TOKEN, Board, RawSocket, http_get, node_words

WRONG = "x" * len(TOKEN)


class FifoReader:
    """Stands in for a door on the node: holds the FIFO open for reading."""

    def __init__(self, path: str):
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)

    def read(self) -> bytes:
        try:
            return os.read(self.fd, 4096)
        except BlockingIOError:
            return b""

    def close(self) -> None:
        os.close(self.fd)


class WebAccessTest(E2ETest):
    def board(self, *options: str):
        system = self.make_system("--useron-nodes", "1")
        node_words(system, [1])  # makes the FIFO
        door = FifoReader(system.path("keys1.fifo"))
        self.addCleanup(door.close)
        return system, door, Board(self, system, [1], *options)

    def socket(self, board: Board, query: str = "", **kwargs) -> RawSocket:
        client = RawSocket(board, "/ws" + query, **kwargs)
        self.addCleanup(client.close)
        return client

    def keys_answer(self, client: RawSocket, door: FifoReader, greeted: bool = False):
        """Sends Up to node 1: (the error text or None, what the door got)."""
        if not greeted:
            client.read_until(lambda m: m["type"] == "hello")
        client.send_frame(json.dumps({"type": "keys", "node": 1, "keys": "\x1b[A"}).encode())
        # Whichever comes first: the keys at the door, or an error on the socket.
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            got = door.read()
            if got:
                return None, got
            try:
                return client.read_until(lambda m: m["type"] == "error", timeout=0.05)["text"], door.read()
            except (AssertionError, socket.timeout):
                pass
        return None, b""

    def test_on_the_loopback_address_the_board_is_seen_without_the_token_but_keys_need_it(self):
        system, door, board = self.board()
        self.assertEqual(len(board.printed_token), 32, "a random token, printed in the board's address")
        self.assertEqual(http_get(board, "/")[0], 200)
        error, got = self.keys_answer(self.socket(board), door)
        self.assertIn("token", error)
        self.assertEqual(got, b"")
        error, got = self.keys_answer(self.socket(board, f"?token={WRONG}"), door)
        self.assertIn("token", error)
        error, got = self.keys_answer(self.socket(board, f"?token={board.token}"), door)
        self.assertIsNone(error)
        self.assertEqual(got, b"\x1b[A")

    def test_the_sysop_may_let_keys_in_without_the_token_on_the_loopback_address(self):
        system, door, board = self.board("--keys-without-token")
        error, got = self.keys_answer(self.socket(board), door)
        self.assertIsNone(error)
        self.assertEqual(got, b"\x1b[A")

    def test_away_from_the_loopback_address_every_request_needs_the_token(self):
        system, door, board = self.board("--listen", "0.0.0.0:0", "--token", TOKEN)
        board.host = "127.0.0.1"
        self.assertIsNone(board.printed_token, "a token the sysop gave is not printed")
        cases = [("no token", "/", {}, 401), ("wrong token", f"/?token={WRONG}", {}, 401),
                 ("wrong bearer", "/", {"Authorization": f"Bearer {WRONG}"}, 401),
                 ("token in the address", f"/?token={TOKEN}", {}, 200),
                 ("bearer", "/", {"Authorization": f"Bearer {TOKEN}"}, 200),
                 ("a path of the file system", f"/../../../etc/passwd?token={TOKEN}", {}, 404),
                 ("another file", f"/board.js?token={TOKEN}", {}, 404)]
        for name, path, headers, status in cases:
            with self.subTest(name):
                self.assertEqual(http_get(board, path, headers)[0], status)
        origin = f"http://127.0.0.1:{board.port}"
        refused = [("no token", "", origin), ("wrong token", f"?token={WRONG}", origin),
                   ("wrong Origin", f"?token={TOKEN}", "http://evil.example"),
                   ("no Origin", f"?token={TOKEN}", "")]
        for name, query, from_origin in refused:
            with self.subTest("WebSocket, " + name):
                self.assertNotEqual(self.socket(board, query, origin=from_origin).handshake, 101)
        client = self.socket(board, f"?token={TOKEN}")
        self.assertEqual(client.handshake, 101)
        error, got = self.keys_answer(client, door)
        self.assertIsNone(error)
        self.assertEqual(got, b"\x1b[A")

    def test_a_read_only_board_takes_no_keys_and_no_messages(self):
        system, door, board = self.board("--read-only", "--token", TOKEN)
        self.assertEqual(http_get(board, "/")[0], 200)
        client = self.socket(board, f"?token={TOKEN}")
        self.assertFalse(client.read_until(lambda m: m["type"] == "hello")["control"])
        error, got = self.keys_answer(client, door, greeted=True)
        self.assertIn("read-only", error)
        self.assertEqual(got, b"")
        client.send_frame(json.dumps({"type": "send", "node": 1, "text": "hi"}).encode())
        self.assertIn("read-only", client.read_until(lambda m: m["type"] == "error")["text"])
        self.assertFalse(os.path.exists(system.path("RA", "NODE1.RA")))

    def test_junk_of_every_kind_gets_an_error_and_the_server_goes_on(self):
        system, door, board = self.board("--token", TOKEN)
        junk = [b"\x00\xff" * 3000, b"GET / HTTP/1.1\r\n" + b"X: " + b"y" * 100000 + b"\r\n\r\n",
                b"NOT HTTP AT ALL\r\n\r\n", b"GET /" + b"%" * 5000 + b" HTTP/1.1\r\n\r\n",
                b"POST / HTTP/1.1\r\nContent-Length: 99999999\r\n\r\nabc"]
        for data in junk:
            with socket.create_connection((board.host, board.port), timeout=5) as raw:
                try:
                    raw.sendall(data)
                    raw.shutdown(socket.SHUT_WR)
                    raw.recv(4096)
                except OSError:
                    pass
        client = self.socket(board, f"?token={TOKEN}")
        client.read_until(lambda m: m["type"] == "hello")
        frames = [(b"not json", 1), (b"[1,2]", 1), (b'{"type":"keys"}', 1), (b'{"type":"keys","node":999,"keys":"a"}', 1),
                  (b'{"type":"keys","node":1,"keys":"\\u20ac"}', 1), (b'{"type":"nope","node":1}', 1),
                  (b"\xff\xfe\x00binary", 2),
                  (json.dumps({"type": "send", "node": 1, "text": "x" * 10_000_000}).encode(), 1),
                  (json.dumps({"type": "send", "node": 1, "text": "\x1b[2J\x01" * 100}).encode(), 1)]
        for payload, opcode in frames:
            client.send_frame(payload, opcode)
            self.assertEqual(client.read_until(lambda m: m["type"] == "error")["type"], "error")
        self.assertFalse(os.path.exists(system.path("RA", "NODE1.RA")), "no message from junk")
        client.send_frame(b"\x00" * 10, opcode=1, final=False)
        client.close()
        self.assertIsNone(board.process.poll(), "the server still runs")
        self.assertEqual(http_get(board, f"/?token={TOKEN}")[0], 200)


if __name__ == "__main__":
    unittest.main()
