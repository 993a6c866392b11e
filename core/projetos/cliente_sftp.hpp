#pragma once
// The SFTP channel of an SSH project's connection, as the tools and the
// file operations use it: attributes without following links, the start of
// a file, a folder's names, whole-file writes and removals. The SSH client
// provides it (the terminal's connection opens it); tests use fakes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// A failure the server answered with its status code.
class ErroSftp : public std::runtime_error {
public:
  static constexpr int kSemArquivo = 2;
  static constexpr int kSemSuporte = 8;
  ErroSftp(int status, const std::string& mensagem) : std::runtime_error(mensagem), status_(status) {}
  int status() const { return status_; }

private:
  int status_;
};

// What the server says of a path, links not followed.
struct AtributosSftp {
  enum class Tipo { regular, pasta, link, outro };
  Tipo tipo = Tipo::regular;
  std::optional<std::uint64_t> tamanho;
  // Permission bits (mode AND 0777); none when the server sends no mode.
  std::optional<int> modo;
  // Seconds since the epoch; none when the server sends no times.
  std::optional<std::int64_t> modificadoEm;

  bool pasta() const { return tipo == Tipo::pasta; }
  bool link() const { return tipo == Tipo::link; }
};

struct EntradaSftp {
  std::string nome;
  std::optional<AtributosSftp> atributos;
};

// A file read with the attributes of its own open handle.
struct LeituraSftp {
  AtributosSftp atributos;
  std::vector<std::uint8_t> bytes;
};

class ClienteSftp {
public:
  virtual ~ClienteSftp() = default;
  // Raises ErroSftp with kSemArquivo when nothing is there.
  virtual base::Tarefa<AtributosSftp> atributosSemSeguir(std::string caminho) = 0;
  // Opens the file, reads at most `maximo` bytes and closes it on every path.
  virtual base::Tarefa<std::vector<std::uint8_t>> ler(std::string caminho, std::size_t maximo) = 0;
  // Like ler, but what is read is checked on the open handle itself, so a
  // path swapped after an earlier status is caught: nothing is read unless
  // the handle is a regular file of at most `tamanhoMaximo` bytes. The
  // default checks the path just before reading.
  virtual base::Tarefa<LeituraSftp> lerSeRegular(std::string caminho, std::size_t maximo, std::uint64_t tamanhoMaximo) {
    LeituraSftp r;
    auto estado = atributosSemSeguir(caminho);
    r.atributos = co_await std::move(estado);
    if (r.atributos.tipo != AtributosSftp::Tipo::regular || !r.atributos.tamanho ||
        *r.atributos.tamanho > tamanhoMaximo)
      co_return r;
    auto leitura = ler(std::move(caminho), maximo);
    r.bytes = co_await std::move(leitura);
    co_return r;
  }
  // In the order the server gives, "." and ".." included when it sends them.
  virtual base::Tarefa<std::vector<EntradaSftp>> listar(std::string caminho) = 0;
  // Writes a temporary sibling with that mode (none: the server's default)
  // and renames it over the path.
  virtual base::Tarefa<void> gravar(std::string caminho, std::vector<std::uint8_t> bytes, std::optional<int> modo) = 0;
  virtual base::Tarefa<void> remover(std::string caminho) = 0;
  // The three steps of a replacement that checks the target just before the
  // swap. A channel that lacks them answers that the server does not support
  // the operation.
  // Creates a file that must not exist yet, writes it, gives it `modo` and
  // closes it, also when a step fails.
  virtual base::Tarefa<void> criarExclusivo(std::string caminho, std::vector<std::uint8_t> /*bytes*/,
                                            std::optional<int> /*modo*/) {
    throw ErroSftp(ErroSftp::kSemSuporte, "create " + caminho);
    co_return;
  }
  // Puts `de` in the place of `para`, replacing it.
  virtual base::Tarefa<void> renomear(std::string de, std::string /*para*/) {
    throw ErroSftp(ErroSftp::kSemSuporte, "rename " + de);
    co_return;
  }
  virtual base::Tarefa<void> criarPasta(std::string caminho) {
    throw ErroSftp(ErroSftp::kSemSuporte, "mkdir " + caminho);
    co_return;
  }
  // Moves `de` to `para`, failing when `para` already exists.
  virtual base::Tarefa<void> moverSemSubstituir(std::string de, std::string /*para*/) {
    throw ErroSftp(ErroSftp::kSemSuporte, "rename " + de);
    co_return;
  }
  // The server's absolute form of a path ("." is the login's home folder).
  virtual base::Tarefa<std::string> absoluto(std::string caminho) {
    throw ErroSftp(ErroSftp::kSemSuporte, "realpath " + caminho);
    co_return {};
  }
  // Closes the channel; later requests fail.
  virtual void fechar() = 0;
};

} // namespace zerezi
