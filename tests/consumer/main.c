/* A program of the library's users, built against an installed liblintavor: the README's
 * example, checked. It stripifies a 2-by-2 grid, reads the triangles back and exits 0 when
 * they are the grid's eight, with 32-bit and with 16-bit indices. */
#include <lintavor/lintavor.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  const unsigned int grid[24] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4,
                                 3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7};
  size_t count = 0;
  unsigned int* strips = malloc(lintavor_stripify_bound(24) * sizeof *strips);
  int result = lintavor_stripify_joined(strips, &count, grid, 24, 9, LINTAVOR_LNLN);
  if (result != LINTAVOR_OK) {
    fprintf(stderr, "lintavor: %s\n", lintavor_error_message(result));
    return 1;
  }
  unsigned int triangles[3 * 64];
  size_t back = lintavor_unstripify(triangles, strips, count, ~0u);
  printf("%zu strip indices for 8 triangles, %zu triangles back\n", count, back / 3);
  free(strips);
  /* The same on 16-bit indices and the calling thread alone. */
  unsigned short grid16[24], strips16[48], triangles16[3 * 64];
  for (int i = 0; i < 24; ++i) grid16[i] = (unsigned short)grid[i];
  size_t count16 = 0;
  lintavor_set_threads(1);
  result = lintavor_stripify_joined16(strips16, &count16, grid16, 24, 9, LINTAVOR_LNLN);
  size_t back16 =
      result == LINTAVOR_OK ? lintavor_unstripify16(triangles16, strips16, count16, 0xFFFF) : 0;
  return back == 24 && count16 == count && back16 == 24 ? 0 : 1;
}
