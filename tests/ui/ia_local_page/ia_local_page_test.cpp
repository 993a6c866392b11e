// The local-AI page: its header and switch following the service, the strip
// of seven tabs, the overview and engine tab, the chart samples, repaints
// that coalesce and keep a kept section in place, the engine test against
// the stand-in engine, and the rail button that opens it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atk/atk.h>

#include <algorithm>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/provedores/ganchos_da_ia_local.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "tests/ia_local/computador_de_teste.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ia_local/vitrine.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/ia_local_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zerezi::t;

std::string nomeAcessivel(GtkWidget* w) {
  const char* n = atk_object_get_name(gtk_widget_get_accessible(w));
  return n ? n : "";
}

struct PaginaDaIaLocalTest : teste::JanelaDosAjustes {
  std::unique_ptr<zerezi::IaLocal> ia;
  fs::path pasta;

  void SetUp() override {
    JanelaDosAjustes::SetUp();
    zerezi::instalarPaginaDeIaLocal();
    pasta = fs::temp_directory_path() / ("ia-local-page-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta / "modelos");
    ia = std::make_unique<zerezi::IaLocal>();
    // No engine program to find.
    ia->fabricaDoAnalisador = &teste::computadorDeTeste;
    ia->fabricaDoMotor = [this] {
      zerezi::MotorLocal::Opcoes o;
      o.executavelForcado = (pasta / "sem-motor").string();
      return std::make_unique<zerezi::MotorLocal>(o);
    };
    // Only the models folder: nothing of the person's other tools.
    ia->pastasConhecidas = zerezi::PastasConhecidas{(pasta / "casa").string(), {}};
    base::rodar(ia->iniciar((pasta / "suporte").string()));
    ia->config().pastaDeModelos = (pasta / "modelos").string();
  }

  void TearDown() override {
    JanelaDosAjustes::TearDown();
    ia.reset();
    fs::remove_all(pasta);
  }

  // The page over the test's own service, in a window of its own.
  void abrirPagina(zerezi::AbaDaIaLocal aba = zerezi::AbaDaIaLocal::visao, bool carregar = true, int largura = 1200) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pagina = zerezi::IaLocalPage(*estado, false, ia.get(), aba, carregar);
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::girar(60ms);
  }
  // Where a picture of the page goes, when the run asks for one.
  void fotografar(const std::string& nome) { teste::fotografar(janela, "ZEREZI_FOTO_DA_IA_LOCAL", "shot-" + nome + ".png"); }

  bool ligada() { return gtk_switch_get_active(GTK_SWITCH(w("ia-local-ligar"))); }
  // The tab buttons as the strip lists them.
  std::vector<GtkWidget*> abas() {
    std::vector<GtkWidget*> v;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w("ia-local-abas")));
    for (GList* l = filhos; l; l = l->next) v.push_back(GTK_WIDGET(l->data));
    g_list_free(filhos);
    return v;
  }
  bool abaAtiva(zerezi::AbaDaIaLocal a) {
    GtkWidget* b = w(std::string("ia-local-aba-") + zerezi::nomeDe(a));
    return b && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
  }
  // Some label under `raiz` reads `texto`.
  static bool mostra(GtkWidget* raiz, const std::string& texto) {
    return !teste::todos(raiz, [&](GtkWidget* x) { return GTK_IS_LABEL(x) && teste::textoDe(x) == texto; }).empty();
  }
  void gguf(const std::string& nome, std::size_t bytes = 4096) {
    std::ofstream f(pasta / "modelos" / nome, std::ios::binary);
    f << "GGUF" << std::string(bytes - 4, '\0');
  }
};

