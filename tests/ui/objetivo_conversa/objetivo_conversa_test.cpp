// The goal chip over the compose box and the goal card of the tasks panel,
// over a missions file of the test's own folder and the real registry: what
// they show by state, how the time runs, and what their controls change.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/janela/pedido_de_aba_das_tarefas.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "textos/idioma.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/painel/painel_de_chat.hpp"
#include "ui/objetivo_conversa/objetivo_conversa.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using teste::achar;
using teste::textoDe;

class ObjetivoDaConversa : public teste::TurnosTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    TurnosTeste::SetUp();
    boot::darGanchosDeTrabalhadores(*estado);
    Tarefas::instance().definirRaizParaTestes(raiz_ + "/tarefas");
    MissoesLongas::instance().definirPastaParaTestes(raiz_);
    base::rodar(MissoesLongas::instance().carregar());
    conversa = gravarConversa("Com missão", 1000).id();
    base::rodar(operacoesDaBiblioteca(*estado).openConversation(conversa));
  }
  void TearDown() override {
    for (const char* d : {"editar-meta", "descartar-tarefa-longa"})
      while (GtkWidget* w = teste::janelaChamada(d)) gtk_widget_destroy(w);
    if (janela) gtk_widget_destroy(janela);
    teste::girar(20ms);
    AreaTrabalho::instance().conversaAtual = {};
    Tarefas::instance().lista.clear();
    pedidoDeAbaDasTarefas().definir(std::nullopt);
    base::rodar(MissoesLongas::instance().salvamentoPendente());
    TurnosTeste::TearDown();
  }

  // The conversation's mission as the missions file keeps it, started
  // `decorrido` ago.
  void gravarMissao(const std::string& estadoDaMissao, std::chrono::milliseconds decorrido = 42s,
                    const std::string& proximo = "", const std::string& ultimaMensagem = "") {
    const std::int64_t agora = g_get_real_time() / 1000;
    Json m = {{"id", "m1"},
              {"conversa_id", conversa},
              {"pedido", "Migrar o banco para a versão nova"},
              {"estado", estadoDaMissao},
              {"iniciada_em", agora - decorrido.count()},
              {"atualizada_em", agora},
              {"ciclo", 3},
              {"modelo", "m"},
              {"proximo_passo", proximo},
              {"ultima_mensagem_id", ultimaMensagem}};
    std::ofstream(MissoesLongas::instance().caminhoDoArquivo()) << Json{{"versao", 2}, {"missoes", {m}}}.dump();
    base::rodar(MissoesLongas::instance().carregar());
  }
  std::optional<MissaoLonga> missao() { return MissoesLongas::instance().daConversa(conversa); }

  GtkWidget* mostrar(GtkWidget* w, int largura = 520, int altura = 700) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
    GtkWidget* sobre = gtk_overlay_new(); // notices go to the overlay around it
    gtk_container_add(GTK_CONTAINER(sobre), w);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
    teste::girar(50ms);
    return w;
  }
  GtkWidget* cartaoNoPainel() {
    pedidoDeAbaDasTarefas().definir("longa");
    GtkWidget* painel = mostrar(TarefasPainel({.estado = *estado, .conversaId = conversa}));
    GtkWidget* c = nullptr;
    teste::esperarAte([&] { return (c = achar(painel, "tarefa-longa-" + conversa)) != nullptr; });
    return c;
  }
  static bool visivel(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* w = achar(raiz, nome);
    return w && gtk_widget_is_visible(w);
  }
  static void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(20ms);
  }
  static GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_mapped(d); }, 3s);
    return d;
  }
  bool avisou(const std::string& texto) {
    return teste::esperarAte([&] {
      return !teste::todos(janela, [&](GtkWidget* w) { return GTK_IS_LABEL(w) && textoDe(w) == texto; }).empty();
    });
  }

  std::string conversa;
  GtkWidget* janela = nullptr;
};

