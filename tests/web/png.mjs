// Reads the PNG files of the native snapshots (8-bit RGB, or a palette of 1,
// 2, 4 or 8 bits a pixel; not interlaced) into {width, height, rgb}, with
// Node's zlib: the tests need no other package for it.
import { deflateSync, inflateSync } from 'node:zlib';

// Undoes the row filters of the scanlines, in place; bpp is the number of
// bytes a filter looks back (at least 1).
function unfilter(raw, height, stride, bpp) {
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? rows[y * stride + x - bpp] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? rows[(y - 1) * stride + x - bpp] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error('bad PNG filter ' + filter);
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return rows;
}

export function decode_png_rgb(bytes) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error('not a PNG file');
  let width = 0, height = 0, depth = 0, colour = 0;
  let palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colour = body[9];
      const rgb8 = colour === 2 && depth === 8;
      const indexed = colour === 3 && [1, 2, 4, 8].includes(depth);
      if ((!rgb8 && !indexed) || body[12] !== 0) throw new Error('not RGB or indexed');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const bits = colour === 2 ? 24 : depth;
  const stride = Math.ceil((width * bits) / 8);
  const rows = unfilter(raw, height, stride, Math.max(1, bits >> 3));
  if (colour === 2) return { width, height, rgb: rows };
  if (!palette) throw new Error('indexed PNG without a palette');
  const rgb = Buffer.alloc(width * height * 3);
  const per_byte = 8 / depth;
  const mask = (1 << depth) - 1;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * stride + Math.floor(x / per_byte)];
      const shift = 8 - depth * ((x % per_byte) + 1);
      const index = (byte >> shift) & mask;
      palette.copy(rgb, 3 * (y * width + x), 3 * index, 3 * index + 3);
    }
  }
  return { width, height, rgb };
}

// An 8-bit RGB PNG file of width x height pixels, rgb three bytes a pixel.
export function encode_png_rgb(width, height, rgb) {
  const crc_table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crc_table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(type, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const raw = Buffer.alloc(height * (3 * width + 1));
  for (let y = 0; y < height; ++y) rgb.copy(raw, y * (3 * width + 1) + 1, 3 * width * y, 3 * width * (y + 1));
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}
