"""Screenshots as the window tests read them: an RGB image read from PPM
(and saved as PNG), the colours the checks look for, and what is found in
them (blobs of pixels, runs, the white canvas, groups of columns).
"""
import struct
import zlib


class Image:
    """An RGB screenshot: width, height and the raw rows, 3 bytes a pixel."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(raw):
        fields, pos = [], 0
        while len(fields) < 4:
            while raw[pos:pos + 1].isspace():
                pos += 1
            if raw[pos:pos + 1] == b"#":
                pos = raw.index(b"\n", pos) + 1
                continue
            end = pos
            while not raw[end:end + 1].isspace():
                end += 1
            fields.append(raw[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise RuntimeError("unexpected screenshot format %r" % fields)
        w, h = int(fields[1]), int(fields[2])
        return Image(w, h, raw[pos + 1:pos + 1 + 3 * w * h])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def crop(self, rect):
        x0, y0, x1, y1 = clip(rect, (0, 0, self.width, self.height))
        rows = [self.data[3 * (y * self.width + x0):3 * (y * self.width + x1)] for y in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def pixels(self, rect, pred):
        """The (x, y) of the pixels in rect whose colour satisfies pred."""
        x0, y0, x1, y1 = clip(rect, (0, 0, self.width, self.height))
        out, w, d = [], self.width, self.data
        for y in range(y0, y1):
            base = 3 * y * w
            for x in range(x0, x1):
                i = base + 3 * x
                if pred(d[i], d[i + 1], d[i + 2]):
                    out.append((x, y))
        return out

    def count(self, rect, pred):
        return len(self.pixels(rect, pred))

    def differing(self, other, rect, tolerance=0):
        """Number of pixels in rect whose colour differs between two shots."""
        x0, y0, x1, y1 = clip(rect, (0, 0, self.width, self.height))
        n = 0
        for y in range(y0, y1):
            a = self.data[3 * (y * self.width + x0):3 * (y * self.width + x1)]
            b = other.data[3 * (y * other.width + x0):3 * (y * other.width + x1)]
            if a == b:
                continue
            for i in range(0, len(a), 3):
                if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > tolerance:
                    n += 1
        return n

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.data[3 * y * self.width:3 * (y + 1) * self.width] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


def clip(rect, bounds):
    x0, y0, x1, y1 = rect
    bx0, by0, bx1, by1 = bounds
    return max(x0, bx0), max(y0, by0), min(x1, bx1), min(y1, by1)


def is_blue(r, g, b):
    return b > 200 and r < 80 and g < 80


def is_red(r, g, b):
    return r > 200 and g < 80 and b < 80


def is_white(r, g, b):
    return r == 255 and g == 255 and b == 255


def is_ink(r, g, b):
    """A pixel of text or of an icon: dark, or clearly coloured."""
    return max(r, g, b) < 150 or max(r, g, b) - min(r, g, b) > 80


def is_dark(r, g, b):
    return max(r, g, b) < 110


def blobs(points, reach=2):
    """Groups pixels into blobs: pixels at most `reach` apart on both axes
    belong together (the red line may cut a point's disc in two). Returns
    (centre x, centre y, pixel count) for each blob."""
    todo = set(points)
    out = []
    while todo:
        seed = todo.pop()
        stack, members = [seed], [seed]
        while stack:
            x, y = stack.pop()
            for dx in range(-reach, reach + 1):
                for dy in range(-reach, reach + 1):
                    q = (x + dx, y + dy)
                    if q in todo:
                        todo.remove(q)
                        stack.append(q)
                        members.append(q)
        sx = sum(p[0] for p in members)
        sy = sum(p[1] for p in members)
        out.append((sx / len(members), sy / len(members), len(members)))
    return out


def runs(flags):
    """[(start, end)) of the runs of true values in a list of booleans."""
    out, start = [], None
    for i, f in enumerate(flags + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            out.append((start, i))
            start = None
    return out


def find_white_area(img, rect):
    """The largest white rectangle in rect, found from the longest white run
    down one of a few columns (the middle one may cross text)."""
    x0, y0, x1, y1 = rect
    best = None
    for mx in ((x0 + x1) // 2, x0 + 3, x0 + 6, x1 - 30):
        col = [is_white(*img.pixel(mx, y)) for y in range(y0, y1)]
        for a, b in runs(col):
            if best is None or b - a > best[1] - best[0]:
                best = (a, b)
    if best is None or best[1] - best[0] < 100:
        return None
    top, bottom = y0 + best[0], y0 + best[1]
    across = None
    for my in (top + 1, top + 2, (top + bottom) // 2, bottom - 2):
        row = [is_white(*img.pixel(x, my)) for x in range(x0, x1)]
        for a, b in runs(row):
            if across is None or b - a > across[1] - across[0]:
                across = (a, b)
    return x0 + across[0], top, x0 + across[1], bottom


def column_groups(img, rect, pred, gap, min_width):
    """Horizontal extents [(x0, x1)) of groups of columns in rect holding a
    pixel that satisfies pred; groups closer than `gap` merge, and groups
    narrower than `min_width` (separators, grips) are dropped."""
    x0, y0, x1, y1 = rect
    cols = [False] * (x1 - x0)
    for (x, _) in img.pixels(rect, pred):
        cols[x - x0] = True
    merged = []
    for a, b in runs(cols):
        if merged and a - merged[-1][1] < gap:
            merged[-1] = (merged[-1][0], b)
        else:
            merged.append((a, b))
    return [(a + x0, b + x0) for a, b in merged if b - a >= min_width]
