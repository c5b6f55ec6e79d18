#!/usr/bin/env python3
"""Start-up and idle memory of the client against a bare Qt 6 tray program.

    bench/startup/measure.py BUILD_DIR [ROUNDS] [--offscreen] [--instructions]
                             [--client PATH ...]

Each round starts every program once, in an order that alternates from round
to round, on a private X display with a tray host (Xvfb and trayer), or with
QT_QPA_PLATFORM=offscreen, with a private session bus. A loopback listener takes the connection; the time
is from just before exec to the first byte that reaches the listener. The
program is then left idle for a moment (the listener answers nothing) and its
peak resident size (VmHWM) is read before it is killed.

Two kinds of start, each in rounds of its own: a first start, with a settings
folder nobody has used (the client then stores what it keeps), and a repeat
start, with the folder that program's earlier starts have filled.

Prints, for each kind, the median and the spread (half the interquartile range)
of each program, and each one's median against the bare program's. The bare
program is built twice: as the compiler links it, and with its libraries in
the order the client is linked in, which shortens the dynamic loader's symbol
lookups (kormilus_lookup_first); the second is the floor for the client as it
is linked, and the instruction counts are given against both. With more than
one --client, every client is measured in the same rounds (before and after a
change, say).

With --instructions every start runs under callgrind instead, and what is
counted is the instructions from the first one the program runs (the dynamic
loader's) to the first byte written to the server's socket: a figure that does
not drift with the load of a shared machine. The timings and peaks are then
not measured.
"""
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

IDLE_SECONDS = 0.4
TIMEOUT_SECONDS = 10
# A program under callgrind runs some 50 times slower.
CALLGRIND_TIMEOUT_SECONDS = 300


