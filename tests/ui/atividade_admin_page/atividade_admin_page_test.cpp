// The live activity page on screen against the fake account service: names
// masked in every view until the staff member or the service says
// otherwise, the filter and order menus, the rankings, the period, quiet
// refreshes that fail without a trace, the refresh stopping when the page is
// hidden or closed, and the service's refusal of a key that is not staff.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atividade_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/atividade_admin_page/atividade_admin_page.hpp"

namespace teste_atividade_admin_page {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";

constexpr const char* kSnapshot = R"({
    "atualizado_em": 1767225600,
    "resumo": {"usuarios_online": 3, "visitantes_online": 2, "aparelhos_online": 4, "tokens_hoje": 1234567},
    "data": [
      {"nome":"Ana Souza","email":"ana@exemplo.com","categoria":"real","plano":"Zerezi Pro","tokens_hoje":500,
       "tokens_periodo":9000,"segundos_online":3725,"aparelhos_online":2,"chamadas_periodo":12,"vista_em":0,
       "ambientes":[{"plataforma":"Linux","versao":"2.4.1"},{"plataforma":"","versao":"2.1","quantidade":3}],
       "linguagens":[{"linguagem":"Rust","arquivos":1200}]},
      {"nome":"Bruno Lima","email":"bruno@exemplo.com","categoria":"visitante","plano":"Grátis","tokens_hoje":900,
       "tokens_periodo":100,"segundos_online":45,"aparelhos_online":1,
       "ambientes":[{"plataforma":"linux"}],"linguagens":[{"linguagem":"Python","arquivos":3}]},
      {"nome":"Carla Dias","email":"carla@exemplo.com","categoria":"equipe","plano":"admin","tokens_hoje":10,
       "tokens_periodo":5000,"segundos_online":125,"aparelhos_online":1,
       "ambientes":[{"plataforma":"Windows"}],"linguagens":[]}
    ],
    "modelos": [],
    "linguagens": [{"linguagem":"Rust","usuarios":4,"arquivos":1200}]
  })";

json snapshot(bool mascarar) {
  json d = json::parse(kSnapshot);
  d["visor"] = {{"mascarar_padrao", mascarar}};
  return d;
}

class AtividadeAdmin : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    zerezi::atividade::definirIntervaloDaAtualizacao(60'000);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 900);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
    entrarComo("ana", "Ana", "ana@exemplo.com");
  }

  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::esvaziar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    zerezi::atividade::definirIntervaloDaAtualizacao(10'000);
    teste::EstadoTeste::TearDown();
  }

  void abrir(const std::string& chave = kEquipe) {
    adicionarProvedorDaConta(servico.endereco(), chave);
    pagina = zerezi::AtividadeAdminPage(*estado);
    gtk_box_pack_start(GTK_BOX(caixa), pagina, TRUE, TRUE, 0);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(carregou());
  }
  bool carregou() {
    return teste::esperarAte([&] {
      return !gtk_widget_get_visible(w("atividade-carregando")) && gtk_widget_get_sensitive(w("atividade-atualizar"));
    });
  }

  GtkWidget* w(const std::string& nome) const { return pagina ? teste::achar(pagina, nome) : nullptr; }
  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }
  std::string tag(const std::string& nome) const { return teste::textoDe(teste::achar(w(nome), "admin-status-tag-texto")); }
  GtkWidget* cartao(int i) const {
    GtkWidget* c = w("atividade-conta-" + std::to_string(i));
    return c && gtk_widget_get_visible(c) ? c : nullptr;
  }
  std::string nomeNo(int i) const {
    GtkWidget* c = cartao(i);
    return c ? teste::textoDe(teste::achar(c, "atividade-nome")) : "";
  }
  // The names of the cards shown, in order.
  std::vector<std::string> nomes() const {
    std::vector<std::string> r;
    for (int i = 0; cartao(i); ++i) r.push_back(nomeNo(i));
    return r;
  }
  bool mostra(const std::vector<std::string>& esperado) {
    return teste::esperarAte([&] { return nomes() == esperado; });
  }

  // Chooses the entry `i` of the menu behind the button `botao`.
  void escolher(const std::string& botao, int i) {
    GtkWidget* b = w(botao);
    ASSERT_NE(b, nullptr) << botao;
    GtkMenu* menu = gtk_menu_button_get_popup(GTK_MENU_BUTTON(b));
    ASSERT_NE(menu, nullptr);
    GtkWidget* item = teste::achar(GTK_WIDGET(menu), botao + "-opcao-" + std::to_string(i));
    ASSERT_NE(item, nullptr) << botao << " " << i;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
  }
  std::vector<std::string> itensDoMenu(const std::string& botao) {
    std::vector<std::string> r;
    GtkMenu* menu = gtk_menu_button_get_popup(GTK_MENU_BUTTON(w(botao)));
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* f = filhos; f; f = f->next) r.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(f->data)));
    g_list_free(filhos);
    return r;
  }

  // Every text the page would show, say or hand over: labels, tooltips and
  // accessible names, of shown widgets.
  std::string tudoQueSeLe() const {
    std::string r;
    for (GtkWidget* x : teste::todos(pagina, [](GtkWidget* x) { return gtk_widget_is_visible(x); })) {
      if (GTK_IS_LABEL(x)) r += std::string(gtk_label_get_text(GTK_LABEL(x))) + "\n";
      if (gchar* d = gtk_widget_get_tooltip_text(x)) {
        r += std::string(d) + "\n";
        g_free(d);
      }
      if (const char* n = atk_object_get_name(gtk_widget_get_accessible(x))) r += std::string(n) + "\n";
    }
    return r;
  }

  fakes::ServicoDeConta servico;
  fakes::AtividadeAdminNaConta atividade{servico, {kEquipe}};
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  GtkWidget* pagina = nullptr;
};

