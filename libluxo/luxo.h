/* libluxo: 576 x 720 black-and-white picture files (PackBits rows, an
 * optional 128-byte header) decoded exactly as the luxo viewer shows them
 * and written exactly as the vorn converter writes them.
 *
 * A picture is 720 rows of 72 bytes, 1 = black ink, the leftmost pixel of
 * each byte in its high bit (the layout of a PBM's raster). */
#ifndef LUXO_H
#define LUXO_H

#include <stddef.h>

#if defined(__GNUC__)
#define LUXO_API __attribute__((visibility("default")))
#else
#define LUXO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define LUXO_WIDTH 576
#define LUXO_HEIGHT 720
#define LUXO_ROW_BYTES 72
#define LUXO_PICTURE_BYTES (LUXO_ROW_BYTES * LUXO_HEIGHT)

/* The results: 0 and 1 from luxo_decode, negative values for errors. */
#define LUXO_OK 0
#define LUXO_INCOMPLETE 1
#define LUXO_ERROR_ARGUMENT (-1)
#define LUXO_ERROR_MEMORY (-2)

/* Unpacks the picture file data[0..size) into rows, with or without its
 * header, as the viewer does (only the first 65,536 bytes are read).
 * Returns LUXO_OK for a complete picture, LUXO_INCOMPLETE when the data
 * ends before the last row (rows are still filled, the rest dark), a
 * negative value for a null rows or a null data with a nonzero size.
 * rows may lie over data: a file's own buffer can be decoded in place. */
LUXO_API int luxo_decode(const unsigned char* data, size_t size,
                         unsigned char rows[LUXO_PICTURE_BYTES]);

/* Makes a picture file of rows as the converter writes it: a header naming
 * name (its first 63 bytes) or, when name is NULL, no header. On success
 * returns LUXO_OK with *file (free it with luxo_free) and *size set; an
 * empty name, which a header cannot tell from none, is refused. */
LUXO_API int luxo_encode(const unsigned char rows[LUXO_PICTURE_BYTES], const char* name,
                         unsigned char** file, size_t* size);

/* Frees what luxo_encode returned; NULL is ignored. */
LUXO_API void luxo_free(void* p);

/* The library's version, "MAJOR.MINOR.PATCH". */
LUXO_API const char* luxo_version(void);

/* What `luxo --info` tells of a picture file. */
struct luxo_picture_info {
  int header;                        /* 1 when a 128-byte header comes first */
  char name[64];                     /* the header's name ('?' for unprintable bytes) */
  size_t data_start;                 /* where the packed data starts: 512 or 640 */
  size_t data_end;                   /* where no more run header is read */
  size_t data_bytes;                 /* packed bytes the unpacking used */
  int rows;                          /* rows filled from the data, at most 720 */
  int complete;                      /* 1 when all 720 rows came from the data */
  unsigned long long trailing_bytes; /* bytes after the last one used */
};

/* Fills *info for the file data[0..size); LUXO_OK, or a negative value for
 * null arguments. */
LUXO_API int luxo_info(const unsigned char* data, size_t size, struct luxo_picture_info* info);

#ifdef __cplusplus
}
#endif

#endif
