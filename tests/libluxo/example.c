/* A picture file to a PBM on standard output: the README's example. */
#include <luxo.h>
#include <stdio.h>

int main(int argc, char** argv) {
  static unsigned char data[65536], rows[LUXO_PICTURE_BYTES];
  FILE* f = argc > 1 ? fopen(argv[1], "rb") : NULL;
  if (!f) return 2;
  size_t size = fread(data, 1, sizeof data, f);
  int result = luxo_decode(data, size, rows);
  printf("P4\n576 720\n");
  fwrite(rows, 1, sizeof rows, stdout);
  fclose(f);
  return result;
}
