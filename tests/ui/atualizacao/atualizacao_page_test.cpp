// The update page: the updater's state with its one button, and the release
// history read page by page from the update host.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/historico_atualizacoes.hpp"
#include "app/desktop/updater.hpp"
#include "app/janela/navegador.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/atualizacao/updater_no_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/atualizacao_page/atualizacao_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;
using teste::textoDe;

namespace {

struct PaginaDaAtualizacao : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::zerarUpdater();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 800);
    pilha = std::make_unique<PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    Navegador::definirRaiz(pilha.get());
    gtk_widget_show_all(janela);
    pilha->empilhar(gtk_label_new("chat"));
  }
  void TearDown() override {
    if (GtkWidget* p = teste::janelaChamada("painel-detalhes-atualizacao")) gtk_widget_destroy(p);
    Navegador::definirRaiz(nullptr);
    pilha.reset();
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    teste::zerarUpdater();
  }
  // Without the check on opening: the updater stays as the test set it.
  GtkWidget* abrir(std::function<FonteDoHistorico()> fonte = {}) {
    if (pagina) pilha->desempilhar();
    if (!fonte) fonte = [] { return FonteDoHistorico{}; };
    pagina = AtualizacaoPage({.conferirAoAbrir = false, .fonte = std::move(fonte)});
    pilha->empilhar(pagina);
    return pagina;
  }
  GtkWidget* w(const std::string& nome) { return achar(pagina, nome); }
  std::string rotuloDe(const std::string& nome) {
    GtkWidget* b = w(nome);
    return b && GTK_IS_BUTTON(b) ? gtk_button_get_label(GTK_BUTTON(b)) : "";
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::unique_ptr<PilhaDePaginas> pilha;
};

