#include "data/arquivo_atomico.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace zerezi {
namespace {

ArquivoAtomico::Relator& relator() {
  static ArquivoAtomico::Relator r;
  return r;
}

void relatar(const std::string& evento, const nlohmann::json& dados) {
  auto& r = relator();
  if (!r) return;
  try {
    r(evento, dados);
  } catch (...) {
    // A broken hook must not turn a reported failure into another one.
  }
}

[[noreturn]] void falharSistema(const std::string& mensagem, const std::string& caminho, int erro) {
  throw fs::filesystem_error(mensagem, fs::path(caminho), std::error_code(erro, std::generic_category()));
}

std::int64_t microssegundosAgora() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Drawn from the kernel's secure source, so that two writers never guess
// each other's temporary names.
std::uint32_t aleatorio() {
  std::uint32_t v = 0;
  auto* p = reinterpret_cast<unsigned char*>(&v);
  std::size_t lido = 0;
  while (lido < sizeof v) {
    ssize_t n = getrandom(p + lido, sizeof v - lido, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    lido += static_cast<std::size_t>(n);
  }
  return v;
}

std::string nomeTemporario(const std::string& alvo) {
  return alvo + ".zerezi-" + std::to_string(getpid()) + "-" + std::to_string(microssegundosAgora()) + "-" +
         std::to_string(aleatorio()) + ".tmp";
}

void verificarModo(int modo, const char* nome) {
  if (modo < 0 || modo > 0777) throw std::invalid_argument(std::string(nome) + " fora de 0..511: " + std::to_string(modo));
}

void criarPasta(const std::string& caminho) {
  fs::path pasta = fs::path(caminho).parent_path();
  if (pasta.empty()) return;
  try {
    fs::create_directories(pasta);
  } catch (const fs::filesystem_error&) {
    // Another writer may have made it meanwhile.
    std::error_code ec;
    if (!fs::is_directory(pasta, ec)) throw;
  }
}

// The temporary is created afresh (never through an existing name) and, when
// a mode will be set, private until then, so its content is never readable
// more widely than asked.
void escreverESincronizar(const std::string& temporario, const std::vector<std::uint8_t>& bytes, bool restrito) {
  int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, restrito ? 0600 : 0666);
  if (fd < 0) falharSistema("atomic_write_open_failed", temporario, errno);
  std::size_t escrito = 0;
  while (escrito < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      falharSistema("atomic_write_failed", temporario, e);
    }
    escrito += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    falharSistema("atomic_write_flush_failed", temporario, e);
  }
  if (::close(fd) != 0) falharSistema("atomic_write_close_failed", temporario, errno);
}

void renomear(const std::string& temporario, const std::string& alvo) {
  if (::rename(temporario.c_str(), alvo.c_str()) != 0) {
    int e = errno;
    throw fs::filesystem_error("atomic_rename_failed", fs::path(temporario), fs::path(alvo),
                               std::error_code(e, std::generic_category()));
  }
}

void sincronizarPastaDe(const std::string& caminho) {
  fs::path pasta = fs::path(caminho).parent_path();
  if (pasta.empty()) pasta = ".";
  int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) falharSistema("atomic_dir_open_failed", pasta.string(), errno);
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    falharSistema("atomic_dir_flush_failed", pasta.string(), e);
  }
  ::close(fd);
}

struct FalhaAoDescartar {
  std::string erro;
  int codigo = 0;
  std::int64_t ms = 0;
};

// One attempt; what fails is returned to be reported on the main loop.
std::optional<FalhaAoDescartar> descartar(const std::string& temporario) {
  auto inicio = std::chrono::steady_clock::now();
  std::error_code ec;
  fs::file_status st = fs::symlink_status(temporario, ec);
  if (!ec && fs::exists(st)) fs::remove(temporario, ec);
  if (ec == std::errc::no_such_file_or_directory) ec.clear();
  if (!ec) return std::nullopt;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  return FalhaAoDescartar{fs::filesystem_error("atomic_discard_failed", fs::path(temporario), ec).what(), ec.value(),
                          static_cast<std::int64_t>(ms)};
}

