#!/usr/bin/env python3
"""Runs the program on a bare 80x25 pseudo-terminal in an ISO-8859-1 locale,
reads what it sends as an 8-bit terminal would (ISO-8859-1 text, the VT100
line-drawing set as G0 or G1, reverse video), adds a WWW entry typed in
ISO-8859-1, lists it, leaves, and checks the data file's bytes.

    latin1_session.py PROGRAM TERM LOCPATH LOCALE DIRECTORY

tmux cannot stand in for the terminal here: it takes every program's output
for UTF-8.
"""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time

COLUMNS, ROWS = 80, 25

# The VT100's line-drawing set, from '_' to '~'.
LINE_DRAWING = dict(zip("_`abcdefghijklmnopqrstuvwxyz{|}~",
                        " ◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))


def fail(message, screen=None):
    print("FAIL: " + message, file=sys.stderr)
    if screen is not None:
        print("--- screen:\n" + screen.text(), file=sys.stderr)
    sys.exit(1)


class Screen:
    """Just enough of an 8-bit terminal with automatic margins and the delayed
    wrap, erasing, repeating, a scroll region and moving rows."""

    def __init__(self):
        self.cells = [[(" ", False) for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.row = self.column = 0
        self.wrap = False
        self.reverse = False
        self.line_drawing = [False, False]  # G0, G1
        self.shifted = False
        self.pending = b""
        self.control_bytes = []  # bytes of 128 to 159 received
        self.top, self.bottom = 0, ROWS - 1  # the scroll region
        self.last = " "  # the character printed last, for a repeat

    def text(self):
        return "\n".join("".join(c for c, _ in row).rstrip() for row in self.cells)

    def reversed_at(self, column, row):  # 1-based
        return self.cells[row - 1][column - 1][1]

    def put(self, character):
        if self.wrap:
            self.column, self.wrap = 0, False
            self.line_feed()
        self.cells[self.row][self.column] = (character, self.reverse)
        self.last = character
        if self.column + 1 < COLUMNS:
            self.column += 1
        else:
            self.wrap = True

    def blank_row(self):
        return [(" ", False) for _ in range(COLUMNS)]

    def move_rows(self, top, bottom, count):
        """Rows top..bottom up by count (down when negative), blank rows coming in."""
        rows = self.cells[top:bottom + 1]
        count = max(min(count, len(rows)), -len(rows))
        if count > 0:
            rows = rows[count:] + [self.blank_row() for _ in range(count)]
        elif count < 0:
            rows = [self.blank_row() for _ in range(-count)] + rows[:count]
        self.cells[top:bottom + 1] = rows

    def line_feed(self):
        if self.row == self.bottom:
            self.move_rows(self.top, self.bottom, 1)
        elif self.row + 1 < ROWS:
            self.row += 1

    def erase(self, row, first, last):
        for column in range(first, min(last, COLUMNS)):
            self.cells[row][column] = (" ", False)

    def csi(self, parameters, final):
        private = parameters.startswith("?")
        numbers = [int(n) if n else 0 for n in parameters.lstrip("?").split(";")]
        count = max(numbers[0], 1)
        self.wrap = False
        if private or final in "hl":
            return
        if final == "H":
            self.row = min(max(numbers[0], 1), ROWS) - 1
            self.column = min(max(numbers[1] if len(numbers) > 1 else 1, 1), COLUMNS) - 1
        elif final == "G":
            self.column = min(count, COLUMNS) - 1
        elif final == "d":
            self.row = min(count, ROWS) - 1
        elif final == "A":
            self.row = max(self.row - count, 0)
        elif final == "B":
            self.row = min(self.row + count, ROWS - 1)
        elif final == "C":
            self.column = min(self.column + count, COLUMNS - 1)
        elif final == "D":
            self.column = max(self.column - count, 0)
        elif final == "J":
            start = 0 if numbers[0] == 2 else self.row * COLUMNS + self.column
            for i in range(start, ROWS * COLUMNS):
                self.cells[i // COLUMNS][i % COLUMNS] = (" ", False)
        elif final == "K":
            first, last = {0: (self.column, COLUMNS), 1: (0, self.column + 1)}.get(numbers[0], (0, COLUMNS))
            self.erase(self.row, first, last)
        elif final == "X":
            self.erase(self.row, self.column, self.column + count)
        elif final == "b":
            for _ in range(count):
                self.put(self.last)
        elif final == "r":
            self.top = max(numbers[0], 1) - 1
            self.bottom = min(numbers[1] if len(numbers) > 1 and numbers[1] else ROWS, ROWS) - 1
            self.row = self.column = 0
        elif final == "S":
            self.move_rows(self.top, self.bottom, count)
        elif final == "T":
            self.move_rows(self.top, self.bottom, -count)
        elif final == "M":
            self.move_rows(self.row, self.bottom, count)
            self.column = 0
        elif final == "L":
            self.move_rows(self.row, self.bottom, -count)
            self.column = 0
        elif final == "m":
            for n in numbers:
                if n == 0:
                    self.reverse = False
                elif n == 7:
                    self.reverse = True

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            byte = data[i]
            if byte == 0x1B:
                match = re.compile(rb"\x1b(\[[0-9;?]*[@-~]|[()].|[^[()])").match(data, i)
                if match is None:
                    self.pending = data[i:]  # the rest of it comes with the next read
                    return
                body = match.group(1).decode("latin-1")
                if body.startswith("["):
                    self.csi(body[1:-1], body[-1])
                elif body[0] in "()":
                    self.line_drawing[body[0] == ")"] = body[1] == "0"
                elif body == "D":
                    self.wrap = False
                    self.line_feed()
                elif body == "E":
                    self.column, self.wrap = 0, False
                    self.line_feed()
                elif body == "M":
                    self.wrap = False
                    if self.row == self.top:
                        self.move_rows(self.top, self.bottom, -1)
                    elif self.row > 0:
                        self.row -= 1
                i = match.end()
                continue
            i += 1
            if 0x80 <= byte < 0xA0:
                self.control_bytes.append(byte)
            elif byte >= 0xA0:
                self.put(chr(byte))
            elif byte >= 0x20 and byte != 0x7F:
                character = chr(byte)
                if self.line_drawing[self.shifted]:
                    character = LINE_DRAWING.get(character, character)
                self.put(character)
            elif byte == 0x0E:
                self.shifted = True
            elif byte == 0x0F:
                self.shifted = False
            elif byte == 0x0D:
                self.column, self.wrap = 0, False
            elif byte == 0x0A:
                self.line_feed()
            elif byte == 0x08:
                self.column, self.wrap = max(self.column - 1, 0), False


class Session:
    def __init__(self, program, term, locpath, locale, directory):
        self.screen = Screen()
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(directory)
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            # A clean environment but for the sanitizers' settings of a
            # sanitized build.
            environment = {"PATH": "/usr/bin:/bin", "HOME": directory, "TERM": term, "LOCPATH": locpath,
                           "LANG": locale}
            environment.update({name: value for name, value in os.environ.items() if name.endswith("SAN_OPTIONS")})
            os.execve(program, [program], environment)
        self.status = None

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        if not data:
            self.finish()
            return False
        self.screen.feed(data)
        return True

    def finish(self):
        if self.status is None:
            _, status = os.waitpid(self.pid, 0)
            self.status = os.waitstatus_to_exitcode(status)

    def wait_for(self, text):
        deadline = time.monotonic() + 10
        while text not in self.screen.text():
            if time.monotonic() > deadline or (self.status is not None):
                fail(f"the screen never showed {text!r}", self.screen)
            self.read(0.05)

    def keys(self, data):
        os.write(self.master, data)
        time.sleep(0.1)  # the Esc wait, and keys of a screen not yet shown

    def wait_exit(self):
        deadline = time.monotonic() + 10
        while self.status is None and time.monotonic() < deadline:
            self.read(0.05)
        if self.status is None:
            fail("the program did not end", self.screen)
        return self.status


def record(address, description):
    def field(text):
        return bytes([len(text)]) + text.ljust(70, b"\0")
    return field(address) + field(description)


def main():
    program, term, locpath, locale, directory = sys.argv[1:6]
    session = Session(program, term, locpath, locale, directory)
    screen = session.screen
    session.wait_for("By Pellworth")
    session.keys(b" ")
    session.wait_for("[ MAIN MENU ]")
    main_menu = screen.text().splitlines()
    if ">" not in main_menu[7][26:29]:
        fail("the pointer is not shown as >", screen)
    if "▒" not in main_menu[7][22:24]:
        fail("the shadow's shade is not shown through the line-drawing set", screen)
    if term == "vt220" and not screen.reversed_at(35, 6):
        fail("the menu's panel is not in reverse video on a terminal without colours", screen)
    session.keys(b"4\r")
    session.wait_for("WWW MENU")
    session.keys(b"1\r")
    session.wait_for("INTERNET ADDRESS : http://")
    # The multiplication sign is not in code page 437: refused, not stored.
    session.keys("café.example\r".encode("latin-1"))
    session.keys("Menü × £ à la carte\r".encode("latin-1"))
    session.wait_for("WWW MENU")
    session.keys(b"4\r")
    session.wait_for("Press ESC To Return To Menu...")
    listing = screen.text()
    if "ADDRESS: http://café.example" not in listing:
        fail("the address is not listed with its e acute", screen)
    if "DESCRIPTION: Menü  £ à la carte" not in listing:
        fail("the description is not listed as typed", screen)
    if not re.search(r"┌─+┐", listing) or not re.search(r"└─+┘", listing):
        fail("the list's frame is not drawn with the line-drawing set", screen)
    session.keys(b"\x1b")
    session.wait_for("WWW MENU")
    session.keys(b"6\r")
    session.wait_for("[ MAIN MENU ]")
    session.keys(b"5\r")
    status = session.wait_exit()
    if status != 0:
        fail(f"exit code {status}", screen)
    if screen.control_bytes:
        fail(f"8-bit control bytes sent: {sorted(set(screen.control_bytes))}", screen)
    with open(os.path.join(directory, "orblex.003"), "rb") as data_file:
        stored = data_file.read()
    expected = record(b"caf\x82.example", b"Men\x81  \x9c \x85 la carte")
    if stored != expected:
        fail(f"the data file holds\n{stored.hex()}\nnot\n{expected.hex()}")


if __name__ == "__main__":
    main()
