#pragma once
// The map of one local project: its text files with their language,
// symbols ("kind name · linha N") and imports, the manifests found, the
// dependencies and verification commands read from them, and how often git
// saw each file change lately. Built by InteligenciaProjeto; immutable once
// built and shared read-only.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// Insertion-ordered pairs: the index file and the model's block keep the
// order in which things were first met.
using ContagemOrdenada = std::vector<std::pair<std::string, std::int64_t>>;

struct ArquivoIndexado {
  std::string caminho; // relative to the root, "/" separated
  std::int64_t tamanho = 0;
  std::int64_t modificadoEm = 0; // ms since the epoch, rounded down
  std::string linguagem;
  std::vector<std::string> simbolos; // at most 40
  bool teste = false;
  std::vector<std::string> importacoes; // at most 80, distinct

  nlohmann::ordered_json toJson() const;
  // Raises std::invalid_argument for a field of the wrong kind, which makes
  // the whole index file unusable.
  static ArquivoIndexado fromJson(const nlohmann::ordered_json& objeto);
};

struct MapaDoProjeto {
  std::string raiz;
  std::int64_t atualizadoEm = 0; // ms since the epoch
  std::vector<ArquivoIndexado> arquivos; // sorted by caminho
  ContagemOrdenada linguagens;
  std::vector<std::string> marcadores;
  std::vector<std::string> dependencias; // distinct, sorted
  std::vector<std::string> comandos;     // distinct, in the order found
  bool truncado = false;
  ContagemOrdenada atividadeGit; // path -> commits among the last 120

  static constexpr int kVersao = 1;

  nlohmann::ordered_json toJson() const;
  // None for anything that is not a usable index of this version.
  static std::optional<MapaDoProjeto> fromJson(const nlohmann::ordered_json& valor);

  // The entries most likely to matter for a request, best first (at most 18).
  std::vector<ArquivoIndexado> relevantes(const std::string& pedido) const;
  // The folders of relevantes(pedido), absolute and distinct, in that order.
  std::vector<std::string> diretoriosRelevantes(const std::string& pedido) const;
  // The block a turn's system prompt carries; for the model, not translated.
  std::string contextoPara(const std::string& pedido) const;
  std::size_t testes() const;

  static constexpr std::size_t kMaximoDeRelevantes = 18;
};

} // namespace zerezi