TEST_F(PaginaDaIaLocalTest, AServiceNeverStartedShowsOffTheSevenTabsAndAnEmptyOverview) {
  abrirPagina();
  GtkWidget* chave = w("ia-local-ligar");
  ASSERT_TRUE(chave);
  EXPECT_FALSE(ligada());
  EXPECT_EQ(nomeAcessivel(chave), t("Ativar IA local"));
  EXPECT_TRUE(gtk_widget_get_can_focus(chave));
  EXPECT_EQ(teste::textoDe(w("ia-local-on-off")), "OFF");
  EXPECT_EQ(teste::textoDe(w("ia-local-estado")), t("Desligada"));
  EXPECT_TRUE(abaAtiva(zerezi::AbaDaIaLocal::visao));

  // The engine card: off, nothing to test, no restart, no hand-over.
  EXPECT_EQ(teste::textoDe(w("ia-local-motor-estado")), t("Desligada"));
  ASSERT_TRUE(visivel("ia-local-testar"));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("ia-local-testar")));
  EXPECT_FALSE(w("ia-local-usar-no-chat"));
  EXPECT_FALSE(w("ia-local-religar"));
  EXPECT_FALSE(w("ia-local-motor-erro"));
  EXPECT_TRUE(visivel("ia-local-grafico-aguardando"));
  EXPECT_FALSE(w("ia-local-grafico-curva"));
  EXPECT_TRUE(visivel("ia-local-analisar"));
  EXPECT_TRUE(visivel("ia-local-sem-downloads"));
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});
  fotografar("visao");

  // No active model: the empty card leads to the catalogue.
  clicar("ia-local-abrir-catalogo");
  EXPECT_TRUE(abaAtiva(zerezi::AbaDaIaLocal::catalogo));
  EXPECT_FALSE(w("ia-local-motor")) << "the overview's sections leave with it";
  clicar("ia-local-aba-motor");
  EXPECT_TRUE(visivel("ia-local-motor-aba"));
  EXPECT_EQ(teste::textoDe(w("ia-local-motor-modelo")), t("Nenhum modelo ainda. Escolha um no catálogo."));
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});
  fotografar("motor");
}

// Every tab can be the first; the strip lists the same seven in the same
// order, named, reachable by keyboard, one of them chosen.
TEST_F(PaginaDaIaLocalTest, EachInitialTabOpensFirstAndTheStripKeepsItsOrder) {
  for (const auto inicial : zerezi::kAbasDaIaLocal) {
    SCOPED_TRACE(zerezi::nomeDe(inicial));
    abrirPagina(inicial, false);
    const auto botoes = abas();
    ASSERT_EQ(botoes.size(), std::size(zerezi::kAbasDaIaLocal));
    for (std::size_t i = 0; i < botoes.size(); ++i) {
      const auto a = zerezi::kAbasDaIaLocal[i];
      EXPECT_EQ(gtk_widget_get_name(botoes[i]), std::string("ia-local-aba-") + zerezi::nomeDe(a));
      EXPECT_EQ(nomeAcessivel(botoes[i]), zerezi::rotuloDe(a));
      EXPECT_TRUE(gtk_widget_get_can_focus(botoes[i]));
      EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(botoes[i])), a == inicial);
      EXPECT_EQ(gtk_widget_get_allocated_height(botoes[i]), 44);
    }
    EXPECT_EQ(visivel("ia-local-servidor"), inicial == zerezi::AbaDaIaLocal::servidor);
    EXPECT_EQ(visivel("ia-local-motor"), inicial == zerezi::AbaDaIaLocal::visao);
    fechar();
  }
}

// Nothing is loaded nor analysed, yet what the service learns still shows.
TEST_F(PaginaDaIaLocalTest, WithoutLoadingThePageReadsNothingButFollowsTheService) {
  gguf("Alfa-3B-Q4_K_M.gguf");
  abrirPagina(zerezi::AbaDaIaLocal::visao, false);
  teste::girar(400ms);
  EXPECT_FALSE(ia->perfil());
  EXPECT_TRUE(ia->modelosNoPc().empty());
  EXPECT_TRUE(visivel("ia-local-pc-analisando"));
  EXPECT_FALSE(visivel("ia-local-aba-contador"));

  base::rodar(ia->atualizarModelosNoPc());
  ia->notifyListeners();
  teste::girar(60ms);
  EXPECT_TRUE(visivel("ia-local-aba-contador")) << "the Modelos tab counts the models found";
  base::rodar(ia->analisar());
  teste::girar(60ms);
  EXPECT_TRUE(visivel("ia-local-pc-ram"));
}

