#pragma once
// What the project file operations read and hand back, and the narrow doors
// through which they reach permissions and the text helpers of other areas.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// The clients of remote folders; their callers own them.
class ClienteDePasta;
class ClienteSftp;

struct ItemArquivo {
  std::string nome;
  std::string caminho;
  bool pasta = false;
  std::int64_t tamanho = 0;
};

// A file as it was read, for comparing later: the whole content, empty when
// the file did not exist.
struct EstadoVisto {
  std::vector<std::uint8_t> bytes;
  bool existia = false;
  bool operator==(const EstadoVisto&) const = default;
};

// The clients of the project's connection, when it has one.
struct Ligacoes {
  ClienteDePasta* rede = nullptr;
  ClienteSftp* sftp = nullptr;
};

// A check of the file's state failed: it changed, it holds a link, it grew.
class ErroDeEstadoDoArquivo : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What the file operations ask of the permission layer. The defaults use what
// governance offers today; the entry point can put the full gate in.
struct PortaoDeArquivos {
  enum class Ajuste { negar, perguntar, permitir };

  // May ask the person; fails with SemPermissao when refused.
  std::function<base::Tarefa<void>(std::string caminho)> exigir;
  std::function<Ajuste()> ajuste;
  std::function<bool(const std::string& caminho)> dentroDaCerca;
  std::function<bool()> naCercaDaDazudir;
  std::function<std::vector<std::string>()> pastasDaCercaDaDazudir;
  // A write the person started (workbench, restore) is authorised here.
  std::function<bool(const std::string& caminho, const std::optional<std::string>& identidade)>
      escritaAutorizada;
  std::function<void()> validarEscopoDeEscrita;
  std::function<void(const std::string& caminho, const std::optional<std::string>& identidade)>
      validarAlvoNoEscopo;
  // Shows the change and waits for the person; fails with SemPermissao when refused.
  std::function<base::Tarefa<void>(std::string caminho, std::string resumo)> aprovarEdicao;
  std::function<base::Tarefa<void>(std::string caminho, std::string acao)> anotar;
  // Fails when the running edit was cancelled.
  std::function<void()> conferirEdicao;
  // The line diff shown when the person approves an AI edit.
  std::function<std::string(const std::string& antes, const std::string& depois)> resumirDiferenca;

  static PortaoDeArquivos padrao();
};

// Where an excerpt sits in a text, for `Projetos::editar`.
struct LocalDoTrecho {
  std::vector<std::pair<std::size_t, std::size_t>> ocorrencias; // [inicio, fim)
  std::string substituto;
  bool tirouNumeracao = false;
  std::string dica;
};

struct TrechoDeEdicao {
  std::function<LocalDoTrecho(const std::string& texto, const std::string& antigo, const std::string& novo)>
      localizar;
  std::function<std::string(const std::string& texto, const LocalDoTrecho& local, bool todas)> aplicar;

  // Line breaks compared as equivalent; nothing more clever.
  static TrechoDeEdicao padrao();
};

struct ResultadoDaEdicao {
  std::string conteudo;
  bool tirouNumeracao = false;
  int trocas = 0;
};

// Path tests that keep every operation inside its project's folder.
namespace confinamento {

// The normalised `caminho` equals `raiz` or lies under it; both absolute.
bool dentroDaRaiz(const std::string& caminho, const std::string& raiz);

// The components of `caminho` below `raiz` (empty for the root itself); none
// when it lies outside.
std::optional<std::vector<std::string>> componentesSob(const std::string& caminho, const std::string& raiz);

// The same under a remote folder's rules: POSIX, or Windows (either
// separator, letter case ignored).
std::optional<std::vector<std::string>> componentesSobNoEstilo(const std::string& caminho, const std::string& raiz,
                                                               bool windows);

} // namespace confinamento

} // namespace zerezi
