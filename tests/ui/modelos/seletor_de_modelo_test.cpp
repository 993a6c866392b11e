#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/presets/presets.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/valor_json.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/modelos/aviso_do_motor.hpp"
#include "ui/modelos/seletor_de_modelo.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using teste::achar;
using teste::textoDe;

namespace {

struct Seletor : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    // Nothing listens on port 1: the quiet refresh on opening fails at once.
    provedor("a", {"a1", "a2", "a3"},
             {{"a1", {{"descricao", " Rápido "}, {"selo", "crédito"}, {"credito", true}}},
              {"a2", {{"status", "offline"}, {"status_hint", "Em manutenção"}}},
              {"a3", {{"status", "online"}, {"desliga_web", true}}}});
    provedor("b", {"b1"});
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::esperarAte([] { return seletor_modelo::tarefasEmAndamento() == 0; }, 10000ms);
    teste::girar(10ms);
    teste::EstadoTeste::TearDown();
  }
  void provedor(const std::string& id, std::vector<std::string> modelos, ordered_json info = ordered_json::object()) {
    ProviderProfile p(id);
    p.name = "Provedor " + id;
    p.baseUrl = "http://127.0.0.1:1/v1";
    p.models = std::move(modelos);
    p.modelInfo = ValorJson(std::move(info));
    provedoresEMotores(*estado).providers.push_back(std::move(p));
  }
  // An open conversation stored in the database.
  Conversation abrir(const std::string& provedorId, const std::string& modelo) {
    Conversation c(NucleoDoEstado::newId(), sincronizacaoDaConta(*estado).contaDasConversas(), provedorId, modelo, "t",
                   1, 1);
    base::rodar(db->upsertConversation(c));
    nucleo(*estado).current = c;
    return c;
  }
  GtkWidget* mostrar(std::optional<Conversation> conversa, std::optional<std::string> id = std::nullopt,
                     AoEscolherNivel aoEscolher = {}) {
    GtkWidget* w = seletor_modelo::criar(*estado, std::move(aoEscolher), std::move(conversa), std::move(id),
                                         [this] { ++fechou; });
    gtk_box_pack_start(GTK_BOX(caixa), w, TRUE, TRUE, 0);
    gtk_widget_show_all(janela);
    return w;
  }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  bool visivel(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* w = achar(raiz, nome);
    return w && gtk_widget_is_visible(w);
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  int fechou = 0;
};

