#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures tagger beside dialog and whiptail on a pseudo-terminal of 80 x 25.

Each program is forked on a pty with TERM=xterm-256color and LANG=C.UTF-8,
inside tools/with-private-dev (tagger needs it; the others get the same
wrapper so start-up costs the same there). Keys are written as an xterm sends
them, and the output is read until it goes quiet.

For each program: start-up to the first frame, bytes of the first screen, idle
CPU and wake-ups while the menu waits, bytes and latency per menu move, Esc
latency, peak memory, and bytes and latency per keystroke in a text field
(tagger: the Company field of the Business form; the others: --inputbox).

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
STARTS = 9  # launches for the start-up time
FIELD_TEXT = "ABCDEFGHIJKLMNOPQRST"
FIRST_FRAME_QUIET = 0.2  # the first frame ends where output pauses this long
CLK_TCK = os.sysconf("SC_CLK_TCK")
SERIAL_BYTES_PER_S = 960  # 9600 baud, 8 data bits, no parity, 1 stop bit: 10 bits a byte

MENU_ITEMS = ["A", "Address", "F", "Freestyle", "S", "Software", "V", "VideoCassette",
              "P", "Print File", "L", "Align Label", "E", "Exit Program"]


class Pty:
    def __init__(self, argv, cwd):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        for name in ("LC_ALL", "LC_CTYPE", "LANGUAGE", "TMUX", "ESCDELAY", "NEWT_COLORS"):
            env.pop(name, None)
        self.started = time.monotonic()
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

    def read_until_quiet(self, quiet, first_deadline=10.0, since=None, rate=None):
        """Reads until nothing comes for `quiet` seconds. Returns (bytes, time
        of the first byte, time of the last byte), times from `since` (default
        now). With `rate`, takes the output no faster than that many bytes a
        second, as a serial line would carry it; the program's writes wait
        when the pty's buffer is full."""
        start = time.monotonic() if since is None else since
        data = b""
        first = last = None
        while True:
            now = time.monotonic()
            size = 65536
            if rate is not None:
                allowed = int((now - start) * rate) - len(data)
                if allowed <= 0:
                    time.sleep((len(data) + 1) / rate - (now - start))
                    continue
                size = min(allowed, size)
            if last is None:
                wait = max(0.0, start + first_deadline - now)
            else:
                wait = max(0.0, last + quiet - now)
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, size)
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

    def read_throttled(self, quiet, rate=SERIAL_BYTES_PER_S, first_deadline=10.0):
        """read_until_quiet at `rate` bytes a second. Returns (bytes, time of
        the last byte from now)."""
        data, _, last = self.read_until_quiet(quiet, first_deadline, rate=rate)
        return data, last

    def key(self, name):
        keys = {
            "Down": b"\x1bOB" if self.app_cursor else b"\x1b[B",
            "Up": b"\x1bOA" if self.app_cursor else b"\x1b[A",
            "Esc": b"\x1b",
            "Enter": b"\r",
        }
        os.write(self.fd, keys.get(name, name.encode()))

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
    """The first process below `pid` (or `pid` itself) whose command name is `name`."""
    children = {}
    comms = {}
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
        comms[int(entry)] = comm
        children.setdefault(ppid, []).append(int(entry))
    todo = [pid]
    while todo:
        p = todo.pop()
        if comms.get(p) == name:
            return p
        todo.extend(children.get(p, []))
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


def private_dirty(pid):
    """Private_Dirty of the whole process (KiB): the memory it alone has
    written, which is what it really costs; RSS also counts the shared
    libraries' pages that every process shares."""
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Private_Dirty:"):
                return int(line.split()[1])
    return 0


def dirty_by_mapping(pid, top=6):
    """The mappings with the most Private_Dirty (KiB), largest first, those of
    one file or kind summed: [heap], [stack], [anon] (a library's .bss and
    mmap'd blocks) or the file's name."""
    sums, name = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5 and ":" in fields[3]:
                name = os.path.basename(fields[5]) if len(fields) > 5 else "[anon]"
            elif fields[0] == "Private_Dirty:":
                sums[name] = sums.get(name, 0) + int(fields[1])
    return sorted(((v, k) for k, v in sums.items() if v), reverse=True)[:top]


def switches(pid):
    return status_field(pid, "voluntary_ctxt_switches") + status_field(
        pid, "nonvoluntary_ctxt_switches")


class Program:
    def __init__(self, name, wrap_len, menu_argv, to_menu, field_argv, to_field):
        self.name = name
        self.wrap_len = wrap_len  # leading words of the argv that are the wrapper
        self.menu_argv = menu_argv  # shows the menu (after the keys to_menu)
        self.to_menu = to_menu
        self.field_argv = field_argv  # shows a text field (after the keys to_field)
        self.to_field = to_field


# Written just before the program is executed, so start-up is timed from the
# program's own exec and not from the private /dev wrapper's work before it.
EXEC_MARK = b"@bench-exec@"


