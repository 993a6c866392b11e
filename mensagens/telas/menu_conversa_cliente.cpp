#include "mensagens/telas/menu_conversa_cliente.hpp"

#include <regex>

#include "app/estado/nucleo/processo.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace menu_conversa_cliente_detalhe {

bool papelDeResposta(const ContaMensageiro* conta) { return conta && conta->possoResponder(); }

bool soDigitos(std::string_view s, std::size_t min, std::size_t max) {
  if (s.size() < min || s.size() > max) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string canalDoId(std::string_view contaId) {
  auto p = contaId.find(':');
  return std::string(p == std::string_view::npos ? contaId : contaId.substr(0, p));
}

ItemDoMenu<std::string> item(const char* rotulo, const char* icone, std::string valor, bool perigo = false) {
  ItemDoMenu<std::string> i{t(std::string_view(rotulo)), icone, valor};
  i.perigo = perigo;
  i.chave = "cliente-menu-" + valor;
  return i;
}

} // namespace menu_conversa_cliente_detalhe

bool siteGerenciavel(std::string_view contaId) {
  constexpr std::string_view prefixo = "site:w";
  if (contaId.size() != prefixo.size() + 16 || contaId.substr(0, prefixo.size()) != prefixo) return false;
  for (char c : contaId.substr(prefixo.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::vector<ItemDoMenu<std::string>> acoesDaConversaCliente(const ConversaMsg& conversa, const ContaMensageiro* conta,
                                                           bool naJanelaDeMensagens) {
  using namespace menu_conversa_cliente_detalhe;
  std::vector<ItemDoMenu<std::string>> r;
  auto abrir = item("Abrir", "document-open-symbolic", "abrir");
  abrir.dica = "Enter";
  r.push_back(std::move(abrir));
  if (!naJanelaDeMensagens && conta) r.push_back(item("Abrir em nova janela", "window-new-symbolic", "janela"));
  if (conversa.naoLidas < 1)
    r.push_back(item("Marcar como não lida", "mail-unread-symbolic", "nao-lida"));
  else
    r.push_back(item("Marcar como lida", "mail-read-symbolic", "lida"));
  const bool responde = papelDeResposta(conta);
  const bool gerenciado = siteGerenciavel(conversa.contaId);
  const bool doSite = canalDoId(conversa.contaId) == "site";
  if (responde && (gerenciado || !doSite)) r.push_back(item("Atribuir a alguém", "contact-new-symbolic", "atribuir"));
  if (responde && gerenciado) r.push_back(item("Transferir", "media-playlist-shuffle-symbolic", "transferir"));
  if (responde && (gerenciado || !doSite)) r.push_back(item("Etiquetas", "tag-symbolic", "etiquetas"));
  if (responde && gerenciado) {
    if (conversa.estado == "concluida")
      r.push_back(item("Reabrir", "view-refresh-symbolic", "reabrir"));
    else
      r.push_back(item("Concluir", "emblem-ok-symbolic", "concluir"));
    r.push_back(item("Spam / Bloquear", "action-unavailable-symbolic", "spam", true));
  }
  const auto& perfil = conversa.perfilVisitante;
  if (perfil && !perfil->email.empty()) r.push_back(item("Copiar e-mail", "mail-message-new-symbolic", "email"));
  const bool telefone = perfil && !perfil->telefone.empty();
  if (telefone || (!telefone && canalDoId(conversa.contaId) == "whatsapp" && soDigitos(conversa.id, 6, 15)))
    r.push_back(item("Copiar telefone", "call-start-symbolic", "telefone"));
  return r;
}

std::vector<ItemDoMenu<std::string>> acoesDaConversaCliente(const ConversaMsg& conversa, const ContaMensageiro* conta) {
  return acoesDaConversaCliente(conversa, conta, processo::janelaSecundaria());
}

base::Tarefa<void> mostrarMenuConversaCliente(GtkWidget* contexto, std::optional<largura::Ponto> posicao,
                                              ConversaMsg conversa, std::function<void()> aoAbrir) {
  (void)contexto;
  (void)posicao;
  (void)conversa;
  (void)aoAbrir;
  co_return;
}

void abrirMenuConversaCliente(GtkWidget* contexto, std::optional<largura::Ponto> posicao, const ConversaMsg& conversa,
                              std::function<void()> aoAbrir) {
  base::disparar(mostrarMenuConversaCliente(contexto, posicao, conversa, std::move(aoAbrir)), "menu_conversa_cliente");
}

} // namespace zerezi
