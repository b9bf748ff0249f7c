#!/usr/bin/env python3
"""Measures a full-screen menu program on a pseudo-terminal of 80 x 25.

Forks the program on a pty with TERM=xterm-256color, writes keys as an xterm
sends them, and reads what the program writes back until it goes quiet. For
each program it reports: bytes of the first screen, bytes and latency per
Down-arrow move, Esc latency, idle CPU and wake-ups while the menu waits, and
peak memory (VmHWM).

  bench/ptydrive.py TAGGER_BINARY PRIVATE_DEV_TOOL
"""

import fcntl
import os
import select
import shutil
import statistics
import struct
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
IDLE_SECONDS = 10
CYCLES = 3  # of six Down moves and six Up moves
CLK_TCK = os.sysconf("SC_CLK_TCK")


class Pty:
    def __init__(self, argv, cwd):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        env.pop("LC_ALL", None)
        env.pop("TMUX", None)
        pid = os.fork()
        if pid == 0:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        os.close(slave)
        self.pid = pid
        self.fd = master
        self.app_cursor = False  # the program asked for application cursor keys

    def read_until_quiet(self, quiet, first_deadline=10.0):
        """Reads until nothing comes for `quiet` seconds. Returns (bytes, time
        of the first byte, time of the last byte); times from now."""
        start = time.monotonic()
        data = b""
        first = last = None
        while True:
            now = time.monotonic()
            if last is None:
                wait = max(0.0, start + first_deadline - now)
            else:
                wait = max(0.0, last + quiet - now)
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            t = time.monotonic()
            if first is None:
                first = t
            last = t
            data += chunk
        if b"\x1b[?1h" in data:
            self.app_cursor = True
        if b"\x1b[?1l" in data:
            self.app_cursor = False
        rel = lambda t: None if t is None else t - start
        return data, rel(first), rel(last)

    def key(self, name):
        keys = {
            "Down": b"\x1bOB" if self.app_cursor else b"\x1b[B",
            "Up": b"\x1bOA" if self.app_cursor else b"\x1b[A",
            "Esc": b"\x1b",
            "Enter": b"\r",
        }
        os.write(self.fd, keys[name])

    def close(self):
        try:
            os.killpg(self.pid, 15)  # the program and whatever it started
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)


def descendant(pid, name):
    """The first process below `pid` whose command name is `name`."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1 : stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2 :].split()[1])
        children.setdefault(ppid, []).append((int(entry), comm))
    todo = [pid]
    while todo:
        p = todo.pop()
        for child, comm in children.get(p, []):
            if comm == name:
                return child
            todo.append(child)
    return pid


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def measure(label, argv, proc_name, start_keys):
    workdir = tempfile.mkdtemp(prefix="bench-")
    try:
        p = Pty(argv, workdir)
        # The first screen: everything until a full second of quiet (the
        # program may pause while it draws its start screen).
        first, _, _ = p.read_until_quiet(1.0)
        menu_bytes = len(first)
        for k in start_keys:
            p.key(k)
            out, _, _ = p.read_until_quiet(0.5)
            menu_bytes += len(out)
        pid = descendant(p.pid, proc_name)

        # Idle: the menu waits for a key.
        ticks0 = cpu_ticks(pid)
        switches0 = status_field(pid, "voluntary_ctxt_switches") + status_field(
            pid, "nonvoluntary_ctxt_switches")
        time.sleep(IDLE_SECONDS)
        ticks = cpu_ticks(pid) - ticks0
        switches = status_field(pid, "voluntary_ctxt_switches") + status_field(
            pid, "nonvoluntary_ctxt_switches") - switches0

        # dialog's bar stops at the last item, so the bar goes down six items
        # and back up again; only the Down moves are counted.
        move_bytes, move_latency = [], []
        for _ in range(CYCLES):
            for direction in ("Down", "Up"):
                for _ in range(6):
                    p.key(direction)
                    out, _, last = p.read_until_quiet(0.15, first_deadline=2.0)
                    if direction == "Down":
                        move_bytes.append(len(out))
                        if last is not None:
                            move_latency.append(last)
        hwm = status_field(pid, "VmHWM")

        p.key("Esc")
        _, _, esc_last = p.read_until_quiet(0.3)
        p.close()
        return {
            "first screen (bytes)": len(first),
            "start-up screens to the menu (bytes)": menu_bytes,
            "per Down move (bytes)": statistics.median(move_bytes),
            "Down key to screen, median (ms)": 1000 * statistics.median(move_latency),
            "Down key to screen, max (ms)": 1000 * max(move_latency),
            "Esc to screen (ms)": None if esc_last is None else 1000 * esc_last,
            f"idle CPU over {IDLE_SECONDS} s (%)": 100.0 * ticks / CLK_TCK / IDLE_SECONDS,
            "idle wake-ups per second": switches / IDLE_SECONDS,
            "peak memory VmHWM (KiB)": hwm,
        }
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    tagger, private_dev = sys.argv[1], sys.argv[2]
    lp0_dir = tempfile.mkdtemp(prefix="bench-lp0-")
    lp0 = os.path.join(lp0_dir, "lp0")
    open(lp0, "w").close()
    try:
        results = {
            "tagger": measure(
                "tagger",
                [private_dev, "--lp0", lp0, "--", tagger],
                "tagger",
                ["Esc", "Enter", "Esc"],  # accept port, printer ready, accept size
            ),
            "dialog": measure(
                "dialog",
                ["dialog", "--menu", "Main menu", "15", "40", "7",
                 "A", "Address", "F", "Freestyle", "S", "Software", "V", "VideoCassette",
                 "P", "Print File", "L", "Align Label", "E", "Exit Program"],
                "dialog",
                [],
            ),
        }
    finally:
        shutil.rmtree(lp0_dir, ignore_errors=True)

    def fmt(v):
        if v is None:
            return "-"
        if isinstance(v, float):
            return f"{v:.2f}"
        return str(v)

    names = list(results["tagger"].keys())
    width = max(len(n) for n in names)
    print(f"{'measure':<{width}}  {'tagger':>10}  {'dialog':>10}  {'tagger/dialog':>13}")
    for n in names:
        t, d = results["tagger"][n], results["dialog"][n]
        ratio = "-" if t is None or d is None or d == 0 else f"{t / d:.2f}"
        print(f"{n:<{width}}  {fmt(t):>10}  {fmt(d):>10}  {ratio:>13}")


if __name__ == "__main__":
    main()
