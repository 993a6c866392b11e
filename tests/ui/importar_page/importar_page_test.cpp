// The import page over session logs written into a home folder of the test's
// own, with a real state and database behind it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "core/documentos/importador.hpp"
#include "data/banco/conexao_do_banco.hpp"
#include "data/banco/db.hpp"
#include "data/banco/sqlite.hpp"
#include "data/preferencias/store.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/importar_page/importar_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// One JSON-lines log of the first source: a session id and user/assistant turns.
std::string logClaude(const std::string& sessao, const std::vector<std::pair<std::string, std::string>>& turnos,
                      const std::string& titulo = "") {
  std::string s;
  if (!titulo.empty()) s += R"({"type":"summary","title":")" + titulo + "\"}\n";
  for (const auto& [papel, texto] : turnos)
    s += R"({"type":")" + papel + R"(","sessionId":")" + sessao + R"(","message":{"role":")" + papel +
         R"(","content":")" + texto + "\"}}\n";
  return s;
}

std::string logCodex(const std::string& sessao, const std::string& pedido) {
  return R"({"type":"session_meta","payload":{"id":")" + sessao + "\"}}\n" +
         R"({"type":"event_msg","payload":{"type":"user_message","message":")" + pedido + "\"}}\n" +
         R"({"type":"event_msg","payload":{"type":"agent_message","message":"Feito."}})" + "\n";
}

struct PaginaDeImportar : teste::TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    if (const char* h = std::getenv("HOME")) homeAntes = h;
    setenv("HOME", home.caminho().c_str(), 1);
    instalarPaginaDeImportar();
  }
  void TearDown() override {
    fecharPagina();
    if (homeAntes) {
      setenv("HOME", homeAntes->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    TelaDaConta::TearDown();
  }

  // `idadeMin` minutes old, so that the reading order (newest first) is known.
  fs::path log(const std::string& relativo, const std::string& texto, int idadeMin = 0) {
    const fs::path p = fs::path(home.caminho()) / relativo;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texto;
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(idadeMin));
    return p;
  }

  // Popped as the back button would.
  void fecharPagina() {
    if (pagina && pilha->paginaAtual() == pagina) pilha->desempilhar();
    teste::girar(20ms);
  }
  void abrirPagina() {
    pagina = PaginasDosAjustes::criar("importar", *estado, false);
    ASSERT_NE(pagina, nullptr) << "the settings entry opens it";
    g_object_add_weak_pointer(G_OBJECT(pagina), reinterpret_cast<gpointer*>(&pagina));
    mostrar(pagina);
    ASSERT_TRUE(teste::esperarAte([&] { return vista() == "fontes"; })) << vista();
  }
  std::string vista() {
    GtkWidget* pilha = w("importar-vistas");
    const char* n = pilha ? gtk_stack_get_visible_child_name(GTK_STACK(pilha)) : nullptr;
    return n ? n : "";
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    ASSERT_TRUE(gtk_widget_is_sensitive(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void procurarDeNovo(const char* botao) {
    clicar(botao);
    ASSERT_TRUE(teste::esperarAte([&] { return vista() == "fontes"; }));
  }
  void abrirFonte(const std::string& id, std::size_t conversas) {
    GtkWidget* linha = w("importar-fonte-" + id);
    ASSERT_NE(linha, nullptr) << id;
    g_signal_emit_by_name(linha, "activate");
    ASSERT_TRUE(teste::esperarAte([&] {
      return vista() == "conversas" && (conversas == 0 || w("importar-conversa-" + std::to_string(conversas - 1)));
    })) << vista();
    teste::girar(20ms);
  }
  // The conversations the list has rows for, in order, by their place in the source.
  std::vector<std::string> indices() {
    std::vector<std::string> r;
    GtkWidget* lista = w("importar-conversas");
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
    for (GList* l = filhos; l; l = l->next) {
      const std::string nome = gtk_widget_get_name(GTK_WIDGET(l->data));
      if (gtk_widget_get_visible(GTK_WIDGET(l->data))) r.push_back(nome.substr(std::string("importar-conversa-").size()));
    }
    g_list_free(filhos);
    return r;
  }
  std::string titulo(const std::string& i) { return texto("importar-titulo-" + i); }
  std::vector<std::string> visiveis() {
    std::vector<std::string> r;
    for (const auto& i : indices()) r.push_back(titulo(i));
    return r;
  }
  // The list fills its rows on idle after a search: a loaded machine may
  // still be at it.
  std::string indiceDe(const std::string& t) {
    std::string achado;
    teste::esperarAte([&] {
      for (const auto& i : indices())
        if (titulo(i) == t) achado = i;
      return !achado.empty();
    });
    if (achado.empty()) ADD_FAILURE() << "no row " << t;
    return achado.empty() ? "?" : achado;
  }
  GtkToggleButton* marca(const std::string& t) { return GTK_TOGGLE_BUTTON(w("importar-marcar-" + indiceDe(t))); }
  std::vector<std::string> marcadas() {
    std::vector<std::string> r;
    for (const auto& i : indices())
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("importar-marcar-" + i)))) r.push_back(titulo(i));
    return r;
  }
  bool jaImportada(const std::string& t) { return gtk_widget_get_visible(w("importar-ja-importada-" + indiceDe(t))); }
  void buscar(const std::string& q) {
    gtk_entry_set_text(GTK_ENTRY(w("importar-busca")), q.c_str());
    teste::girar(10ms);
  }
  // Presses "Importar <n>" and waits for the closing notice; returns the
  // progress texts seen on the way.
  std::vector<std::string> importar(const std::string& aviso) {
    std::vector<std::string> progresso;
    clicar("importar-importar");
    const bool viu = teste::esperarAte([&] {
      if (visivel("importar-progresso-texto")) {
        const std::string p = texto("importar-progresso-texto");
        if (progresso.empty() || progresso.back() != p) progresso.push_back(p);
      }
      return teste::mostraAviso(janela, aviso);
    });
    EXPECT_TRUE(viu) << aviso << " " << testing::PrintToString(avisos());
    return progresso;
  }

  teste::PastaTemporaria home;
  std::optional<std::string> homeAntes;
  GtkWidget* pagina = nullptr;
};

