// The permissions page as a person reaches it, from the settings: presets,
// doors, the folder fence and the history tab over the process's permission
// state, with the gate answering by what the page set.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/previa/previa.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/chat/compositor/chip_de_politica.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
namespace fs = std::filesystem;

namespace {

Permissoes& permDaPagina() { return Permissoes::instance(); }

struct PaginaDePermissoes : teste::JanelaDosAjustes {
  static void SetUpTestSuite() {
    JanelaDosAjustes::SetUpTestSuite();
    if (!Store::instance().pronto()) {
      char* pasta = g_dir_make_tmp("pagina-permissoes-XXXXXX", nullptr);
      base::rodar(Store::instance().init(std::string(pasta) + "/configuracoes.json"));
      g_free(pasta);
    }
  }
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    guardar("{}");
    permDaPagina().aoPerguntar = [this](Capacidade, std::string pedido) -> base::Tarefa<bool> {
      perguntas.push_back(pedido);
      co_return false;
    };
  }
  void TearDown() override {
    permDaPagina().aoPerguntar = {};
    guardar("{}");
    JanelaDosAjustes::TearDown();
  }
  // Into the state's store, the one the permissions read.
  void guardar(const std::string& texto) {
    base::rodar(store->gravarPermissoesDoProjeto("", texto));
    permDaPagina().carregar();
  }
  void abrirPagina() {
    abrir("permissoes", 1200);
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("pagina-de-permissoes"); }));
  }
  bool ativo(const std::string& nome) {
    GtkWidget* b = w(nome);
    return b && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
  }
  // Waits for the redraw to show `nome` pressed.
  bool esperarAtivo(const std::string& nome) { return teste::esperarAte([&] { return ativo(nome); }); }
  std::optional<std::string> presetMarcado() {
    for (Politica p : kPoliticas)
      if (ativo(std::string("politica-") + nomeDe(p))) return std::string(nomeDe(p));
    return std::nullopt;
  }
  // The confirmation of that name once it shows, or null.
  GtkWidget* confirmacao(const char* nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_mapped(d); });
    return d && gtk_widget_get_mapped(d) ? d : nullptr;
  }
  bool algumaConfirmacaoAberta() {
    for (const char* n : {"confirmar-liberar-porta", "confirmar-acesso-completo", "confirmar-liberar-tudo"})
      if (GtkWidget* d = teste::janelaChamada(n); d && gtk_widget_get_mapped(d)) return true;
    return false;
  }
  std::string abaDoHistorico() { return teste::textoDe(w("aba-historico")); }
  std::vector<std::string> perguntas;
};

std::string textoDoDialogoDaPagina(GtkWidget* d, const char* propriedade) {
  gchar* s = nullptr;
  g_object_get(d, propriedade, &s, nullptr);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

TEST_F(PaginaDePermissoes, ThePresetRowFollowsTheDoorsAndCustomShowsWhenNoneMatches) {
  abrirPagina();
  // The factory table matches no preset.
  EXPECT_EQ(presetMarcado(), std::nullopt);
  EXPECT_TRUE(visivel("politica-personalizada"));
  EXPECT_TRUE(ativo("porta-terminal_local-negar"));
  EXPECT_TRUE(ativo("porta-agentes-permitir"));
  EXPECT_EQ(w("porta-controle_aparelho"), nullptr) << "device control has no door here";
  EXPECT_EQ(w("porta-controle_remoto"), nullptr);
  EXPECT_EQ(abaDoHistorico(), "Histórico") << "an empty history shows no number";

  clicar("politica-aprovarPorMim");
  ASSERT_TRUE(teste::esperarAte([&] { return presetMarcado() == "aprovarPorMim" && !w("politica-personalizada"); }));
  EXPECT_EQ(permDaPagina().politica(), Politica::aprovarPorMim);
  EXPECT_FALSE(algumaConfirmacaoAberta());
  EXPECT_TRUE(ativo("porta-navegador-permitir"));
  EXPECT_TRUE(ativo("porta-terminal_local-perguntar"));

  clicar("porta-navegador-perguntar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("politica-personalizada"); }));
  EXPECT_EQ(presetMarcado(), std::nullopt);
  EXPECT_EQ(permDaPagina().de(Capacidade::navegador), Permissao::perguntar);
  EXPECT_FALSE(algumaConfirmacaoAberta()) << "narrowing asks nothing";

  // The preview destination is a setting of its own.
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("destino-previa")), "edge");
  ASSERT_TRUE(teste::esperarAte([&] { return Previa::destinoPadrao(Store::instance()) == DestinoPrevia::edge; }));
  EXPECT_EQ(Store::instance().destinoPrevia(), "edge");
  base::rodar(Previa::definirDestinoPadrao(Store::instance(), DestinoPrevia::zerezi));
}