// Loading rescans and analyses; each analysis, even with the same result,
// is a new point of the memory chart.
TEST_F(PaginaDaIaLocalTest, LoadingReadsTheComputerAndEachAnalysisAddsAMemorySample) {
  gguf("Alfa-3B-Q4_K_M.gguf");
  abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ia-local-pc-ram") && visivel("ia-local-aba-contador"); }, 10000ms));
  EXPECT_EQ(ia->modelosNoPc().size(), 1u);
  EXPECT_EQ(teste::textoDe(w("ia-local-pc-cpu")), "Processador de Teste");
  EXPECT_EQ(teste::textoDe(w("ia-local-pc-ram")), t("Memória (RAM)") + std::string(": 8.0 / 16 GB livres"));
  EXPECT_EQ(teste::textoDe(w("ia-local-grafico-ram-titulo")), t("RAM do PC em uso (GB)") + std::string(" · 8.0"));
  EXPECT_TRUE(visivel("ia-local-grafico-ram-aguardando"));

  clicar("ia-local-analisar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ia-local-grafico-ram-curva"); }, 10000ms))
      << "a second analysis with the same figures is a second sample";
  EXPECT_FALSE(w("ia-local-grafico-ram-aguardando"));
  EXPECT_FALSE(w("ia-local-erro-do-painel"));
}

TEST_F(PaginaDaIaLocalTest, SamplesSkipARepeatedSpeedKeepTheNewestThirtyAndCountEachReading) {
  zerezi::EstadoDaPaginaIaLocal p(*estado, *ia);
  zerezi::registrarAmostra(p, 12.5, nullptr, nullptr);
  zerezi::registrarAmostra(p, 12.5, nullptr, nullptr);
  zerezi::registrarAmostra(p, std::nullopt, nullptr, nullptr);
  EXPECT_EQ(p.amostrasDeVelocidade, std::vector<double>{12.5});
  for (int i = 1; i <= 31; ++i) zerezi::registrarAmostra(p, i, nullptr, nullptr);
  ASSERT_EQ(p.amostrasDeVelocidade.size(), 30u);
  EXPECT_EQ(p.amostrasDeVelocidade.front(), 2);
  EXPECT_EQ(p.amostrasDeVelocidade.back(), 31);
  EXPECT_TRUE(p.amostrasDeRam.empty());

  zerezi::PerfilDoComputador pc;
  pc.ramTotal = 16LL << 30;
  pc.ramLivre = 6LL << 30;
  int a = 0, b = 0;
  zerezi::registrarAmostra(p, std::nullopt, &pc, &a);
  zerezi::registrarAmostra(p, std::nullopt, &pc, &a);
  EXPECT_EQ(p.amostrasDeRam, std::vector<double>{10}) << "one reading, one sample";
  zerezi::registrarAmostra(p, std::nullopt, &pc, &b);
  EXPECT_EQ(p.amostrasDeRam, (std::vector<double>{10, 10})) << "equal figures of a new reading";
  pc.ramLivre = 0;
  zerezi::registrarAmostra(p, std::nullopt, &pc, &a);
  EXPECT_EQ(p.amostrasDeRam.size(), 2u) << "free memory not measured is no figure";
  for (int i = 0; i < 40; ++i) {
    pc.ramLivre = (16LL << 30) - (static_cast<long long>(i) << 28);
    zerezi::registrarAmostra(p, std::nullopt, &pc, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(100 + i)));
  }
  ASSERT_EQ(p.amostrasDeRam.size(), 30u);
  EXPECT_DOUBLE_EQ(p.amostrasDeRam.back(), 39 / 4.0);
}

// No model to run: the service ends switched off and says why; the page
// shows it without a notice.
TEST_F(PaginaDaIaLocalTest, SwitchingOnWithNoModelEndsInAnErrorWithoutANotice) {
  abrirPagina();
  gtk_switch_set_active(GTK_SWITCH(w("ia-local-ligar")), TRUE);
  EXPECT_FALSE(gtk_widget_get_sensitive(w("ia-local-ligar"))) << "one change at a time";
  EXPECT_TRUE(visivel("ia-local-ocupado") || visivel("ia-local-carregando"));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(w("ia-local-ligar")); }, 10000ms));
  EXPECT_FALSE(visivel("ia-local-ocupado"));
  EXPECT_FALSE(ia->config().ativo);
  EXPECT_FALSE(ligada());
  EXPECT_EQ(teste::textoDe(w("ia-local-on-off")), "OFF");
  EXPECT_EQ(teste::textoDe(w("ia-local-estado")), t("Parada com erro"));
  ASSERT_FALSE(ia->motor().erro().empty());
  EXPECT_EQ(teste::textoDe(w("ia-local-motor-erro")), ia->motor().erro());
  EXPECT_EQ(teste::textoDe(w("ia-local-saude-erro")), ia->motor().erro());
  EXPECT_FALSE(w("ia-local-religar")) << "nothing to restart while switched off";
  EXPECT_FALSE(teste::mostraAviso(janela, t("IA local ligada. Escolha \"Zerezi Local\" no seletor de modelo.")));
}

