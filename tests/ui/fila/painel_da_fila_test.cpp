#include <filesystem>
#include "ui/chat/fila/painel_da_fila.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/cabecalho/chips_de_contexto.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

// A real folder: the selector opens only folders it finds.
std::string pastaOutro() {
  static const std::string pasta = [] {
    std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-outro-XXXXXX").string();
    return std::string(g_mkdtemp(modelo.data()));
  }();
  return pasta;
}

struct Painel : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    if (GtkWidget* f = teste::janelaChamada("folha-da-fila")) gtk_widget_destroy(f);
    teste::girar(20ms);
    Projetos::instance().usar(*store);
    teste::EstadoTeste::TearDown();
  }

  Conversation abrir() {
    Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
    base::rodar(nucleo(*estado).db.upsertConversation(c));
    nucleo(*estado).current = c;
    motorDeTurnos(*estado)._drenando.insert(c.id()); // busy: the queue waits
    return c;
  }
  GtkWidget* montar(int largura) {
    painel = PainelDaFilaDaConversa(*estado, [this]() -> std::optional<std::string> {
      if (!nucleo(*estado).current) return std::nullopt;
      return nucleo(*estado).current->id();
    });
    gtk_box_pack_start(GTK_BOX(caixa), painel, FALSE, FALSE, 0);
    gtk_widget_set_size_request(caixa, largura, -1);
    gtk_window_resize(GTK_WINDOW(janela), largura, 400);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == largura; }));
    teste::girar(60ms);
    return painel;
  }
  // A click released on the header; true when the header took it.
  bool tocarNoCabecalho() {
    GdkEvent* e = gdk_event_new(GDK_BUTTON_RELEASE);
    e->button.button = 1;
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    gboolean tratado = FALSE;
    g_signal_emit_by_name(achar(painel, "fila-cabecalho"), "button-release-event", e, &tratado);
    gdk_event_free(e);
    return tratado;
  }
  bool visivel(const char* nome) {
    GtkWidget* w = achar(painel, nome);
    return w && gtk_widget_is_visible(w);
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  GtkWidget* painel = nullptr;
};

TEST_F(Painel, NothingIsDrawnForAnEmptyQueueOrWithoutAConversation) {
  montar(800);
  EXPECT_FALSE(gtk_widget_is_visible(painel));
  const auto c = abrir();
  nucleo(*estado).notifyListeners();
  EXPECT_FALSE(gtk_widget_is_visible(painel));
  base::rodar(filasDoEstado(*estado)._enfileirar(c, "um", {}));
  EXPECT_TRUE(gtk_widget_is_visible(painel));
  nucleo(*estado).current.reset();
  nucleo(*estado).notifyListeners();
  EXPECT_FALSE(gtk_widget_is_visible(painel));
}

TEST_F(Painel, APausedQueueSaysSoAndContinues) {
  const auto c = abrir();
  for (const char* t : {"um", "dois", "três"}) base::rodar(filasDoEstado(*estado)._enfileirar(c, t, {}));
  base::rodar(filasDoEstado(*estado).desativarFilaEm(c.id()));
  montar(800);
  EXPECT_EQ(teste::textoDe(achar(painel, "fila-titulo")), "3/15 na fila · Em pausa");
  EXPECT_EQ(teste::textoDe(achar(painel, "fila-previsao")), "Estimativa indisponível");
  GtkWidget* alternar = achar(painel, "fila-alternar");
  ASSERT_TRUE(alternar);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(alternar)), "Continuar");
  EXPECT_TRUE(achar(painel, "fila-icone-pausa"));
  gtk_button_clicked(GTK_BUTTON(alternar));
  ASSERT_TRUE(teste::esperarAte([&] { return !filasDoEstado(*estado).filaParadaDe(c.id()); }));
  teste::girar(20ms);
  EXPECT_EQ(teste::textoDe(achar(painel, "fila-titulo")), "3/15 na fila");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(achar(painel, "fila-alternar"))), "Pausar fila");
  // Rows in queue order, each keyed by its message.
  for (const auto& m : filasDoEstado(*estado).filaDe(c.id()))
    EXPECT_TRUE(achar(painel, "reordenar-" + m.id())) << m.text();
}