TEST_F(AtividadeAdmin, NamesStayMaskedInEveryViewUntilShownByHand) {
  atividade.snapshot(snapshot(true));
  abrir();
  ASSERT_TRUE(mostra({"Conta protegida 1", "Conta protegida 2", "Conta protegida 3"}));
  // Open every card, so that its details are drawn too.
  for (int i = 0; cartao(i); ++i)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(cartao(i), "atividade-conta-cabeca")), TRUE);
  teste::esvaziar();
  const std::string lido = tudoQueSeLe();
  for (const char* segredo : {"Ana", "Bruno", "Carla", "@exemplo.com", "AS", "BL"})
    EXPECT_EQ(lido.find(segredo), std::string::npos) << segredo << " is shown while masked";
  EXPECT_NE(lido.find("Visitante (sem conta)"), std::string::npos) << "the category tags stay\n" << lido;
  EXPECT_EQ(tag("atividade-barra-privacidade"), "Protegido");
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("atividade-privacidade"))), "Mostrar nomes");

  gtk_button_clicked(GTK_BUTTON(w("atividade-privacidade")));
  ASSERT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));
  EXPECT_EQ(teste::textoDe(teste::achar(cartao(0), "atividade-email")), "bruno@exemplo.com");
  EXPECT_EQ(teste::textoDe(teste::achar(cartao(0), "atividade-iniciais")), "BL");
  EXPECT_EQ(tag("atividade-barra-privacidade"), "Nomes visíveis");
  // The service's default no longer overrides the hand's choice.
  atividade.snapshot(snapshot(true));
  const int antes = atividade.pedidos();
  zerezi::atividade::atualizarEmSilencio(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() > antes; }));
  teste::esvaziar();
  EXPECT_EQ(nomes(), (std::vector<std::string>{"Bruno Lima", "Ana Souza", "Carla Dias"}));
  // The bar masks again.
  gtk_button_clicked(GTK_BUTTON(w("atividade-barra-privacidade")));
  ASSERT_TRUE(mostra({"Conta protegida 1", "Conta protegida 2", "Conta protegida 3"}));
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
}

