// The header of a model file the person downloaded or pointed at, read from
// a file as the product reads it: counts and lengths that lie, arrays of
// arrays and truncation must give "no header", never a fall or a huge
// allocation.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ia_local/cabecalho_gguf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  // One file in memory for the whole run, its contents replaced each time.
  static const int fd = memfd_create("gguf", MFD_CLOEXEC);
  static const std::string caminho = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
  for (std::size_t escrito = 0; escrito < n;) {
    const ssize_t k = pwrite(fd, dados + escrito, n - escrito, static_cast<off_t>(escrito));
    if (k <= 0) std::abort();
    escrito += static_cast<std::size_t>(k);
  }
  (void)zerezi::LeitorGguf::lerAgora(caminho);
  return 0;
}
