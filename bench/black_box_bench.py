#!/usr/bin/env python3
"""The door's speed as a caller and the machine see it, side by side with
`cat` into the same kind of socket: the real binary on a generated sample
system, the caller on its own processor, the door (and `cat`) on another.

    python3 bench/black_box_bench.py [--build DIR] [--runs 7] [--idle-doors 1000]

prints one table: for each measure the door's median, the reference's, the
ratio of the two and the door's min/median/max over the runs. Idle doors
are measured by the scheduler's own run time (/proc/PID/schedstat), which
counts every short wake-up that utime/stime miss; they are the kit's
example door at its menu (built against the kit installed from the build
folder) unless `--idle-door quibo` asks for Quibo in a long pause.
`--perf FILE` profiles the door's processor while measuring."""

import argparse
import os
import random
import selectors
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

ART_BEGIN = b"\x1b[0m\x1b[2J[art begins]"
ART_END = b"[art ends]\x1b[0m\r\n"


def ansi_art(size: int, seed: int = 22) -> bytes:
    """ANSI art as drawing programs leave it: a colour change every 1 to 60
    characters, a line end now and then."""
    rng = random.Random(seed)
    parts, length, column = [ART_BEGIN], len(ART_BEGIN), 0
    # No backtick: the door's own colour codes start with one.
    glyphs = bytes(c for c in range(0x20, 0x7F) if c != 0x60) + bytes([0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xCD])
    while length < size - len(ART_END):
        code = b"\x1b[%d;3%d;4%dm" % (rng.randint(0, 1), rng.randint(0, 7), rng.randint(0, 7))
        run = bytes(rng.choice(glyphs) for _ in range(rng.randint(1, 60)))
        piece = code + run
        column += len(run)
        if column >= 79 or rng.random() < 0.05:
            piece += b"\r\n"
            column = 0
        parts.append(piece)
        length += len(piece)
    parts.append(ART_END)
    return b"".join(parts)