TEST_F(PaginaDeImportar, WithoutLogsItSaysSoAndBothRefreshesSearchAgain) {
  abrirPagina();
  EXPECT_TRUE(visivel("importar-nada-encontrado"));
  EXPECT_EQ(texto("importar-nada-encontrado"),
            t("Não achei históricos compatíveis. Procuro Claude Code, OpenAI Codex e Gemini CLI."));
  EXPECT_FALSE(visivel("importar-fontes"));
  EXPECT_FALSE(visivel("importar-barra"));
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));

  log(".codex/sessions/2026/a.jsonl", logCodex("c-1", "Oi"));
  log(".codex/sessions/2026/b.jsonl", logCodex("c-2", "Olá"));
  procurarDeNovo("importar-procurar-novamente");
  EXPECT_FALSE(visivel("importar-nada-encontrado"));
  ASSERT_TRUE(visivel("importar-fonte-codex"));
  EXPECT_EQ(texto("importar-fonte-quantidade-codex"), std::string("2 ") + t("conversas encontradas"));
  EXPECT_FALSE(w("importar-fonte-claude-code"));

  log(".claude/projects/p/s.jsonl", logClaude("s-1", {{"user", "Oi"}}));
  procurarDeNovo("importar-busca-automatica");
  EXPECT_TRUE(visivel("importar-fonte-claude-code"));
  EXPECT_TRUE(visivel("importar-fonte-codex"));

  // Every control reads in the interface's language.
  fecharPagina();
  teste::NoIdioma ingles("en");
  abrirPagina();
  abrirFonte("codex", 2);
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
  EXPECT_EQ(texto("importar-contagem"), "2 conversations");
}