TEST_F(PaginaDaAtualizacao, TheTopFollowsThePhaseWithItsOneButton) {
  struct Caso {
    const char* nome;
    std::function<void(Updater&)> preparar;
    std::string estado;
    std::string botao;      // the name of the one action there
    std::string rotulo;
    bool ativo = true;
    std::string status = ""; // empty: no status line
  };
  const bool portatil = Updater::reiniciaAoInstalar();
  const Caso casos[] = {
      {"up to date", [](Updater& u) { u.info = teste::versaoNova(0); }, "Você está na versão mais recente",
       "atualizacao-procurar", "Procurar de novo"},
      {"the first check failed", [](Updater& u) {
         u.info.reset();
         u.fase = UpdateFase::erro;
         u.erro = "manifesto respondeu 503";
       }, "Não consegui procurar atualizações", "atualizacao-procurar", "Procurar de novo"},
      {"a check failed after one found this build", [](Updater& u) {
         u.info = teste::versaoNova(0);
         u.fase = UpdateFase::erro;
         u.erro = "a assinatura do manifesto não confere";
       }, "Não consegui procurar atualizações", "atualizacao-procurar", "Procurar de novo"},
      {"newer, idle", [](Updater&) {}, "Versão nova disponível: 9.1.0", "atualizacao-baixar", "Baixar atualização"},
      {"newer, failed", [](Updater& u) { u.fase = UpdateFase::erro; }, "Versão nova disponível: 9.1.0",
       "atualizacao-baixar", "Baixar atualização"},
      {"download starting", [](Updater& u) { u.fase = UpdateFase::baixando; }, "Versão nova disponível: 9.1.0", "", "",
       true, "Baixando..."},
      {"downloading", [](Updater& u) {
         u.fase = UpdateFase::baixando;
         u.progresso = 0.424;
       }, "Versão nova disponível: 9.1.0", "", "", true, "Baixando 42%"},
      {"verifying", [](Updater& u) { u.fase = UpdateFase::verificando; }, "Versão nova disponível: 9.1.0", "", "", true,
       "Verificando assinatura"},
      {"verifying with progress", [](Updater& u) {
         u.fase = UpdateFase::verificando;
         u.progresso = 0.3;
       }, "Versão nova disponível: 9.1.0", "", "", true, "Verificando assinatura 30%"},
      {"installing", [](Updater& u) { u.fase = UpdateFase::instalando; }, "Versão nova disponível: 9.1.0", "", "", true,
       portatil ? "Abrindo o instalador e preparando a reinicialização..." : "Instalador do sistema aberto"},
      {"ready", [](Updater& u) { u.fase = UpdateFase::pronto; }, "Versão nova disponível: 9.1.0",
       "atualizacao-instalar", "Instalar agora"},
      {"ready, waiting for work", [](Updater& u) {
         u.fase = UpdateFase::pronto;
         u.aguardandoOcioso = true;
       }, "Versão nova disponível: 9.1.0", "atualizacao-instalar", "Aguardando a tarefa terminar", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::zerarUpdater();
    auto& u = Updater::instance();
    u.info = teste::versaoNova();
    c.preparar(u);
    abrir();
    EXPECT_EQ(textoDe(w("atualizacao-estado")), c.estado);
    EXPECT_EQ(textoDe(w("atualizacao-versao-atual")), "Você tem " + registry::versaoDoApp());
    for (const char* b : {"atualizacao-procurar", "atualizacao-baixar", "atualizacao-instalar"})
      EXPECT_EQ(w(b) != nullptr, c.botao == b) << b;
    if (!c.botao.empty()) {
      EXPECT_EQ(rotuloDe(c.botao), c.rotulo);
      EXPECT_EQ(gtk_widget_get_sensitive(w(c.botao)), c.ativo);
    }
    EXPECT_EQ(textoDe(w("atualizacao-status")), c.status);
    EXPECT_EQ(textoDe(w("atualizacao-erro")), u.erro.value_or(""));
    EXPECT_EQ(w("atualizacao-progresso") != nullptr, !c.status.empty());
    EXPECT_EQ(w("atualizacao-aguardando") != nullptr, u.aguardandoOcioso);
    EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  }
}

TEST_F(PaginaDaAtualizacao, NotesSizesCommandAndTheUpdatersFailureAreShown) {
  auto& u = Updater::instance();
  u.info = teste::versaoNova(1, "  Abre mais rápido.\n");
  u.fase = UpdateFase::baixando;
  u.progresso = 0.5;
  u.baixado = 1536;
  u.total = 3072;
  u.erro = "manifesto respondeu 503";
  abrir();
  EXPECT_EQ(textoDe(w("atualizacao-notas")), "Abre mais rápido.");
  EXPECT_EQ(w("atualizacao-ver-mais"), nullptr) << "no detail sections";
  EXPECT_EQ(textoDe(w("atualizacao-tamanhos")), "1.5 KB / 3.0 KB");
  EXPECT_EQ(textoDe(w("atualizacao-erro")), "manifesto respondeu 503") << "in any phase, as it came";

  u.erro.reset();
  u.info->notas = " ";
  u.fase = UpdateFase::pronto;
  u.comandoDeInstalacao = "sudo apt install ./varnoque-zu-9.deb";
  abrir();
  EXPECT_EQ(textoDe(w("atualizacao-notas")), "Sem notas nesta versão.");
  EXPECT_EQ(w("atualizacao-erro"), nullptr);
  EXPECT_EQ(textoDe(w("atualizacao-comando")), "sudo apt install ./varnoque-zu-9.deb");
  ASSERT_NE(w("atualizacao-copiar"), nullptr);
  gtk_button_clicked(GTK_BUTTON(w("atualizacao-copiar")));
  GtkClipboard* area = gtk_widget_get_clipboard(pagina, GDK_SELECTION_CLIPBOARD);
  gchar* copiado = gtk_clipboard_wait_for_text(area);
  ASSERT_NE(copiado, nullptr);
  EXPECT_STREQ(copiado, "sudo apt install ./varnoque-zu-9.deb");
  g_free(copiado);
}

TEST_F(PaginaDaAtualizacao, ItRedrawsWhenTheUpdaterTellsAndCountsItsOpenPages) {
  const int antes = paginasDeAtualizacaoAbertas();
  auto& u = Updater::instance();
  u.info = teste::versaoNova();
  u.fase = UpdateFase::baixando;
  u.progresso = 0.2;
  abrir();
  EXPECT_EQ(paginasDeAtualizacaoAbertas(), antes + 1);
  u.progresso = 0.8;
  u.notificar();
  EXPECT_TRUE(teste::esperarAte([&] { return textoDe(w("atualizacao-status")) == "Baixando 80%"; }));
  u.fase = UpdateFase::pronto;
  u.notificar();
  EXPECT_TRUE(teste::esperarAte([&] { return w("atualizacao-instalar") != nullptr; }));
  pilha->desempilhar();
  pagina = nullptr;
  EXPECT_TRUE(teste::esperarAte([&] { return paginasDeAtualizacaoAbertas() == antes; }));
  u.notificar(); // a closed page no longer listens
  teste::girar(20ms);
}

TEST(DataDoLancamento, DayMonthYearThenHoursAndMinutesInLocalTime) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 9;
  tm.tm_min = 7;
  tm.tm_isdst = -1;
  EXPECT_EQ(formatarDataLancamento(std::mktime(&tm)), "05/03/2026 · 09:07");
}