// The compose box's approval chip reaches the same page through "Ajuste fino".
TEST_F(PaginaDePermissoes, TheApprovalChipsFineTuneOpensThePage) {
  abrir("conta", 1200);
  GtkWidget* outra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* chip = ChipDePolitica(false);
  gtk_container_add(GTK_CONTAINER(outra), chip);
  gtk_widget_show_all(outra);
  teste::girar(30ms);
  gtk_button_clicked(GTK_BUTTON(chip));
  GtkWidget* fino = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (fino = teste::acharNasJanelas("politica-ajuste-fino")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(fino));
  EXPECT_TRUE(teste::esperarAte([&] { return achar(pilha->paginaAtual(), "pagina-de-permissoes") != nullptr; }));
  gtk_widget_destroy(outra);
}

TEST_F(PaginaDePermissoes, WideningAsksFirstAndOnlyAYesApplies) {
  struct Caso {
    const char* controle;
    const char* dialogo;
    const char* titulo;
    const char* trechoDoTexto;
    std::function<bool()> aplicado;
    const char* voltaA; // what shows pressed after a no
  };
  const Caso casos[] = {
      {"porta-arquivos-permitir", "confirmar-liberar-porta", "Liberar: Arquivos",
       "Ler e escrever arquivos nas pastas que você abrir.\n\nLiberado quer dizer",
       [] { return permDaPagina().de(Capacidade::arquivos) == Permissao::permitir; }, "porta-arquivos-perguntar"},
      {"politica-acessoCompleto", "confirmar-acesso-completo", "Acesso completo",
       "Não há desfazer.\n\nIsto libera todas as portas de uma vez",
       [] { return permDaPagina().politica() == Politica::acessoCompleto; }, "politica-solicitar"},
      {"liberar-tudo", "confirmar-liberar-tudo", "Liberar tudo?", "Comando apaga arquivo de verdade",
       [] { return permDaPagina().politica() == Politica::acessoCompleto; }, "politica-solicitar"},
  };
  abrirPagina();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.controle);
    for (const char* resposta : {"confirmar-cancelar", "fechar", "confirmar-sim"}) {
      SCOPED_TRACE(resposta);
      base::rodar(permDaPagina().aplicar(Politica::solicitar));
      ASSERT_TRUE(esperarAtivo("politica-solicitar"));
      clicar(c.controle);
      GtkWidget* d = confirmacao(c.dialogo);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(textoDoDialogoDaPagina(d, "text"), c.titulo);
      EXPECT_NE(textoDoDialogoDaPagina(d, "secondary-text").find(c.trechoDoTexto), std::string::npos)
          << textoDoDialogoDaPagina(d, "secondary-text");
      EXPECT_FALSE(c.aplicado()) << "nothing changes while it asks";
      const bool sim = std::string(resposta) == "confirmar-sim";
      if (std::string(resposta) == "fechar") gtk_window_close(GTK_WINDOW(d));
      else gtk_button_clicked(GTK_BUTTON(achar(d, resposta)));
      ASSERT_TRUE(teste::esperarAte([&] { return !algumaConfirmacaoAberta(); }));
      if (sim) {
        ASSERT_TRUE(teste::esperarAte(c.aplicado));
      } else {
        teste::girar(30ms);
        EXPECT_FALSE(c.aplicado());
        EXPECT_TRUE(esperarAtivo(c.voltaA)) << "the control shows the setting again";
      }
    }
  }
}

