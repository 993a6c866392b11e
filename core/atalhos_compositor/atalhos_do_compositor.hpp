#pragma once
// The compose box's suggestion menu as plain logic: what it offers for the
// text before the caret ("/" commands, "@" mentions), what choosing a row
// does to the text, and the expansion of a leading command when sending.
// Offsets are byte offsets into the UTF-8 text.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/atalhos_compositor/comandos_salvos.hpp"
#include "core/mencoes/mencao_prompt.hpp"

namespace zerezi {

struct MapaDoProjeto;

enum class TipoSugestao { comando, arquivo, simbolo, mencao };

struct SugestaoDoCompositor {
  TipoSugestao tipo = TipoSugestao::comando;
  std::string titulo;
  std::string insercao;
  std::string subtitulo;
  std::optional<MencaoPrompt> mencao;
};

struct MenuDoCompositor {
  std::vector<SugestaoDoCompositor> sugestoes;
  std::size_t inicio = 0;
  std::size_t fim = 0;

  bool temSugestao() const { return !sugestoes.empty(); }
};

struct TextoComCursor {
  std::string texto;
  std::size_t cursor = 0;
};

class AtalhosDoCompositor {
public:
  static constexpr std::size_t kMaximoDeComandos = 8;

  static MenuDoCompositor sugerir(const std::vector<ComandoSalvo>& comandos, long cursor,
                                  const std::vector<MencaoPrompt>& mencoesExtras, const MapaDoProjeto* mapa,
                                  const std::string& texto);
  // The mention branch: the text before the caret ends in "@" and a query.
  static MenuDoCompositor sugerirMencoes(const std::vector<MencaoPrompt>& mencoesExtras, const MapaDoProjeto* mapa,
                                         const std::string& prefixo);
  // True when the text before the caret is an "@" mention being typed.
  static bool digitandoMencao(const std::string& prefixo);
  // A command row: the range replaced by its insertion, the caret after it.
  // Mention rows are chosen by the compose box (see aplicarMencao).
  static TextoComCursor aplicar(const std::string& texto, const MenuDoCompositor& menu,
                                const SugestaoDoCompositor& sugestao);
  // A mention row: the "@" and the query leave the text, the caret at their place.
  static TextoComCursor aplicarMencao(const std::string& texto, const MenuDoCompositor& menu);
  // A leading "/name argument" with a known name becomes the command's text.
  static std::string expandir(const std::string& texto, const std::vector<ComandoSalvo>& comandos);
};

} // namespace zerezi
