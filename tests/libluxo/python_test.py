"""The Python module luxo, its Pillow plugin and the gdk-pixbuf loader, as
their users call them. Run by /usr/bin/python3 from CTest, which sets
LUXO_LIBRARY, PYTHONPATH, GDK_PIXBUF_MODULE_FILE, LUXO_SAMPLES and
LUXO_MIME_XML. A missing Pillow, gi or tool skips its tests, and fails them
with CI=true."""

import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings

SAMPLES = os.environ["LUXO_SAMPLES"]
SAMPLE_NAMES = ["GREYS.MAC", "RINGS.MAC", "WAVES.MAC"]

# The picture type as the package registers it, in a private data folder,
# set before anything reads the MIME database.
_xdg = tempfile.mkdtemp()
os.makedirs(os.path.join(_xdg, "mime", "packages"))
shutil.copy(os.environ["LUXO_MIME_XML"], os.path.join(_xdg, "mime", "packages", "luxo.xml"))
_have_mime = shutil.which("update-mime-database") is not None
if _have_mime:
    subprocess.run(["update-mime-database", os.path.join(_xdg, "mime")], check=True)
os.environ["XDG_DATA_HOME"] = _xdg

import luxo  # noqa: E402

try:
    from PIL import Image
except ImportError:
    Image = None
try:
    import gi

    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf, GLib
except (ImportError, ValueError):
    GdkPixbuf = None


def require(present, what):
    if not present:
        if os.environ.get("CI") == "true":
            raise AssertionError(what + " is missing in CI")
        raise unittest.SkipTest(what + " is missing")


def sample(name):
    with open(os.path.join(SAMPLES, name), "rb") as f:
        return f.read()


def random_rows(seed):
    import random

    rng = random.Random(seed)
    out = bytearray()
    while len(out) < luxo.PICTURE_BYTES:
        n = rng.randint(1, 90)
        if rng.random() < 0.5:
            out += bytes([rng.randrange(256)]) * n
        else:
            out += bytes(rng.randrange(256) for _ in range(n))
    return bytes(out[: luxo.PICTURE_BYTES])