TEST_F(PaginaDePermissoes, NarrowingTakesEffectAtOnce) {
  base::rodar(permDaPagina().aplicar(Politica::acessoCompleto));
  abrirPagina();
  ASSERT_TRUE(esperarAtivo("politica-acessoCompleto"));
  clicar("porta-terminal_local-perguntar");
  ASSERT_TRUE(teste::esperarAte([&] { return permDaPagina().de(Capacidade::terminalLocal) == Permissao::perguntar; }));
  clicar("politica-aprovarPorMim");
  ASSERT_TRUE(teste::esperarAte([&] { return permDaPagina().politica() == Politica::aprovarPorMim; }));
  clicar("bloquear-tudo");
  ASSERT_TRUE(teste::esperarAte([&] {
    for (Capacidade c : kCapacidades)
      if (permDaPagina().de(c) != Permissao::negar) return false;
    return true;
  }));
  EXPECT_TRUE(esperarAtivo("porta-arquivos-negar"));
  EXPECT_FALSE(algumaConfirmacaoAberta());
}

TEST_F(PaginaDePermissoes, TheFenceWarnsWhenEmptyTakesFoldersFromThePickerAndKeepsThemWhenOff) {
  const std::string pasta = teste::pastaSozinha("zerezi-cerca");
  abrirPagina();
  EXPECT_EQ(w("adicionar-pasta"), nullptr) << "the list shows only while the fence is on";
  gtk_switch_set_active(GTK_SWITCH(w("limitar-arquivos")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("cerca-sem-pastas"); }));
  EXPECT_TRUE(permDaPagina().cerca());
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(w("cerca-sem-pastas")), "permissoes-erro"));
  EXPECT_FALSE(permDaPagina().dentroDaCerca(pasta + "/a.txt")) << "on and empty: no file at all";

  clicar("adicionar-pasta");
  GtkWidget* escolhedor = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) escolhedor = GTK_WIDGET(l->data);
    g_list_free(tops);
    return escolhedor != nullptr;
  }));
  ASSERT_TRUE(gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(escolhedor), pasta.c_str()));
  ASSERT_TRUE(teste::esperarAte([&] {
    char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(escolhedor));
    const bool pronto = f && pasta == f;
    g_free(f);
    return pronto;
  }));
  gtk_dialog_response(GTK_DIALOG(escolhedor), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return permDaPagina().pastas() == std::vector<std::string>{pasta}; }));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("pasta-da-cerca-0"); }));
  EXPECT_EQ(teste::textoDe(achar(w("pasta-da-cerca-0"), "pasta-da-cerca-caminho")), pasta);
  EXPECT_EQ(w("cerca-sem-pastas"), nullptr);
  EXPECT_TRUE(permDaPagina().dentroDaCerca(pasta + "/a.txt"));
  EXPECT_FALSE(permDaPagina().dentroDaCerca("/etc/passwd"));

  gtk_switch_set_active(GTK_SWITCH(w("limitar-arquivos")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !permDaPagina().cerca() && !w("pasta-da-cerca-0"); }));
  EXPECT_EQ(permDaPagina().pastas(), std::vector<std::string>{pasta}) << "switching off keeps the folders";

  gtk_switch_set_active(GTK_SWITCH(w("limitar-arquivos")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("pasta-da-cerca-0"); }));
  clicar("tirar-pasta");
  ASSERT_TRUE(teste::esperarAte([&] { return permDaPagina().pastas().empty() && visivel("cerca-sem-pastas"); }));
  fs::remove_all(pasta);
}

