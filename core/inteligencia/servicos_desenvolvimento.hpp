#pragma once
// A language server's diagnostics as code problems, and the scored quick
// search over a project's index behind quick open.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/inteligencia/problemas_de_codigo.hpp"

namespace zerezi {

struct Projeto;
class InteligenciaProjeto;

// One problem per diagnostic object of `dados` (anything else gives none),
// all of the file `caminho`. A position or severity present but not a
// number throws ErroDeFormatoLsp. The one reading of a server's
// diagnostics: the editor's problems come through it.
std::vector<ProblemaCodigo> problemasDoLsp(const nlohmann::json& dados, const std::string& caminho);
std::vector<ProblemaCodigo> problemasDoLsp(const nlohmann::ordered_json& dados, const std::string& caminho);

struct ItemBuscaRapida {
  ArquivoIndexado arquivo;
  std::string rotulo;
  int pontos = 0;
};

struct BuscaRapidaProjeto {
  // At most 40 hits, best first; a blank query lists the first 40 files.
  static std::vector<ItemBuscaRapida> buscar(const MapaDoProjeto& mapa, const std::string& consulta);
  // Over the project's index (built or reused by `indice`), for quick open;
  // none for a project with no local folder.
  static base::Tarefa<std::vector<ItemBuscaRapida>> noProjeto(Projeto projeto, std::string consulta);
  static base::Tarefa<std::vector<ItemBuscaRapida>> noProjeto(InteligenciaProjeto& indice, Projeto projeto,
                                                               std::string consulta);
};

} // namespace zerezi