// The update host's history pages, served by the account service's fake.
struct HistoricoDaAtualizacao : PaginaDaAtualizacao {
  // Opening the page checks the manifest too: on the fake, which has none.
  void SetUp() override {
    PaginaDaAtualizacao::SetUp();
    ancorasAntes = Updater::instance().ancoras;
    Updater::instance().ancoras.host = servico.endereco();
    Updater::instance().ancoras.pasta = "teste";
  }
  void TearDown() override {
    EXPECT_TRUE(teste::esperarAte([] {
      const auto f = Updater::instance().fase;
      return f != UpdateFase::checando && f != UpdateFase::baixando;
    })) << "the check ended";
    Updater::instance().ancoras = ancorasAntes;
    PaginaDaAtualizacao::TearDown();
  }
  AncorasDaAtualizacao ancorasAntes;
  json lancamento(std::int64_t codigo, const std::string& nome, const std::string& notas, json detalhes = json::array()) {
    return {{"version_name", nome}, {"version_code", codigo}, {"quando", 1772701620}, {"notas", notas},
            {"detalhes", std::move(detalhes)}};
  }
  void servir(int n, json versoes, std::chrono::milliseconds atraso = 0ms) {
    json p = {{"plataforma", "linux"}, {"pagina", n}, {"por_pagina", 2}, {"total", 5}, {"total_paginas", 3},
              {"versoes", std::move(versoes)}};
    servico.responder("GET", "/historico/pagina-" + std::to_string(n) + ".json",
                      fakes::RespostaDoServico{.corpo = p.dump(), .atraso = atraso});
  }
  std::function<FonteDoHistorico()> fonte() {
    const std::string base = servico.endereco() + "/update-linux.json";
    return [base] {
      auto h = std::make_shared<HistoricoAtualizacoes>(base);
      return FonteDoHistorico{.carregar = [h](int n) { return h->carregar(n); }, .fechar = [h] { h->fechar(); }};
    };
  }
  void irPara(const char* botao, const std::string& pagina) {
    ASSERT_TRUE(teste::esperarAte([&] { return w(botao) && gtk_widget_get_sensitive(w(botao)); })) << botao;
    gtk_button_clicked(GTK_BUTTON(w(botao)));
    ASSERT_TRUE(teste::esperarAte([&] { return textoDe(w("historico-pagina")) == pagina; })) << pagina;
  }
  fakes::ServicoDeConta servico;
};

TEST_F(HistoricoDaAtualizacao, PagesMoveBackAndForthAndRowsKeepTheirState) {
  const auto atual = registry::buildDoApp();
  servir(1, json::array({lancamento(atual + 1, "9.1.0", "Mais rápido.",
                                    json::array({{{"titulo", "Novo"}, {"itens", json::array({"Busca"})}}})),
                         lancamento(atual, "9.0.0", "")}));
  servir(2, json::array({lancamento(atual - 1, "8.9.0", "Antiga."), lancamento(atual - 2, "8.8.0", "Mais antiga.")}),
         150ms);
  servir(3, json::array({lancamento(atual - 3, "8.7.0", "A primeira.")}));
  auto& u = Updater::instance();
  u.info = teste::versaoNova(0);
  pagina = AtualizacaoPage({.fonte = fonte()});
  pilha->empilhar(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(w("historico-pagina")) == "Página 1 de 3"; }));
  EXPECT_EQ(textoDe(w("historico-total")), "5 lançamentos · 2 por página");
  EXPECT_FALSE(gtk_widget_get_sensitive(w("historico-anterior")));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("historico-proxima")));

  const std::string nova = "lancamento-" + std::to_string(atual + 1);
  const std::string instalada = "lancamento-" + std::to_string(atual);
  EXPECT_EQ(textoDe(w(nova + "-titulo")), "Zerezi 9.1.0");
  EXPECT_EQ(w(nova + "-etiqueta"), nullptr);
  EXPECT_EQ(textoDe(w(instalada + "-etiqueta")), "Instalada") << "the running build";
  EXPECT_EQ(textoDe(w(instalada + "-notas")), "Sem notas nesta versão.");
  EXPECT_EQ(w(instalada + "-ver-mais"), nullptr) << "no sections, nothing more to see";
  EXPECT_EQ(textoDe(w(nova + "-data")), formatarDataLancamento(1772701620) + "  • Linux");
  gtk_expander_set_expanded(GTK_EXPANDER(w(nova)), TRUE);

  gtk_button_clicked(GTK_BUTTON(w("historico-proxima")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("historico-carregando") != nullptr; })) << "the answer takes 150 ms";
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(w("historico-pagina")) == "Página 2 de 3"; }));
  irPara("historico-proxima", "Página 3 de 3");
  EXPECT_TRUE(gtk_widget_get_sensitive(w("historico-anterior")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("historico-proxima")));
  irPara("historico-anterior", "Página 2 de 3");
  irPara("historico-anterior", "Página 1 de 3");
  EXPECT_TRUE(gtk_expander_get_expanded(GTK_EXPANDER(w(nova)))) << "the opened row stays open";
  EXPECT_FALSE(gtk_expander_get_expanded(GTK_EXPANDER(w(instalada))));
}