TEST_F(PaginaDePermissoes, TheGateObeysTheDoorSetOnThePage) {
  abrirPagina();
  const auto exigir = [] {
    try {
      base::rodar(permDaPagina().exigir(Capacidade::mcp, "servidor.ferramenta"));
      return std::string("ok");
    } catch (const SemPermissao& e) {
      return std::string(e.what());
    }
  };
  clicar("porta-mcp-negar");
  ASSERT_TRUE(teste::esperarAte([&] { return permDaPagina().de(Capacidade::mcp) == Permissao::negar; }));
  EXPECT_NE(exigir(), "ok");
  EXPECT_TRUE(perguntas.empty()) << "a blocked door asks nobody";
  EXPECT_EQ(permDaPagina().historico().front().resultado, "bloqueado");
  EXPECT_TRUE(teste::esperarAte([&] { return abaDoHistorico() == "Histórico 1"; })) << abaDoHistorico();

  clicar("porta-mcp-permitir");
  GtkWidget* d = confirmacao("confirmar-liberar-porta");
  ASSERT_NE(d, nullptr);
  gtk_button_clicked(GTK_BUTTON(achar(d, "confirmar-sim")));
  ASSERT_TRUE(teste::esperarAte([&] { return permDaPagina().de(Capacidade::mcp) == Permissao::permitir; }));
  EXPECT_EQ(exigir(), "ok");
  EXPECT_TRUE(perguntas.empty()) << "an open door asks nobody";

  clicar("porta-mcp-perguntar");
  ASSERT_TRUE(teste::esperarAte([&] { return permDaPagina().de(Capacidade::mcp) == Permissao::perguntar; }));
  EXPECT_NE(exigir(), "ok");
  EXPECT_EQ(perguntas, std::vector<std::string>{"servidor.ferramenta"});
  EXPECT_TRUE(teste::esperarAte([&] { return abaDoHistorico() == "Histórico 2"; })) << abaDoHistorico();
}

// --- the history tab ---

// n entries, newest first: the first `bloqueados` refused, the rest done.
std::string estadoComHistoricoDaPagina(int n, int bloqueados, std::int64_t quando) {
  nlohmann::json h = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    const char* c = i % 3 == 0 ? "terminal_local" : i % 3 == 1 ? "arquivos" : "zz_porta_antiga";
    const char* d = i < bloqueados ? (i % 2 ? "NEGADO" : "bloqueado") : "liberado sem perguntar";
    h.push_back({{"c", c}, {"p", "comando-" + std::to_string(i) + (i == 7 ? " README.md" : "")}, {"d", d}, {"q", quando}});
  }
  return nlohmann::json{{"historico", h}}.dump();
}

struct HistoricoNaPagina : PaginaDePermissoes {
  void abrirHistorico(int n, int bloqueados = 0) {
    GDateTime* d = g_date_time_new_local(2026, 3, 7, 9, 5, 0);
    guardar(estadoComHistoricoDaPagina(n, bloqueados, g_date_time_to_unix(d) * 1000));
    g_date_time_unref(d);
    abrirPagina();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(w("abas-permissoes")), 1);
    teste::girar(30ms);
  }
  std::string faixa(const char* paginador = "paginador-topo") { return teste::textoDe(achar(w(paginador), "paginador-faixa")); }
  std::string pagina(const char* paginador = "paginador-topo") { return teste::textoDe(achar(w(paginador), "paginador-pagina")); }
  bool pode(const char* botao, const char* paginador = "paginador-topo") {
    return gtk_widget_get_sensitive(achar(w(paginador), botao));
  }
  bool rodapeVisivel() { return gtk_widget_get_visible(w("paginador-baixo")); }
  int cartoes() {
    return static_cast<int>(teste::todos(w("historico-corpo"), [](GtkWidget* x) {
                              return g_strcmp0(gtk_widget_get_name(x), "registro-historico") == 0;
                            }).size());
  }
  void proxima() { gtk_button_clicked(GTK_BUTTON(achar(w("paginador-topo"), "paginador-proxima"))); }
  void escolherFiltro(const char* nome) { gtk_button_clicked(GTK_BUTTON(w(nome))); }
  bool mostra(const std::string& f, const std::string& p) {
    return teste::esperarAte([&] { return faixa() == f && pagina() == p; });
  }
};

