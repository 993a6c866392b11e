// The messaging inbox in the main process: what its state needs of the
// application, its desktop notices and the links they open.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/links/destino_do_aviso.hpp"
#include "base/tarefa.hpp"
#include "inicio/arranque_privado.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/estado/avisos_de_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/abrir_janela_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "mensagens/telas/mensagens_page.hpp"

namespace zerezi::arranque {

bool abrirLinkDeMensagens(AppState& s, const std::string& link) {
  const auto destino = push::destinoDoLink(link);
  if (!destino || destino->tipo != TipoDeDestino::mensagens) return false;
  OpcoesMensagensPage o;
  o.conta = destino->contaDaMensagem.value_or("");
  o.conversa = destino->conversaDaMensagem.value_or("");
  o.acaoInicial = destino->acao;
  abrirMensagens(s, std::move(o));
  return true;
}

bool tocouNoAvisoDeMensagens(AppState& s, std::int64_t id) {
  // Only a notice of the account still signed in has a link.
  const auto link = MensagensEstado::instance().linkDoAviso(id);
  return link && abrirLinkDeMensagens(s, *link);
}

bool agiuNoAvisoDeMensagens(AppState& s, std::int64_t id, const std::string& acao) {
  const auto link = MensagensEstado::instance().linkDoAviso(id);
  return link && abrirLinkDeMensagens(s, avisos_de_mensagens::linkComAcao(*link, acao));
}

void ligarMensagens(AppState& s) {
  // Voice notes a crash or a killed window left behind.
  limparGravacoesAntigas();
  MensagensEstado::Ganchos g;
  g.ouvirConta = [&s](std::function<void()> f) { nucleo(s).adicionarOuvinte(std::move(f)); };
  g.idDoAparelho = [&s] { return aparelhoDaConta(s).garantirIdAparelho(); };
  g.emPrimeiroPlano = [&s] { return nucleo(s).emPrimeiroPlano; };
  g.avisar = [](AvisoDeMensagens aviso) {
    base::disparar(Notificacoes::instance().avisar(std::move(aviso.titulo), std::move(aviso.texto), aviso.id,
                                                   avisos_de_mensagens::acoesDoAviso()),
                   "aviso de Mensagens");
  };
  MensagensEstado::instance().instalar(std::move(g));
  // The desk clients drop their snapshots when the signed-in account changes.
  AtendimentoCliente::usarFonteDaConta(&nucleo(s));
  // The notice's "Responder" and "Assumir" open the conversation with that action.
  Notificacoes::instance().aoAgir = [&s](std::int64_t id, const std::string& acao) {
    if (agiuNoAvisoDeMensagens(s, id, acao)) return;
    if (Notificacoes::instance().aoTocar) Notificacoes::instance().aoTocar(id);
  };
  auto& bandeja = ganchosDaBandeja();
  auto anterior = std::move(bandeja.abrirDestinoDoLink);
  bandeja.abrirDestinoDoLink = [&s, anterior = std::move(anterior)](const std::string& link) {
    if (abrirLinkDeMensagens(s, link)) return true;
    return anterior ? anterior(link) : false;
  };
  // The conversation view's "Abrir em nova janela".
  abridorDeJanelaDeMensagens() = [](GtkWidget* origem, std::string conta, std::string conversa) {
    return abrirJanelaMensagens(origem, std::move(conta), std::move(conversa));
  };
  MensagensEstado::instance().ligar();
}

} // namespace zerezi::arranque
