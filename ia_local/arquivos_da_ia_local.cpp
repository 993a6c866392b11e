#include "ia_local/arquivos_da_ia_local.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zerezi::ia_local {

namespace fs = std::filesystem;

std::optional<std::string> lerArquivoInteiro(const std::string& arquivo) {
  std::error_code ec;
  if (!fs::is_regular_file(arquivo, ec)) return std::nullopt;
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void substituirArquivo(const std::string& arquivo, const std::string& bytes) {
  fs::create_directories(fs::path(arquivo).parent_path());
  const std::string temporario = arquivo + ".tmp";
  const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), temporario);
  std::size_t feito = 0;
  bool ok = true;
  while (feito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    feito += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporario.c_str(), arquivo.c_str()) != 0) {
    const int e = errno;
    ::unlink(temporario.c_str());
    throw std::system_error(e, std::generic_category(), arquivo);
  }
}

} // namespace zerezi::ia_local