TEST_F(PaginaDaIaLocalTest, ClosingThePageDuringASwitchLetsItFinishQuietly) {
  abrirPagina();
  gtk_switch_set_active(GTK_SWITCH(w("ia-local-ligar")), TRUE);
  fechar();
  ASSERT_TRUE(teste::esperarAte([&] { return !ia->config().ativo && !ia->motor().erro().empty(); }, 10000ms));
  teste::girar(100ms);
  // A page opened afterwards shows where the switch ended.
  abrirPagina(zerezi::AbaDaIaLocal::visao, false);
  EXPECT_EQ(teste::textoDe(w("ia-local-estado")), t("Parada com erro"));
}

// Notifications pile up into one rebuild at idle; a section a tab hands
// again stays where it is, so a field keeps its focus and text.
TEST_F(PaginaDaIaLocalTest, RepaintsCoalesceAndKeepAKeptSectionInPlace) {
  abrirPagina(zerezi::AbaDaIaLocal::visao, false);
  GtkWidget* antes = w("ia-local-motor");
  ASSERT_TRUE(antes);
  g_object_add_weak_pointer(G_OBJECT(antes), reinterpret_cast<gpointer*>(&antes));
  // The engine card shows the context size: a new one rebuilds it.
  ia->config().contexto = 12288;
  for (int i = 0; i < 50; ++i) ia->notifyListeners();
  EXPECT_TRUE(antes) << "nothing is rebuilt inside the notification";
  teste::girar(60ms);
  EXPECT_FALSE(antes) << "the old sections are gone";
  GtkWidget* depois = w("ia-local-motor");
  ASSERT_TRUE(depois);
  EXPECT_TRUE(mostra(depois, "12288 tokens"));
  teste::girar(60ms);
  EXPECT_EQ(w("ia-local-motor"), depois) << "no rebuild left pending";

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* campo = gtk_entry_new();
  GtkWidget* velho = gtk_label_new("velho");
  g_object_ref_sink(campo); // kept by its owner across repaints
  GtkWidget* janela2 = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(janela2), coluna);
  zerezi::reconciliarSecoes(coluna, {velho, campo});
  gtk_widget_show_all(janela2);
  teste::girar(30ms);
  gtk_widget_grab_focus(campo);
  ASSERT_TRUE(gtk_widget_is_focus(campo));
  gtk_entry_set_text(GTK_ENTRY(campo), "qwen");
  gtk_editable_set_position(GTK_EDITABLE(campo), 2);
  g_object_add_weak_pointer(G_OBJECT(velho), reinterpret_cast<gpointer*>(&velho));
  GtkWidget* novo = gtk_label_new("novo");
  zerezi::reconciliarSecoes(coluna, {novo, campo});
  EXPECT_FALSE(velho);
  EXPECT_EQ(gtk_widget_get_parent(campo), coluna);
  EXPECT_TRUE(gtk_widget_is_focus(campo));
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(campo)), 2);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "qwen");
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(coluna));
  ASSERT_EQ(g_list_length(filhos), 2u);
  EXPECT_EQ(filhos->data, novo);
  EXPECT_EQ(filhos->next->data, campo);
  g_list_free(filhos);
  // Another tab without it: the field leaves the column but lives on for its owner.
  zerezi::reconciliarSecoes(coluna, {});
  EXPECT_FALSE(gtk_widget_get_parent(campo));
  gtk_widget_destroy(janela2);
  g_object_unref(campo);
}

