// The companions' routines on this computer reach the application through
// these hooks: the conversations' store, the notices and the approval dialog.
#include <cstdlib>
#include <functional>

#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/rotinas_no_pc.hpp"
#include "dazudirs/telas/aprovacao_da_rotina.hpp"
#include "inicio/arranque_privado.hpp"

namespace zerezi::arranque {

namespace {

// One notice per companion conversation, apart from the other notices' ids.
std::int64_t idDoAvisoDaRotina(const std::string& conversaId) {
  return 5000 + static_cast<std::int64_t>(std::hash<std::string>{}(conversaId) % 4000);
}

} // namespace

void ligarRotinasDasDazudirs(AppState& s) {
  auto& g = RotinasNoPc::ganchos();
  Db* db = &nucleo(s).db;
  g.ultimaResposta = [db](std::string conversaId) -> base::Tarefa<std::string> {
    auto ler = db->listMessages(conversaId);
    const auto mensagens = co_await std::move(ler);
    for (auto it = mensagens.rbegin(); it != mensagens.rend(); ++it)
      if (it->role == "assistant" && it->status == "completed") co_return it->text();
    co_return std::string();
  };
  g.estadoSegundoPlano = [db](std::string conversaId) -> base::Tarefa<std::optional<std::string>> {
    auto ler = db->getConversation(conversaId);
    const auto c = co_await std::move(ler);
    if (!c) co_return std::nullopt;
    co_return c->estadoSegundoPlano;
  };
  g.definirEstadoSegundoPlano = [db](std::string conversaId, std::string estado) -> base::Tarefa<void> {
    auto ler = db->getConversation(conversaId);
    auto c = co_await std::move(ler);
    if (!c) co_return;
    c->estadoSegundoPlano = std::move(estado);
    co_await db->upsertConversation(std::move(*c));
  };
  g.emPrimeiroPlano = [&s] { return s.emPrimeiroPlano; };
  g.avisar = [](AvisoDaRotina aviso) {
    RemetenteDoAviso remetente;
    remetente.nome = aviso.remetente;
    remetente.chave = aviso.chave;
    const std::string dazudirId = aviso.chave.substr(aviso.chave.find(':') + 1);
    base::disparar(Notificacoes::instance().avisar(aviso.texto, aviso.titulo, idDoAvisoDaRotina(aviso.conversaId),
                                                   std::move(remetente),
                                                   [dazudirId] { IntegracoesDasDazudirs::abrir(dazudirId); }),
                   "aviso da rotina da dazudir");
  };
  g.perguntarAprovacao = [](PedidoDeAprovacaoDaRotina pedido) { return perguntarAprovacaoDaRotina(std::move(pedido)); };
  RotinasNoPc::instalar();
}

} // namespace zerezi::arranque