TEST_F(HistoricoDaAtualizacao, AFailedPageOffersARetryAndAClosedPageIgnoresALateAnswer) {
  servico.responder("GET", "/historico/pagina-1.json", fakes::RespostaDoServico{.status = 500, .corpo = "{}"});
  pagina = AtualizacaoPage({.conferirAoAbrir = false, .fonte = fonte()});
  pilha->empilhar(pagina);
  EXPECT_NE(w("historico-vazio"), nullptr) << "nothing asked yet";
  pagina = nullptr;
  pilha->desempilhar();

  Updater::instance().info = teste::versaoNova(0);
  pagina = AtualizacaoPage({.fonte = fonte()});
  pilha->empilhar(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return w("historico-erro") != nullptr; }));
  EXPECT_EQ(textoDe(w("historico-erro-texto")), "Não foi possível carregar o histórico de lançamentos.")
      << "not the failure's own text";
  servir(1, json::array({lancamento(7, "0.7", "Sete.")}));
  gtk_button_clicked(GTK_BUTTON(w("historico-tentar")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("lancamento-7") != nullptr; }));

  servir(2, json::array({lancamento(8, "0.8", "Oito.")}), 200ms);
  gtk_button_clicked(GTK_BUTTON(w("historico-proxima")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("historico-carregando") != nullptr; }));
  const int antes = static_cast<int>(servico.pedidos().size());
  pilha->desempilhar();
  pagina = nullptr;
  teste::girar(350ms); // the late answer reaches a closed page
  EXPECT_GE(static_cast<int>(servico.pedidos().size()), antes);
}

TEST_F(HistoricoDaAtualizacao, SeeMoreOpensTheDetailsWithTheColoursByPosition) {
  json secoes = json::array();
  for (int i = 0; i < 5; ++i) secoes.push_back({{"titulo", "Seção " + std::to_string(i)}, {"itens", {"item"}}});
  servir(1, json::array({lancamento(42, "4.2", "Resumo da 4.2.", secoes)}));
  Updater::instance().info = teste::versaoNova(0);
  pagina = AtualizacaoPage({.fonte = fonte()});
  pilha->empilhar(pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return w("lancamento-42-ver-mais") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(w("lancamento-42-ver-mais")));
  GtkWidget* painel = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (painel = teste::janelaChamada("painel-detalhes-atualizacao")); }));
  EXPECT_EQ(textoDe(achar(painel, "detalhes-versao")),
            "Zerezi 4.2 · " + formatarDataLancamento(1772701620) + " · Linux");
  EXPECT_EQ(textoDe(achar(painel, "detalhes-notas")), "Resumo da 4.2.");
  for (int i = 0; i < 5; ++i) {
    GtkWidget* s = achar(painel, "detalhes-secao-" + std::to_string(i));
    ASSERT_NE(s, nullptr) << i;
    const std::string cor = "secao-cor-" + std::to_string(i % 4);
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(s), cor.c_str())) << i;
  }
  EXPECT_STREQ(corDaSecaoDeDetalhes(4), "primaria") << "the fifth section starts the colours again";
  gtk_button_clicked(GTK_BUTTON(achar(painel, "detalhes-fechar")));
  EXPECT_TRUE(teste::esperarAte([] { return teste::janelaChamada("painel-detalhes-atualizacao") == nullptr; }));
}

} // namespace

namespace {

TEST_F(PaginaDaAtualizacao, TheEntryPointsOpenerOpensOnePageAtATime) {
  auto& g = ganchosDaBandeja();
  const auto antes = g;
  g.abrirTelaNoLayout = nullptr;
  instalarPaginaDaAtualizacao();
  // The page checks for a version when it opens: nobody listens there.
  const auto ancorasAntes = Updater::instance().ancoras;
  Updater::instance().ancoras.host = "http://127.0.0.1:9";
  const int abertas = paginasDeAtualizacaoAbertas();
  abrirTelaDaAtualizacao();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(pilha->widget(), "atualizacao_page") != nullptr; }));
  EXPECT_EQ(paginasDeAtualizacaoAbertas(), abertas + 1);
  abrirTelaDaAtualizacao();
  teste::girar(50ms);
  EXPECT_EQ(paginasDeAtualizacaoAbertas(), abertas + 1) << "one update page at a time";
  EXPECT_TRUE(teste::esperarAte([] {
    const auto f = Updater::instance().fase;
    return f != UpdateFase::checando && f != UpdateFase::baixando;
  }));
  Updater::instance().ancoras = ancorasAntes;
  g = antes;
}

} // namespace