TEST_F(PaginaDeImportar, SelectedConversationsHiddenByTheSearchAreImportedTooAndOnlyOnce) {
  log(".claude/projects/a/viagem.jsonl",
      logClaude("v-1", {{"user", "Planejar viagem"}, {"assistant", "Leve o passaporte"}}), 3);
  log(".claude/projects/a/bug.jsonl", logClaude("b-1", {{"user", "Corrigir bug"}, {"assistant", "Pronto"}}), 2);
  const fs::path receita = log(".claude/projects/b/bolo.jsonl",
                               logClaude("r-1", {{"user", "Quero bolo"}, {"assistant", "Farinha"}}, "Receita de bolo"), 1);
  // The date shown is the log's own day.
  GDateTime* dia = g_date_time_new_local(2026, 3, 5, 12, 0, 0);
  fs::last_write_time(receita, fs::file_time_type::clock::from_sys(
                                   std::chrono::sys_seconds(std::chrono::seconds(g_date_time_to_unix(dia)))));
  g_date_time_unref(dia);

  abrirPagina();
  abrirFonte("claude-code", 3);
  EXPECT_FALSE(visivel("importar-procurar-novamente")) << "the refresh belongs to the sources";
  EXPECT_EQ(visiveis(), (std::vector<std::string>{"Corrigir bug", "Planejar viagem", "Receita de bolo"}));
  EXPECT_EQ(texto("importar-contagem"), std::string("3 ") + t("conversas"));
  EXPECT_EQ(texto("importar-resumo-" + indiceDe("Receita de bolo")),
            std::string("2 ") + t("mensagens") + " · 05/03/2026");
  EXPECT_FALSE(visivel("importar-barra")) << "nothing selected";

  // Only one message says it.
  buscar("  PASSAPORTE ");
  EXPECT_EQ(visiveis(), (std::vector<std::string>{"Planejar viagem"}));
  EXPECT_TRUE(visivel("importar-limpar-busca"));
  clicar("importar-limpar-busca");
  teste::girar(10ms);
  EXPECT_EQ(texto("importar-busca"), "");
  EXPECT_FALSE(visivel("importar-limpar-busca"));
  EXPECT_EQ(visiveis().size(), 3u);

  gtk_toggle_button_set_active(marca("Corrigir bug"), TRUE);
  gtk_toggle_button_set_active(marca("Receita de bolo"), TRUE);
  buscar("bolo");
  EXPECT_EQ(visiveis(), (std::vector<std::string>{"Receita de bolo"}));
  ASSERT_TRUE(visivel("importar-barra"));
  EXPECT_EQ(texto("importar-importar"), std::string(t("Importar")) + " 2") << "hidden ones count";

  const auto progresso = importar(std::string("2 ") + t("conversas novas ou atualizadas"));
  if (!progresso.empty()) {
    EXPECT_EQ(progresso.back(), std::string(t("Importando")) + " 2/2");
  }
  EXPECT_FALSE(visivel("importar-barra")) << "the selection is emptied";
  buscar("");
  EXPECT_TRUE(marcadas().empty());
  EXPECT_TRUE(jaImportada("Corrigir bug")) << "imported while hidden";
  EXPECT_TRUE(jaImportada("Receita de bolo"));
  EXPECT_FALSE(jaImportada("Planejar viagem"));

  // Both are conversations of the app now, filed under the source's name.
  const auto& lista = listaDeConversas(*estado).conversations;
  std::vector<std::string> titulos;
  for (const auto& c : lista)
    if (c.projeto == "Claude Code") titulos.push_back(c.title);
  std::sort(titulos.begin(), titulos.end());
  EXPECT_EQ(titulos, (std::vector<std::string>{"Corrigir bug", "Receita de bolo"}));

  // Unchanged logs imported again duplicate nothing.
  gtk_toggle_button_set_active(marca("Corrigir bug"), TRUE);
  gtk_toggle_button_set_active(marca("Receita de bolo"), TRUE);
  importar(t("Nada duplicado: este histórico já estava no Zerezi."));
  std::size_t daFonte = 0;
  for (const auto& c : listaDeConversas(*estado).conversations) daFonte += c.projeto == "Claude Code";
  EXPECT_EQ(daFonte, 2u);

  // A page opened later knows what is already here.
  fecharPagina();
  abrirPagina();
  abrirFonte("claude-code", 3);
  EXPECT_TRUE(jaImportada("Corrigir bug"));
  EXPECT_FALSE(jaImportada("Planejar viagem"));
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
}