TEST_F(ObjetivoDaConversa, TimesStatesAndTheProfileNoticeReadAsThePersonExpects) {
  const std::pair<std::chrono::milliseconds, const char*> tempos[] = {
      {0ms, "0s"}, {59900ms, "59s"}, {60s, "1min 0s"}, {187s, "3min 7s"}, {3907s, "1h 5min"}, {26h, "26h 0min"}};
  for (const auto& [d, texto] : tempos) EXPECT_EQ(tempoDaTarefaLonga(d), texto) << d.count();
  EXPECT_EQ(estadoDaTarefaLonga(EstadoMissaoLonga::limiteAtingido), "no limite");
  EXPECT_EQ(estadoDaTarefaLonga(EstadoMissaoLonga::aguardandoContinuacao), "Aguardando continuação");
  EXPECT_EQ(estadoDaTarefaLonga(EstadoMissaoLonga::parada), "descartada");

  EXPECT_TRUE(linhasDoAvisoPrioridadeParcial(false, 0, "pt").empty()) << "nothing to say, no line";
  const auto pt = linhasDoAvisoPrioridadeParcial(true, 2, "pt");
  ASSERT_EQ(pt.size(), 2u);
  EXPECT_TRUE(pt[0].starts_with("Perfil salvo.")) << pt[0];
  EXPECT_TRUE(pt[1].starts_with("Algumas tarefas continuam pausadas.")) << pt[1];
  const auto es = linhasDoAvisoPrioridadeParcial(false, 1, "es");
  ASSERT_EQ(es.size(), 1u);
  EXPECT_EQ(es[0], "Some tasks remain paused. Check their status before continuing.") << "Spanish reads English";
  EXPECT_TRUE(linhasDoAvisoPrioridadeParcial(true, 0, "ja")[0].starts_with("プロファイル"));

  // Only a mission that has not ended, of a conversation the account sees.
  const std::pair<const char*, bool> estados[] = {{"ativa", true},      {"pausada", true},    {"limiteAtingido", true},
                                                  {"concluida", false}, {"parada", false}};
  for (const auto& [e, mostra] : estados) {
    gravarMissao(e);
    EXPECT_EQ(tarefaLongaVisivel(conversa).has_value(), mostra) << e;
    EXPECT_EQ(tarefaLongaVisivel("  " + conversa + " ").has_value(), mostra) << e << ", the id trimmed";
  }
  EXPECT_FALSE(tarefaLongaVisivel(std::nullopt));
  EXPECT_FALSE(tarefaLongaVisivel("outra-conta-ou-conversa"));
}

TEST_F(ObjetivoDaConversa, TheChipSitsOverTheComposeBoxAndOpensTheLongTaskTab) {
  gravarMissao("limiteAtingido", 42s, "O orçamento da missão chegou ao limite.");
  AreaTrabalho::instance().conversaAtual = [this] { return std::optional(conversa); };
  GtkWidget* pagina = mostrar(ChatPage(*estado), 1280, 760);
  modosDaConversa(*estado).escolherSoConversar(); // the compose box shows once a mode is chosen
  GtkWidget* chip = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (chip = achar(pagina, "objetivo-da-conversa")) && gtk_widget_is_visible(chip); }));
  EXPECT_EQ(textoDe(achar(chip, "objetivo-da-conversa-estado")), "Tarefa longa · no limite");
  EXPECT_EQ(textoDe(achar(chip, "objetivo-da-conversa-tempo")), "42s");
  gchar* dica = gtk_widget_get_tooltip_text(chip);
  EXPECT_STREQ(dica, "Migrar o banco para a versão nova\nO orçamento da missão chegou ao limite.\nAbrir no painel de Tarefas");
  g_free(dica);
  EXPECT_TRUE(gtk_widget_get_can_focus(chip)) << "reachable by keyboard";
  EXPECT_EQ(teste::controlesMalNomeados(chip), std::vector<std::string>{});

  // Between the queue panel and the compose box.
  GtkWidget* composicao = achar(pagina, "area-de-composicao");
  ASSERT_NE(composicao, nullptr);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(composicao));
  const int lugar = g_list_index(filhos, chip), n = int(g_list_length(filhos));
  g_list_free(filhos);
  EXPECT_GE(lugar, 2) << "after the notice and the queue panel";
  EXPECT_EQ(lugar, n - 2) << "right over the compose box";

  // Enter or a tap: the tasks panel comes up on its long-task tab.
  gtk_widget_activate(chip);
  EXPECT_TRUE(teste::esperarAte([] { return AreaTrabalho::instance().lateralAberto() == Painel::tarefas; }));
  GtkWidget* aba = nullptr;
  EXPECT_TRUE(teste::esperarAte([&] { return (aba = achar(pagina, "aba-longa")) != nullptr; }));
  if (aba) {
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(aba)));
    EXPECT_EQ(pedidoDeAbaDasTarefas().valor(), std::nullopt) << "the panel took the request";
  }

  // It ends: the chip takes no space.
  base::rodar(MissoesLongas::instance().parar(conversa, "fim"));
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(chip); }));
}

