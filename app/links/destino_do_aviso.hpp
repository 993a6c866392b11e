#pragma once
// Notice destinations read from `zerezi://` links: every part is checked
// against a strict pattern and anything else gives no destination.
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

enum class TipoDeDestino { dazudir, conversa, avisos, tarefas, creditos, atualizar, equipe, mensagens };

struct DestinoDoAviso {
  TipoDeDestino tipo = TipoDeDestino::avisos;
  std::optional<std::string> dazudirId;
  std::optional<std::string> conversaId;
  std::optional<std::string> aba;
  std::optional<std::string> equipeId;
  std::optional<std::string> salaId;
  std::optional<std::string> convite;
  std::optional<std::string> contaDaMensagem;
  std::optional<std::string> conversaDaMensagem;
  std::optional<std::string> acao;

  friend bool operator==(const DestinoDoAviso&, const DestinoDoAviso&) = default;
};

namespace push {
// Never fails.
std::optional<DestinoDoAviso> destinoDoLink(std::string_view link);
} // namespace push

} // namespace zerezi
