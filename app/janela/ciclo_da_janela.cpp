#include "app/janela/ciclo_da_janela.hpp"

#include "app/estado/app_state.hpp"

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
  s.emPrimeiroPlano = ciclo == CicloDaJanela::retomada;
  if (ciclo == CicloDaJanela::retomada) {
    // Started in this order, none waiting for the one before.
    tarefas.disparar(s.ligarEventos(), "ligar os eventos ao voltar");
    tarefas.disparar(s.atualizarNaoLidas(), "notificações ao voltar");
    s.tentarSyncPendenteAoVoltar();
    tarefas.disparar(s.recuperarDoServidor(), "recuperar do servidor ao voltar");
  } else if (ciclo == CicloDaJanela::pausada) {
    s.desligarEventos();
  }
}

OuvinteDoCicloDaJanela::OuvinteDoCicloDaJanela(AppState& estado, GerenciadorDeJanelas& janela) : janela_(janela) {
  ouvinte_ = janela_.adicionarOuvinte([this, &estado](EventoDaJanela e) {
    if (auto ciclo = cicloDoEvento(e)) aoMudarCicloDaJanela(estado, *ciclo, tarefas_);
  });
}

OuvinteDoCicloDaJanela::~OuvinteDoCicloDaJanela() { janela_.removerOuvinte(ouvinte_); }

} // namespace zerezi