TEST_F(PaginaDaIaLocalTest, TheGridTakesThreeTwoOrOneColumnsByItsWidth) {
  const struct {
    int largura;
    int colunas;
  } casos[] = {{1300, 3}, {900, 2}, {600, 1}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.largura);
    GtkWidget* j = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    std::vector<GtkWidget*> cartoes;
    for (int i = 0; i < 8; ++i) cartoes.push_back(gtk_label_new(std::to_string(i).c_str()));
    GtkWidget* grade = zerezi::GradeLocal(cartoes);
    gtk_widget_set_size_request(grade, c.largura, -1);
    gtk_container_add(GTK_CONTAINER(j), grade);
    gtk_widget_show_all(j);
    teste::girar(100ms);
    GtkAllocation a0, a1;
    gtk_widget_get_allocation(cartoes[0], &a0);
    gtk_widget_get_allocation(cartoes[1], &a1);
    const int esperada = (c.largura - 12 * (c.colunas - 1)) / c.colunas;
    EXPECT_NEAR(a0.width, esperada, 1);
    if (c.colunas > 1) {
      EXPECT_EQ(a1.y, a0.y);
      EXPECT_EQ(a1.x, a0.x + a0.width + 12);
      GtkAllocation an;
      gtk_widget_get_allocation(cartoes[static_cast<std::size_t>(c.colunas)], &an);
      EXPECT_EQ(an.x, a0.x) << "the next row starts at the left";
      EXPECT_GE(an.y, a0.y + a0.height + 12);
    } else {
      EXPECT_GE(a1.y, a0.y + a0.height + 12);
    }
    gtk_widget_destroy(j);
  }
}

// A download's progress repaints the overview four times a second: every card
// stays, the downloads card moves its bar in place, and a change a card shows
// (the engine's state) builds that card again.
TEST_F(PaginaDaIaLocalTest, ProgressKeepsTheOverviewCardsAndTheEngineStateRebuildsItsCards) {
  auto d = std::make_shared<zerezi::Download>();
  d->modelo.id = "grande";
  d->modelo.nome = "Modelo grande";
  d->modelo.repo = "dono/grande";
  d->modelo.arquivos.push_back({"grande-Q4_K_M.gguf", std::int64_t{4} << 30, {}});
  d->pasta = (pasta / "modelos" / "dono").string();
  d->estado = zerezi::EstadoDoDownload::baixando;
  d->baixados = std::int64_t{1} << 30;
  ia->baixador().downloads.push_back(d);
  // Never the real hub.
  ia->baixador().endereco = [](const std::string&, const std::string& nome) { return "http://127.0.0.1:9/" + nome; };
  abrirPagina(zerezi::AbaDaIaLocal::visao, false);
  const char* nomes[] = {"ia-local-modelo-ativo", "ia-local-motor",  "ia-local-computador",     "ia-local-uso",
                         "ia-local-saude",        "ia-local-atualizacoes", "ia-local-quem-pode-usar", "ia-local-downloads",
                         "ia-local-sugestao"};
  std::vector<GtkWidget*> antes;
  for (const char* n : nomes) {
    antes.push_back(w(n));
    ASSERT_TRUE(antes.back()) << n;
  }
  for (int i = 0; i < 3; ++i) {
    d->baixados += std::int64_t{1} << 29;
    ia->baixador().notifyListeners();
    teste::girar(30ms);
  }
  for (std::size_t i = 0; i < antes.size(); ++i) EXPECT_EQ(w(nomes[i]), antes[i]) << nomes[i] << " is kept";
  EXPECT_EQ(teste::textoDe(w("ia-local-download-numeros-grande")), "2.5 / 4.0 GB");
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(w("ia-local-download-barra-grande"))), 0.625);

  // Switching on with no model ends in an error: the cards that show the state follow it.
  GtkWidget* motor = antes[1];
  GtkWidget* saude = antes[4];
  GtkWidget* quem = antes[6];
  g_object_add_weak_pointer(G_OBJECT(motor), reinterpret_cast<gpointer*>(&motor));
  g_object_add_weak_pointer(G_OBJECT(saude), reinterpret_cast<gpointer*>(&saude));
  g_object_add_weak_pointer(G_OBJECT(quem), reinterpret_cast<gpointer*>(&quem));
  gtk_switch_set_active(GTK_SWITCH(w("ia-local-ligar")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(w("ia-local-ligar")); }, 10000ms));
  ASSERT_FALSE(ia->motor().erro().empty());
  teste::girar(60ms);
  EXPECT_FALSE(motor) << "the engine card is built again";
  EXPECT_FALSE(saude) << "the health card shows the engine's error";
  EXPECT_FALSE(quem) << "who may use it shows the state";
  const std::string estadoAgora = zerezi::rotuloDoEstado(zerezi::estadoVisivel(*ia));
  EXPECT_EQ(teste::textoDe(w("ia-local-motor-estado")), estadoAgora);
  EXPECT_TRUE(mostra(w("ia-local-quem-pode-usar"), zerezi::preencher(zerezi::t("Este PC: {estado}"), {{"estado", estadoAgora}})));
  EXPECT_EQ(teste::textoDe(w("ia-local-download-numeros-grande")), "2.5 / 4.0 GB");
  for (GtkWidget** x : {&motor, &saude, &quem})
    if (*x) g_object_remove_weak_pointer(G_OBJECT(*x), reinterpret_cast<gpointer*>(x));
  ia->baixador().downloads.clear();
}

