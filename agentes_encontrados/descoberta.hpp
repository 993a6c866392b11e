#pragma once
// Finding, in one folder tree, the agent configurations other coding
// assistants left there: instruction files, Cursor rules, agent and skill
// definitions and the names of MCP servers. It only reads, through a reader
// that refuses links and unknown files, keeps no secret in a rule text and
// stops at fixed limits of time, files, bytes and listings.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

// One file that makes up an entry's instructions: its path under the tree's
// root ("/" separated) and its text, secrets removed.
struct FonteDeRegras {
  std::string caminho;
  std::string texto;
};

struct AgenteEncontrado {
  std::string id;
  std::string nome;
  std::string origem; // "PC", "VPS" or "MCP"; never translated
  std::optional<Projeto> projeto;
  std::vector<FonteDeRegras> fontes;
  std::vector<std::string> ferramentas;
  std::string mcpSlug;
  bool referencia = false;
  std::string caminhoConfig;

  // The sources as one text, each under "## <path>", cut at 60,000 characters.
  std::string regras() const;
  // The first three lines of the sources that say something.
  std::string resumo() const;
};

struct ResultadoDescoberta {
  std::vector<AgenteEncontrado> agentes;
  bool parcial = false;
  int erros = 0;
};

// One entry of a folder as a reader lists it: folders and regular files only.
struct EntradaDeAgente {
  std::string nome;
  bool pasta = false;
};

// A tree seen through its root; paths are relative, "" is the root. Refusals
// and failures throw (FalhaDeAgentes with its reason word, or another error).
class LeitorDeAgentes {
public:
  virtual ~LeitorDeAgentes() = default;
  // The UTF-8 text of a regular file; none when absent or not a regular file.
  virtual base::Tarefa<std::optional<std::string>> ler(std::string caminho) = 0;
  // The folder's entries in the file system's order; empty when absent.
  virtual base::Tarefa<std::vector<EntradaDeAgente>> listar(std::string caminho) = 0;
};

struct OpcoesDaDescoberta {
  // Only the personal set of the root (a home folder): no walk below it.
  bool somentePessoal = false;
};

class DescobertaDeAgentes {
public:
  static constexpr int kMaxArquivos = 160;
  static constexpr std::size_t kMaxBytesPorArquivo = 65536;
  static constexpr std::size_t kMaxBytes = 1048576;
  static constexpr int kMaxListagens = 500;
  static constexpr int kProfundidade = 3;
  static constexpr std::chrono::seconds kPrazo{30};

  DescobertaDeAgentes(std::shared_ptr<LeitorDeAgentes> leitor, Projeto projeto, bool incluirMcp,
                      std::function<bool()> continuar, OpcoesDaDescoberta opcoes = {});

  // Once per instance. Never throws for anything the tree holds.
  base::Tarefa<ResultadoDescoberta> buscar();
  // From anywhere: the walk ends at its next step, the result partial.
  void parar() { parar_ = true; }

private:
  base::Tarefa<std::vector<FonteDeRegras>> pasta(std::string p, std::vector<FonteDeRegras> herdadas, bool pessoal);
  base::Tarefa<std::optional<std::string>> ler(std::string caminho);
  base::Tarefa<std::vector<EntradaDeAgente>> listar(std::string caminho);
  bool deveParar();
  Projeto projetoDaPasta(const std::string& p) const;
  std::string origem() const;

  std::shared_ptr<LeitorDeAgentes> leitor_;
  Projeto projeto_;
  bool mcp_;
  std::function<bool()> continuar_;
  OpcoesDaDescoberta opcoes_;
  std::atomic<bool> parar_{false};
  bool limite_ = false;
  int arquivos_ = 0;
  std::size_t bytes_ = 0;
  int listagens_ = 0;
  int erros_ = 0;
  std::chrono::steady_clock::time_point inicio_{};
  std::vector<AgenteEncontrado> agentes_;
};

// Stable id of an entry: 24 lower-case hex characters of SHA-256(a NUL b).
std::string idDeAgente(const std::string& a, const std::string& b);

} // namespace zerezi