def ink(rows, x, y):
    return rows[y * luxo.ROW_BYTES + x // 8] >> (7 - x % 8) & 1


class Module(unittest.TestCase):
    def test_decode_and_encode_give_back_the_samples(self):
        for name in SAMPLE_NAMES:
            with self.subTest(name):
                rows, complete = luxo.decode(sample(name))
                self.assertTrue(complete)
                self.assertEqual(len(rows), luxo.PICTURE_BYTES)
                self.assertEqual(luxo.encode(rows, name), sample(name))

    def test_no_name_no_header_and_cut_pictures_say_so(self):
        rows = random_rows(1)
        plain = luxo.encode(rows)
        self.assertEqual(plain[:512], bytes(512))
        self.assertEqual(luxo.decode(plain), (rows, True))
        cut_rows, complete = luxo.decode(plain[:2000])
        self.assertFalse(complete)
        self.assertEqual(cut_rows[-luxo.ROW_BYTES :], b"\xff" * luxo.ROW_BYTES)

    def test_info_tells_what_the_viewer_does(self):
        whole = luxo.info(sample("RINGS.MAC"))
        self.assertEqual((whole["header"], whole["name"], whole["data_start"]), (True, "RINGS.MAC", 640))
        self.assertEqual((whole["rows"], whole["complete"], whole["trailing_bytes"]), (720, True, 0))
        cut = luxo.info(luxo.encode(random_rows(4))[:3000])
        self.assertEqual((cut["header"], cut["name"], cut["data_start"]), (False, None, 512))
        self.assertFalse(cut["complete"])
        self.assertLess(cut["rows"], 720)

    def test_bad_arguments_raise(self):
        with self.assertRaises(ValueError):
            luxo.encode(b"\0" * 100)
        with self.assertRaises(ValueError):
            luxo.encode(bytes(luxo.PICTURE_BYTES), name="")
        # Only bytes-like objects are data: an int is not that many zero
        # bytes, nor a path or a file object the file's bytes.
        rows = random_rows(5)
        with open(os.path.join(SAMPLES, "GREYS.MAC"), "rb") as f:
            for value in (None, 5, luxo.PICTURE_BYTES, 10**30, "GREYS.MAC", 1.5, f, [0, 0, 0]):
                for call in (luxo.decode, luxo.info, luxo.encode):
                    with self.subTest(call.__name__, value=value), self.assertRaises(TypeError):
                        call(value)
        for name in (5, 1.5, ["X"]):
            with self.subTest(name=name), self.assertRaises(TypeError):
                luxo.encode(rows, name)

    def test_bytes_like_arguments_are_their_bytes(self):
        data = sample("WAVES.MAC")
        rows = luxo.decode(data)[0]
        for kind in (bytearray, memoryview):
            with self.subTest(kind.__name__):
                self.assertEqual(luxo.decode(kind(data)), (rows, True))
                self.assertEqual(luxo.info(kind(data)), luxo.info(data))
                self.assertEqual(luxo.encode(kind(rows), kind(b"WAVES.MAC")), data)


class Pillow(unittest.TestCase):
    def setUp(self):
        require(Image is not None, "Pillow (python3-pil)")

    def test_open_reads_the_picture(self):
        for name in SAMPLE_NAMES:
            with self.subTest(name):
                with Image.open(os.path.join(SAMPLES, name)) as im:
                    self.assertEqual((im.format, im.mode, im.size), ("MACPAINT", "1", (576, 720)))
                    self.assertEqual(im.tobytes("raw", "1;I"), luxo.decode(sample(name))[0])

    def test_save_and_open_round_trip(self):
        rows = random_rows(2)
        im = Image.frombytes("1", (576, 720), rows, "raw", "1;I")
        with tempfile.TemporaryDirectory() as d:
            # By the extension, with a header naming the picture, and to a
            # stream by the format's name, with no header.
            im.save(os.path.join(d, "R.MAC"), name="R.MAC")
            with open(os.path.join(d, "R.MAC"), "rb") as f:
                saved = f.read()
            self.assertEqual(saved, luxo.encode(rows, "R.MAC"))
            with Image.open(os.path.join(d, "R.MAC")) as back:
                self.assertEqual(back.info["name"], "R.MAC")
                self.assertEqual(back.tobytes("raw", "1;I"), rows)
        stream = io.BytesIO()
        im.save(stream, "MACPAINT")
        self.assertEqual(stream.getvalue(), luxo.encode(rows))
        stream.seek(0)
        with Image.open(stream) as back:
            self.assertEqual(back.tobytes("raw", "1;I"), rows)

    def test_only_576_by_720_black_and_white_saves(self):
        for im in (Image.new("1", (100, 100)), Image.new("L", (576, 720))):
            with self.subTest(im.mode), self.assertRaises(ValueError):
                im.save(io.BytesIO(), "MACPAINT")

    def test_a_cut_picture_opens_with_a_warning(self):
        cut = sample("RINGS.MAC")[:5000]
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            with Image.open(io.BytesIO(cut)) as im:
                im.load()
                rows = im.tobytes("raw", "1;I")
        rows_filled = luxo.info(cut)["rows"]
        self.assertEqual([str(w.message) for w in caught],
                         ["the data ends after row %d of 720; the rest is dark" % rows_filled])
        self.assertEqual(rows, luxo.decode(cut)[0])
        self.assertEqual(rows[-luxo.ROW_BYTES :], b"\xff" * luxo.ROW_BYTES)

    def test_too_short_pictures_open_with_the_viewers_warning(self):
        plain = luxo.encode(random_rows(6))
        header = sample("RINGS.MAC")
        for data, keep in ((plain, 4), (plain, 512), (header, 69), (header, 129), (header, 640)):
            with self.subTest(header=data is header, keep=keep):
                with warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    with Image.open(io.BytesIO(data[:keep])) as im:
                        im.load()
                self.assertEqual([str(w.message) for w in caught],
                                 ["too short to be a picture file; the picture is dark"])

    def test_other_formats_still_open_as_themselves(self):
        for fmt in ("PNG", "BMP", "PPM", "ICO", "TIFF"):
            with self.subTest(fmt):
                stream = io.BytesIO()
                Image.new("1", (16, 16)).save(stream, fmt)
                stream.seek(0)
                with Image.open(stream) as im:
                    self.assertEqual(im.format, fmt)


class GdkPixbufLoader(unittest.TestCase):
    def setUp(self):
        require(GdkPixbuf is not None, "gdk-pixbuf for Python (python3-gi, gir1.2-gdkpixbuf-2.0)")
        require(_have_mime, "update-mime-database (shared-mime-info)")
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def assert_picture(self, pixbuf, rows):
        self.assertEqual((pixbuf.get_width(), pixbuf.get_height()), (576, 720))
        self.assertFalse(pixbuf.get_has_alpha())
        pixels = pixbuf.get_pixels()
        stride, n = pixbuf.get_rowstride(), pixbuf.get_n_channels()
        for y in range(0, 720, 7):
            for x in range(0, 576, 5):
                self.assertEqual(pixels[y * stride + x * n], 0 if ink(rows, x, y) else 255, (x, y))

    def test_new_from_file_gives_the_picture(self):
        for name, file_name in (("RINGS.MAC", "RINGS.MAC"), ("WAVES.MAC", "waves.pntg")):
            with self.subTest(file_name):
                path = os.path.join(self.dir, file_name)
                shutil.copy(os.path.join(SAMPLES, name), path)
                self.assert_picture(GdkPixbuf.Pixbuf.new_from_file(path), luxo.decode(sample(name))[0])

    def test_stream_loaders_find_it_by_type_or_by_content(self):
        rows = random_rows(3)
        for mime, data in (("image/x-macpaint", luxo.encode(rows)), (None, luxo.encode(rows, "X"))):
            with self.subTest(mime):
                loader = GdkPixbuf.PixbufLoader.new_with_mime_type(mime) if mime else GdkPixbuf.PixbufLoader()
                loader.write(data[:1000])
                loader.write(data[1000:])
                loader.close()
                self.assert_picture(loader.get_pixbuf(), rows)

    def test_a_cut_picture_loads_dark_below(self):
        path = os.path.join(self.dir, "CUT.MAC")
        with open(path, "wb") as f:
            f.write(sample("GREYS.MAC")[:3000])
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
        self.assert_picture(pixbuf, luxo.decode(sample("GREYS.MAC")[:3000])[0])
        self.assertEqual(pixbuf.get_option("x-luxo-incomplete"), "1")

    def test_a_file_too_short_to_be_a_picture_is_refused(self):
        # It ends before its packed data starts: 512 bytes without a
        # header, 640 with one. One byte more is a picture, dark.
        plain, header = luxo.encode(random_rows(7)), sample("GREYS.MAC")
        path = os.path.join(self.dir, "SHORT.MAC")
        for data, keep, loads in ((plain, 1, False), (plain, 512, False), (plain, 513, True),
                                  (header, 100, False), (header, 640, False), (header, 641, True)):
            with self.subTest(header=data is header, keep=keep):
                with open(path, "wb") as f:
                    f.write(data[:keep])
                if loads:
                    pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
                    self.assertEqual(pixbuf.get_option("x-luxo-incomplete"), "1")
                else:
                    with self.assertRaisesRegex(GLib.Error, "too short to be a picture file"):
                        GdkPixbuf.Pixbuf.new_from_file(path)

    def test_gdk_pixbuf_thumbnailer_makes_a_thumbnail(self):
        require(shutil.which("gdk-pixbuf-thumbnailer"), "gdk-pixbuf-thumbnailer (libgdk-pixbuf2.0-bin)")
        path = os.path.join(self.dir, "RINGS.MAC")
        shutil.copy(os.path.join(SAMPLES, "RINGS.MAC"), path)
        out = os.path.join(self.dir, "thumb.png")
        subprocess.run(["gdk-pixbuf-thumbnailer", "-s", "128", path, out], check=True, timeout=60)
        thumb = GdkPixbuf.Pixbuf.new_from_file(out)
        self.assertEqual((thumb.get_width(), thumb.get_height()), (102, 128))
        pixels = thumb.get_pixels()
        self.assertGreater(len(set(pixels[::thumb.get_n_channels()])), 2)


if __name__ == "__main__":
    try:
        unittest.main(verbosity=2)
    finally:
        shutil.rmtree(_xdg, ignore_errors=True)