TEST(VelocidadeLegivel, OneDecimalBelowTenNoneFromTenWithAPointInEveryLanguage) {
  const struct {
    double v;
    const char* esperado;
  } casos[] = {{4.24, "4.2"}, {12.6, "13"}, {10, "10"}, {9.96, "10.0"}, {0, "0.0"}, {42.5, "43"}};
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::velocidadeLegivel(c.v), std::string(c.esperado) + " tokens/s") << c.v;
}

// The person's whole way: the switch starts the engine on the model found,
// a conversation on "Zerezi Local" gets its streamed answer, and switching
// off leaves no engine process.
TEST_F(PaginaDaIaLocalTest, TheSwitchStartsTheEngineAConversationAnswersAndOffLeavesNoProcess) {
  const fs::path modelo = pasta / "modelos" / "Pequeno-Q4_K_M.gguf";
  gguf("Pequeno-Q4_K_M.gguf");
  const fs::path pedidos = pasta / "pedidos.txt";
  fakes::escreverRoteiroDoLlama(modelo.string(), R"({"carga_ms": 300, "resposta": "Resposta local em partes.", "gravar_pedidos": ")" +
                                                     pedidos.string() + R"("})");
  ia = std::make_unique<zerezi::IaLocal>();
  ia->fabricaDoAnalisador = &teste::computadorDeTeste;
  ia->fabricaDoMotor = [] {
    zerezi::MotorLocal::Opcoes o;
    o.executavelForcado = fakes::caminhoDoLlamaServer();
    o.passoDaCarga = 50ms;
    o.esperaDoTerm = 2s;
    return std::make_unique<zerezi::MotorLocal>(o);
  };
  ia->pastasConhecidas = zerezi::PastasConhecidas{(pasta / "casa").string(), {}};
  ia->ganchos = zerezi::ganchosDaIaLocal(*estado);
  zerezi::MotorDeTurnos::provedoresQueSaemDoAr().insert(zerezi::IaLocal::kProvedor);
  zerezi::MotorDeTurnos::desvioDoMotor() = [this](zerezi::ProviderProfile p, std::string m) {
    return ia->_desvioNaGeracao(std::move(p), std::move(m));
  };
  struct Limpar {
    ~Limpar() {
      zerezi::MotorDeTurnos::desvioDoMotor() = nullptr;
      zerezi::MotorDeTurnos::provedoresQueSaemDoAr().erase(zerezi::IaLocal::kProvedor);
    }
  } limpar;
  base::rodar(ia->iniciar((pasta / "suporte").string()));
  ia->config().pastaDeModelos = (pasta / "modelos").string();
  abrirPagina();

  gtk_switch_set_active(GTK_SWITCH(w("ia-local-ligar")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(w("ia-local-estado")).rfind(t("Ligada"), 0) == 0; }, 20000ms))
      << teste::textoDe(w("ia-local-estado")) << " " << ia->motor().erro();
  EXPECT_TRUE(ligada());
  const auto& provedores = provedoresEMotores(*estado).providers;
  const auto local = std::find_if(provedores.begin(), provedores.end(),
                                  [](const zerezi::ProviderProfile& p) { return p.id() == zerezi::IaLocal::kProvedor; });
  ASSERT_NE(local, provedores.end());
  EXPECT_EQ(local->name, "Zerezi Local");
  EXPECT_EQ(local->model, "pequeno-q4_k_m");

  auto c = gravarConversa("Local", 1000);
  c.providerId = zerezi::IaLocal::kProvedor;
  c.model = local->model;
  base::rodar(db->upsertConversation(c));
  base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "Oi"));
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        const auto ms = base::rodar(db->listMessages(c.id()));
        return ms.size() == 2 && ms.back().status != "streaming";
      },
      20000ms));
  const auto ms = base::rodar(db->listMessages(c.id()));
  EXPECT_EQ(ms.back().status, "completed") << ms.back().error.value_or("");
  EXPECT_EQ(ms.back().text(), "Resposta local em partes.");

  // The engine's speed line reaches the page.
  ASSERT_TRUE(teste::esperarAte([&] { return ia->motor().tokensPorSegundo().has_value(); }, 5000ms));
  const std::string programa = fs::weakly_canonical(fakes::caminhoDoLlamaServer()).string();
  // Engines of this process: other test programs may run their own.
  const auto engines = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
      std::error_code erro;
      if (fs::read_symlink(e.path() / "exe", erro).string() != programa) continue;
      std::ifstream stat(e.path() / "stat");
      std::string linha;
      std::getline(stat, linha);
      const auto fim = linha.rfind(')');
      if (fim == std::string::npos) continue;
      std::istringstream resto(linha.substr(fim + 2));
      std::string estadoDoProcesso;
      long pai = 0;
      resto >> estadoDoProcesso >> pai;
      if (pai == ::getpid()) ++n;
    }
    return n;
  };
  EXPECT_GE(engines(), 1);

  // The engine tab's test: one short completion with the engine's key (the
  // stand-in refuses any other), reported as a notice.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w("ia-local-aba-motor")), TRUE);
  teste::girar(60ms);
  {
    const auto rotulos = teste::todos(w("ia-local-backend"), [](GtkWidget* x) { return GTK_IS_LABEL(x); });
    ASSERT_EQ(rotulos.size(), 1u);
    EXPECT_EQ(teste::textoDe(rotulos[0]), "CPU") << "no layers on a graphics card";
  }
  ASSERT_TRUE(visivel("ia-local-testar"));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("ia-local-testar")));
  clicar("ia-local-testar");
  EXPECT_TRUE(teste::textoDe(w("ia-local-testar")) == t("Testando…") ||
              teste::mostraAviso(janela, t("Teste concluído. A velocidade vem do registro do motor.")));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return teste::mostraAviso(janela, t("Teste concluído. A velocidade vem do registro do motor.")); }, 10000ms));
  teste::girar(60ms);
  EXPECT_EQ(teste::textoDe(w("ia-local-testar")), t("Testar"));
  {
    std::ifstream f(pedidos);
    std::stringstream tudo;
    tudo << f.rdbuf();
    EXPECT_NE(tudo.str().find("POST /v1/chat/completions"), std::string::npos) << tudo.str();
  }
  fotografar("motor-ligado");

  // Handed to the conversation from the overview.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w("ia-local-aba-visao")), TRUE);
  teste::girar(60ms);
  ASSERT_TRUE(visivel("ia-local-usar-no-chat"));
  clicar("ia-local-usar-no-chat");
  ASSERT_TRUE(teste::esperarAte(
      [&] { return teste::mostraAviso(janela, t("Pronto: as próximas mensagens desta conversa vão para a IA local.")); },
      5000ms));

  gtk_switch_set_active(GTK_SWITCH(w("ia-local-ligar")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(w("ia-local-estado")).rfind(t("Desligada"), 0) == 0; }, 20000ms));
  EXPECT_FALSE(ia->config().ativo);
  EXPECT_EQ(std::count_if(provedores.begin(), provedores.end(),
                          [](const zerezi::ProviderProfile& p) { return p.id() == zerezi::IaLocal::kProvedor; }),
            0);
  ASSERT_TRUE(teste::esperarAte([&] { return engines() == 0; }, 5000ms)) << "no engine left in /proc";
  EXPECT_TRUE(teste::esperarAte(
      [&] { return teste::mostraAviso(janela, t("IA local desligada. Nenhum processo ficou rodando.")); }, 5000ms));
}

// Reached as the person does: the rail of the settings page.
struct IaLocalPeloTrilho : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    zerezi::instalarPaginaDeIaLocal();
  }
};

TEST_F(IaLocalPeloTrilho, TheRailHasANamedFocusableButtonThatOpensThePage) {
  abrir("conta", 1300);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("trilho-iaLocal"); }));
  GtkWidget* b = w("trilho-iaLocal");
  EXPECT_TRUE(gtk_widget_get_can_focus(b));
  EXPECT_EQ(nomeAcessivel(b), t("IA local"));
  clicar("trilho-iaLocal");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("pagina-ia-local"); }));
  EXPECT_TRUE(visivel("ia-local-ligar"));
}

} // namespace
