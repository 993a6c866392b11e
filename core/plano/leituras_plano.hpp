#pragma once
// The four reads a planning turn may make. They never go through the
// ordinary tool bodies: each answers here, read-only, within one 5-second
// budget, 400 KB per file, 2 MiB and 40 files per search and 16,000
// characters of result, with secrets removed. Refusals are ErroDeFormato
// with a code ("project_required", "reference_blocked", "reference_binary",
// "project_disconnected", "reference_pattern_unsupported", and the local
// reader's own); the budget's end is ErroDeTempoDaReferencia.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

struct Projeto;
struct MapaDoProjeto;

// The whole path against the whole pattern: "?" one character but "/", "*"
// a run without "/", "**" any run, "**/" also no leading folder at all.
bool padraoPlanoCasa(std::string_view padrao, std::string_view caminho);

class LeiturasDoPlano {
public:
  static constexpr std::chrono::milliseconds kOrcamento{5000};
  static constexpr std::int64_t kMaximoPorArquivo = 409600;
  static constexpr std::size_t kMaximoDeCaracteres = 16000;

  // "ler_arquivo", "listar_pasta", "encontrar_arquivos" or "buscar_arquivos".
  static base::Tarefa<std::string> executar(std::string nome, nlohmann::ordered_json argumentos,
                                            std::string conversaId, std::optional<Projeto> projeto);

  // How a project on SSH or on another device is read: its map and one file,
  // each within the time given. Unset, such a project is disconnected.
  struct FonteRemota {
    std::function<base::Tarefa<std::optional<MapaDoProjeto>>(Projeto, std::string conversaId,
                                                              std::chrono::milliseconds prazo)>
        mapear;
    std::function<base::Tarefa<std::string>(Projeto, std::string conversaId, std::string caminho,
                                            std::chrono::milliseconds prazo)>
        ler;
  };
  static FonteRemota& fonteRemota();
};

// Gives the tool executor plan mode: the flag, the tools it lets through
// and these reads in place of the tool bodies.
void ligarModoPlanoNoExecutor();

} // namespace zerezi
