"""The private desktop a case runs on: an X server with openbox (and xcompmgr when asked), and what
the harness does on it: grabs of the screen, pointer moves and clicks through the test extension,
and the program's paints, counted from the server's damage reports."""

import collections
import ctypes
import ctypes.util
import math
import os
import select
import struct
import subprocess
import threading
import time
import zlib

SCREEN = (1920, 1080)

_x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XGetSelectionOwner.restype = ctypes.c_ulong
_x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XSetErrorHandler.restype = ctypes.c_void_p
_x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
_xdamage = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
_xdamage.XDamageQueryExtension.restype = ctypes.c_int
_xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_int)]
_xdamage.XDamageCreate.restype = ctypes.c_ulong
_xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
_xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

# A window that goes away while its damage is watched is no error worth a message.
_IGNORE_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
_x11.XSetErrorHandler(ctypes.cast(_IGNORE_X_ERRORS, ctypes.c_void_p))


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_char_p),
        ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)),
    ]


def grab(display, rect, screen=SCREEN):
    """The screen's pixels in rect (x, y, w, h, top-left origin) as rows of RGB bytes."""
    x, y, w, h = rect
    x, y = max(x, 0), max(y, 0)
    w, h = min(w, screen[0] - x), min(h, screen[1] - y)
    if w <= 0 or h <= 0:
        return None
    pointer = _x11.XGetImage(display, _x11.XDefaultRootWindow(display), x, y, w, h, 0xFFFFFFFF, 2)
    if not pointer:
        return None
    image = XImage.from_address(pointer)
    rows = []
    for row in range(image.height):
        line = ctypes.string_at(ctypes.addressof(image.data.contents) + row * image.bytes_per_line,
                                image.width * 4)
        # ZPixmap of depth 24 on a little-endian server: B, G, R, pad.
        rgb = bytearray(image.width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(bytes(rgb))
    image.destroy_image(pointer)
    return rows


def write_png(path, rows):
    width, height = len(rows[0]) // 3, len(rows)
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def read_png(path):
    """The rows of RGB bytes of a PNG that write_png wrote (no filter on any row); none when there
    is no such file."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None
    at, width, height, packed = 8, 0, 0, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    raw = zlib.decompress(packed)
    stride = 1 + width * 3
    return [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def differing_pixels(a, b, tolerance=0):
    """How many pixels of two grabs of as many rows differ by more than `tolerance` in a channel."""
    count = 0
    for row_a, row_b in zip(a, b):
        if row_a == row_b:
            continue
        for i in range(0, len(row_a), 3):
            if any(abs(row_a[i + c] - row_b[i + c]) > tolerance for c in range(3)):
                count += 1
    return count


def differing_share(a, b, tolerance=8):
    """The share of the pixels of two grabs of one size whose colour differs by more than
    `tolerance` in a channel; 1 when their sizes differ."""
    if not a or not b or len(a) != len(b) or len(a[0]) != len(b[0]):
        return 1.0
    return differing_pixels(a, b, tolerance) / (len(a) * len(a[0]) // 3)


def changed_pixels(a, b):
    if not a or not b or len(a) != len(b):
        return 0
    return differing_pixels(a, b)


class PointerMover(threading.Thread):
    """Moves the pointer `rate` times a second along `path` (a function of the move's number giving
    the point), through the test extension as input tools do, until stopped."""

    def __init__(self, display_name, path, rate=120):
        super().__init__(daemon=True)
        self.display = _x11.XOpenDisplay(display_name.encode())
        self.path, self.rate = path, rate
        self.halt = threading.Event()
        self.moves = 0

    def run(self):
        period = 1.0 / self.rate
        due = time.monotonic()
        while not self.halt.is_set():
            x, y = self.path(self.moves)
            _xtst.XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
            _x11.XFlush(self.display)
            self.moves += 1
            due += period
            pause = due - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            else:
                due = time.monotonic()

    def stop(self):
        self.halt.set()
        self.join()
        _x11.XCloseDisplay(self.display)


def circle_around(centre, radius=40):
    return lambda n: (centre[0] + radius * math.cos(n * 0.2), centre[1] + radius * math.sin(n * 0.2))


def sweep_along(rect, moves_per_pass=240):
    """Left to right along the middle of a bar and back, `moves_per_pass` moves each way."""
    x, y, w, h = rect
    def at(n):
        phase = (n % (2 * moves_per_pass)) / moves_per_pass
        share = phase if phase <= 1 else 2 - phase
        return (x + 4 + share * (w - 8), y + h / 2)
    return at


def tool(*args, env, check=False):
    return subprocess.run(args, env=env, capture_output=True, text=True, check=check).stdout


def wait_until(condition, seconds, step=0.05):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def start_displayfd(command, **kwargs):
    """Starts a server that writes its display number or address to a file descriptor; the
    process and what it wrote."""
    read, write = os.pipe()
    process = subprocess.Popen([part.replace("{fd}", str(write)) for part in command], pass_fds=(write,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
    os.close(write)
    text = b""
    while not text.endswith(b"\n"):
        piece = os.read(read, 256)
        if not piece:
            raise RuntimeError(f"{command[0]} did not start")
        text += piece
    os.close(read)
    return process, text.decode().strip()


def start_x_server(screen):
    """Xvfb on the first free display of DISPLAY_NUMBERS, or on any free display when it is empty."""
    command = ["Xvfb", "-displayfd", "{fd}", "-screen", "0", f"{screen[0]}x{screen[1]}x24", "-nolisten", "tcp",
               "+extension", "XInputExtension"]
    for number in DISPLAY_NUMBERS:
        try:
            return start_displayfd(command + [f":{number}"])
        except RuntimeError:
            continue
    if DISPLAY_NUMBERS:
        raise RuntimeError("no free display among " + ", ".join(map(str, DISPLAY_NUMBERS)))
    return start_displayfd(command)


# The display numbers the harness may take (--displays); none: whichever the X server finds free.
DISPLAY_NUMBERS = []


class Desktop:
    """A private X server with openbox, a session bus of its own and, when asked, xcompmgr."""

    def __init__(self, compositor, home, screen=SCREEN, monitors=()):
        self.screen = screen
        self.xvfb, number = start_x_server(screen)
        self.name = ":" + number
        self.children = []
        bus, address = start_displayfd(
            ["dbus-daemon", "--session", "--nofork", f"--address=unix:path={home}/bus", "--print-address={fd}"])
        self.children.append(bus)
        self.env = dict(os.environ, DISPLAY=self.name, DBUS_SESSION_BUS_ADDRESS=address)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.children.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
        ready = wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in tool(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env), 10)
        if not ready:
            raise RuntimeError("openbox did not start")
        self.display = _x11.XOpenDisplay(self.name.encode())
        # Monitors of the one screen, as RandR reports them to programs: (name, x, y, width, height).
        for name, x, y, w, h in monitors:
            tool("xrandr", "--setmonitor", name, f"{w}/{w * 254 // 960}x{h}/{h * 254 // 960}+{x}+{y}", "none",
                 env=self.env)
        if compositor:
            self.children.append(subprocess.Popen(["xcompmgr"], env=self.env, stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL))
            selection = _x11.XInternAtom(self.display, b"_NET_WM_CM_S0", 0)
            if not wait_until(lambda: _x11.XGetSelectionOwner(self.display, selection), 10):
                raise RuntimeError("xcompmgr did not start")

    def park_pointer(self, at=(1800, 1000)):
        _xtst.XTestFakeMotionEvent(self.display, -1, at[0], at[1], 0)
        _x11.XFlush(self.display)

    def click(self, at):
        """Presses and releases the first button at `at`; the time of the release."""
        self.park_pointer(at)
        time.sleep(0.05)
        _xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        _x11.XFlush(self.display)
        time.sleep(0.03)
        released = time.monotonic()
        _xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        _x11.XFlush(self.display)
        return released

    def wheel(self, at, button=5):
        """One wheel step (down by default) with the pointer at `at`."""
        _xtst.XTestFakeMotionEvent(self.display, -1, at[0], at[1], 0)
        _xtst.XTestFakeButtonEvent(self.display, button, 1, 0)
        _xtst.XTestFakeButtonEvent(self.display, button, 0, 0)
        _x11.XFlush(self.display)

    def drag(self, start, end, seconds=1.0, steps=60):
        """Presses the first button at `start`, moves to `end` in `steps` even steps over `seconds`,
        and releases it there."""
        self.park_pointer(start)
        time.sleep(0.05)
        _xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        _x11.XFlush(self.display)
        for i in range(1, steps + 1):
            time.sleep(seconds / steps)
            self.park_pointer((round(start[0] + (end[0] - start[0]) * i / steps),
                               round(start[1] + (end[1] - start[1]) * i / steps)))
        time.sleep(0.05)
        _xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        _x11.XFlush(self.display)

    def scroll_bar(self, rect, strip=30):
        """The vertical scroll bar near the right edge of `rect`, as it shows: the columns with the
        longest run of one colour (not the window's own, nor a border from top to bottom), that run
        being the groove below the thumb. (x in the middle of them, a row on the thumb, the groove's
        last row), or none."""
        rows = grab(self.display, rect, self.screen)
        if not rows:
            return None
        width, height = len(rows[0]) // 3, len(rows)
        pixel = lambda x, y: rows[y][3 * x:3 * x + 3]
        counts = collections.Counter(pixel(x, y) for y in range(0, height, 4) for x in range(0, width, 4))
        background = counts.most_common(1)[0][0]
        longest = {}
        for x in range(max(0, width - strip), width):
            start = 0
            for y in range(1, height + 1):
                if y < height and pixel(x, y) == pixel(x, start):
                    continue
                # A window's border runs its whole height; a scroll bar has its arrows or a margin above.
                inside = start > height // 50 and y < height - height // 50
                if inside and pixel(x, start) != background and y - start > longest.get(x, (0, 0))[1] - \
                        longest.get(x, (0, 0))[0]:
                    longest[x] = (start, y)
                start = y
        if not longest:
            return None
        length = max(end - start for start, end in longest.values())
        if length < height // 3:
            return None
        columns = [x for x, (start, end) in longest.items() if end - start == length]
        x = columns[len(columns) // 2]
        top, end = longest[x]
        # The thumb: the run of another colour just above the groove (at the top after a few steps),
        # past the line or two that edge it.
        below = top - 1
        while below > top - 3 and below > 0 and pixel(x, below - 1) != pixel(x, below):
            below -= 1
        thumb = below
        while thumb > 0 and pixel(x, thumb - 1) == pixel(x, below):
            thumb -= 1
        on_thumb = (thumb + below) // 2 if below - thumb >= 6 else top + 4
        return rect[0] + x, rect[1] + on_thumb, rect[1] + end

    def window_rect(self, title, viewable=True):
        ids = tool("xdotool", "search", "--name", f"^{title}$", env=self.env).split()
        return self.first_rect(ids, viewable)

    def class_rect(self, name):
        return self.first_rect(tool("xdotool", "search", "--class", name, env=self.env).split(), True)

    def first_rect(self, ids, viewable):
        for window in ids:
            info = tool("xwininfo", "-id", window, env=self.env)
            values = {}
            for line in info.splitlines():
                line = line.strip()
                for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height",
                            "Map State"):
                    if line.startswith(key + ":"):
                        values[key] = line.split(":", 1)[1].strip()
            if values.get("Map State") == "IsViewable" or (values and not viewable):
                return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                        int(values["Width"]), int(values["Height"]))
        return None

    def close(self):
        _x11.XCloseDisplay(self.display)
        for child in reversed(self.children):
            child.terminate()
        for child in self.children:
            child.wait(5)
        self.xvfb.terminate()
        self.xvfb.wait(5)


class DamageNotify(ctypes.Structure):
    """XDamageNotifyEvent, as Xlib hands it over (within the 192 bytes of an XEvent)."""
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
        ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
        ("area", ctypes.c_short * 4), ("geometry", ctypes.c_short * 4),
    ]


class PaintCounter(threading.Thread):
    """Counts what a program paints into its windows: the X server reports every drawing request
    into a watched window (damage, raw rectangles), and a paint is a run of them less than
    `gap_ms` apart on the server's clock, however many windows and rectangles it covers (a
    repaint flushed in pieces is one paint, and so is a repaint with the pieces the server has
    the program send again where a window's shape grew)."""

    REPORT_RAW_RECTANGLES = 0
    EVENT_BUFFER = 192

    def __init__(self, display_name, windows, gap_ms=4):
        super().__init__(daemon=True)
        self.display = _x11.XOpenDisplay(display_name.encode())
        self.gap_ms = gap_ms
        self.paints = self.rectangles = 0
        self.halt = threading.Event()
        event, error = ctypes.c_int(), ctypes.c_int()
        self.works = bool(self.display) and bool(_xdamage.XDamageQueryExtension(
            self.display, ctypes.byref(event), ctypes.byref(error)))
        self.notify = event.value  # XDamageNotify is the extension's first event
        self.damages = []
        if self.works:
            for window in windows:
                self.damages.append(_xdamage.XDamageCreate(self.display, window, self.REPORT_RAW_RECTANGLES))
            _x11.XSync(self.display, 0)

    def run(self):
        if not self.works:
            return
        fd = _x11.XConnectionNumber(self.display)
        buffer = ctypes.create_string_buffer(self.EVENT_BUFFER)
        last = None
        while not self.halt.is_set():
            if not _x11.XPending(self.display):
                select.select([fd], [], [], 0.1)
                continue
            _x11.XNextEvent(self.display, buffer)
            event = DamageNotify.from_buffer_copy(buffer.raw[:ctypes.sizeof(DamageNotify)])
            if event.type != self.notify:
                continue
            self.rectangles += 1
            # The server's clock is in milliseconds and wraps at 2^32.
            if last is None or (event.timestamp - last) % (1 << 32) >= self.gap_ms:
                self.paints += 1
            last = event.timestamp

    def stop(self):
        self.halt.set()
        self.join(2)
        if self.display:
            for damage in self.damages:
                _xdamage.XDamageDestroy(self.display, damage)
            _x11.XCloseDisplay(self.display)


def client_windows(desktop, pid):
    """The windows of a process (by the _NET_WM_PID it sets on them), mapped or not."""
    return [int(w) for w in tool("xdotool", "search", "--pid", str(pid), env=desktop.env).split()]
