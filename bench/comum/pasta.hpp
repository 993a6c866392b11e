#pragma once
// Files for the benchmarks that build a project on disk: write one, and
// the bytes a folder holds (what a vault costs in room).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace bancada {

inline void escrever(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::uintmax_t bytesNaPasta(const std::filesystem::path& pasta) {
  std::uintmax_t total = 0;
  std::error_code ec;
  if (!std::filesystem::exists(pasta)) return 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta, ec))
    if (e.is_regular_file(ec)) total += e.file_size(ec);
  return total;
}

} // namespace bancada
