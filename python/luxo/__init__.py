"""576 x 720 black-and-white picture files, through libluxo.

decode(data) -> (rows, complete): the picture as the luxo viewer shows it,
720 rows of 72 bytes, 1 = black ink, leftmost pixel in the high bit.
encode(rows, name=None) -> bytes: a picture file as the vorn converter
writes it, with a header naming `name`, or none.
info(data) -> dict: what `luxo --info` tells of the file.

Importing the module also registers a Pillow plugin (format "MACPAINT"),
when Pillow is there: PIL.Image.open reads such files in mode "1", and a
576 x 720 mode "1" image saves as one.

The module calls libluxo.so.1 through ctypes: it needs no build against
Python and works with any Python 3 that has the library.
"""

import ctypes
import os

__all__ = ["decode", "encode", "info", "version", "WIDTH", "HEIGHT", "ROW_BYTES", "PICTURE_BYTES"]

WIDTH = 576
HEIGHT = 720
ROW_BYTES = 72
PICTURE_BYTES = ROW_BYTES * HEIGHT

_OK = 0
_INCOMPLETE = 1


class _PictureInfo(ctypes.Structure):
    _fields_ = [
        ("header", ctypes.c_int),
        ("name", ctypes.c_char * 64),
        ("data_start", ctypes.c_size_t),
        ("data_end", ctypes.c_size_t),
        ("data_bytes", ctypes.c_size_t),
        ("rows", ctypes.c_int),
        ("complete", ctypes.c_int),
        ("trailing_bytes", ctypes.c_ulonglong),
    ]


def _load_library():
    # LUXO_LIBRARY names the library file to use instead of the installed one.
    name = os.environ.get("LUXO_LIBRARY") or "libluxo.so.1"
    lib = ctypes.CDLL(name)
    ubyte_p = ctypes.POINTER(ctypes.c_ubyte)
    lib.luxo_decode.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p]
    lib.luxo_decode.restype = ctypes.c_int
    lib.luxo_encode.argtypes = [ctypes.c_char_p, ctypes.c_char_p,
                                ctypes.POINTER(ubyte_p), ctypes.POINTER(ctypes.c_size_t)]
    lib.luxo_encode.restype = ctypes.c_int
    lib.luxo_free.argtypes = [ctypes.c_void_p]
    lib.luxo_free.restype = None
    lib.luxo_info.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(_PictureInfo)]
    lib.luxo_info.restype = ctypes.c_int
    lib.luxo_version.argtypes = []
    lib.luxo_version.restype = ctypes.c_char_p
    return lib


_lib = _load_library()


def _bytes_of(value, what, kinds="a bytes-like object"):
    # Only an object with the buffer interface: bytes() would also take an
    # int, as that many zero bytes, and any iterable of small ints.
    if isinstance(value, bytes):
        return value
    try:
        return memoryview(value).tobytes()
    except TypeError:
        raise TypeError("%s must be %s, not %s" % (what, kinds, type(value).__name__)) from None


def version():
    """The version of libluxo in use."""
    return _lib.luxo_version().decode("ascii")


def decode(data):
    """Unpacks a picture file's bytes: (rows, complete), where rows holds
    PICTURE_BYTES bytes and complete is False when the data ended before the
    last row (the rest is then dark). data is bytes or another bytes-like
    object (bytearray, memoryview)."""
    data = _bytes_of(data, "data")
    rows = ctypes.create_string_buffer(PICTURE_BYTES)
    result = _lib.luxo_decode(data, len(data), rows)
    if result < 0:
        raise MemoryError("libluxo could not decode the picture")
    return rows.raw, result == _OK


def encode(rows, name=None):
    """Packs PICTURE_BYTES bytes of rows into a picture file, with a header
    naming `name` (str or bytes, its first 63 bytes) or, for None, none."""
    rows = _bytes_of(rows, "rows")
    if len(rows) != PICTURE_BYTES:
        raise ValueError("rows must be %d bytes, not %d" % (PICTURE_BYTES, len(rows)))
    if isinstance(name, str):
        name = name.encode("latin-1", "replace")
    elif name is not None:
        name = _bytes_of(name, "name", "a str, a bytes-like object or None")
    if name is not None and (len(name) == 0 or b"\0" in name):
        raise ValueError("name must be a non-empty name without NUL bytes")
    out = ctypes.POINTER(ctypes.c_ubyte)()
    size = ctypes.c_size_t()
    result = _lib.luxo_encode(rows, name, ctypes.byref(out), ctypes.byref(size))
    if result != _OK:
        raise MemoryError("libluxo could not encode the picture")
    try:
        return ctypes.string_at(out, size.value)
    finally:
        _lib.luxo_free(out)


def info(data):
    """What `luxo --info` tells of a picture file's bytes, as a dict: header,
    name (None without a header), data_start, data_end, data_bytes, rows,
    complete and trailing_bytes."""
    data = _bytes_of(data, "data")
    got = _PictureInfo()
    if _lib.luxo_info(data, len(data), ctypes.byref(got)) < 0:
        raise MemoryError("libluxo could not read the picture")
    return {
        "header": bool(got.header),
        "name": got.name.decode("latin-1") if got.header else None,
        "data_start": got.data_start,
        "data_end": got.data_end,
        "data_bytes": got.data_bytes,
        "rows": got.rows,
        "complete": bool(got.complete),
        "trailing_bytes": got.trailing_bytes,
    }


try:
    from . import pillow_plugin as _pillow_plugin  # noqa: F401
except ImportError:  # no Pillow: decode and encode still work
    pass