TEST_F(AtividadeAdmin, TheServiceUnmasksOnlyWhenItSaysSo) {
  atividade.snapshot(snapshot(false));
  atividade.atrasar(300ms);
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  pagina = zerezi::AtividadeAdminPage(*estado);
  gtk_box_pack_start(GTK_BOX(caixa), pagina, TRUE, TRUE, 0);
  gtk_widget_show_all(janela);
  EXPECT_EQ(tag("atividade-barra-privacidade"), "Protegido") << "masked before any answer";
  ASSERT_TRUE(carregou());
  ASSERT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));
  // A snapshot without a preference leaves the masking as it is.
  json sem = snapshot(false);
  sem.erase("visor");
  atividade.snapshot(sem);
  atividade.atrasar(0ms);
  const int antes = atividade.pedidos();
  zerezi::atividade::atualizarEmSilencio(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() > antes; }));
  teste::esvaziar();
  EXPECT_EQ(nomeNo(0), "Bruno Lima");
}

TEST_F(AtividadeAdmin, CardsMetricsAndRankingsShowTheSnapshot) {
  json d = snapshot(false);
  for (int i = 0; i < 25; ++i)
    d["modelos"].push_back({{"nome", "Modelo " + std::to_string(i + 1)}, {"modelo", "gpt-" + std::to_string(i)},
                            {"total", 1000 - i}, {"chamadas", 3}, {"usuarios", 2}});
  atividade.snapshot(d);
  abrir();
  ASSERT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));
  EXPECT_EQ(teste::textoDe(teste::achar(w("admin-metric-0"), "admin-metric-valor")), "3");
  EXPECT_NE(tudoQueSeLe().find("+ 2 visitantes sem conta"), std::string::npos);
  EXPECT_EQ(teste::textoDe(teste::achar(w("admin-metric-2"), "admin-metric-valor")), "1.234.567");
  EXPECT_EQ(tag("atividade-contagem"), "3 resultados");
  // Wide: the column titles stand over the cards, which show their columns.
  EXPECT_TRUE(gtk_widget_is_visible(w("atividade-cabecalho")));
  EXPECT_EQ(teste::textoDe(teste::achar(cartao(1), "atividade-tempo")), "1h 2min");
  EXPECT_EQ(teste::textoDe(teste::achar(cartao(1), "atividade-tokens-periodo")), "9.000");
  EXPECT_EQ(teste::textoDe(teste::achar(teste::achar(cartao(1), "atividade-plano"), "admin-status-tag-texto")),
            "Zerezi Pro");
  // The details: calls, the last signal, each installation, the languages.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(cartao(1), "atividade-conta-cabeca")), TRUE);
  teste::esvaziar();
  std::vector<std::string> tags;
  for (GtkWidget* t : teste::todos(teste::achar(cartao(1), "atividade-detalhe-tags"),
                                   [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "admin-status-tag-texto") == 0; }))
    tags.push_back(teste::textoDe(t));
  EXPECT_EQ(tags, (std::vector<std::string>{"12 chamadas no período", "Último sinal —", "Linux · v2.4.1",
                                            "Plataforma não informada · v2.1 · ×3", "Rust · 1.200"}));

  // The model ranking: 5 rows, then 15 more behind the closed section.
  GtkWidget* modelos = w("atividade-ranking-modelos");
  ASSERT_NE(modelos, nullptr);
  GtkWidget* completo = teste::achar(modelos, "ranking-completo");
  ASSERT_NE(completo, nullptr);
  EXPECT_FALSE(gtk_expander_get_expanded(GTK_EXPANDER(completo)));
  EXPECT_EQ(teste::textoDe(teste::achar(completo, "ranking-completo-titulo")), "Ver ranking completo · 25");
  auto linhas = [](GtkWidget* raiz) {
    return teste::todos(raiz, [](GtkWidget* x) { return g_str_has_prefix(gtk_widget_get_name(x), "ranking-linha-"); })
        .size();
  };
  EXPECT_EQ(linhas(modelos), 20u);
  EXPECT_EQ(linhas(gtk_bin_get_child(GTK_BIN(completo))), 15u);
  EXPECT_NE(teste::achar(modelos, "ranking-linha-20"), nullptr);
  EXPECT_EQ(teste::achar(modelos, "ranking-linha-21"), nullptr);
  // Podium positions in the primary colour, the rest muted.
  auto podio = [&](int pos) {
    GtkWidget* p = teste::achar(teste::achar(modelos, "ranking-linha-" + std::to_string(pos)), "ranking-posicao");
    return gtk_style_context_has_class(gtk_widget_get_style_context(p), "podio");
  };
  EXPECT_TRUE(podio(3));
  EXPECT_FALSE(podio(4));
  // An open section stays open across a quiet refresh.
  gtk_expander_set_expanded(GTK_EXPANDER(completo), TRUE);
  d["modelos"][0]["total"] = 5000;
  atividade.snapshot(d);
  const int antes = atividade.pedidos();
  zerezi::atividade::atualizarEmSilencio(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() > antes; }));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* v = teste::achar(teste::achar(w("atividade-ranking-modelos"), "ranking-linha-1"), "ranking-valor");
    return teste::textoDe(v) == "5.000";
  }));
  EXPECT_TRUE(gtk_expander_get_expanded(GTK_EXPANDER(teste::achar(w("atividade-ranking-modelos"), "ranking-completo"))));
  // The languages' ranking has one row and no section.
  EXPECT_EQ(linhas(w("atividade-ranking-linguagens")), 1u);
  EXPECT_EQ(teste::achar(w("atividade-ranking-linguagens"), "ranking-completo"), nullptr);
  teste::fotografar(janela, "ZEREZI_FOTOS", "atividade.png");

  // Narrow: no column titles, the time and tokens as tags.
  gtk_window_resize(GTK_WINDOW(janela), 700, 900);
  ASSERT_TRUE(teste::esperarAte([&] { return !gtk_widget_is_visible(w("atividade-cabecalho")); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    return cartao(0) && tag("atividade-conta-0") != "" &&
           teste::textoDe(teste::achar(teste::achar(cartao(0), "atividade-tokens-hoje"), "admin-status-tag-texto")) ==
               "900 tokens hoje";
  }));
  teste::fotografar(janela, "ZEREZI_FOTOS", "atividade-estreita.png");
}