TEST_F(PaginaDeImportar, SelectingTheVisibleOnesAddsOrRemovesOnlyThem) {
  log(".claude/projects/a/1.jsonl", logClaude("1", {{"user", "Alfa azul"}}), 3);
  log(".claude/projects/a/2.jsonl", logClaude("2", {{"user", "Beta azul"}}), 2);
  log(".claude/projects/a/3.jsonl", logClaude("3", {{"user", "Gama verde"}}), 1);
  abrirPagina();
  abrirFonte("claude-code", 3);
  using V = std::vector<std::string>;

  gtk_toggle_button_set_active(marca("Gama verde"), TRUE);
  struct Passo {
    const char* busca;
    V marcadas; // of the rows shown
    int selecionadas; // hidden ones too
  } passos[] = {
      // Some visible ones unselected: all visible ones are added.
      {"azul", {"Alfa azul", "Beta azul"}, 3},
      // All visible ones selected: only they go.
      {"azul", {}, 1},
      {"", {"Alfa azul", "Beta azul", "Gama verde"}, 3},
      {"", {}, 0},
  };
  for (const auto& p : passos) {
    buscar(p.busca);
    clicar("importar-selecionar-visiveis");
    teste::girar(10ms);
    V m = marcadas();
    std::sort(m.begin(), m.end());
    EXPECT_EQ(m, p.marcadas) << "\"" << p.busca << "\"";
    EXPECT_EQ(visivel("importar-barra"), p.selecionadas > 0);
    if (p.selecionadas > 0) {
      EXPECT_EQ(texto("importar-importar"), std::string(t("Importar")) + " " + std::to_string(p.selecionadas));
    }
  }
  buscar("");
  gtk_toggle_button_set_active(marca("Gama verde"), TRUE);
  buscar("verde");
  EXPECT_EQ(marcadas(), V{"Gama verde"}) << "a row made again shows its selection";

  buscar("nada disso");
  EXPECT_TRUE(visiveis().empty());
  EXPECT_TRUE(visivel("importar-nenhuma"));
  EXPECT_FALSE(gtk_widget_is_sensitive(w("importar-selecionar-visiveis")));
  EXPECT_EQ(texto("importar-contagem"), std::string("0 ") + t("conversas"));
}

TEST_F(PaginaDeImportar, TheSyncMarkNeedsTheSwitchAndTheSourceAmongTheSyncedOnes) {
  log(".claude/projects/a/1.jsonl", logClaude("1", {{"user", "Oi"}}));
  log(".codex/sessions/x.jsonl", logCodex("c", "Oi"));
  base::rodar(store->setFontesDeImportacaoSincronizadas({"claude-code"}));
  abrirPagina();
  GtkSwitch* chave = GTK_SWITCH(w("importar-sincronizar"));
  EXPECT_FALSE(gtk_switch_get_active(chave)) << "off when unset";
  EXPECT_FALSE(w("importar-fonte-sincronizada-claude-code"));

  gtk_switch_set_active(chave, TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return w("importar-fonte-sincronizada-claude-code") != nullptr; }));
  EXPECT_TRUE(store->sincronizarImportacoes()) << "stored";
  EXPECT_FALSE(w("importar-fonte-sincronizada-codex"));

  gtk_switch_set_active(chave, FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return w("importar-fonte-sincronizada-claude-code") == nullptr; }));
  EXPECT_FALSE(store->sincronizarImportacoes());
}

TEST_F(PaginaDeImportar, BackAndAnotherSourceStartWithNoSearchAndNoSelection) {
  log(".claude/projects/a/1.jsonl", logClaude("1", {{"user", "Alfa"}}));
  log(".codex/sessions/x.jsonl", logCodex("c", "Beta"));
  abrirPagina();
  abrirFonte("claude-code", 1);
  EXPECT_EQ(texto("importar-fonte-aberta"), "Claude Code");
  gtk_toggle_button_set_active(marca("Alfa"), TRUE);
  buscar("alf");
  clicar("importar-voltar");
  teste::girar(10ms);
  EXPECT_EQ(vista(), "fontes");
  EXPECT_TRUE(visivel("importar-procurar-novamente"));
  EXPECT_FALSE(visivel("importar-barra"));

  abrirFonte("codex", 1);
  EXPECT_EQ(texto("importar-fonte-aberta"), "OpenAI Codex");
  EXPECT_EQ(texto("importar-busca"), "");
  EXPECT_FALSE(visivel("importar-limpar-busca"));
  EXPECT_EQ(visiveis(), (std::vector<std::string>{"Beta"}));
  EXPECT_TRUE(marcadas().empty());
  EXPECT_FALSE(visivel("importar-barra"));
}

