#pragma once
// The small views around the message list, decided without a screen: the
// notice of a chat that cannot be used now, and the credit line's hint.
#include <cstdint>
#include <optional>
#include <string>

namespace zerezi::extras_do_chat {

enum class TomDoAviso { atencao, erro };

// What the unavailable-chat notice shows.
struct AvisoIndisponivel {
  std::string chave;
  std::string titulo;
  std::string detalhe;
  std::optional<std::string> acao; // its button's label
  TomDoAviso tom = TomDoAviso::erro;
  bool girando = false; // a spinner in place of the icon
};

// `titulo`, `detalhe` and `acao` of the reason (already translated); none
// when the chat can be used. `restaurando`: the last sign-in is being
// restored and no account is known yet.
struct ConexaoEmCurso {
  bool reconectando = false;
  bool restaurando = false;
};
std::optional<AvisoIndisponivel> avisoIndisponivel(bool temMotivo, const std::string& titulo,
                                                   const std::string& detalhe,
                                                   const std::optional<std::string>& acao, ConexaoEmCurso conexao);
inline constexpr const char* kChaveDisponivel = "chat-disponivel";
// The action label that reconnects a remote project (translated "Reconectar").
bool ehReconectar(const std::string& acao);

struct DicaDoCredito {
  std::string texto; // translated
  bool erro = false;
};
// `cotaNoFim`: the plan's quota is running out; `isento`: administrative access, which spends no credit.
struct CondicaoDoCredito {
  bool cotaNoFim = false;
  bool isento = false;
};
DicaDoCredito dicaDoCredito(std::int64_t saldoCentavos, CondicaoDoCredito condicao);

} // namespace zerezi::extras_do_chat