TEST_F(Painel, TheQueueAndEachPromptShowTheirEstimate) {
  const auto c = abrir();
  base::rodar(filasDoEstado(*estado)._enfileirar(c, "um", {}));
  base::rodar(filasDoEstado(*estado)._enfileirar(c, "dois", {}));
  std::string historico = "[";
  for (int i = 0; i < 3; ++i)
    historico += std::string(i ? "," : "") +
                 R"({"proveniencia":"prompt/v1","modelo":"m","modo":"chat","caracteres":3,"ferramentas":0,"duracao_ms":60000})";
  base::rodar(store->salvarHistoricoFilaPrompts(historico + "]"));
  montar(800);
  EXPECT_EQ(teste::textoDe(achar(painel, "fila-previsao")).rfind("Estimativa: ≈ 2 min · termina ~", 0), 0u);
  const auto& fila = filasDoEstado(*estado).filaDe(c.id());
  GtkWidget* primeira = achar(painel, "reordenar-" + fila[0].id());
  ASSERT_TRUE(primeira);
  EXPECT_EQ(teste::textoDe(achar(primeira, "previsao-na-fila")).rfind("Estimativa: ≈ 1 min", 0), 0u);
  EXPECT_EQ(teste::textoDe(achar(primeira, "lugar-na-fila")), "1");
}

TEST_F(Painel, TheStopOnErrorChipFollowsTheQueue) {
  const auto c = abrir();
  base::rodar(filasDoEstado(*estado)._enfileirar(c, "um", {}));
  montar(800);
  GtkWidget* chip = achar(painel, "fila-parar-em-erro");
  ASSERT_TRUE(chip);
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(chip)));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return filasDoEstado(*estado).pararFilaEmErro(c.id()); }));
  teste::girar(20ms);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(achar(painel, "fila-parar-em-erro"))));
}

TEST_F(Painel, ANarrowPanelShowsOnlyItsHeaderAndOpensTheSheet) {
  const auto c = abrir();
  for (int i = 0; i < 10; ++i) base::rodar(filasDoEstado(*estado)._enfileirar(c, "p" + std::to_string(i), {}));
  montar(599);
  EXPECT_TRUE(visivel("fila-cabecalho"));
  EXPECT_FALSE(visivel("lista-da-fila"));
  EXPECT_TRUE(visivel("fila-abrir-folha"));

  EXPECT_TRUE(tocarNoCabecalho());
  GtkWidget* folha = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (folha = teste::janelaChamada("folha-da-fila")) != nullptr; }));
  GtkWidget* lista = achar(folha, "lista-da-fila-na-folha");
  ASSERT_TRUE(lista);
  int altura = 0;
  gtk_widget_get_size_request(achar(lista, "prompts-da-fila"), nullptr, &altura);
  EXPECT_EQ(altura, 380);
  EXPECT_EQ(teste::textoDe(achar(folha, "fila-previsao-na-folha")), "Estimativa indisponível");
  // The sheet follows the queue while it is open.
  base::rodar(filasDoEstado(*estado).desativarFilaEm(c.id()));
  teste::girar(20ms);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(achar(folha, "fila-alternar"))), "Continuar");
}