TEST_F(PaginaDeImportar, ALongSourceGetsItsRowsAsTheListScrollsAndTheSearchReachesTheLastOnes) {
  constexpr int kLogs = 150;
  for (int i = 0; i < kLogs; ++i)
    log(".claude/projects/p/" + std::to_string(i) + ".jsonl",
        logClaude("s" + std::to_string(i), {{"user", "Pedido " + std::to_string(i)}, {"assistant", "Resposta"}}), i);
  abrirPagina();
  abrirFonte("claude-code", 1);
  EXPECT_EQ(texto("importar-contagem"), std::to_string(kLogs) + " " + t("conversas"));
  const std::size_t primeiras = indices().size();
  EXPECT_LT(primeiras, static_cast<std::size_t>(kLogs)) << "not every row at once";

  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w("importar-rolagem-conversas")));
  ASSERT_TRUE(teste::esperarAte([&] {
    gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a));
    return indices().size() == static_cast<std::size_t>(kLogs);
  })) << indices().size();
  EXPECT_EQ(visiveis().back(), "Pedido " + std::to_string(kLogs - 1)) << "oldest last";

  // Everything visible selected, the rows not yet made included.
  buscar("");
  clicar("importar-selecionar-visiveis");
  teste::girar(10ms);
  EXPECT_EQ(texto("importar-importar"), std::string(t("Importar")) + " " + std::to_string(kLogs));
  buscar("pedido 149");
  EXPECT_EQ(visiveis(), (std::vector<std::string>{"Pedido 149"}));
  EXPECT_EQ(marcadas(), (std::vector<std::string>{"Pedido 149"}));
}

TEST_F(PaginaDeImportar, AFailedImportLeavesTheProgressWithTheReasonAndKeepsTheSelection) {
  // Read newest first: the good one is written before the broken one fails.
  log(".claude/projects/a/1.jsonl", logClaude("1", {{"user", "Boa"}}), 1);
  log(".claude/projects/a/2.jsonl", logClaude("2", {{"user", "Quebra"}}), 2);
  auto conexao = base::rodar(db->db());
  base::rodar(conexao->executar([](sqlite::Conexao& c) {
    c.executar("CREATE TRIGGER quebra BEFORE INSERT ON conversations WHEN NEW.title = 'Quebra'"
               " BEGIN SELECT RAISE(ABORT, 'disco cheio'); END;");
  }));
  abrirPagina();
  abrirFonte("claude-code", 2);
  clicar("importar-selecionar-visiveis");
  clicar("importar-importar");
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }));
  EXPECT_EQ(avisos().front().rfind(t("Não consegui importar as conversas"), 0), 0u) << avisos().front();
  EXPECT_FALSE(visivel("importar-progresso"));
  EXPECT_TRUE(gtk_widget_is_sensitive(w("importar-importar"))) << "it can be tried again";
  EXPECT_EQ(texto("importar-importar"), std::string(t("Importar")) + " 2");
  EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(marca("Boa"))));
  EXPECT_TRUE(jaImportada("Boa")) << "written before the failure";
  EXPECT_FALSE(jaImportada("Quebra"));

  base::rodar(conexao->executar([](sqlite::Conexao& c) { c.executar("DROP TRIGGER quebra;"); }));
  importar(std::string("1 ") + t("conversas novas ou atualizadas"));
  EXPECT_TRUE(jaImportada("Quebra"));
}

// A reader of the test's own in place of a known source's, put back after.
struct LeitorTrocado {
  LeitorTrocado(const std::string& id, Importador::Leitor novo) : id_(id), antigo_(Importador::leitores()[id]) {
    Importador::leitores()[id] = std::move(novo);
  }
  ~LeitorTrocado() { Importador::leitores()[id_] = antigo_; }
  std::string id_;
  Importador::Leitor antigo_;
};

TEST_F(PaginaDeImportar, AFailedReadLeavesTheSpinnerWithANoticeAndALateOneChangesNothing) {
  log(".codex/sessions/x.jsonl", logCodex("c", "Beta"));
  {
    LeitorTrocado falha("codex", []() -> base::Tarefa<std::vector<ConversaDeFora>> {
      throw std::runtime_error("disco sumiu");
      co_return {};
    });
    abrirPagina();
    g_signal_emit_by_name(w("importar-fonte-codex"), "activate");
    ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }));
    EXPECT_EQ(vista(), "fontes");
    EXPECT_TRUE(gtk_widget_is_sensitive(w("importar-procurar-novamente")));
    EXPECT_EQ(avisos().front().rfind(t("Não consegui ler as conversas desta origem"), 0), 0u) << avisos().front();
  }

  // The page goes while the reading is still under way.
  bool leu = false;
  LeitorTrocado lenta("codex", [&leu]() -> base::Tarefa<std::vector<ConversaDeFora>> {
    co_await base::esperar(150ms);
    leu = true;
    co_return std::vector<ConversaDeFora>{};
  });
  g_signal_emit_by_name(w("importar-fonte-codex"), "activate");
  teste::girar(20ms);
  EXPECT_EQ(vista(), "carregando");
  fecharPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return leu; }));
  teste::girar(50ms);
  EXPECT_EQ(pagina, nullptr);
}

} // namespace