base::Tarefa<void> descartarTemporario(std::string temporario, std::string alvo) {
  std::optional<FalhaAoDescartar> falha;
  try {
    auto trabalho = base::emTrabalhador([temporario] { return descartar(temporario); });
    falha = co_await trabalho;
  } catch (const std::exception& e) {
    falha = FalhaAoDescartar{e.what(), 0, 0};
  }
  if (!falha) co_return;
  nlohmann::json dados = {{"alvo", alvo},      {"temporario", temporario}, {"tentativas", 1},
                          {"ms", falha->ms},   {"erro", falha->erro}};
  dados["codigo"] = falha->codigo != 0 ? nlohmann::json(falha->codigo) : nlohmann::json(nullptr);
  relatar("arquivo_atomico.temporario_orfao", dados);
}

void chamar(const std::function<void()>& validar) {
  if (validar) validar();
}

} // namespace

void ArquivoAtomico::aoRelatar(Relator r) { relator() = std::move(r); }

void ArquivoAtomico::definirModoPosix(const std::string& caminho, int modo) {
  verificarModo(modo, "modo");
  int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) falharSistema("atomic_mode_open_failed", caminho, errno);
  int erro = 0;
  const char* mensagem = nullptr;
  if (::fchmod(fd, static_cast<mode_t>(modo)) != 0) {
    erro = errno;
    mensagem = "atomic_mode_failed";
  } else if (::fsync(fd) != 0) {
    erro = errno;
    mensagem = "atomic_mode_flush_failed";
  }
  ::close(fd);
  if (mensagem) falharSistema(mensagem, caminho, erro);
}

base::Tarefa<void> ArquivoAtomico::substituir(std::string temporario, std::string alvo, OpcoesDeGravacao opcoes) {
  chamar(opcoes.validar);
  if (opcoes.validarAntesDeTrocar) {
    auto verificacao = opcoes.validarAntesDeTrocar();
    co_await std::move(verificacao);
  }
  chamar(opcoes.validar);
  auto trabalho = base::emTrabalhador([temporario, alvo, pasta = opcoes.sincronizarPasta] {
    renomear(temporario, alvo);
    if (pasta) sincronizarPastaDe(alvo);
  });
  co_await trabalho;
}

base::Tarefa<void> ArquivoAtomico::gravarBytes(std::string caminho, std::vector<std::uint8_t> bytes,
                                               OpcoesDeGravacao opcoes) {
  chamar(opcoes.validar);
  if (opcoes.modoPosix) verificarModo(*opcoes.modoPosix, "modoPosix");
  // Work is named before it is awaited: g++ 12 destroys a closure with
  // captures twice when it is a temporary of the co_await expression.
  auto pasta = base::emTrabalhador([caminho] { criarPasta(caminho); });
  co_await pasta;
  chamar(opcoes.validar);

  std::string temporario = nomeTemporario(caminho);
  std::exception_ptr falha;
  try {
    bool restrito = opcoes.modoPosix.has_value();
    auto escrita = base::emTrabalhador(
        [temporario, bytes = std::move(bytes), restrito] { escreverESincronizar(temporario, bytes, restrito); });
    co_await escrita;
    chamar(opcoes.validar);
    if (opcoes.modoPosix) {
      int modo = *opcoes.modoPosix;
      auto mudanca = base::emTrabalhador([temporario, modo] { definirModoPosix(temporario, modo); });
      co_await mudanca;
      chamar(opcoes.validar);
    }
    auto troca = substituir(temporario, caminho, opcoes);
    co_await std::move(troca);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    auto limpeza = descartarTemporario(temporario, caminho);
    co_await std::move(limpeza);
    std::rethrow_exception(falha);
  }
}

base::Tarefa<void> ArquivoAtomico::gravarTexto(std::string caminho, std::string texto) {
  std::vector<std::uint8_t> bytes(texto.begin(), texto.end());
  auto escrita = gravarBytes(std::move(caminho), std::move(bytes));
  co_await std::move(escrita);
}

base::Tarefa<std::string> ArquivoAtomico::preservarInvalido(std::string arquivo) {
  std::string copia = arquivo + ".corrupt-" + std::to_string(microssegundosAgora());
  auto copiar = base::emTrabalhador([arquivo, copia] { fs::copy_file(arquivo, copia, fs::copy_options::none); });
  co_await copiar;
  co_return copia;
}

} // namespace zerezi
