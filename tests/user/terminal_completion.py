#!/usr/bin/env python3
"""Types lines into an interactive bash in a terminal of its own, presses Tab
after each, and prints the line as readline left it: what a user sees, with
bash's own word splitting and the completion loaded as bash loads it.

Usage: terminal_completion.py RCFILE TEXT...
RCFILE sets the prompt to "READY> " and binds Ctrl+T to print the line as
LINE<...>. Prints one completed line per TEXT, in order."""
import os
import pty
import re
import select
import sys
import time

kTimeout = 30  # seconds for any one answer; the table names run kelvane


class Terminal:
    def __init__(self, rcfile):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvp("bash", ["bash", "--noprofile", "--rcfile", rcfile, "-i"])
        self.pending = b""

    def wait_for(self, pattern):
        end = time.time() + kTimeout
        while True:
            found = re.search(pattern, self.pending)
            if found:
                self.pending = self.pending[found.end():]
                return found
            ready, _, _ = select.select([self.fd], [], [], max(0.0, end - time.time()))
            if not ready:
                sys.exit("terminal_completion: no %r from bash; it wrote %r" % (pattern, self.pending[-400:]))
            self.pending += os.read(self.fd, 4096)

    def complete(self, text):
        os.write(self.fd, text.encode() + b"\t")
        # Ctrl+T, read by readline only after the completion is done.
        os.write(self.fd, b"\x14")
        line = self.wait_for(rb"LINE<([^\r\n]*)>\r?\n").group(1).decode()
        os.write(self.fd, b"\x15")  # Ctrl+U: an empty line for the next text
        return line

    def close(self):
        os.write(self.fd, b"exit\n")
        os.waitpid(self.pid, 0)


def main():
    terminal = Terminal(sys.argv[1])
    terminal.wait_for(rb"READY> ")
    for text in sys.argv[2:]:
        print(terminal.complete(text))
    terminal.close()


if __name__ == "__main__":
    main()
