#include "equipe/telas/avisos_da_equipe.hpp"

#include <chrono>
#include <memory>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/ciclo_da_janela.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "app/janela/navegador.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"

namespace zerezi::avisos_da_equipe {

namespace avisos_da_equipe_detalhe {

bool& ligadaJa() {
  static bool ligada = false;
  return ligada;
}

Navegador* navegadorDe(Navegador* navegador) { return navegador ? navegador : Navegador::raiz(); }

} // namespace avisos_da_equipe_detalhe

namespace add = avisos_da_equipe_detalhe;

CaixaDaEquipe::Ganchos ganchosDoApp(AppState& s) {
  CaixaDaEquipe::Ganchos g;
  g.contaAtual = [&s]() -> std::optional<std::string> {
    if (!s.conta || s.conta->id.empty()) return std::nullopt;
    return s.conta->id;
  };
  g.ouvirApp = [&s](std::function<void()> f) -> std::function<void()> {
    const auto id = nucleo(s).adicionarOuvinte(std::move(f));
    return [&s, id] { nucleo(s).removerOuvinte(id); };
  };
  g.ouvirPrimeiroPlano = [&s](std::function<void(bool)> f) -> std::function<void()> {
    f(nucleo(s).emPrimeiroPlano);
    auto& janela = GerenciadorDeJanelas::instance();
    const auto id = janela.adicionarOuvinte([f = std::move(f)](EventoDaJanela e) {
      if (auto ciclo = cicloDoEvento(e)) f(*ciclo == CicloDaJanela::retomada);
    });
    return [id] { GerenciadorDeJanelas::instance().removerOuvinte(id); };
  };
  g.avisarNoDesktop = [](AvisoDaCaixa aviso) { return avisarNoDesktop(std::move(aviso)); };
  g.tocarNoAviso = [] { _tocouNoAvisoDoComputador(); };
  return g;
}

void abrirDaChegada(Navegador* navegador, const ChegadaNaCaixa& chegada) {
  Navegador* n = add::navegadorDe(navegador);
  if (!n || !n->temTelaAtual()) return;
  base::disparar(abrirSalaDaEquipe(n->sobreposicao(), chegada.conversa.id(), chegada.conversa.equipeId()),
                 "abrir a conversa de um aviso da equipe");
}

void _mostrar(Navegador* navegador, const ChegadaNaCaixa& chegada) {
  auto faixa = std::make_shared<FaixaDoAviso>();
  faixa->id = chegada.conversa.id();
  faixa->autor = chegada.autor;
  faixa->texto = chegada.texto;
  faixa->foto = chegada.foto;
  faixa->autorId = chegada.autorId;
  faixa->grupo = linhaDoTituloDaFaixa(chegada.conversa);
  if (chegada.quando >= 1) faixa->quando = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(chegada.quando));
  faixa->vezes = 1;
  faixa->aoTocar = [navegador, chegada] { abrirDaChegada(navegador, chegada); };
  Navegador* n = add::navegadorDe(navegador);
  FaixasDoTopo::instance().mostrar(std::move(faixa), n ? n->sobreposicao() : nullptr);
}

void instalarAcoes(Navegador* navegador) {
  auto& caixa = CaixaDaEquipe::instance();
  caixa.aoChegar = [navegador](const ChegadaNaCaixa& c) { _mostrar(navegador, c); };
  caixa.aoAbrir = [navegador](const ChegadaNaCaixa& c) { abrirDaChegada(navegador, c); };
}

base::Tarefa<void> avisarNoDesktop(AvisoDaCaixa aviso) {
  RemetenteDoAviso remetente{aviso.autor, aviso.chaveDaFoto, std::move(aviso.foto)};
  auto avisar = Notificacoes::instance().avisar(std::move(aviso.texto), std::move(aviso.titulo), aviso.id,
                                                std::move(remetente), std::move(aviso.aoTocar));
  co_await std::move(avisar);
}

void ligarCaixaDaEquipe(Navegador* navegador) {
  AppState& s = AppState::instance();
  Notificacoes::instance().usarPreferencias({
      .ativas = [&s] { return !s.store.pronto() || s.store.avisosDesktop(); },
      .ocultarConteudo = [&s] { return s.store.pronto() && s.store.ocultarConteudoDosAvisos(); },
  });
  auto& caixa = CaixaDaEquipe::instance();
  if (!caixa.ligada()) caixa.usar(ganchosDoApp(s));
  instalarAcoes(navegador);
  add::ligadaJa() = true;
  caixa.ligar();
}

bool ligada() { return add::ligadaJa(); }

} // namespace zerezi::avisos_da_equipe