TEST_F(ObjetivoDaConversa, ARunningMissionsTimeAdvancesEverySecondAndAWaitingOnesStandsStill) {
  gravarMissao("ativa", 59200ms);
  GtkWidget* chip = mostrar(objetivoDaConversa(*estado, [this] { return std::optional(conversa); }, [] {}));
  GtkWidget* tempo = achar(chip, "objetivo-da-conversa-tempo");
  EXPECT_EQ(textoDe(achar(chip, "objetivo-da-conversa-estado")), "Tarefa longa · em andamento");
  EXPECT_EQ(textoDe(tempo), "59s");
  // The tick follows the clock's seconds: on a loaded machine one may come late.
  EXPECT_TRUE(teste::esperarAte([&] { return textoDe(tempo).starts_with("1min "); }, 3s)) << textoDe(tempo);
  const std::string depois = textoDe(tempo);
  EXPECT_TRUE(teste::esperarAte([&] { return textoDe(tempo) != depois; }, 3s)) << "and on, second by second";

  gravarMissao("aguardandoContinuacao", 30s);
  EXPECT_TRUE(teste::esperarAte([&] {
    return textoDe(achar(chip, "objetivo-da-conversa-estado")) == "Tarefa longa · Aguardando continuação";
  }));
  const std::string parado = textoDe(tempo);
  teste::girar(1300ms);
  EXPECT_EQ(textoDe(tempo), parado) << "a mission waiting for the person keeps its time";
}

TEST_F(ObjetivoDaConversa, TheCompactPanelShowsTheChipAndOpensItsTasksSide) {
  gravarMissao("pausada", 5s, "Pausada pela pessoa.");
  PainelDeChat* p = PainelDeChat::criar({.estado = *estado, .conversaId = conversa, .aoAvisos = {}});
  mostrar(p->widget(), 900);
  GtkWidget* chip = nullptr;
  ASSERT_TRUE(teste::esperarAte(
      [&] { return (chip = achar(p->widget(), "objetivo-da-conversa")) && gtk_widget_is_visible(chip); }));
  EXPECT_EQ(textoDe(achar(chip, "objetivo-da-conversa-estado")), "Tarefa longa · pausada");
  gtk_button_clicked(GTK_BUTTON(chip));
  GtkWidget* aba = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (aba = achar(p->widget(), "aba-longa")) != nullptr; }));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(aba)));
  gtk_button_clicked(GTK_BUTTON(chip));
  teste::girar(50ms);
  EXPECT_NE(achar(p->widget(), "aba-longa"), nullptr) << "a second tap keeps the side open";
}

TEST_F(ObjetivoDaConversa, TheCardShowsTheGoalAndItsControlsChangeTheRegistry) {
  gravarMissao("ativa", 10s);
  auto& tarefas = Tarefas::instance();
  for (int i = 0; i < 3; ++i) {
    Tarefa t;
    t.id = "ag" + std::to_string(i);
    t.titulo = "agente " + std::to_string(i);
    t.agente = true;
    t.estado = EstadoTarefa::terminou;
    t.conversaId = conversa;
    t.dono = tarefas.chaveDoDonoAtual();
    t.fim = 2000;
    tarefas.lista.push_back(t);
  }
  GtkWidget* cartao = cartaoNoPainel();
  ASSERT_NE(cartao, nullptr);
  GtkWidget* estadoNoCartao = achar(cartao, "tarefa-longa-estado");
  EXPECT_EQ(textoDe(estadoNoCartao), "Tarefa longa · em andamento");
  EXPECT_EQ(textoDe(achar(cartao, "tarefa-longa-pedido")), "Migrar o banco para a versão nova");
  EXPECT_TRUE(textoDe(achar(cartao, "tarefa-longa-meta")).starts_with("Ciclo 3 · 3 agentes · "))
      << textoDe(achar(cartao, "tarefa-longa-meta"));
  EXPECT_FALSE(visivel(cartao, "tarefa-longa-motivo"));
  EXPECT_EQ(teste::controlesMalNomeados(cartao), std::vector<std::string>{});
  GtkWidget* contador = achar(janela, "tarefas-contador-longa");
  EXPECT_EQ(textoDe(contador), "1");

  // Pause: the reason is stored in the interface's language; the card
  // changes in place, not rebuilt.
  clicar(cartao, "tarefa-longa-pausar");
  ASSERT_TRUE(teste::esperarAte([&] { return missao()->estado == EstadoMissaoLonga::pausada; }));
  EXPECT_EQ(missao()->proximoPasso, "Pausada pela pessoa. Retome pelo último checkpoint seguro.");
  EXPECT_TRUE(teste::esperarAte([&] { return visivel(cartao, "tarefa-longa-retomar"); }));
  EXPECT_EQ(achar(cartao, "tarefa-longa-estado"), estadoNoCartao);
  EXPECT_EQ(textoDe(estadoNoCartao), "Tarefa longa · pausada");
  EXPECT_EQ(textoDe(achar(cartao, "tarefa-longa-motivo")),
            "Pausada pela pessoa. Retome pelo último checkpoint seguro.");

  // Resume without a safe point: refused, told, nothing changed.
  clicar(cartao, "tarefa-longa-retomar");
  EXPECT_TRUE(avisou("Não há um checkpoint seguro disponível para retomar."));
  EXPECT_EQ(missao()->estado, EstadoMissaoLonga::pausada);

  // Edit: "Cancelar" keeps the goal; "Salvar" stores it with its blanks collapsed.
  clicar(cartao, "tarefa-longa-editar");
  GtkWidget* d = dialogo("editar-meta");
  ASSERT_NE(d, nullptr);
  GtkWidget* campo = achar(d, "dialogo-campo");
  ASSERT_TRUE(GTK_IS_TEXT_VIEW(campo)) << "a field of several lines";
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), campo) << "focused at once";
  clicar(d, "dialogo-botao-cancelar");
  teste::girar(50ms);
  EXPECT_EQ(missao()->pedido, "Migrar o banco para a versão nova");
  clicar(cartao, "tarefa-longa-editar");
  d = dialogo("editar-meta");
  ASSERT_NE(d, nullptr);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(d, "dialogo-campo"))),
                           "Migrar o banco\n  e   conferir os índices", -1);
  clicar(d, "dialogo-botao-confirmar");
  EXPECT_TRUE(teste::esperarAte([&] { return missao()->pedido == "Migrar o banco e conferir os índices"; }));
  EXPECT_TRUE(teste::esperarAte(
      [&] { return textoDe(achar(cartao, "tarefa-longa-pedido")) == "Migrar o banco e conferir os índices"; }));

  // Discard asks first: "Cancelar" leaves the mission; "Descartar" stops it.
  clicar(cartao, "tarefa-longa-descartar");
  d = dialogo("descartar-tarefa-longa");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(textoDe(achar(d, "dialogo-titulo")), "Descartar a tarefa longa?");
  clicar(d, "dialogo-botao-cancelar");
  teste::girar(50ms);
  EXPECT_EQ(missao()->estado, EstadoMissaoLonga::pausada);
  clicar(cartao, "tarefa-longa-descartar");
  clicar(dialogo("descartar-tarefa-longa"), "dialogo-botao-descartar");
  ASSERT_TRUE(teste::esperarAte([&] { return missao()->estado == EstadoMissaoLonga::parada; }));
  EXPECT_EQ(missao()->proximoPasso, "Tarefa longa descartada pela pessoa.");
  EXPECT_TRUE(teste::esperarAte([&] { return visivel(cartao, "tarefa-longa-vazia"); }));
  EXPECT_FALSE(visivel(cartao, "cartao-da-tarefa-longa"));
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(contador); })) << "a discarded mission counts no more";
}