TEST_F(Seletor, ListsTheConversationsProviderOpenAndTheOthersClosed) {
  Conversation c = abrir("a", "a1");
  GtkWidget* s = mostrar(c);
  EXPECT_EQ(std::string(gtk_widget_get_name(s)), "seletor-modelo-e-raciocinio");
  EXPECT_EQ(textoDe(achar(s, "seletor-modelo-resumo")), "a1 \u00B7 automático");
  GtkWidget* a = achar(s, "model-provider-a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(textoDe(achar(a, "model-provider-contagem")), "3 modelos");
  GtkWidget* a1 = achar(a, "modelo-a1");
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(textoDe(achar(a1, "modelo-descricao")), "Rápido");
  EXPECT_EQ(teste::todos(a1, [](GtkWidget* w) { return std::string("modelo-selo") == gtk_widget_get_name(w); }).size(), 1u);
  EXPECT_EQ(achar(a1, "marca-provedor-generico"), nullptr) << "marks are on the section heads only";
  EXPECT_NE(achar(a, "marca-provedor-generico"), nullptr);
  GtkWidget* a2 = achar(a, "modelo-a2");
  ASSERT_NE(a2, nullptr);
  EXPECT_NE(achar(a2, "modelo-selo-desligado"), nullptr);
  EXPECT_EQ(textoDe(achar(a2, "modelo-descricao")), "Em manutenção") << "the hint replaces the description";
  EXPECT_EQ(achar(achar(a, "modelo-a3"), "modelo-selo-desligado"), nullptr);
  ASSERT_NE(achar(s, "model-provider-b"), nullptr);
  EXPECT_EQ(achar(s, "modelo-b1"), nullptr) << "closed";

  clicar(achar(s, "model-provider-b"), "model-provider-cabeca");
  EXPECT_NE(achar(s, "modelo-b1"), nullptr);
}

TEST_F(Seletor, TheFilterHidesProvidersWithoutMatchesAndOpensTheRest) {
  abrir("a", "a1");
  GtkWidget* s = mostrar(std::nullopt);
  EXPECT_FALSE(visivel(s, "seletor-campo-busca"));
  clicar(s, "seletor-buscar-modelo");
  ASSERT_TRUE(visivel(s, "seletor-campo-busca"));
  gtk_entry_set_text(GTK_ENTRY(achar(s, "seletor-campo-busca")), "B1");
  EXPECT_EQ(achar(s, "model-provider-a"), nullptr);
  EXPECT_NE(achar(s, "modelo-b1"), nullptr) << "a filter opens every section with matches";
  clicar(s, "seletor-buscar-modelo");
  EXPECT_FALSE(visivel(s, "seletor-campo-busca"));
  EXPECT_NE(achar(s, "model-provider-a"), nullptr) << "closing the field clears the filter";
  EXPECT_EQ(achar(s, "modelo-b1"), nullptr);
}

TEST_F(Seletor, ChoosingAModelOfAnotherProviderUpdatesTheOpenConversationAndCloses) {
  base::rodar(modosDaConversa(*estado).setWebMode("on"));
  abrir("a", "a1");
  GtkWidget* s = mostrar(std::nullopt);
  clicar(s, "model-provider-cabeca"); // a toggles closed
  clicar(achar(s, "model-provider-b"), "model-provider-cabeca");
  clicar(s, "modelo-b1");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou == 1; }));
  EXPECT_EQ(nucleo(*estado).current->providerId, "b");
  EXPECT_EQ(nucleo(*estado).current->model, "b1");
  EXPECT_EQ(store->activeProviderId(), std::optional<std::string>("b"));
  EXPECT_EQ(provedoresEMotores(*estado).providers[1].model, "b1") << "the provider's default model";
  auto guardada = base::rodar(db->getConversation(nucleo(*estado).current->id()));
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->model, "b1");
}

TEST_F(Seletor, AnOfflineEngineIsNotChosenAndAModelMayTurnWebSearchOff) {
  Conversation c = abrir("a", "a1");
  nucleo(*estado).current->webMode = "on";
  base::rodar(db->upsertConversation(*nucleo(*estado).current));
  GtkWidget* s = mostrar(std::nullopt);
  clicar(s, "modelo-a2");
  teste::girar(50ms);
  EXPECT_EQ(fechou, 0);
  EXPECT_EQ(nucleo(*estado).current->model, "a1");

  clicar(s, "modelo-a3");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou == 1; }));
  EXPECT_EQ(nucleo(*estado).current->model, "a3");
  EXPECT_FALSE(motorDeTurnos(*estado).pesquisaLigadaEm()) << "desliga_web";
}

TEST_F(Seletor, AConversationByIdChangesOnlyThatConversation) {
  abrir("a", "a1");
  Conversation outra(NucleoDoEstado::newId(), sincronizacaoDaConta(*estado).contaDasConversas(), "a", "a1", "outra", 1,
                     1);
  base::rodar(db->upsertConversation(outra));
  GtkWidget* s = mostrar(std::nullopt, outra.id());
  ASSERT_TRUE(teste::esperarAte([&] { return achar(s, "modelo-a1") != nullptr; }));
  clicar(achar(s, "model-provider-b"), "model-provider-cabeca");
  clicar(s, "modelo-b1");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou == 1; }));
  auto guardada = base::rodar(db->getConversation(outra.id()));
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->providerId, "b");
  EXPECT_EQ(guardada->model, "b1");
  EXPECT_EQ(nucleo(*estado).current->model, "a1");
  EXPECT_FALSE(store->activeProviderId()) << "not the open conversation";
}