TEST_F(Painel, AtSixHundredPixelsTheListIsInlineAndTheHeaderDoesNotReact) {
  const auto c = abrir();
  for (int i = 0; i < 10; ++i) base::rodar(filasDoEstado(*estado)._enfileirar(c, "p" + std::to_string(i), {}));
  montar(600);
  EXPECT_TRUE(visivel("lista-da-fila"));
  EXPECT_FALSE(visivel("fila-abrir-folha"));
  int altura = 0;
  gtk_widget_get_size_request(achar(painel, "prompts-da-fila"), nullptr, &altura);
  EXPECT_EQ(altura, 160);
  EXPECT_FALSE(tocarNoCabecalho());
  teste::girar(40ms);
  EXPECT_FALSE(teste::janelaChamada("folha-da-fila"));
}

TEST_F(Painel, APanelThatAppearsWithItsFirstPromptShowsTheListInline) {
  const auto c = abrir();
  montar(1000);
  EXPECT_FALSE(gtk_widget_get_visible(painel));
  base::rodar(filasDoEstado(*estado)._enfileirar(c, "um", {}));
  teste::girar(60ms);
  EXPECT_TRUE(visivel("lista-da-fila"));
  EXPECT_TRUE(visivel("fila-alternar"));
  EXPECT_FALSE(visivel("fila-abrir-folha"));
}

TEST_F(Painel, APromptIsCancelledAfterAYesEditedFromItsMenuAndRunNow) {
  const auto c = abrir();
  for (const char* t : {"um", "dois", "tres"}) base::rodar(filasDoEstado(*estado)._enfileirar(c, t, {}));
  montar(1000);
  auto id = [&](std::size_t i) { return filasDoEstado(*estado).filaDe(c.id())[i].id(); };
  auto linha = [&](std::size_t i) { return achar(painel, "reordenar-" + id(i)); };
  auto responder = [](const char* dialogo, int resposta) {
    GtkWidget* d = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada(dialogo)) != nullptr; })) << dialogo;
    if (d) gtk_dialog_response(GTK_DIALOG(d), resposta);
    teste::girar(60ms);
  };

  // "Voltar" keeps it; a yes takes it away.
  gtk_button_clicked(GTK_BUTTON(achar(linha(1), "fila-cancelar")));
  responder("confirmar-cancelar-da-fila", GTK_RESPONSE_CANCEL);
  EXPECT_EQ(filasDoEstado(*estado).filaDe(c.id()).size(), 3u);
  gtk_button_clicked(GTK_BUTTON(achar(linha(1), "fila-cancelar")));
  responder("confirmar-cancelar-da-fila", GTK_RESPONSE_ACCEPT);
  ASSERT_EQ(filasDoEstado(*estado).filaDe(c.id()).size(), 2u);
  EXPECT_EQ(filasDoEstado(*estado).filaDe(c.id())[1].text(), "tres");

  // Edited through the menu's dialog.
  GtkWidget* opcoes = achar(linha(1), "fila-opcoes");
  gtk_button_clicked(GTK_BUTTON(opcoes));
  auto* menu = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(opcoes), "zerezi-menu"));
  ASSERT_TRUE(menu);
  gtk_button_clicked(GTK_BUTTON(achar(menu, "fila-editar")));
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("editar-da-fila")) != nullptr; }));
  GtkWidget* campo = achar(dialogo, "texto-da-fila-editado");
  ASSERT_TRUE(campo);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), "tres, reescrita", -1);
  responder("editar-da-fila", GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(filasDoEstado(*estado).filaDe(c.id())[1].text(), "tres, reescrita");

  // Run now: first in line (the conversation here stays busy).
  gtk_button_clicked(GTK_BUTTON(achar(linha(1), "orientar-" + id(1))));
  EXPECT_TRUE(teste::esperarAte([&] { return filasDoEstado(*estado).filaDe(c.id())[0].text() == "tres, reescrita"; }));
}

TEST_F(Painel, BesideTheChatPageThePanelKeepsToThePageBody) {
  const auto c = abrir();
  base::rodar(filasDoEstado(*estado)._enfileirar(c, "um", {}));
  montar(1200);
  GtkWidget* caixa = achar(painel, "caixa-da-fila");
  ASSERT_TRUE(caixa);
  GtkAllocation a;
  gtk_widget_get_allocation(caixa, &a);
  EXPECT_EQ(a.width, 920);
  EXPECT_EQ(a.x, 140);
}