TEST_F(ObjetivoDaConversa, WithEveryConversationTheTabShowsACardPerMissionStillGoing) {
  gravarMissao("aguardandoRede");
  pedidoDeAbaDasTarefas().definir("longa");
  GtkWidget* painel = mostrar(TarefasPainel({.estado = *estado, .conversaId = std::nullopt, .todasAsConversas = true}));
  GtkWidget* cartao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (cartao = achar(painel, "tarefa-longa-" + conversa)) != nullptr; }));
  EXPECT_EQ(textoDe(achar(cartao, "tarefa-longa-estado")), "Tarefa longa · aguardando rede");
  base::rodar(MissoesLongas::instance().parar(conversa, "fim"));
  EXPECT_TRUE(teste::esperarAte([&] { return achar(painel, "tarefa-longa-" + conversa) == nullptr; }));
  EXPECT_TRUE(visivel(painel, "tarefas-vazias"));
}

TEST_F(ObjetivoDaConversa, PausingStopsTheRunningWorkersButNotTheCommands) {
  gravarMissao("ativa");
  auto& tarefas = Tarefas::instance();
  std::vector<std::string> pausadas;
  tarefas.pausarTrabalhador = [&](Tarefa t) -> base::Tarefa<bool> {
    pausadas.push_back(t.id);
    co_return true;
  };
  for (auto [id, agente] : {std::pair{"ag", true}, std::pair{"cmd", false}}) {
    Tarefa t;
    t.id = id;
    t.titulo = id;
    t.agente = agente;
    t.estado = EstadoTarefa::rodando;
    t.conversaId = conversa;
    t.dono = tarefas.chaveDoDonoAtual();
    tarefas.lista.push_back(t);
  }
  GtkWidget* cartao = cartaoNoPainel();
  ASSERT_NE(cartao, nullptr);
  clicar(cartao, "tarefa-longa-pausar");
  ASSERT_TRUE(teste::esperarAte([&] { return missao()->estado == EstadoMissaoLonga::pausada; }));
  EXPECT_EQ(pausadas, std::vector<std::string>{"ag"});
  EXPECT_EQ(tarefas.porId("cmd")->estado, EstadoTarefa::rodando);
  tarefas.lista.clear();
  tarefas.pausarTrabalhador = nullptr;
}

} // namespace
} // namespace zerezi