def start_up(prog, workdir):
    """Median seconds from the program's exec to the end of its first frame
    (the output before the first pause), and the first frame's bytes."""
    times, sizes = [], []
    wrap, argv = prog.menu_argv[:prog.wrap_len], prog.menu_argv[prog.wrap_len:]
    marked = wrap + ["sh", "-c", "printf '%s' \"$0\"; exec \"$@\"", EXEC_MARK.decode()] + argv
    for _ in range(STARTS):
        p = Pty(marked, workdir)
        data, mark_at, last = b"", None, None
        while True:
            wait = 10.0 if last is None else last + FIRST_FRAME_QUIET - time.monotonic()
            ready, _, _ = select.select([p.fd], [], [], max(0.0, wait))
            if not ready:
                break
            try:
                chunk = os.read(p.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            now = time.monotonic()
            data += chunk
            if mark_at is None:
                if EXEC_MARK in data:
                    mark_at = now
                    data = data.split(EXEC_MARK, 1)[1]
                    last = now if data else None
            else:
                last = now
        p.close()
        if mark_at is None or last is None:
            raise RuntimeError(f"{prog.name}: no first frame after the exec mark")
        times.append(last - mark_at)
        sizes.append(len(data))
    return statistics.median(times), statistics.median(sizes)


def keys_to(p, keys):
    """Sends the keys one by one, each once the screen is quiet; returns the
    bytes written in answer."""
    n = 0
    for k in keys:
        p.key(k)
        n += len(p.read_until_quiet(0.5)[0])
    return n


def menu_session(prog, workdir):
    p = Pty(prog.menu_argv, workdir)
    first, _, _ = p.read_until_quiet(1.0)  # the first screen and a start-up pause if any
    to_menu = len(first) + keys_to(p, prog.to_menu)
    pid = descendant(p.pid, prog.name)
    dirty, dirty_maps = private_dirty(pid), dirty_by_mapping(pid)

    # Idle: the menu waits for a key.
    ticks0, switches0 = cpu_ticks(pid), switches(pid)
    time.sleep(IDLE_SECONDS)
    ticks = cpu_ticks(pid) - ticks0
    woke = switches(pid) - switches0

    # dialog's and whiptail's bars stop at the last item, so the bar goes down
    # six items and back up again; only the Down moves are counted.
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
    _, _, esc_last = p.read_until_quiet(0.3, first_deadline=5.0)
    p.close()
    return {
        "to menu bytes": to_menu,
        "idle CPU": 100.0 * ticks / CLK_TCK / IDLE_SECONDS,
        "idle wake-ups": woke / IDLE_SECONDS,
        "move bytes": statistics.median(move_bytes),
        "move ms": 1000 * statistics.median(move_latency),
        "move ms max": 1000 * max(move_latency),
        "esc ms": None if esc_last is None else 1000 * esc_last,
        "hwm": hwm,
        "dirty": dirty,
        "dirty maps": dirty_maps,
    }


def field_session(prog, workdir):
    p = Pty(prog.field_argv, workdir)
    p.read_until_quiet(1.0)
    keys_to(p, prog.to_field)
    key_bytes, key_latency = [], []
    for ch in FIELD_TEXT:
        p.key(ch)
        out, _, last = p.read_until_quiet(0.15, first_deadline=2.0)
        key_bytes.append(len(out))
        if last is not None:
            key_latency.append(last)
    pid = descendant(p.pid, prog.name)
    hwm, dirty = status_field(pid, "VmHWM"), private_dirty(pid)
    p.close()
    return {
        "field key bytes": statistics.median(key_bytes),
        "field key ms": 1000 * statistics.median(key_latency),
        "field key ms max": 1000 * max(key_latency),
        "field hwm": hwm,
        "field dirty": dirty,
    }


def serial_check(prog, workdir):
    """tagger once on a pty read at 9600 baud: the seconds until the menu is up
    (each screen from its key, the first from the start), one menu move and
    one keystroke in a field, each to its last byte, with the bytes they took."""
    p = Pty(prog.menu_argv, workdir)
    total_s, total_bytes = 0.0, 0
    data, last = p.read_throttled(1.0)
    total_s += last or 0.0
    total_bytes += len(data)
    for k in prog.to_menu:
        p.key(k)
        data, last = p.read_throttled(0.5)
        total_s += last or 0.0
        total_bytes += len(data)
    p.key("Down")
    move, move_s = p.read_throttled(0.5)
    for k in ["a", "Enter", "b", "Enter"]:  # the Company field of a Business label
        p.key(k)
        p.read_throttled(0.5)
    p.key("A")
    typed, typed_s = p.read_throttled(0.5)
    p.close()
    return {"to menu s": total_s, "to menu bytes": total_bytes, "move s": move_s,
            "move bytes": len(move), "key s": typed_s, "key bytes": len(typed)}


def wrapper_time(private_dev):
    """Median seconds for the private /dev wrapper alone (with-private-dev -- true)."""
    times = []
    for _ in range(STARTS):
        t0 = time.monotonic()
        os.spawnv(os.P_WAIT, private_dev, [private_dev, "--", "true"])
        times.append(time.monotonic() - t0)
    return statistics.median(times)


def measure(prog):
    workdir = tempfile.mkdtemp(prefix="bench-")
    try:
        r = {}
        r["start s"], r["first bytes"] = start_up(prog, workdir)
        r.update(menu_session(prog, workdir))
        r.update(field_session(prog, workdir))
        return r
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


ROWS_OUT = [
    ("start-up to the first frame (ms)", lambda r: 1000 * r["start s"]),
    ("first frame (bytes)", lambda r: r["first bytes"]),
    ("all screens until the menu is up (bytes)", lambda r: r["to menu bytes"]),
    ("idle CPU over 10 s (%)", lambda r: r["idle CPU"]),
    ("idle wake-ups per second", lambda r: r["idle wake-ups"]),
    ("menu: bytes per Down move", lambda r: r["move bytes"]),
    ("menu: Down key to screen, median (ms)", lambda r: r["move ms"]),
    ("menu: Down key to screen, max (ms)", lambda r: r["move ms max"]),
    ("menu: Esc to screen (ms)", lambda r: r["esc ms"]),
    ("menu: private dirty memory (KiB)", lambda r: r["dirty"]),
    ("menu: peak memory VmHWM (KiB)", lambda r: r["hwm"]),
    ("field: bytes per keystroke", lambda r: r["field key bytes"]),
    ("field: key to screen, median (ms)", lambda r: r["field key ms"]),
    ("field: key to screen, max (ms)", lambda r: r["field key ms max"]),
    ("field: private dirty memory (KiB)", lambda r: r["field dirty"]),
    ("field: peak memory VmHWM (KiB)", lambda r: r["field hwm"]),
    # What the bytes take on a serial line at 9600 baud (960 bytes a second).
    ("9600 baud: start-up to the menu (s)", lambda r: r["to menu bytes"] / SERIAL_BYTES_PER_S),
    ("9600 baud: one menu move (s)", lambda r: r["move bytes"] / SERIAL_BYTES_PER_S),
    ("9600 baud: one keystroke in a field (s)",
     lambda r: r["field key bytes"] / SERIAL_BYTES_PER_S),
]


def main():
    tagger, private_dev = sys.argv[1], sys.argv[2]
    lp0_dir = tempfile.mkdtemp(prefix="bench-lp0-")
    lp0 = os.path.join(lp0_dir, "lp0")
    open(lp0, "w").close()
    wrap = [private_dev, "--lp0", lp0, "--"]
    programs = [
        Program("tagger", len(wrap), wrap + [tagger], ["Esc", "Enter", "Esc"],  # port, printer, size
                wrap + [tagger], ["Esc", "Enter", "Esc", "a", "Enter", "b", "Enter"]),
        Program("dialog", len(wrap), wrap + ["dialog", "--menu", "Main menu", "15", "40", "7"] + MENU_ITEMS,
                [], wrap + ["dialog", "--inputbox", "Company", "8", "40"], []),
        Program("whiptail", len(wrap),
                wrap + ["whiptail", "--menu", "Main menu", "15", "40", "7"] + MENU_ITEMS,
                [], wrap + ["whiptail", "--inputbox", "Company", "8", "40"], []),
    ]
    try:
        wrapper_ms = 1000 * wrapper_time(private_dev)
        results = {prog.name: measure(prog) for prog in programs}
        workdir = tempfile.mkdtemp(prefix="bench-")
        try:
            serial = serial_check(programs[0], workdir)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
    finally:
        shutil.rmtree(lp0_dir, ignore_errors=True)

    def fmt(v):
        if v is None:
            return "-"
        if isinstance(v, float):
            return f"{v:.4f}" if abs(v) < 0.1 and v != 0 else f"{v:.2f}"
        return str(v)

    def ratio(t, other):
        if t is None or other is None or other == 0:
            return "-"
        return f"{t / other:.2f}"

    width = max(len(label) for label, _ in ROWS_OUT)
    print(f"{'measure':<{width}}  {'tagger':>9}  {'dialog':>9}  {'whiptail':>9}"
          f"  {'t/dialog':>8}  {'t/whiptail':>10}")
    for label, get in ROWS_OUT:
        t, d, w = (get(results[n]) for n in ("tagger", "dialog", "whiptail"))
        print(f"{label:<{width}}  {fmt(t):>9}  {fmt(d):>9}  {fmt(w):>9}"
              f"  {ratio(t, d):>8}  {ratio(t, w):>10}")
    for n in ("tagger", "dialog", "whiptail"):
        parts = ", ".join(f"{name} {kib}" for kib, name in results[n]["dirty maps"])
        print(f"{n} at the menu, private dirty KiB by mapping: {parts}")
    print(f"(start-up is timed from the program's exec; tools/with-private-dev before it"
          f" takes {wrapper_ms:.2f} ms on its own)")
    print(f"tagger on a pty read at {SERIAL_BYTES_PER_S} bytes a second (9600 baud), to the last"
          f" byte: start-up to the menu {serial['to menu s']:.2f} s ({serial['to menu bytes']}"
          f" bytes, with the program's own pauses), one menu move {serial['move s']:.4f} s"
          f" ({serial['move bytes']} bytes), one keystroke {serial['key s']:.4f} s"
          f" ({serial['key bytes']} bytes)")


if __name__ == "__main__":
    main()