TEST_F(HistoricoNaPagina, PagesOfTwentyWithAPagerAtTheFootOnlyWhenThereIsMore) {
  abrirHistorico(45, 15);
  EXPECT_EQ(abaDoHistorico(), "Histórico 45");
  ASSERT_TRUE(mostra("1–20 de 45", "Página 1/3"));
  EXPECT_FALSE(pode("paginador-anterior"));
  EXPECT_TRUE(pode("paginador-proxima"));
  EXPECT_TRUE(rodapeVisivel());
  EXPECT_EQ(cartoes(), 20);
  proxima();
  ASSERT_TRUE(mostra("21–40 de 45", "Página 2/3"));
  proxima();
  ASSERT_TRUE(mostra("41–45 de 45", "Página 3/3"));
  EXPECT_TRUE(pode("paginador-anterior"));
  EXPECT_FALSE(pode("paginador-proxima"));
  EXPECT_EQ(cartoes(), 5);
  EXPECT_EQ(faixa("paginador-baixo"), "41–45 de 45");

  // Any filter starts again at the first page.
  escolherFiltro("filtro-realizados");
  ASSERT_TRUE(mostra("1–20 de 30", "Página 1/2"));
  escolherFiltro("filtro-bloqueados");
  ASSERT_TRUE(mostra("1–15 de 15", "Página 1/1"));
  EXPECT_FALSE(rodapeVisivel());
  EXPECT_EQ(teste::todos(w("historico-corpo"), [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "registro-realizado") == 0; }).size(),
            0u);

  // The history shrinking under the view: a page beyond the last shows the last.
  escolherFiltro("filtro-todos");
  ASSERT_TRUE(mostra("1–20 de 45", "Página 1/3"));
  proxima();
  proxima();
  ASSERT_TRUE(mostra("41–45 de 45", "Página 3/3"));
  base::rodar(store->gravarPermissoesDoProjeto("", estadoComHistoricoDaPagina(24, 0, 0)));
  permDaPagina().carregar();
  base::rodar(permDaPagina().anotar(Capacidade::arquivos, "/tmp/novo.txt", "gravado"));
  ASSERT_TRUE(mostra("21–25 de 25", "Página 2/2"));
  EXPECT_TRUE(teste::esperarAte([&] { return abaDoHistorico() == "Histórico 25"; })) << abaDoHistorico();
}