TEST_F(Seletor, PickingALevelCallsTheChoiceAndKeepsTheSheetOpen) {
  abrir("a", "a1");
  std::vector<std::string> escolhidos;
  AoEscolherNivel aoEscolher = [&](std::string nivel) -> base::Tarefa<void> {
    escolhidos.push_back(nivel);
    co_return;
  };
  GtkWidget* s = mostrar(std::nullopt, std::nullopt, aoEscolher);
  ASSERT_TRUE(visivel(s, "seletor-secao-raciocinio"));
  EXPECT_EQ(textoDe(achar(s, "nivel-de-esforco-selecionado")), "Automático");
  EXPECT_EQ(textoDe(achar(s, "seletor-modelo-atual")), "a1  \u203A");
  GtkWidget* restaurar = achar(s, "restaurar-esforco-padrao");
  EXPECT_FALSE(gtk_widget_get_sensitive(restaurar)) << "already the default";

  // Levels: auto, off, low, medium, high, xhigh, max.
  gtk_range_set_value(GTK_RANGE(achar(s, "controle-deslizante-de-esforco")), 4);
  ASSERT_EQ(escolhidos, (std::vector<std::string>{"high"}));
  EXPECT_EQ(textoDe(achar(s, "nivel-de-esforco-selecionado")), "Bastante");
  EXPECT_EQ(textoDe(achar(s, "seletor-modelo-resumo")), "a1 \u00B7 bastante");
  EXPECT_TRUE(gtk_widget_get_sensitive(restaurar));
  gtk_button_clicked(GTK_BUTTON(restaurar));
  EXPECT_EQ(escolhidos.back(), "auto");
  EXPECT_EQ(fechou, 0);
}

TEST_F(Seletor, WithoutAChoiceTheLevelIsStoredAsTheDefault) {
  abrir("a", "a1");
  GtkWidget* s = mostrar(std::nullopt);
  gtk_range_set_value(GTK_RANGE(achar(s, "controle-deslizante-de-esforco")), 2);
  ASSERT_TRUE(teste::esperarAte([&] { return nucleo(*estado).current->thinking == "low"; }));
  EXPECT_EQ(store->defaultThinking(), "low");
}

TEST_F(Seletor, NoCardInZuModeAndTheModelCountWithoutAModel) {
  Conversation c = abrir("a", "a1");
  c.zu = true;
  nucleo(*estado).current->zu = true;
  GtkWidget* s = mostrar(c);
  EXPECT_FALSE(visivel(s, "seletor-secao-raciocinio"));
  EXPECT_EQ(textoDe(achar(s, "seletor-modelo-resumo")), "a1");
  gtk_widget_destroy(s);

  nucleo(*estado).current.reset();
  s = mostrar(std::nullopt);
  EXPECT_EQ(textoDe(achar(s, "seletor-modelo-resumo")), "4 \u00B7 Modelos");
}

TEST_F(Seletor, ARefreshShowsItsFailureAndTheVisibleFilterCanBeBypassed) {
  provedoresEMotores(*estado).providers[0].modelosVisiveis = std::vector<std::string>{"a1"};
  abrir("a", "a1");
  GtkWidget* s = mostrar(std::nullopt);
  ASSERT_TRUE(teste::esperarAte([] { return seletor_modelo::tarefasEmAndamento() == 0; }, 10000ms));
  EXPECT_FALSE(visivel(s, "seletor-erro")) << "the quiet refresh on opening only logs";
  GtkWidget* a = achar(s, "model-provider-a");
  EXPECT_EQ(textoDe(achar(a, "model-provider-contagem")), "1/3 modelos");
  EXPECT_EQ(achar(a, "modelo-a2"), nullptr);
  EXPECT_EQ(textoDe(achar(a, "model-provider-mostrar-todos")), "Mostrar todos (3)");
  clicar(a, "model-provider-mostrar-todos");
  a = achar(s, "model-provider-a");
  EXPECT_NE(achar(a, "modelo-a2"), nullptr);
  EXPECT_EQ(textoDe(achar(a, "model-provider-mostrar-todos")), "Mostrar só os escolhidos");

  clicar(a, "model-provider-atualizar");
  EXPECT_NE(achar(s, "model-provider-carregando"), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(s, "model-provider-carregando") == nullptr; }, 10000ms));
  ASSERT_TRUE(visivel(s, "seletor-erro"));
  EXPECT_FALSE(textoDe(achar(s, "seletor-erro")).empty());
  EXPECT_EQ(fechou, 0);
}