class Reader:
    """The caller's end: reads as fast as it can (or at `rate` bytes a
    second), noting when each piece came."""

    def __init__(self, sock: socket.socket):
        self.sock = sock
        sock.setblocking(True)
        self.data = bytearray()
        self.marks = []  # (monotonic time, bytes received so far)
        self.line_start, self.line_bytes = None, 0  # where a paced line began

    def read(self, until: bytes, timeout: float, rate: int = 0, chunk: int = 1 << 20) -> bool:
        deadline = time.monotonic() + timeout
        self.sock.settimeout(0.2)
        if rate and self.line_start is None:
            self.line_start, self.line_bytes = time.monotonic(), len(self.data)
        while True:
            if rate:
                # A line at `rate`: never ahead of what it would have carried.
                due = self.line_start + (len(self.data) - self.line_bytes) / rate
                pause = due - time.monotonic()
                if pause > 0:
                    time.sleep(pause)
            try:
                got = self.sock.recv(min(chunk, max(rate // 50, 64)) if rate else chunk)
            except socket.timeout:
                got = None
            now = time.monotonic()
            if got == b"":
                return until in self.data
            if got:
                self.data += got
                self.marks.append((now, len(self.data)))
                tail = self.data[-(len(got) + len(until)):]
                if until in tail:
                    return True
            if now > deadline:
                return False

    def time_of(self, offset: int) -> float:
        """When the byte at `offset` arrived."""
        for when, total in self.marks:
            if total > offset:
                return when
        raise ValueError("never received")


def socket_pair(kind: str):
    """(door's end, caller's end) of a new connection of `kind`."""
    if kind == "unix":
        return socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.create_connection(listener.getsockname())
    door, _ = listener.accept()
    listener.close()
    caller.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return door, caller


class Bench:
    def __init__(self, args):
        self.args = args
        os.environ["QUIBO_BUILD_DIR"] = args.build
        import harness  # after QUIBO_BUILD_DIR is set
        self.harness = harness
        self.work = tempfile.mkdtemp(prefix="tiva-bench-")
        self.rows = []
        os.sched_setaffinity(0, {args.caller_cpu})

    def pinned(self, command):
        return ["taskset", "-c", str(self.args.door_cpu), *command]

    def system(self, art: bytes, *options: str):
        system = self.harness.SampleSystem("--remote", "--ansi", "--headline", "In?", "--pause", "30000", *options)
        system.write(art, "DOORS", "QUIBO", "QUIBO.ANS")
        return system

    def door_environment(self, system, door_end, door32: bool = False):
        """The door's settings, with the node's drop file written: what a BBS
        has done before it starts the door, so not part of the door's time."""
        settings = {"TIVA_SCROLL_LOCK": "off", "TIVA_COM1": f"fd:{door_end.fileno()}"}
        env = system.environment(**settings)
        if door32:
            for name in os.listdir(system.node_dir):
                os.remove(os.path.join(system.node_dir, name))
            shutil.rmtree(system.path("RA"), ignore_errors=True)
            os.makedirs(system.node_dir, exist_ok=True)
            lines = ["2", str(door_end.fileno()), "38400", "Some BBS 1.0", "3", "Ann Caller", "annie", "50", "30",
                     "1", "1"]
            with open(os.path.join(system.node_dir, "DOOR32.SYS"), "wb") as f:
                f.write(("\r\n".join(lines) + "\r\n").encode())
            env.pop("RA", None)
            env.pop("TIVA_COM1", None)
        return env

    def start_door(self, system, door_end, env):
        return subprocess.Popen(self.pinned([os.path.join(system.door_dir, "quibo")]), cwd=system.node_dir, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                pass_fds=(door_end.fileno(),))

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.wait()

    def run_door(self, system, kind: str, door32: bool = False, rate: int = 0, stop_after: int = 0):
        """One run of the door showing its screen to a new caller: the
        reader, the time the door was started and, with `stop_after`, where
        the caller pressed the stop key."""
        door_end, caller_end = socket_pair(kind)
        reader = Reader(caller_end)
        env = self.door_environment(system, door_end, door32)
        started = time.monotonic()
        process = self.start_door(system, door_end, env)
        door_end.close()
        key_at = None
        try:
            if stop_after:
                reader.read(ART_BEGIN, 20, rate=rate, chunk=4096)
                begin = reader.data.find(ART_BEGIN)
                while len(reader.data) < begin + stop_after:
                    if not reader.read(b"\x00never", 0.01, rate=rate, chunk=4096) and reader.data.endswith(ART_END):
                        break
                key_at = len(reader.data)
                caller_end.sendall(b" ")
                # What still comes of the art, then the door's own screen.
                reader.read(b"\x00never", 1.0, rate=rate)
            elif not reader.read(ART_END, 60):
                raise RuntimeError("the door never finished its screen")
        finally:
            self.stop(process)
            caller_end.close()
        return reader, started, key_at

    def run_cat(self, path: str, kind: str):
        door_end, caller_end = socket_pair(kind)
        reader = Reader(caller_end)
        started = time.monotonic()
        process = subprocess.Popen(self.pinned(["cat", path]), stdout=door_end.fileno(), stdin=subprocess.DEVNULL)
        door_end.close()
        reader.read(ART_END, 60)
        process.wait()
        caller_end.close()
        return reader, started

    def add(self, name: str, door: list, reference: list, goal: str):
        self.rows.append((name, door, reference, goal))
        self.print_row(self.rows[-1])

    @staticmethod
    def print_row(row):
        name, door, reference, goal = row
        med = statistics.median(door)
        ref = statistics.median(reference) if reference else None
        ratio = f"{med / ref:6.2f}" if ref else "     -"
        ref_text = f"{ref * 1000:9.2f}" if ref else "        -"
        print(f"{name:44s} {med * 1000:9.2f} {ref_text} {ratio}   "
              f"{min(door) * 1000:8.2f} {med * 1000:8.2f} {max(door) * 1000:8.2f}   {goal}", flush=True)

    def art_system(self, art: bytes, name: str):
        """A sample system showing `art`, and the same art in a file of its
        own for `cat` to send."""
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(art)
        return self.system(art), path

    def art_speed(self, kind: str):
        system, path = self.art_system(ansi_art(1 << 20), "art.ans")
        door, cat = [], []
        for _ in range(self.args.runs):
            reader, _, _ = self.run_door(system, kind)
            first = reader.data.find(ART_BEGIN)
            last = reader.data.find(ART_END) + len(ART_END) - 1
            door.append(reader.time_of(last) - reader.time_of(first))
            reader, _ = self.run_cat(path, kind)
            cat.append(reader.time_of(len(reader.data) - 1) - reader.time_of(0))
        self.add(f"1 MB ANSI, first art byte to last, {kind}", door, cat, "<= 6x cat")
        self.done_with(system)

    def small_screen(self, kind: str):
        system, path = self.art_system(ansi_art(10 * 1024, seed=10), "small.ans")
        door, cat = [], []
        for _ in range(self.args.runs):
            reader, started, _ = self.run_door(system, kind)
            door.append(reader.time_of(reader.data.find(ART_END) + len(ART_END) - 1) - started)
            reader, started = self.run_cat(path, kind)
            cat.append(reader.time_of(len(reader.data) - 1) - started)
        self.add(f"10 KB screen, exec to last byte, {kind}", door, cat, "<= 2x cat")
        self.done_with(system)

    def first_byte(self, door32: bool):
        system, path = self.art_system(ansi_art(10 * 1024, seed=10), "small.ans")
        door, cat = [], []
        for _ in range(self.args.runs):
            reader, started, _ = self.run_door(system, "unix", door32=door32)
            door.append(reader.time_of(0) - started)
            reader, started = self.run_cat(path, "unix")
            cat.append(reader.time_of(0) - started)
        self.add(f"exec to first byte, {'DOOR32.SYS' if door32 else 'RemoteAccess'}", door, cat, "<= 1.5x cat")
        self.done_with(system)

    def stop_key(self, rate: int):
        art = ansi_art(1 << 20)
        system = self.system(art)
        after = []
        for _ in range(self.args.runs):
            reader, _, key_at = self.run_door(system, "unix", rate=rate, stop_after=rate * 2 if rate else 256 * 1024)
            begin = reader.data.find(ART_BEGIN)
            # Art bytes after the key: as far as the stream still follows the file
            # (to its end, when the key came too late to stop anything).
            offset = key_at
            end = min(len(reader.data), begin + len(art))
            while offset < end and reader.data[offset] == art[offset - begin]:
                offset += 1
            after.append((offset - key_at) / 1000)  # shown in the table's x1000 columns as bytes
        label = f"{rate // 1000} KB/s" if rate else "full speed"
        goal = "<= 512 bytes" if rate else "<= one send piece"
        self.add(f"stop key, art bytes after the key, {label}", after, [], goal + " (figures are bytes)")
        self.done_with(system)

    def example_door(self) -> str:
        """The kit's example door (examples/suggestion-box), built as a door
        author builds it: against the kit installed from the build folder."""
        kit, build = os.path.join(self.work, "kit"), os.path.join(self.work, "sbox-build")
        quiet = {"stdout": subprocess.DEVNULL, "check": True}
        subprocess.run(["cmake", "--install", self.args.build, "--prefix", kit], **quiet)
        subprocess.run(["cmake", "-S", os.path.join(HERE, "..", "examples", "suggestion-box"), "-B", build, "-G",
                        "Ninja", "-DCMAKE_BUILD_TYPE=Release", f"-DCMAKE_PREFIX_PATH={kit}"], **quiet)
        subprocess.run(["cmake", "--build", build], **quiet)
        return os.path.join(build, "suggestion-box")

    def idle_template(self):
        """A system whose door sits waiting: the example door at its menu
        (the default), or Quibo in its longest pause. The door's path in it,
        relative to its root."""
        if self.args.idle_door == "quibo":
            template = self.harness.SampleSystem("--remote", "--ansi", "--headline", "Idle", "--pause", "30000")
            return template, os.path.join("DOORS", "QUIBO", "quibo")
        door = self.example_door()
        template = self.harness.SampleSystem("--remote", "--ansi")
        os.makedirs(template.path("DOORS", "SBOX"))
        shutil.copy(door, template.path("DOORS", "SBOX", "suggestion-box"))
        return template, os.path.join("DOORS", "SBOX", "suggestion-box")

    def idle_doors(self, count: int, seconds: float):
        """`count` doors each waiting for its connected caller (at a menu, or
        in a long pause); their run time together over `seconds`, their
        wake-ups and memory."""
        systems, processes, callers = [], [], []
        template, door = self.idle_template()
        try:
            for n in range(count):
                root = os.path.join(self.work, f"idle{n}")
                shutil.copytree(template.root, root, symlinks=True)
                system = self.harness.SampleSystem.__new__(self.harness.SampleSystem)
                system.root, system.door_dir = root, os.path.dirname(os.path.join(root, door))
                system.node_dir, system.video = os.path.join(root, "RA", "NODE1"), os.path.join(root, "video.bin")
                door_end, caller_end = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
                env = system.environment(TIVA_SCROLL_LOCK="off", TIVA_COM1=f"fd:{door_end.fileno()}")
                processes.append(subprocess.Popen(
                    ["taskset", "-c", self.args.idle_cpus, os.path.join(root, door)], cwd=system.node_dir,
                    env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                    pass_fds=(door_end.fileno(),)))
                door_end.close()
                caller_end.setblocking(False)
                callers.append(caller_end)
                systems.append(system)
            # The callers' terminals read whatever comes, as real ones do.
            stop_reading = threading.Event()

            seen = {c.fileno(): b"" for c in callers}  # the end of what each caller was sent

            def read_all():
                watched = selectors.DefaultSelector()
                for c in callers:
                    watched.register(c, selectors.EVENT_READ)
                while not stop_reading.is_set():
                    for key, _ in watched.select(0.5):
                        try:
                            got = key.fileobj.recv(65536)
                            if not got:
                                watched.unregister(key.fileobj)
                            seen[key.fileobj.fileno()] = (seen[key.fileobj.fileno()] + got)[-64:]
                        except (BlockingIOError, OSError):
                            pass

            reader = threading.Thread(target=read_all, daemon=True)
            reader.start()
            time.sleep(max(5, count / 50))  # every door past its first screen, into its pause

            def sample():
                run, switches = 0, 0
                for p in processes:
                    with open(f"/proc/{p.pid}/schedstat") as f:
                        run += int(f.read().split()[0])
                    with open(f"/proc/{p.pid}/status") as f:
                        for line in f:
                            if line.startswith("voluntary_ctxt_switches"):
                                switches += int(line.split()[1])
                return run, switches

            # A door that ended, or never got as far as waiting, would count
            # as an idle one that costs nothing.
            gone = sum(1 for p in processes if p.poll() is not None)
            if gone:
                raise RuntimeError(f"{gone} of the idle doors ended before the measurement")
            if self.args.idle_door == "example":
                waiting_doors = sum(1 for tail in seen.values() if tail.endswith(b"Your choice: "))
                if waiting_doors < count:
                    raise RuntimeError(f"only {waiting_doors} of {count} doors are at their menu")
            run0, sw0 = sample()
            start = time.monotonic()
            time.sleep(seconds)
            run1, sw1 = sample()
            if any(p.poll() is not None for p in processes):
                raise RuntimeError("an idle door ended during the measurement")
            took = time.monotonic() - start
            share = (run1 - run0) / 1e9 / took * 100
            wakes = (sw1 - sw0) / count / took * 60
            rss, private = [], []
            for p in processes[:50]:
                with open(f"/proc/{p.pid}/smaps_rollup") as f:
                    fields = {line.split(":")[0]: int(line.split()[1]) for line in f if line.split()[1:2]
                              and line.split()[1].isdigit()}
                rss.append(fields.get("Rss", 0))
                private.append(fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0))
            waiting = "at its menu" if self.args.idle_door == "example" else "in a 30 s pause"
            print(f"{count} idle doors ({self.args.idle_door} door {waiting}) over {took:.0f} s: "
                  f"{share:.3f} % of one core together (goal <= 0.5 %), "
                  f"{wakes:.1f} wake-ups a minute each (goal <= 2); RSS {statistics.median(rss)} KB, "
                  f"private {statistics.median(private)} KB a door (median)", flush=True)
            # A hang-up still wakes a door at once.
            probe = processes[0]
            sent = time.monotonic()
            probe.send_signal(signal.SIGHUP)
            probe.wait(10)
            print(f"a SIGHUP to an idle door ended it in {(time.monotonic() - sent) * 1000:.1f} ms", flush=True)
            stop_reading.set()
        finally:
            for p in processes:
                if p.poll() is None:
                    p.kill()
            for p in processes:
                p.wait()
            for c in callers:
                c.close()
            template.cleanup()

    def done_with(self, system):
        # A profile is read after the runs, from the door binary each
        # system holds: those stay until the profiler has finished.
        if self.args.perf:
            self.leftover.append(system)
        else:
            system.cleanup()

    def start_profiler(self):
        self.leftover = []
        if not self.args.perf:
            return None
        profiler = subprocess.Popen(["perf", "record", "-F", "20000", "-g", "-C", str(self.args.door_cpu), "-o",
                                     self.args.perf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)  # until it samples
        return profiler

    def stop_profiler(self, profiler):
        if profiler is not None:
            profiler.send_signal(signal.SIGINT)
            profiler.wait()
            print(f"profile of processor {self.args.door_cpu} in {self.args.perf}: "
                  f"perf report -i {self.args.perf} --comm quibo --no-children --sort dso,sym -g none", flush=True)
        for system in self.leftover:
            system.cleanup()

    def run(self):
        load = os.getloadavg()
        print(f"door and cat on processor {self.args.door_cpu}, caller on {self.args.caller_cpu}; "
              f"load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} processors; "
              f"{self.args.runs} runs each", flush=True)
        print(f"{'measure':44s} {'door ms':>9s} {'ref ms':>9s} {'ratio':>6s}   "
              f"{'min':>8s} {'median':>8s} {'max':>8s}   goal", flush=True)
        profiler = self.start_profiler()
        try:
            only = self.args.only
            if not only or "art" in only:
                self.art_speed("unix")
                self.art_speed("tcp")
            if not only or "small" in only:
                self.small_screen("unix")
                self.small_screen("tcp")
            if not only or "first" in only:
                self.first_byte(door32=False)
                self.first_byte(door32=True)
            if not only or "stop" in only:
                self.stop_key(10_000)
                self.stop_key(100_000)
                self.stop_key(0)
            if self.args.idle_doors and (not only or "idle" in only):
                self.idle_doors(self.args.idle_doors, self.args.idle_seconds)
        finally:
            self.stop_profiler(profiler)
            shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build-release"),
                        help="a build folder with quibo and make-sample-system (a Release build)")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--door-cpu", type=int, default=13)
    parser.add_argument("--caller-cpu", type=int, default=14)
    parser.add_argument("--idle-doors", type=int, default=1000)
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--idle-door", choices=["example", "quibo"], default="example",
                        help="the doors that wait: the kit's example door at its menu (built from examples/ "
                             "against the kit installed from --build), or Quibo in a 30 s pause")
    parser.add_argument("--idle-cpus", default="8-12", help="processors the idle doors run on")
    parser.add_argument("--only", nargs="*", help="art, small, first, stop, idle")
    parser.add_argument("--perf", metavar="FILE",
                        help="profile the door's processor with perf while measuring (a build with -g reads best)")
    Bench(parser.parse_args()).run()


if __name__ == "__main__":
    main()