TEST_F(HistoricoNaPagina, SearchCapabilityAndStatusFiltersAndTheirClearing) {
  abrirHistorico(21, 4);
  ASSERT_TRUE(mostra("1–20 de 21", "Página 1/2"));

  // The drop-down: all, then the capabilities found, by shown name.
  GtkTreeModel* m = gtk_combo_box_get_model(GTK_COMBO_BOX(w("historico-capacidade")));
  std::vector<std::string> itens;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
    gchar* texto = nullptr;
    gtk_tree_model_get(m, &it, 0, &texto, -1);
    itens.push_back(texto ? texto : "");
    g_free(texto);
  }
  EXPECT_EQ(itens, (std::vector<std::string>{"Todas as capacidades", "Arquivos", "Terminal deste computador",
                                             "zz_porta_antiga"}));

  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("historico-capacidade")), "arquivos");
  ASSERT_TRUE(mostra("1–7 de 7", "Página 1/1"));
  gtk_entry_set_text(GTK_ENTRY(w("historico-busca")), "  README ");
  ASSERT_TRUE(mostra("1–1 de 1", "Página 1/1"));
  const std::string linha = teste::textoDe(achar(w("historico-corpo"), "registro-linha"));
  EXPECT_EQ(linha, "Arquivos · liberado sem perguntar · 07/03 09:05");
  EXPECT_EQ(teste::textoDe(achar(w("historico-corpo"), "registro-detalhe")), "comando-7 README.md");
  EXPECT_NE(achar(w("historico-corpo"), "registro-realizado"), nullptr);

  escolherFiltro("filtro-bloqueados");
  ASSERT_TRUE(mostra("0–0 de 0", "Página 1/1"));
  EXPECT_FALSE(pode("paginador-anterior"));
  EXPECT_FALSE(pode("paginador-proxima"));
  EXPECT_FALSE(rodapeVisivel());
  EXPECT_TRUE(visivel("historico-nada-encontrado"));
  clicar("historico-limpar-filtros");
  ASSERT_TRUE(mostra("1–20 de 21", "Página 1/2"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("historico-busca"))), "");
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(w("historico-capacidade"))), "");
  EXPECT_TRUE(ativo("filtro-todos"));

  // The clear button of the search empties the search only.
  escolherFiltro("filtro-bloqueados");
  gtk_entry_set_text(GTK_ENTRY(w("historico-busca")), "comando-1");
  ASSERT_TRUE(mostra("1–1 de 1", "Página 1/1"));
  GtkEntry* busca = GTK_ENTRY(w("historico-busca"));
  ASSERT_STREQ(gtk_entry_get_icon_tooltip_text(busca, GTK_ENTRY_ICON_SECONDARY), "Limpar filtros");
  g_signal_emit_by_name(busca, "icon-press", GTK_ENTRY_ICON_SECONDARY, nullptr);
  ASSERT_TRUE(mostra("1–4 de 4", "Página 1/1"));
  EXPECT_TRUE(ativo("filtro-bloqueados"));

  clicar("historico-limpar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("historico-vazio"); }));
  EXPECT_TRUE(permDaPagina().historico().empty());
  EXPECT_FALSE(visivel("historico-limpar"));
  // The tab is the page's, drawn on its own turn of the loop.
  EXPECT_TRUE(teste::esperarAte([&] { return abaDoHistorico() == "Histórico"; })) << abaDoHistorico();
  EXPECT_EQ(faixa(), "0–0 de 0");
}

TEST_F(HistoricoNaPagina, NarrowerThan620TheSearchAndTheDropDownTakeWholeLines) {
  for (const auto& [largura, vertical] : {std::pair{500, true}, std::pair{1200, false}}) {
    SCOPED_TRACE(largura);
    guardar(estadoComHistoricoDaPagina(3, 1, 0));
    abrir("permissoes", largura);
    ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(pilha->paginaAtual(), "abas-permissoes") != nullptr; }));
    GtkWidget* pagina = pilha->paginaAtual();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(achar(pagina, "abas-permissoes")), 1);
    GtkWidget* barra = achar(pagina, "historico-filtros");
    const auto esperada = vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL;
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_orientable_get_orientation(GTK_ORIENTABLE(barra)) == esperada; }));
    int l = 0;
    gtk_widget_get_size_request(achar(pagina, "historico-busca"), &l, nullptr);
    EXPECT_EQ(l, vertical ? -1 : 300);
    fechar();
  }
}

TEST_F(PaginaDePermissoes, EveryControlIsNamedInTheInterfacesLanguage) {
  guardar(estadoComHistoricoDaPagina(3, 1, 0));
  teste::NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en"}) {
    SCOPED_TRACE(idioma);
    teste::NoIdioma no(idioma);
    abrirPagina();
    EXPECT_EQ(nomes.malNomeados(w("pagina-de-permissoes")), std::vector<std::string>{});
    fechar();
  }
}

} // namespace
