"""A BBS other than RemoteAccess: a sample system with every RemoteAccess
file taken away, and a drop file of another kind (DOOR32.SYS) written for
the caller on a socket pair whose BBS end the door inherits."""

import os
import shutil
import socket
import subprocess
from typing import Optional, Sequence

from caller import RemoteDoorRun, WatchedCaller
from harness import SampleSystem

QUICK_DOOR = ("--remote", "--headline", "In?", "--pause", "200", "--first", "Yes", "--second", "No")


def strip_remote_access(system: SampleSystem) -> None:
    """Leaves the node directory empty and no RemoteAccess file anywhere."""
    shutil.rmtree(system.path("RA"))
    os.makedirs(system.node_dir)


def door32_lines(comm: int, handle: int, name: str = "Ann Caller", emulation: int = 1, node: int = 1,
                 minutes: int = 30) -> list:
    return [str(comm), str(handle), "38400", "Some BBS 1.0", "3", name, "annie", "50", str(minutes),
            str(emulation), str(node)]


class DropFileRun(RemoteDoorRun):
    """The door under a BBS that wrote `lines(bbs_descriptor)` into
    `directory`/`name` (the node directory by default), the caller on a new
    socket pair whose BBS end is inherited at its own number (above 2).
    With `caller_terminal` the caller is on a new pseudo-terminal in its
    usual line mode with echo on, the door's standard input and output
    (`terminal` is that side), and `caller` its other side."""

    def __init__(self, system: SampleSystem, lines, name: str = "DOOR32.SYS", line_end: str = "\r\n",
                 caller_class=WatchedCaller, args: Sequence[str] = (), cwd: Optional[str] = None,
                 directory: Optional[str] = None, caller_terminal: bool = False, **settings: str):
        self.system = system
        self.fifo = system.path("keys.fifo")
        if not os.path.exists(self.fifo):
            os.mkfifo(self.fifo)
        settings.setdefault("TIVA_LOCAL_KEYS", self.fifo)
        settings.setdefault("TIVA_SCROLL_LOCK", "off")
        self.bbs, far = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
        assert self.bbs.fileno() > 2
        self.caller = caller_class(far)
        stdin, stdout, self.terminal = subprocess.DEVNULL, subprocess.PIPE, None
        if caller_terminal:
            far.close()
            controller, self.terminal = os.openpty()
            self.caller = caller_class(controller)
            stdin = stdout = self.terminal
        self.drop_file = os.path.join(directory or system.node_dir, name)
        with open(self.drop_file, "wb") as f:
            f.write("".join(line + line_end for line in lines(self.bbs.fileno())).encode("cp437"))
        env = system.environment(**settings)
        env.pop("RA", None)
        self.process = subprocess.Popen(
            [os.path.join(system.door_dir, "quibo"), *args],
            cwd=cwd or system.node_dir,
            env=env,
            stdin=stdin,
            stdout=stdout,
            stderr=subprocess.PIPE,
            pass_fds=(self.bbs.fileno(),),
        )

    def close(self) -> None:
        super().close()
        if self.terminal is not None:
            os.close(self.terminal)
            self.terminal = None