// A floating chat window shows another conversation's panel beside this one:
// a row dropped there moves neither queue; within its own panel it moves.
TEST_F(Painel, ADroppedRowMovesOnlyWithinItsOwnConversation) {
  using Textos = std::vector<std::string>;
  struct Caso {
    const char* nome;
    bool daOutra; // the dragged row is the other conversation's
    bool naOutra; // dropped on the other conversation's panel
    Textos primeira, segunda;
  };
  const Textos intacta{"um", "dois", "tres"};
  const Textos movida{"dois", "tres", "um"};
  for (const Caso& caso : {Caso{"mesmo painel", false, false, movida, intacta},
                           Caso{"no outro painel", false, true, intacta, intacta},
                           Caso{"vinda do outro painel", true, false, intacta, intacta},
                           Caso{"dentro do outro painel", true, true, intacta, movida}}) {
    SCOPED_TRACE(caso.nome);
    std::vector<Conversation> conversas;
    std::vector<GtkWidget*> paineis;
    for (int i = 0; i < 2; ++i) {
      conversas.push_back(abrir());
      for (const auto& t : intacta) base::rodar(filasDoEstado(*estado)._enfileirar(conversas.back(), t, {}));
      paineis.push_back(PainelDaFilaDaConversa(
          *estado, [id = conversas.back().id()]() -> std::optional<std::string> { return id; }));
      gtk_box_pack_start(GTK_BOX(caixa), paineis.back(), FALSE, FALSE, 0);
    }
    gtk_widget_set_size_request(caixa, 1000, -1);
    gtk_widget_show_all(janela);
    teste::girar(60ms);
    auto textos = [&](int i) {
      Textos r;
      for (const auto& m : filasDoEstado(*estado).filaDe(conversas[i].id())) r.push_back(m.text());
      return r;
    };
    auto linha = [&](int i, std::size_t n) {
      return achar(paineis[i], "reordenar-" + filasDoEstado(*estado).filaDe(conversas[i].id())[n].id());
    };
    GtkWidget* alca = achar(linha(caso.daOutra ? 1 : 0, 0), "alca-da-fila");
    GtkWidget* destino = linha(caso.naOutra ? 1 : 0, 2);
    ASSERT_TRUE(alca);
    ASSERT_TRUE(destino);
    EXPECT_TRUE(teste::arrastarPara(alca, destino));
    teste::girar(100ms);
    EXPECT_TRUE(teste::esperarAte([&] { return textos(0) == caso.primeira && textos(1) == caso.segunda; }));
    EXPECT_EQ(textos(0), caso.primeira);
    EXPECT_EQ(textos(1), caso.segunda);
    for (GtkWidget* p : paineis) gtk_widget_destroy(p);
  }
}

struct Faixa : Painel {};