TEST_F(AtividadeAdmin, FiltersAndOrderOnlyRedrawAndClearTogether) {
  atividade.snapshot(snapshot(false));
  abrir();
  ASSERT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));
  EXPECT_EQ(itensDoMenu("filtro-plataforma"),
            (std::vector<std::string>{"Todas as plataformas", "Linux", "Windows", "linux"}));
  EXPECT_EQ(itensDoMenu("filtro-plano"), (std::vector<std::string>{"Todos os planos", "Grátis", "Zerezi Pro", "admin"}));
  EXPECT_EQ(itensDoMenu("filtro-ordem"),
            (std::vector<std::string>{"Tokens hoje", "Tokens no período", "Tempo online", "Aparelhos"}));
  EXPECT_EQ(w("atividade-limpar-filtros"), nullptr);
  EXPECT_EQ(texto("filtro-plataforma-texto"), "Plataforma");

  escolher("filtro-plataforma", 3); // "linux", not "Linux"
  ASSERT_TRUE(mostra({"Bruno Lima"}));
  EXPECT_EQ(texto("filtro-plataforma-texto"), "linux");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(w("filtro-plataforma")), "ativo"));
  EXPECT_EQ(tag("atividade-contagem"), "1 de 3");
  escolher("filtro-plataforma", 0);
  ASSERT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));

  escolher("filtro-ordem", 1);
  ASSERT_TRUE(mostra({"Ana Souza", "Carla Dias", "Bruno Lima"}));
  EXPECT_EQ(texto("filtro-ordem-texto"), "Ordenar: Tokens no período");

  escolher("filtro-plano", 2);
  gtk_entry_set_text(GTK_ENTRY(w("atividade-busca")), "  RUST ");
  ASSERT_TRUE(mostra({"Ana Souza"}));
  gtk_entry_set_text(GTK_ENTRY(w("atividade-busca")), "ninguém assim");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(w("atividade-vazio")); }));
  EXPECT_NE(tudoQueSeLe().find("Nenhuma pessoa corresponde aos filtros."), std::string::npos);
  EXPECT_EQ(tag("atividade-contagem"), "0 de 3");
  EXPECT_FALSE(gtk_widget_is_visible(w("atividade-cabecalho")));

  ASSERT_NE(w("atividade-limpar-filtros"), nullptr);
  gtk_button_clicked(GTK_BUTTON(w("atividade-limpar-filtros")));
  ASSERT_TRUE(mostra({"Ana Souza", "Carla Dias", "Bruno Lima"})) << "the order stays";
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(w("atividade-busca"))), std::string());
  EXPECT_EQ(texto("filtro-plano-texto"), "Plano");
  EXPECT_TRUE(teste::esperarAte([&] { return w("atividade-limpar-filtros") == nullptr; }));
  EXPECT_EQ(atividade.pedidos(), 1) << "filters never ask the service";
}

