#pragma once
// Tool calls arrive in fragments per index (id and name, then the argument
// JSON in pieces); the assembler collects them and hands out finished
// requests when the stream ends. Also the maker's extra chunk fields.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/acao_da_ia.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "llm/transportes/json_em_pedacos.hpp"

namespace zerezi {

struct LlmEvent;

// How far a file-writing call has come while it is still being produced.
struct ProgressoDaChamada {
  std::string arquivo; // last segment of the target path, possibly empty
  std::string ferramenta;
  std::int64_t linhas = 0;
};

// One fragment; an empty text means the fragment did not carry it.
struct FragmentoDeChamada {
  std::string id;
  std::string nome;
  std::string argumentos;
};

class MontadorDeChamadas {
public:
  class _Parcial {
  public:
    std::string id;
    std::string nome;
    std::string argumentos;
    // The arguments read as they come, so the end of a long call parses nothing.
    JsonEmPedacos leitura;

    // Once: takes the value read along the way.
    PedidoFerramenta montar(const std::string& indice);
    // Incremental, so asking after every fragment stays linear in the text.
    ProgressoDaChamada progresso();

  private:
    std::size_t buscaDoConteudo_ = 0; // where to look for the key next
    std::optional<std::size_t> conteudo_;
    std::size_t contadoAte_ = 0;
    std::int64_t linhas_ = 0;
    std::size_t buscaDoCaminho_ = 0;
    std::size_t fimDoCaminho_ = 0; // how far the path's unfinished text was looked through
    std::optional<std::string> arquivo_;
  };

  void pedaco(std::int64_t indice, const FragmentoDeChamada& fragmento);
  // Only for "escrever_arquivo" and "editar_arquivo".
  std::optional<ProgressoDaChamada> progresso(std::int64_t indice);
  // The calls with a name, in ascending index order; empties the assembler.
  std::vector<PedidoFerramenta> fechar();

private:
  std::map<std::int64_t, _Parcial> parciais_;
};

namespace transporte {

// The tool actions with media that the maker's service ran ("tools_media"),
// bounded and with unsafe addresses dropped.
std::vector<AcaoDaIa> acoesVisuaisDoServidor(const nlohmann::ordered_json& toolsMedia);

// The events of the maker's extra fields of one chunk, in their fixed order.
std::vector<LlmEvent> extrasDoServidor(const nlohmann::ordered_json& chunk);

} // namespace transporte

} // namespace zerezi
