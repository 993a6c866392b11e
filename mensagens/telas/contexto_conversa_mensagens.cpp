#include "mensagens/telas/contexto_conversa_mensagens.hpp"

#include <glib.h>

#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/janela/visual_mensagens.hpp"

namespace zerezi {

bool ContextoConversaMensagens::sessaoAtual() const { return viva && *viva && sessaoDoControle(); }

bool ContextoConversaMensagens::sessaoDoControle() const {
  if (!controle || !controle->atual()) return false;
  const AlvoConversaMensagens& alvo = controle->alvo();
  if (alvo.contaZerezi.empty() || alvo.caixaId != caixaId || alvo.conversaId != conversaId) return false;
  const std::optional<ContaMensageiro> c = controle->conta();
  return c && c->canal() == caixaId.substr(0, caixaId.find(':'));
}

std::optional<ContaMensageiro> ContextoConversaMensagens::conta() const {
  if (!sessaoAtual()) return std::nullopt;
  return controle->conta();
}

Mensageiros::Ptr ContextoConversaMensagens::mensageiro() const {
  return Mensageiros::de(caixaId.substr(0, caixaId.find(':')));
}

bool ContextoConversaMensagens::siteChatwoot() const {
  const std::optional<ContaMensageiro> c = conta();
  return c && caixaSiteChatwoot(*c);
}

bool ContextoConversaMensagens::podeResponder() const {
  const std::optional<ContaMensageiro> c = conta();
  return c && c->possoResponder();
}

EstadoOperacionalConversa ContextoConversaMensagens::operacional() const {
  if (!sessaoAtual()) return {};
  return controle->operacional();
}

conversa_mensagens::AtividadeAoVivo ContextoConversaMensagens::atividadeAoVivo() const {
  const EstadoOperacionalConversa op = operacional();
  return conversa_mensagens::atividadeAoVivo(op.quemResponde ? &op.quemResponde->json() : nullptr,
                                             static_cast<std::int64_t>(g_get_real_time() / G_USEC_PER_SEC));
}

void ContextoConversaMensagens::avisar(const std::string& texto) const {
  visual_mensagens::avisarMensagens(tela, texto);
}

} // namespace zerezi
