// Writes a height-field terrain of about N triangles as .arr, OBJ or binary STL, for timing the
// command-line tool on files of a known size: make_terrain TRIANGLES FORMAT FILE.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Scenes.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_terrain TRIANGLES arr|obj|stl FILE\n");
    return 2;
  }
  const long triangles = std::atol(argv[1]);
  const std::string format = argv[2];
  // Two triangles per cell, so 2n² is close to the request: 20000 gives n = 100 and exactly 20,000
  // triangles. A zero or unparsable count still gives one cell.
  const int n = std::max(1, static_cast<int>(std::lround(std::sqrt(triangles / 2.0))));  // cells per side
  FILE *f = std::fopen(argv[3], "wb");
  if (!f) {
    std::perror(argv[3]);
    return 1;
  }
  // Grid point (i, j) lies in the square [-1, 1]², raised to the shared terrain height there.
  auto at = [&](int i, int j, double p[3]) {
    p[0] = 2.0 * i / n - 1;
    p[1] = 2.0 * j / n - 1;
    p[2] = bench::TerrainHeight(p[0], p[1]);
  };
  if (format == "obj") {
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        double p[3];
        at(i, j, p);
        std::fprintf(f, "v %.6f %.6f %.6f\n", p[0], p[1], p[2]);
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // OBJ indices start at 1 and the vertices run row by row. For n = 2 and cell (0, 0), a =
        // 1, b = 2, c = 5 and d = 4.
        const long a = 1L + j * (n + 1L) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
        std::fprintf(f, "f %ld %ld %ld\nf %ld %ld %ld\n", a, b, c, a, c, d);
      }
  } else {
    if (format == "stl") {
      char header[80];
      std::memset(header, ' ', sizeof header);
      std::fwrite(header, 1, 80, f);
      const uint32_t count = static_cast<uint32_t>(2L * n * n);
      // The binary STL header is 80 blank bytes followed by the triangle count, written in host
      // byte order.
      std::fwrite(&count, 4, 1, f);
    }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        double q[4][3];
        at(i, j, q[0]);
        at(i + 1, j, q[1]);
        at(i + 1, j + 1, q[2]);
        at(i, j + 1, q[3]);
        const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto &t : tris) {
          if (format == "stl") {
            // Each record holds a zero normal and three corners as 12 floats, then a 2-byte
            // attribute: 50 bytes per triangle.
            float rec[12] = {0, 0, 0};
            for (int k = 0; k < 3; ++k)
              for (int c = 0; c < 3; ++c) rec[3 + 3 * k + c] = static_cast<float>(q[t[k]][c]);
            std::fwrite(rec, 4, 12, f);
            const uint16_t attr = 0;
            std::fwrite(&attr, 2, 1, f);
          } else {
            // In .arr, each triangle is a brace block of three x/y/z lines.
            std::fprintf(f, "{%.6f/%.6f/%.6f\n%.6f/%.6f/%.6f\n%.6f/%.6f/%.6f\n}\n", q[t[0]][0], q[t[0]][1],
                         q[t[0]][2], q[t[1]][0], q[t[1]][1], q[t[1]][2], q[t[2]][0], q[t[2]][1], q[t[2]][2]);
          }
        }
      }
  }
  // A failed close, such as an unflushed write, turns into exit status 1.
  return std::fclose(f) == 0 ? 0 : 1;
}