TEST_F(Faixa, ACodeChatWithoutAProjectWaitsForItsPlace) {
  Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
  c.codigo = true;
  nucleo(*estado).current = c;
  GtkWidget* chips = ChipsDeContexto(*estado);
  gtk_box_pack_start(GTK_BOX(caixa), chips, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  teste::girar(20ms);
  EXPECT_TRUE(gtk_widget_is_visible(chips));
  // The step pill itself is the way to choose the place.
  GtkWidget* etapa = achar(chips, "pastilha-etapa");
  EXPECT_EQ(teste::textoDe(achar(etapa, "pastilha-rotulo")), "Aguardando projeto");
  EXPECT_TRUE(GTK_IS_BUTTON(etapa));
  EXPECT_FALSE(achar(chips, "pastilha-lugar"));

  c.projeto = "app";
  nucleo(*estado).current = c;
  nucleo(*estado).notifyListeners();
  EXPECT_FALSE(GTK_IS_BUTTON(achar(chips, "pastilha-etapa")));
  EXPECT_EQ(teste::textoDe(achar(achar(chips, "pastilha-lugar"), "pastilha-rotulo")), "app · Neste aparelho");
  EXPECT_EQ(teste::textoDe(achar(achar(chips, "pastilha-etapa"), "pastilha-rotulo")), "Pronto");
}

// The picker opened from the waiting step gives the conversation the project
// picked there; dismissing it leaves the conversation as it was, whatever
// project the registry holds.
TEST_F(Faixa, OnlyAProjectPickedInThePickerGoesToTheConversation) {
  struct Caso {
    const char* nome;
    const char* escolhido; // the recent project clicked, or none: dismissed
    const char* esperado;
  };
  for (const Caso& caso : {Caso{"dispensado", nullptr, ""}, Caso{"escolhido", "outro", "outro"}}) {
    SCOPED_TRACE(caso.nome);
    Projetos::instance().recentes = {Projeto{"outro", pastaOutro()}};
    Projetos::instance().atual.reset();
    Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
    c.codigo = true;
    base::rodar(nucleo(*estado).db.upsertConversation(c));
    nucleo(*estado).current = c;
    GtkWidget* chips = ChipsDeContexto(*estado);
    gtk_box_pack_start(GTK_BOX(caixa), chips, FALSE, FALSE, 0);
    gtk_widget_show_all(janela);
    teste::girar(20ms);
    gtk_button_clicked(GTK_BUTTON(achar(chips, "pastilha-etapa")));
    GtkWidget* seletor = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (seletor = teste::acharNasJanelas("escolher-projeto")); }));
    // The registry has a current project of its own by the time it closes.
    Projetos::instance().atual = Projeto{"atual", "/tmp/atual"};
    if (caso.escolhido) {
      gtk_button_clicked(GTK_BUTTON(achar(seletor, std::string("projeto-") + caso.escolhido)));
    } else {
      gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(seletor, GTK_TYPE_POPOVER)));
    }
    ASSERT_TRUE(teste::esperarAte([] { return !teste::acharNasJanelas("escolher-projeto"); }));
    teste::girar(60ms);
    // Opening a project writes the registry first: the choice lands after.
    teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->projeto == caso.esperado; });
    ASSERT_TRUE(nucleo(*estado).current);
    EXPECT_EQ(nucleo(*estado).current->projeto, caso.esperado);
    gtk_widget_destroy(chips);
  }
}

TEST_F(Faixa, TheStripOfAMosaicConversationReadsItsStoredMessages) {
  Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
  c.codigo = true;
  base::rodar(nucleo(*estado).db.upsertConversation(c));
  listaDeConversas(*estado).conversations = {c};
  GtkWidget* faixa = FaixaDoPainel(*estado, c.id());
  gtk_box_pack_start(GTK_BOX(caixa), faixa, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  teste::girar(40ms);
  EXPECT_EQ(teste::textoDe(achar(achar(faixa, "pastilha-etapa"), "pastilha-rotulo")), "Aguardando projeto");
  EXPECT_TRUE(achar(faixa, "rotulo-zerezi"));
  gtk_widget_destroy(faixa);
  // Once it has a message it no longer waits, and says it has no project.
  base::rodar(nucleo(*estado).db.upsertMessage(
      Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("oi")}, 2, 2)));
  faixa = FaixaDoPainel(*estado, c.id());
  gtk_box_pack_start(GTK_BOX(caixa), faixa, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte(
      [&] { return teste::textoDe(achar(achar(faixa, "pastilha-etapa"), "pastilha-rotulo")) == "Pronto"; }));
  EXPECT_EQ(teste::textoDe(achar(achar(faixa, "pastilha-lugar"), "pastilha-rotulo")), "Sem projeto · Neste aparelho");
}

} // namespace
