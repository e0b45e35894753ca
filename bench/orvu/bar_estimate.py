#!/usr/bin/python3
"""The batch bar's "time left" against the time that was left.

    bench/orvu/bar_estimate.py [--csv FILE] -- orvu run DIR -d OUT [OPTIONS]

Runs the command on a pseudo-terminal (the bar draws only on a terminal), 200 columns
wide so that every field fits, and notes when each redraw arrives. Once the command has
ended, the time that was left at each redraw is known; the table gives, at 25, 50 and
75 % of the whole run, the bar's last estimate, the time actually left and their ratio.
"""
import argparse
import fcntl
import os
import pty
import re
import struct
import sys
import termios
import time

BAR = re.compile(r"(\d+)/(\d+) files.*?(\d+):(\d\d) left")


def run_on_pty(command):
    """The command's redraws as (seconds since start, files done, files, seconds left)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
    start = time.monotonic()
    samples, pending = [], ""
    while True:
        try:
            chunk = os.read(fd, 65536).decode(errors="replace")
        except OSError:  # the terminal closes when the command ends
            break
        if not chunk:
            break
        now = time.monotonic() - start
        pending += chunk
        *redraws, pending = re.split(r"[\r\n]", pending)
        for text in redraws:
            m = BAR.search(text)
            if m:
                done, files, minutes, seconds = (int(g) for g in m.groups())
                samples.append((now, done, files, 60 * minutes + seconds))
    _, status = os.waitpid(pid, 0)
    return samples, time.monotonic() - start, os.waitstatus_to_exitcode(status)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--csv", help="every redraw: seconds, files done, estimate, actual")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    samples, total, code = run_on_pty(command)
    if args.csv:
        with open(args.csv, "w") as out:
            out.write("seconds,files_done,files,estimate_s,actual_s\n")
            for t, done, files, left in samples:
                out.write(f"{t:.2f},{done},{files},{left},{total - t:.2f}\n")
    print(f"run: {total:.1f} s, exit {code}, {len(samples)} redraws with an estimate")
    print("| at | files done | estimate | actual | estimate / actual |")
    print("|---|---|---|---|---|")
    for part in (0.25, 0.5, 0.75):
        before = [s for s in samples if s[0] <= part * total]
        if not before:
            print(f"| {part:.0%} | no estimate yet | | | |")
            continue
        t, done, files, left = before[-1]
        actual = total - t
        print(f"| {part:.0%} ({t:.1f} s) | {done}/{files} | {left} s | {actual:.1f} s | "
              f"{left / actual:.2f} |")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
