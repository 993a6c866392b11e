#pragma once
// The conversation sidebar's rows: flat, by date or by project and folder.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/registros/conversation.hpp"

namespace zerezi {

enum class Agrupamento { nenhum, data, projeto };

std::string_view nomeDoValor(Agrupamento agrupamento);
std::string paraLog(Agrupamento agrupamento); // "Agrupamento.data"
// Exact value names only; anything else is `nenhum`.
Agrupamento agrupamentoDeTexto(std::string_view texto);

struct CabecalhoDeGrupo {
  std::string chave;
  std::int64_t quantidade = 0;
  bool recolhido = false;
  friend bool operator==(const CabecalhoDeGrupo&, const CabecalhoDeGrupo&) = default;
};

struct LinhaDeConversa {
  Conversation conversa;
  friend bool operator==(const LinhaDeConversa&, const LinhaDeConversa&) = default;
};

using LinhaDaLista = std::variant<CabecalhoDeGrupo, LinhaDeConversa>;

// `pastas` are the folder and project names that get a group even when
// empty, in their order (repeats count once). `agora` (ms) defaults to the
// current time.
std::vector<LinhaDaLista> agruparConversas(const std::vector<Conversation>& conversas,
                                           Agrupamento agrupamento,
                                           const std::vector<std::string>& ordemPastas,
                                           const std::vector<std::string>& pastas,
                                           const std::set<std::string>& recolhidos,
                                           std::optional<std::int64_t> agora = {});

// "hoje", "ontem", "semana", "mes" or "m:<year>-<MM>", in local time.
std::string chaveDeData(std::int64_t updatedAt, std::int64_t agora);

} // namespace zerezi