def quartiles(values):
    ordered = sorted(values)
    if len(ordered) < 4:
        return ordered[0], statistics.median(ordered), ordered[-1]
    q = statistics.quantiles(ordered, n=4, method="inclusive")
    return q[0], q[1], q[2]


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def start_session_bus(env):
    """A private session bus, as a desktop session has one. Without any, every
    Qt program would launch a bus of its own at start through X11."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    return bus


def start_display(env, folder):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    env["DISPLAY"] = ":" + number.decode().strip()
    tray = subprocess.Popen(
        ["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
         "--heighttype", "pixel", "--height", "28", "--SetDockType", "true", "--transparent",
         "false"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The tray host must own its selection before the programs look for it.
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                              text=True).stdout
        if "panel" in tree:
            break
        time.sleep(0.05)
    return [tray, xvfb]


def counted(command, build, out_file):
    """The command under callgrind, with counts dumped at the first byte."""
    return ["valgrind", "--tool=callgrind", "--dump-before=kormilus_first_byte_mark",
            f"--callgrind-out-file={out_file}"] + command, os.path.join(
                build, "bin", "bench_first_byte_mark.so")


def instructions_to_first_byte(out_file):
    """The instructions of the part callgrind dumped at the first byte."""
    with open(out_file + ".1") as part:
        for line in part:
            if line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError(f"{out_file}.1 has no totals")


def run_once(command, env, listener, config=None, build=None):
    """Milliseconds to the first byte and peak MiB; with build set, the
    instructions to the first byte under callgrind instead (and no peak)."""
    if config is not None:
        env = dict(env, XDG_CONFIG_HOME=config)
    if build is not None:
        out_file = tempfile.mktemp(prefix="callgrind-", dir=env["XDG_RUNTIME_DIR"])
        command, mark = counted(command, build, out_file)
        env = dict(env, LD_PRELOAD=mark)
    start = time.perf_counter()
    program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        connection, _ = listener.accept()
        with connection:
            connection.settimeout(TIMEOUT_SECONDS)
            if not connection.recv(1):
                raise RuntimeError(f"{command[-3]} sent nothing")
            first_byte = time.perf_counter() - start
            if build is not None:
                return instructions_to_first_byte(out_file), 0.0
            time.sleep(IDLE_SECONDS)
            peak = peak_kb(program.pid)
    finally:
        program.kill()
        program.wait()
    return first_byte * 1000.0, peak / 1024.0


def main():
    arguments = sys.argv[1:]
    offscreen = "--offscreen" in arguments
    instructions = "--instructions" in arguments
    clients = []
    rest = []
    i = 0
    while i < len(arguments):
        if arguments[i] == "--client":
            clients.append(arguments[i + 1])
            i += 2
            continue
        if arguments[i] not in ("--offscreen", "--instructions"):
            rest.append(arguments[i])
        i += 1
    build = rest[0] if rest else "build"
    rounds = int(rest[1]) if len(rest) > 1 else 20
    if not clients:
        clients = [os.path.join(build, "bin", "kormilus-client")]

    folder = tempfile.mkdtemp(prefix="kormilus-startup-")
    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = folder
    env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
    # The bus has no notification-area watcher, so the tray is XEmbed's.
    helpers = [start_session_bus(env)]
    if offscreen:
        env["QT_QPA_PLATFORM"] = "offscreen"
    else:
        env.pop("QT_QPA_PLATFORM", None)
        helpers = start_display(env, folder) + helpers

    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    listener.settimeout(CALLGRIND_TIMEOUT_SECONDS if instructions else TIMEOUT_SECONDS)
    port = listener.getsockname()[1]
    programs = [(name, [os.path.join(build, "bin", program), "127.0.0.1", str(port)])
                for name, program in (("bare tray program", "bench_bare_tray"),
                                      ("bare, in the client's link order",
                                       "bench_bare_tray_ordered"))]
    for client in clients:
        programs.append((client, [client, "--server", f"127.0.0.1:{port}"]))

    kinds = ["first start", "repeat start"]
    times = {(kind, name): [] for kind in kinds for name, _ in programs}
    peaks = {(kind, name): [] for kind in kinds for name, _ in programs}
    # The repeat start's folder of each program, filled by its warming start.
    kept = {name: tempfile.mkdtemp(prefix="config-", dir=folder) for name, _ in programs}
    counting = build if instructions else None
    try:
        for name, command in programs:  # warm the file cache, not counted
            run_once(command, env, listener, kept[name], counting)
        for round_number in range(rounds):
            order = programs if round_number % 2 == 0 else list(reversed(programs))
            for kind in kinds if round_number % 2 == 0 else reversed(kinds):
                for name, command in order:
                    config = (tempfile.mkdtemp(prefix="fresh-", dir=folder)
                              if kind == "first start" else kept[name])
                    first_byte, peak = run_once(command, env, listener, config, counting)
                    times[(kind, name)].append(first_byte)
                    peaks[(kind, name)].append(peak)
    finally:
        for helper in helpers:
            helper.kill()
            helper.wait()
        # The settings folders, the sockets and callgrind's counts.
        shutil.rmtree(folder, ignore_errors=True)

    platform = "offscreen" if offscreen else "X11 (Xvfb + trayer)"
    print(f"{platform}, {rounds} alternating rounds; median ± half the interquartile range")
    if instructions:
        print_instructions(kinds, programs, times)
        return
    for kind in kinds:
        print(f"\n{kind}")
        print(f"{'program':<44} {'exec → first byte, ms':>24} {'x bare':>7}"
              f" {'peak idle, MiB':>16} {'x bare':>7}")
        bare_time = statistics.median(times[(kind, programs[0][0])])
        bare_peak = statistics.median(peaks[(kind, programs[0][0])])
        for name, _ in programs:
            low, mid, high = quartiles(times[(kind, name)])
            plow, pmid, phigh = quartiles(peaks[(kind, name)])
            print(f"{name[-44:]:<44} {mid:>14.1f} ± {(high - low) / 2:>5.1f}"
                  f"   {mid / bare_time:>6.2f}x"
                  f" {pmid:>8.1f} ± {(phigh - plow) / 2:>4.1f}  {pmid / bare_peak:>6.2f}x")


def print_instructions(kinds, programs, counts):
    for kind in kinds:
        print(f"\n{kind}")
        print(f"{'program':<44} {'instructions to first byte, M':>31} {'x bare':>7}"
              f" {'x ordered bare':>15}")
        bare = statistics.median(counts[(kind, programs[0][0])])
        ordered = statistics.median(counts[(kind, programs[1][0])])
        for name, _ in programs:
            low, mid, high = quartiles(counts[(kind, name)])
            print(f"{name[-44:]:<44} {mid / 1e6:>21.2f} ± {(high - low) / 2e6:>5.2f}"
                  f"   {mid / bare:>6.3f}x {mid / ordered:>14.3f}x")


if __name__ == "__main__":
    main()
