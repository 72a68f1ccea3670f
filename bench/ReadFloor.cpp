// The floor of reading a scene file: the time to read its bytes and turn every number in it into a
// double (std::from_chars), nothing else. read_floor FILE prints the seconds; a binary STL's floats
// are summed instead of parsed.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_floor FILE\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  FILE *f = std::fopen(argv[1], "rb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::string data;
  std::vector<char> chunk(1 << 20);
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) data.append(chunk.data(), got);
  std::fclose(f);
  double sum = 0;
  const bool stl = data.size() >= 84 && data.compare(0, 5, "solid") != 0 && std::string(argv[1]).size() > 4 &&
                   std::string(argv[1]).substr(std::string(argv[1]).size() - 4) == ".stl";
  if (stl) {
    for (size_t at = 84; at + 50 <= data.size(); at += 50) {
      float v[12];
      std::copy(data.data() + at, data.data() + at + 48, reinterpret_cast<char *>(v));
      for (float x : v) sum += x;
    }
  } else {
    const char *p = data.data(), *end = p + data.size();
    while (p < end) {
      if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
        double v = 0;
        auto r = std::from_chars(p, end, v);
        if (r.ec == std::errc()) {
          sum += v;
          p = r.ptr;
          continue;
        }
      }
      ++p;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f\n", seconds);
  std::fprintf(stderr, "checksum %g\n", sum);
  return 0;
}