TEST_F(AtividadeAdmin, EveryControlReadsATranslatedNameInEnglish) {
  teste::NoIdioma ingles("en");
  atividade.snapshot(snapshot(false));
  abrir();
  ASSERT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));
  escolher("filtro-linguagem", 1);
  ASSERT_TRUE(teste::esperarAte([&] { return w("atividade-limpar-filtros") != nullptr; }));
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("atividade-privacidade"))), "Hide names");
  EXPECT_EQ(texto("filtro-ordem-texto"), "Sort: Tokens today");
}

TEST_F(AtividadeAdmin, NobodyOnlineSaysSo) {
  json d = snapshot(false);
  d["data"] = json::array();
  atividade.snapshot(d);
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(w("atividade-vazio")); }));
  EXPECT_NE(tudoQueSeLe().find("Ninguém online agora"), std::string::npos);
  EXPECT_EQ(cartao(0), nullptr);
  EXPECT_NE(tudoQueSeLe().find("Ainda não há dados neste período"), std::string::npos) << "the empty model ranking";
}

TEST_F(AtividadeAdmin, APeriodReloadsWithTheBarAndTitlesTheRanking) {
  atividade.snapshot(snapshot(false));
  abrir();
  EXPECT_EQ(atividade.diasPedidos(), std::vector<int>{30});
  gtk_button_clicked(GTK_BUTTON(w("atividade-periodo-7")));
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() == 2; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(atividade.diasPedidos(), (std::vector<int>{30, 7}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("atividade-periodo-7"))));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("atividade-periodo-30"))));
  EXPECT_NE(tudoQueSeLe().find("Modelos mais usados — 7 dias"), std::string::npos);
  // The chip already chosen loads again and stays chosen.
  gtk_button_clicked(GTK_BUTTON(w("atividade-periodo-7")));
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() == 3; }));
  ASSERT_TRUE(carregou());
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("atividade-periodo-7"))));
}

TEST_F(AtividadeAdmin, AnAnswerForAnEarlierPeriodArrivingLateIsDropped) {
  atividade.snapshot(snapshot(false));
  atividade.online({3, 2, 1});
  abrir();
  ASSERT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));
  atividade.atrasarProxima(500ms);
  zerezi::atividade::atualizarEmSilencio(pagina); // 30 days, slow: answers 2 accounts
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() == 2; }));
  gtk_button_clicked(GTK_BUTTON(w("atividade-periodo-7"))); // answers 1 account at once
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() == 3; }));
  ASSERT_TRUE(mostra({"Ana Souza"})); // the first entry of the snapshot
  teste::girar(700ms);
  EXPECT_EQ(nomes(), std::vector<std::string>{"Ana Souza"}) << "the late answer of 30 days would show two";
  EXPECT_NE(tudoQueSeLe().find("Modelos mais usados — 7 dias"), std::string::npos);
}

TEST_F(AtividadeAdmin, FiveHundredOnlineAccountsAllMaskedThenShown) {
  atividade.snapshot(fakes::AtividadeAdminNaConta::exemplo(500));
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return nomeNo(499) == "Conta protegida 500"; }, 20s));
  EXPECT_TRUE(zerezi::atividade::cartoesEmDia(pagina) || teste::esperarAte([&] {
    return zerezi::atividade::cartoesEmDia(pagina);
  }));
  EXPECT_EQ(tag("atividade-contagem"), "500 resultados");
  gtk_button_clicked(GTK_BUTTON(w("atividade-privacidade")));
  ASSERT_TRUE(teste::esperarAte([&] { return nomeNo(499).rfind("Conta protegida", 0) != 0; }, 20s));
  const std::string lido = tudoQueSeLe();
  EXPECT_EQ(lido.find("Conta protegida"), std::string::npos);
}