TEST_F(Seletor, TheFooterOpensTheProviderSettingsAndTheNewProviderEditor) {
  GtkWidget* outra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  PilhaDePaginas pilha;
  gtk_container_add(GTK_CONTAINER(outra), pilha.widget());
  pilha.empilhar(gtk_label_new("chat"));
  gtk_widget_show_all(outra);
  Navegador::definirRaiz(&pilha);

  GtkWidget* s = mostrar(std::nullopt);
  clicar(s, "seletor-gerenciar-provedores");
  EXPECT_EQ(fechou, 1);
  ASSERT_NE(pilha.paginaAtual(), nullptr);
  EXPECT_EQ(std::string(gtk_widget_get_name(pilha.paginaAtual())), "pagina_ajustes");
  EXPECT_NE(achar(pilha.paginaAtual(), "cartao-provedor-a"), nullptr);
  gtk_widget_destroy(s);

  s = mostrar(std::nullopt);
  clicar(s, "seletor-adicionar-provedor");
  EXPECT_EQ(fechou, 2);
  GtkWidget* escolha = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next)
    if (std::string("escolha_de_provedor") == gtk_widget_get_name(GTK_WIDGET(l->data))) escolha = GTK_WIDGET(l->data);
  g_list_free(janelas);
  ASSERT_NE(escolha, nullptr);
  // A preset reached with a key (an official account's opens its own page).
  const auto& todos = presets::todos();
  const auto comChave = std::find_if(todos.begin(), todos.end(),
                                     [](const auto& p) { return p.access != ProviderAccess::contaOficial; });
  ASSERT_NE(comChave, todos.end());
  clicar(escolha, "preset-" + std::string(comChave->id));
  EXPECT_EQ(std::string(gtk_widget_get_name(pilha.paginaAtual())), "pagina_provedor_novo");
  EXPECT_EQ(textoDe(achar(pilha.paginaAtual(), "provedor-novo-titulo")), std::string(comChave->nome));

  Navegador::definirRaiz(nullptr);
  gtk_widget_destroy(outra);
}

TEST_F(Seletor, TheSheetOpensAsADropdownAndCompletesWhenItCloses) {
  abrir("a", "a1");
  GtkWidget* botao = gtk_button_new_with_label("modelo");
  gtk_box_pack_start(GTK_BOX(caixa), botao, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  bool terminou = false;
  auto tarefa = [&]() -> base::Tarefa<void> {
    auto abrir = showModelSheet(*estado, botao);
    co_await std::move(abrir);
    terminou = true;
  };
  base::disparar(tarefa(), "abrir o seletor");
  GtkWidget* seletor = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (seletor = achar(janela, "seletor-modelo-e-raciocinio")) != nullptr; }));
  EXPECT_FALSE(terminou);
  clicar(seletor, "seletor-fechar");
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "seletor-modelo-e-raciocinio") == nullptr; }));
}

TEST_F(Seletor, TheEngineNoticeShowsAndClosesPerConversation) {
  GtkWidget* semId = AvisoDoMotorDaConversa(*estado, std::nullopt);
  GtkWidget* aviso = AvisoDoMotorDaConversa(*estado, std::string("c1"));
  gtk_box_pack_start(GTK_BOX(caixa), semId, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), aviso, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  EXPECT_FALSE(gtk_widget_get_visible(aviso)) << "no notice, no gap";

  motorDeTurnos(*estado).avisosDoMotor["c1"] = "IA local desligada — continuando em Zerezi.";
  motorDeTurnos(*estado).avisosDoMotor["c2"] = "outro";
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(gtk_widget_get_visible(aviso));
  EXPECT_NE(achar(aviso, "aviso-do-motor-c1"), nullptr);
  EXPECT_EQ(textoDe(achar(aviso, "aviso-do-motor-texto")), "IA local desligada — continuando em Zerezi.");
  EXPECT_FALSE(gtk_widget_get_visible(semId));

  clicar(aviso, "aviso-do-motor-fechar");
  EXPECT_FALSE(gtk_widget_get_visible(aviso));
  EXPECT_FALSE(motorDeTurnos(*estado).avisoDoMotor(std::string("c1")));
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(std::string("c2")), std::optional<std::string>("outro"));
}

} // namespace
