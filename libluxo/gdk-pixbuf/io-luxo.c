/* A gdk-pixbuf loader for 576 x 720 black-and-white picture files
 * (image/x-macpaint, .mac and .pntg) through libluxo: every GTK program,
 * and gdk-pixbuf's thumbnailer, open them as the viewer shows them.
 *
 * The file is gathered whole and decoded when it ends; a picture whose data
 * ends early still loads, its missing rows dark. A file that ends before its
 * packed data starts is no picture, as for the viewer's thumbnails: a file
 * manager then shows an icon for it. */
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <luxo.h>
#include <stdlib.h>
#include <string.h>

/* Only the whole file's first 65,536 bytes are ever read. */
#define READ_LIMIT 65536

typedef struct {
  GdkPixbufModuleSizeFunc size_func;
  GdkPixbufModulePreparedFunc prepared_func;
  GdkPixbufModuleUpdatedFunc updated_func;
  gpointer user_data;
  GByteArray* data;
} LoadContext;

static gpointer begin_load(GdkPixbufModuleSizeFunc size_func,
                           GdkPixbufModulePreparedFunc prepared_func,
                           GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data,
                           GError** error) {
  (void)error;
  LoadContext* context = g_new0(LoadContext, 1);
  context->size_func = size_func;
  context->prepared_func = prepared_func;
  context->updated_func = updated_func;
  context->user_data = user_data;
  context->data = g_byte_array_new();
  return context;
}

static gboolean load_increment(gpointer data, const guchar* buf, guint size, GError** error) {
  (void)error;
  LoadContext* context = data;
  if (context->data->len < READ_LIMIT) {
    const guint room = READ_LIMIT - context->data->len;
    g_byte_array_append(context->data, buf, size < room ? size : room);
  }
  return TRUE;
}

/* The picture as an RGB pixbuf: black ink black, the rest white. */
static GdkPixbuf* picture_pixbuf(const unsigned char* rows) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, LUXO_WIDTH, LUXO_HEIGHT);
  if (!pixbuf) return NULL;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < LUXO_HEIGHT; ++y) {
    guchar* p = pixels + (size_t)y * stride;
    const unsigned char* row = rows + (size_t)y * LUXO_ROW_BYTES;
    for (int x = 0; x < LUXO_WIDTH; ++x, p += 3) {
      const guchar v = (row[x >> 3] >> (7 - (x & 7)) & 1) ? 0 : 255;
      p[0] = p[1] = p[2] = v;
    }
  }
  return pixbuf;
}

static gboolean stop_load(gpointer data, GError** error) {
  LoadContext* context = data;
  gboolean ok = FALSE;
  unsigned char* rows = g_malloc(LUXO_PICTURE_BYTES);
  const int result = luxo_decode(context->data->data, context->data->len, rows);
  struct luxo_picture_info info;
  const int described = luxo_info(context->data->data, context->data->len, &info);
  if (context->data->len == 0) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                        "The picture file is empty");
  } else if (result < 0 || described < 0) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                        "Not enough memory to load the picture");
  } else if (context->data->len <= info.data_start) {
    /* Short of the read limit: the whole file. */
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                        "The file is too short to be a picture file");
  } else {
    int width = LUXO_WIDTH;
    int height = LUXO_HEIGHT;
    if (context->size_func) context->size_func(&width, &height, context->user_data);
    if (width == 0 || height == 0) {
      /* The caller wanted only the size. */
      ok = TRUE;
    } else {
      GdkPixbuf* pixbuf = picture_pixbuf(rows);
      if (!pixbuf) {
        g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                            "Not enough memory to load the picture");
      } else {
        if (result == LUXO_INCOMPLETE) gdk_pixbuf_set_option(pixbuf, "x-luxo-incomplete", "1");
        if (context->prepared_func) context->prepared_func(pixbuf, NULL, context->user_data);
        if (context->updated_func)
          context->updated_func(pixbuf, 0, 0, LUXO_WIDTH, LUXO_HEIGHT, context->user_data);
        g_object_unref(pixbuf);
        ok = TRUE;
      }
    }
  }
  g_free(rows);
  g_byte_array_unref(context->data);
  g_free(context);
  return ok;
}

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module);
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info);

void fill_vtable(GdkPixbufModule* module) {
  module->begin_load = begin_load;
  module->stop_load = stop_load;
  module->load_increment = load_increment;
}

void fill_info(GdkPixbufFormat* info) {
  /* The header's file type at offset 65; the prefix's bytes under an 'x'
   * of the mask are not looked at. */
  static GdkPixbufModulePattern signature[] = {
      {"                                                                 PNTG",
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx    ", 100},
      {NULL, NULL, 0}};
  static gchar* mime_types[] = {"image/x-macpaint", NULL};
  static gchar* extensions[] = {"mac", "pntg", NULL};
  info->name = "macpaint";
  info->signature = signature;
  info->description = "576 x 720 black-and-white picture";
  info->mime_types = mime_types;
  info->extensions = extensions;
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = "GPL";
}