TEST_F(AtividadeAdmin, AQuietFailureChangesNothingAndAQuietSuccessClearsAnError) {
  atividade.snapshot(snapshot(false));
  abrir();
  ASSERT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));
  const std::string antes = tudoQueSeLe();
  atividade.falhar(500);
  zerezi::atividade::atualizarEmSilencio(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() == 2; }));
  teste::esvaziar();
  EXPECT_FALSE(gtk_widget_is_visible(w("atividade-erro")));
  EXPECT_EQ(tudoQueSeLe(), antes);

  // A load with the bar shows the failure; the next quiet success takes it away.
  atividade.falhar(503);
  gtk_button_clicked(GTK_BUTTON(w("atividade-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(w("atividade-erro")); }));
  EXPECT_EQ(texto("atividade-erro-texto"), "Falha ao ler a atividade.");
  EXPECT_FALSE(gtk_widget_is_visible(w("atividade-lista")));
  zerezi::atividade::atualizarEmSilencio(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return !gtk_widget_is_visible(w("atividade-erro")); }));
  EXPECT_TRUE(mostra({"Bruno Lima", "Ana Souza", "Carla Dias"}));
}

TEST_F(AtividadeAdmin, TheRefreshRunsOnlyWhileThePageIsShown) {
  zerezi::atividade::definirIntervaloDaAtualizacao(40);
  atividade.snapshot(snapshot(false));
  atividade.online({3, 2, 1, 3});
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() >= 3; }));
  ASSERT_TRUE(teste::esperarAte([&] { return nomes().size() != 3 || atividade.pedidos() >= 5; }));

  // Hidden (another page over it): no tick asks the service.
  gtk_widget_hide(pagina);
  teste::girar(150ms);
  const int escondida = atividade.pedidos();
  teste::girar(400ms);
  EXPECT_EQ(atividade.pedidos(), escondida);
  gtk_widget_show(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return atividade.pedidos() > escondida; }));

  // Closed: never again.
  gtk_widget_destroy(pagina);
  pagina = nullptr;
  teste::girar(150ms);
  const int fechada = atividade.pedidos();
  teste::girar(400ms);
  EXPECT_EQ(atividade.pedidos(), fechada);
}

TEST_F(AtividadeAdmin, ASlowServiceIsNotAskedAgainBeforeItAnswers) {
  zerezi::atividade::definirIntervaloDaAtualizacao(30);
  atividade.snapshot(snapshot(false));
  abrir();
  const int antes = atividade.pedidos();
  atividade.atrasar(500ms);
  teste::girar(100ms); // ticks while the first quiet load waits
  const int durante = atividade.pedidos();
  EXPECT_LE(durante - antes, 1);
  teste::girar(300ms);
  EXPECT_EQ(atividade.pedidos(), durante);
}

TEST_F(AtividadeAdmin, AKeyThatIsNotStaffSeesTheRefusal) {
  atividade.snapshot(snapshot(false));
  abrir("chave-de-cliente");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(w("atividade-erro")); }));
  EXPECT_NE(texto("atividade-erro-texto").find("Acesso restrito à equipe."), std::string::npos)
      << texto("atividade-erro-texto");
  EXPECT_EQ(atividade.recusas(), 1);
  EXPECT_EQ(cartao(0), nullptr);
  EXPECT_NE(w("atividade-tentar-novamente"), nullptr);
}

TEST_F(AtividadeAdmin, SignedOutAsksToSignIn) {
  pagina = zerezi::AtividadeAdminPage(*estado);
  gtk_box_pack_start(GTK_BOX(caixa), pagina, TRUE, TRUE, 0);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(w("atividade-erro")); }));
  EXPECT_EQ(texto("atividade-erro-texto"), "Entre na sua conta Zerezi.");
  EXPECT_EQ(atividade.pedidos() + atividade.recusas(), 0);
}

} // namespace
} // namespace teste_atividade_admin_page
