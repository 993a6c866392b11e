#include "inicio/janela_mensagens.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "app/estado/nucleo/processo.hpp"
#include "app/janela/geometria_janela_desktop.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "data/log_local.hpp"
#include "mensagens/janela/conclusao.hpp"
#include "motor/entrada.hpp"
#include "textos/idioma.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"

using namespace std::chrono_literals;

namespace zerezi {

namespace {

// Lives for the process: the window is its only reason to run.
struct JanelaMensagens {
  std::unique_ptr<ControleConversaRemoto> controle;
  base::Ouvivel::Id ouvinte = 0;
  std::unique_ptr<FechamentoJanelaMensagens> fechamento;
  std::function<void(int)> sair;
  motor::Aplicativo* app = nullptr;
};

std::unique_ptr<JanelaMensagens>& atual() {
  static std::unique_ptr<JanelaMensagens> j;
  return j;
}

void largarControle(JanelaMensagens* j) {
  if (!j->controle) return;
  if (j->ouvinte) j->controle->removerOuvinte(j->ouvinte);
  j->ouvinte = 0;
  j->controle->dispose();
}

base::Tarefa<void> fechar(JanelaMensagens* j) {
  largarControle(j);
  if (j->app) esvaziarVista(j->app);
  bool falhou = false;
  try {
    co_await GerenciadorDeJanelas::instance().destruir();
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("janela_mensagens_destruir_falhou");
    falhou = true;
  }
  if (falhou) j->sair(0);
}

struct LeituraDasTelas {
  bool feita = false;
  std::optional<Retangulo> limites;
  std::vector<Tela> telas;
};

base::Tarefa<void> lerTelas(std::shared_ptr<LeituraDasTelas> l) {
  try {
    auto& g = GerenciadorDeJanelas::instance();
    Retangulo r = co_await g.limites();
    auto telas = co_await g.telas();
    l->limites = r;
    l->telas = std::move(telas);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("janela_mensagens_ler_telas_falhou");
  }
  l->feita = true;
}

// Moves the window into a visible display; any failure leaves it where it is.
base::Tarefa<void> manterNaTela() {
  auto leitura = std::make_shared<LeituraDasTelas>();
  base::EscopoDeTarefas escopo;
  escopo.disparar(lerTelas(leitura), "ler as telas da janela de mensagens");
  for (int i = 0; i < 40 && !leitura->feita; ++i) co_await base::esperar(50ms);
  if (!leitura->feita || !leitura->limites || leitura->telas.empty()) co_return;
  std::vector<Retangulo> areas;
  for (const auto& t : leitura->telas) areas.push_back(t.areaVisivel.value_or(t.area));
  std::optional<Retangulo> destino;
  try {
    destino = limitarJanelaRestaurada(*leitura->limites, areas, *leitura->limites);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("janela_mensagens_limites_falhou");
    co_return;
  }
  try {
    co_await GerenciadorDeJanelas::instance().definirLimites(*destino);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("janela_mensagens_limites_falhou");
  }
}

base::Tarefa<void> primeiroQuadro(motor::Aplicativo* app) {
  if (!app) co_return;
  Conclusao feito;
  app->aposOProximoQuadro([feito]() mutable { feito.concluir(); });
  co_await feito;
}

} // namespace

ControleConversaRemoto* controleDaJanelaMensagens() { return atual() ? atual()->controle.get() : nullptr; }
FechamentoJanelaMensagens* fechamentoDaJanelaMensagens() { return atual() ? atual()->fechamento.get() : nullptr; }

base::Tarefa<void> _iniciarJanelaMensagens(motor::Aplicativo* app, ConfiguracaoJanelaMensagens config,
                                           DependenciasDaJanelaMensagens deps) {
  atual() = std::make_unique<JanelaMensagens>();
  JanelaMensagens* j = atual().get();
  j->app = app;
  j->sair = deps.sair ? deps.sair : [](int codigo) { std::exit(codigo); };
  auto conectar = deps.conectar ? deps.conectar : [](ConfiguracaoJanelaMensagens c) {
    return ControleConversaRemoto::conectar(std::move(c));
  };

  processo::definirJanelaSecundaria(true);
  auto& gerenciador = GerenciadorDeJanelas::instance();
  bool falhou = false;
  try {
    co_await gerenciador.garantirIniciado();

    auto conexao = conectar(config);
    j->controle = co_await std::move(conexao);
    Idioma::aplicar(j->controle->aparencia().idioma);

    j->fechamento = std::make_unique<FechamentoJanelaMensagens>(
        [j] { return fechar(j); }, deps.janela ? *deps.janela : AcessoDaJanela::doGerenciador());
    j->ouvinte = j->controle->adicionarOuvinte([j] {
      if (!j->controle->atual() && j->fechamento) base::disparar(j->fechamento->encerrar(), "fechar a janela de mensagens");
    });
    co_await j->fechamento->proteger();

    co_await gerenciador.definirTamanho(760, 820);
    co_await gerenciador.definirTamanhoMinimo(360, 360);
    co_await gerenciador.definirTitulo(std::string(t("Mensagens")) + " · Zerezi");
    co_await gerenciador.aguardarProntaParaMostrar();
    co_await manterNaTela();

    if (!j->fechamento->fechando()) {
      const auto& alvo = j->controle->alvo();
      const auto& aparencia = j->controle->aparencia();
      OpcoesDaVista opcoes;
      OpcoesDaConversaView daVista;
      daVista.controle = j->controle.get();
      daVista.embutida = false;
      opcoes.paginaInicial = ConversaMensagensView(alvo.caixaId, alvo.conversaId, std::move(daVista));
      opcoes.barraPropria = false;
      opcoes.temaFixo = aparencia.tema;
      opcoes.escalaDoTexto = aparencia.escalaFonte;
      FechamentoJanelaMensagens* f = j->fechamento.get();
      opcoes.envolver = [f](GtkWidget* w) { return f->comAtalhos(w); };
      if (app) {
        rodarVista(app, std::move(opcoes));
      } else {
        g_object_ref_sink(opcoes.paginaInicial);
        gtk_widget_destroy(opcoes.paginaInicial);
        g_object_unref(opcoes.paginaInicial);
      }
      co_await primeiroQuadro(app);

      if (j->controle && j->controle->atual() && !j->fechamento->fechando()) {
        co_await gerenciador.mostrar();
        co_await gerenciador.focar();
        co_return;
      }
      co_await j->fechamento->encerrar();
    }
  } catch (...) {
    LogLocal::instance().registrarFalha("janela_mensagens_abrir_falhou", std::current_exception(), NivelDoLog::erro);
    falhou = true;
  }
  if (!falhou) co_return;

  if (j->fechamento) j->fechamento->soltar();
  largarControle(j);
  std::fprintf(stderr, "%s\n", t("Não foi possível abrir a janela de Mensagens."));
  try {
    co_await gerenciador.destruir();
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("janela_mensagens_destruir_falhou");
  }
  j->sair(70);
}

} // namespace zerezi
