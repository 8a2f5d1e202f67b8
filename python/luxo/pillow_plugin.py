"""The Pillow plugin of luxo: format "MACPAINT", read as mode "1" 576 x 720
and written from such an image. Registered when luxo is imported."""

import warnings

from PIL import Image, ImageFile

from . import HEIGHT, WIDTH, decode, encode, info

FORMAT = "MACPAINT"

# Only the first 65,536 bytes of a file are part of its picture.
_READ_LIMIT = 65536


def _accept(prefix):
    # Without a header: a 4-byte version, 0, 2 or 3. With one: a zero and
    # a name length of 1 to 63 (the file type is checked on opening).
    if prefix[:3] == b"\0\0\0" and prefix[3:4] in (b"\0", b"\2", b"\3"):
        return True
    return len(prefix) >= 2 and prefix[0] == 0 and 1 <= prefix[1] <= 63


class MacPaintImageFile(ImageFile.ImageFile):
    format = FORMAT
    format_description = "576 x 720 black-and-white picture"

    def _open(self):
        data = self.fp.read(_READ_LIMIT)
        if data[:2] != b"\0\0" and data[65:69] != b"PNTG":
            raise SyntaxError("not a picture file")
        rows, complete = decode(data)
        if not complete:
            # In the words of the viewer's export. The data read is the
            # whole file when it ends before its packed data can start.
            got = info(data)
            if len(data) <= got["data_start"]:
                warnings.warn("too short to be a picture file; the picture is dark", stacklevel=2)
            else:
                warnings.warn("the data ends after row %d of %d; the rest is dark"
                              % (got["rows"], HEIGHT), stacklevel=2)
        self.info["complete"] = complete
        if data[:2] != b"\0\0":
            self.info["name"] = data[2 : 2 + min(data[1], 63)].decode("latin-1")
        # Newer Pillows keep the mode behind a read-only property.
        if isinstance(getattr(type(self), "mode", None), property):
            self._mode = "1"
        else:
            self.mode = "1"
        self._size = (WIDTH, HEIGHT)
        self.tile = [(FORMAT, (0, 0, WIDTH, HEIGHT), 0, (rows,))]


class MacPaintDecoder(ImageFile.PyDecoder):
    # The rows were decoded on opening; they come in as the argument.
    _pulls_fd = True

    def decode(self, buffer):
        # In raw mode "1;I" a set bit is black, as in the rows.
        self.set_as_raw(self.args[0], "1;I")
        return -1, 0


def _save(im, fp, filename):
    if im.mode != "1" or im.size != (WIDTH, HEIGHT):
        raise ValueError("a picture is a %d x %d image in mode \"1\"" % (WIDTH, HEIGHT))
    fp.write(encode(im.tobytes("raw", "1;I"), im.encoderinfo.get("name")))


Image.register_open(FORMAT, MacPaintImageFile, _accept)
Image.register_decoder(FORMAT, MacPaintDecoder)
Image.register_save(FORMAT, _save)
Image.register_extensions(FORMAT, [".mac", ".pntg"])
Image.register_mime(FORMAT, "image/x-macpaint")
