#include "app/janela/ciclo_da_janela.hpp"

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/rede_da_conta.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/terminal/terminal.hpp"
namespace zerezi {

std::optional<CicloDaJanela> cicloDoEvento(EventoDaJanela evento) {
  switch (evento) {
    case EventoDaJanela::focou:
      return CicloDaJanela::retomada;
    case EventoDaJanela::desfocou:
      return CicloDaJanela::inativa;
    case EventoDaJanela::minimizou:
      return CicloDaJanela::pausada;
    default:
      return std::nullopt;
  }
}

void aoMudarCicloDaJanela(AppState& s, CicloDaJanela ciclo, base::EscopoDeTarefas& tarefas) {
  nucleo(s).emPrimeiroPlano = ciclo == CicloDaJanela::retomada;
  if (ciclo == CicloDaJanela::retomada) {
    // Started in this order, none waiting for the one before.
    tarefas.disparar(eventosDaConta(s).ligarEventos(), "ligar os eventos ao voltar");
    tarefas.disparar(aparelhoDaConta(s).atualizarNaoLidas(), "notificações ao voltar");
    sincroniaDeConversas(s).tentarSyncPendenteAoVoltar();
    tarefas.disparar(redeDaConta(s).recuperarDoServidor(), "recuperar do servidor ao voltar");
    tarefas.disparar(Terminais::instance().religarCaidos(), "religar os terminais ao voltar");
  } else if (ciclo == CicloDaJanela::pausada) {
    eventosDaConta(s).desligarEventos();
  }
}

OuvinteDoCicloDaJanela::OuvinteDoCicloDaJanela(AppState& estado, GerenciadorDeJanelas& janela) : janela_(janela) {
  ouvinte_ = janela_.adicionarOuvinte([this, &estado](EventoDaJanela e) {
    if (auto ciclo = cicloDoEvento(e)) aoMudarCicloDaJanela(estado, *ciclo, tarefas_);
  });
}

OuvinteDoCicloDaJanela::~OuvinteDoCicloDaJanela() { janela_.removerOuvinte(ouvinte_); }

} // namespace zerezi
