// The places centre with one place of each kind: tabs, search, filters, the
// wide and narrow layouts, the empty panel and a row's menu.
#include "ui/conexoes_central/central_de_lugares.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/comum/laco.hpp"
#include "tests/ui/menus/janela_de_menus.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using teste::achar;

LugarDeTrabalho lugar(std::string id, std::string titulo, TipoDeLugar tipo, EstadoDoLugar estado, std::int64_t atividade,
                      std::string dono = {}) {
  LugarDeTrabalho l;
  l.id = std::move(id);
  l.titulo = std::move(titulo);
  l.detalhe = "detalhe de " + l.titulo;
  l.tipo = tipo;
  l.estado = estado;
  l.ultimaAtividade = atividade;
  l.dono = std::move(dono);
  return l;
}

std::vector<LugarDeTrabalho> umDeCada() {
  auto servidor = lugar("projeto:srv", "Servidor", TipoDeLugar::ssh, EstadoDoLugar::conectado, 500);
  servidor.desde = g_get_real_time() / 1000 - 61 * 60'000;
  servidor.conversas = 3;
  servidor.tarefas = 1;
  return {
      lugar("projeto:alfa", "Alfa", TipoDeLugar::projeto, EstadoDoLugar::desconhecido, 400, "Este computador"),
      lugar("pasta:Notas", "Notas", TipoDeLugar::pasta, EstadoDoLugar::desconhecido, 300),
      servidor,
      lugar("projeto:lento", "Lento", TipoDeLugar::ssh, EstadoDoLugar::conectando, 200),
      lugar("equipe-pc:e:h", "PC de Ana", TipoDeLugar::compartilhada, EstadoDoLugar::erro, 100, "Notebook-da-Ana"),
  };
}

class CentralDeLugaresTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
  }

  void abrir(int largura, std::vector<LugarDeTrabalho> lugares = umDeCada()) {
    EntradasDaCentral e;
    e.lugares = std::move(lugares);
    e.detalhe = [this](const LugarDeTrabalho& l) {
      ++detalhesFeitos;
      return gtk_label_new(("detalhe " + l.titulo).c_str());
    };
    e.aoAdicionar = [this](AbaDeLugares aba, GtkWidget*) { adicionados.push_back(aba); };
    e.aoAgir = [this](const LugarDeTrabalho& l, AcaoDoLugar a, GtkWidget*) { acoes.emplace_back(l.id, a); };
    e.aoAbrir = [this](const LugarDeTrabalho& l) { abertos.push_back(l.id); };
    e.aoAtualizar = [this] { ++atualizacoes; };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 700);
    central = criarCentralDeLugares(std::move(e));
    gtk_container_add(GTK_CONTAINER(janela), central);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(central) >= largura - 40; }));
    girar();
  }
  static void girar() {
    for (int i = 0; i < 50 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  }

  // The ids of the rows the list shows, in order.
  std::vector<std::string> linhas() const {
    std::vector<std::string> r;
    GtkWidget* lista = achar(central, "lista-lugares");
    if (!lista || !gtk_widget_get_mapped(lista)) return r;
    for (GtkWidget* w : teste::filhosDe(lista)) r.push_back(std::string(gtk_widget_get_name(w)).substr(6));
    return r;
  }
  std::string texto(const char* nome) const {
    GtkWidget* w = achar(central, nome);
    return w ? teste::textoDe(w) : std::string("(nenhum)");
  }
  void clicar(GtkWidget* w) {
    ASSERT_NE(w, nullptr);
    gtk_button_clicked(GTK_BUTTON(w));
    girar();
  }
  void clicar(const std::string& nome) { clicar(achar(central, nome)); }
  void buscar(const char* texto) {
    gtk_entry_set_text(GTK_ENTRY(achar(central, "buscar-lugares")), texto);
    girar();
  }
  // Opens the menu of `botao` and answers its entries' names, activating `escolher` when given.
  std::vector<std::string> menu(GtkWidget* botao, const char* escolher = nullptr) {
    gtk_button_clicked(GTK_BUTTON(botao));
    GtkWidget* m = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (m = teste::menuDe(botao)) != nullptr; }, 2000ms));
    std::vector<std::string> nomes;
    if (!m) return nomes;
    GtkWidget* alvo = nullptr;
    for (GtkWidget* f : teste::filhosDe(m)) {
      if (GTK_IS_SEPARATOR_MENU_ITEM(f)) continue;
      nomes.push_back(gtk_widget_get_name(f));
      if (escolher && nomes.back() == escolher) alvo = f;
    }
    if (alvo)
      gtk_menu_shell_activate_item(GTK_MENU_SHELL(m), alvo, TRUE);
    else
      gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
    EXPECT_TRUE(teste::esperarAte([&] { return teste::menuDe(botao) == nullptr; }, 2000ms));
    girar();
    return nomes;
  }
  GtkWidget* daLinha(const std::string& id, const char* nome) const {
    GtkWidget* linha = achar(central, "lugar-" + id);
    return linha ? achar(linha, nome) : nullptr;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* central = nullptr;
  int detalhesFeitos = 0;
  int atualizacoes = 0;
  std::vector<AbaDeLugares> adicionados;
  std::vector<std::pair<std::string, AcaoDoLugar>> acoes;
  std::vector<std::string> abertos;
};

TEST_F(CentralDeLugaresTest, WideLayoutShowsTheNewestPlaceAndSearchFindsTheOwner) {
  abrir(1200);
  EXPECT_EQ(linhas(), (std::vector<std::string>{"projeto:srv", "projeto:alfa", "pasta:Notas", "projeto:lento",
                                                 "equipe-pc:e:h"}));
  EXPECT_EQ(texto("contagem-lugares"), "5 lugares · 1 conectados");
  // Side by side, the first place's detail before any tap.
  ASSERT_NE(achar(central, "projeto:srv"), nullptr);
  EXPECT_TRUE(gtk_widget_get_mapped(achar(central, "projeto:srv")));
  GtkWidget* coluna = gtk_widget_get_ancestor(achar(central, "lista-lugares"), GTK_TYPE_SCROLLED_WINDOW);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(coluna) > 1; }));
  EXPECT_EQ(gtk_widget_get_allocated_width(coluna), 480); // 0.43 of the width, at most 480
  EXPECT_EQ(texto("lugar-tempo"), "1h");
  EXPECT_EQ(teste::textoDe(daLinha("projeto:srv", "lugar-contas")), "3/1");

  buscar("  notebook-DA ");
  EXPECT_EQ(linhas(), (std::vector<std::string>{"equipe-pc:e:h"}));
  EXPECT_TRUE(gtk_widget_get_visible(achar(central, "limpar-filtros")));
  EXPECT_TRUE(gtk_widget_get_mapped(achar(central, "equipe-pc:e:h"))); // the shown place follows the filter

  buscar("nada parecido");
  EXPECT_EQ(texto("vazio-titulo"), "Nenhum lugar corresponde aos filtros.");
  EXPECT_EQ(achar(central, "vazio-adicionar"), nullptr);
  clicar("limpar-filtros");
  EXPECT_EQ(linhas().size(), 5u);
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(central, "buscar-lugares"))), std::string());
  EXPECT_FALSE(gtk_widget_get_visible(achar(central, "limpar-filtros")));

  clicar("ordenar-lugares");
  EXPECT_EQ(linhas(), (std::vector<std::string>{"projeto:alfa", "projeto:lento", "pasta:Notas", "equipe-pc:e:h",
                                                 "projeto:srv"}));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(achar(central, "ordenar-lugares")), "Ordem alfabética");
  clicar("central-atualizar");
  EXPECT_EQ(atualizacoes, 1);
}

TEST_F(CentralDeLugaresTest, TabsAndFiltersNarrowTheListAndClearingKeepsTheTab) {
  abrir(1200);
  GtkWidget* lento = achar(central, "lugar-projeto:lento");
  g_signal_emit_by_name(gtk_widget_get_parent(lento), "row-activated", lento);
  girar();
  EXPECT_TRUE(gtk_widget_get_mapped(achar(central, "projeto:lento")));
  const struct {
    const char* aba;
    std::vector<std::string> ids;
  } abas[] = {
      {"aba-projetos", {"projeto:alfa"}},
      {"aba-pastas", {"projeto:alfa", "pasta:Notas"}},
      {"aba-compartilhadas", {"equipe-pc:e:h"}},
      {"aba-ssh", {"projeto:srv", "projeto:lento"}},
  };
  for (const auto& a : abas) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(central, a.aba)), TRUE);
    girar();
    EXPECT_EQ(linhas(), a.ids) << a.aba;
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(achar(central, a.aba))));
  }
  // A new tab clears the selection: its first place is shown.
  EXPECT_TRUE(gtk_widget_get_mapped(achar(central, "projeto:srv")));

  const auto estados = menu(achar(central, "filtrar-status"), "status-conectando");
  EXPECT_EQ(estados, (std::vector<std::string>{"status-conectado", "status-conectando", "status-desconectado",
                                                "status-erro", "status-desconhecido"}));
  EXPECT_EQ(linhas(), (std::vector<std::string>{"projeto:lento"}));
  EXPECT_EQ(texto("contagem-lugares"), "1 lugares · 0 conectados");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(central, "filtrar-status")),
                                          "central-filtro-ativo"));
  menu(achar(central, "filtrar-tipo"), "tipo-pasta");
  EXPECT_EQ(texto("vazio-titulo"), "Nenhum lugar corresponde aos filtros.");

  clicar("limpar-filtros");
  EXPECT_EQ(linhas(), (std::vector<std::string>{"projeto:srv", "projeto:lento"}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(achar(central, "aba-ssh"))));
}

TEST_F(CentralDeLugaresTest, RowMenusOfferWhatEachKindAllowsAndReportTheChoice) {
  abrir(1200);
  EXPECT_EQ(menu(daLinha("projeto:lento", "lugar-mais"), "acao-editar"),
            (std::vector<std::string>{"acao-editar", "acao-renomear", "acao-duplicar", "acao-conversa", "acao-remover"}));
  EXPECT_EQ(menu(daLinha("projeto:srv", "lugar-mais"), "acao-desconectar").front(), "acao-desconectar");
  EXPECT_EQ(menu(daLinha("pasta:Notas", "lugar-mais")), (std::vector<std::string>{"acao-conversa"}));
  EXPECT_EQ(menu(daLinha("equipe-pc:e:h", "lugar-mais"), "acao-conversa"), (std::vector<std::string>{"acao-conversa"}));
  EXPECT_EQ(acoes, (std::vector<std::pair<std::string, AcaoDoLugar>>{{"projeto:lento", AcaoDoLugar::editar},
                                                                     {"projeto:srv", AcaoDoLugar::desconectar},
                                                                     {"equipe-pc:e:h", AcaoDoLugar::conversa}}));
  // The hover buttons of a place still connecting do nothing.
  EXPECT_FALSE(gtk_widget_get_sensitive(daLinha("projeto:lento", "lugar-conectar")));
  EXPECT_FALSE(gtk_widget_get_sensitive(daLinha("projeto:lento", "lugar-nova-conversa")));
  EXPECT_TRUE(gtk_widget_get_sensitive(daLinha("projeto:srv", "lugar-desconectar")));
  clicar(daLinha("projeto:srv", "lugar-nova-conversa"));
  EXPECT_EQ(acoes.back(), std::make_pair(std::string("projeto:srv"), AcaoDoLugar::conversa));
}

TEST_F(CentralDeLugaresTest, NarrowLayoutSwapsTheListForTheTappedPlacesDetail) {
  abrir(899);
  EXPECT_EQ(linhas().size(), 5u);
  EXPECT_EQ(achar(central, "projeto:srv"), nullptr); // no detail beside the list
  GtkWidget* linha = achar(central, "lugar-pasta:Notas");
  g_signal_emit_by_name(gtk_widget_get_parent(linha), "row-activated", linha);
  girar();
  EXPECT_EQ(abertos, std::vector<std::string>{"pasta:Notas"});
  EXPECT_TRUE(linhas().empty());
  ASSERT_NE(achar(central, "pasta:Notas"), nullptr);
  EXPECT_TRUE(gtk_widget_get_mapped(achar(central, "pasta:Notas")));
  const int feitos = detalhesFeitos;
  // New places keep the selection and the same place's detail.
  auto outros = umDeCada();
  outros[1].conversas = 9;
  atualizarCentralDeLugares(central, outros, true);
  girar();
  EXPECT_EQ(detalhesFeitos, feitos);
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(central, "central-atualizar")));
  clicar("voltar-a-lista");
  EXPECT_EQ(linhas().size(), 5u);
  EXPECT_EQ(teste::textoDe(daLinha("pasta:Notas", "lugar-contas")), "9/0");
}

TEST_F(CentralDeLugaresTest, WithoutPlacesTheEmptyPanelOffersTheTabsAddition) {
  abrir(1200, {});
  EXPECT_EQ(texto("vazio-titulo"), "Seu próximo lugar começa aqui.");
  EXPECT_EQ(texto("contagem-lugares"), "0 lugares · 0 conectados");
  const struct {
    const char* aba;
    const char* rotulo;
  } casos[] = {{"aba-todas", "Adicionar servidor SSH"},
               {"aba-projetos", "Criar projeto"},
               {"aba-pastas", "Abrir pasta"},
               {"aba-compartilhadas", "Conectar a um PC compartilhado"},
               {"aba-ssh", "Adicionar servidor SSH"}};
  for (const auto& c : casos) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(central, c.aba)), TRUE);
    girar();
    GtkWidget* b = achar(central, "vazio-adicionar");
    ASSERT_NE(b, nullptr) << c.aba;
    EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(b))), c.rotulo);
    clicar(b);
  }
  EXPECT_EQ(adicionados, (std::vector<AbaDeLugares>{AbaDeLugares::todas, AbaDeLugares::projetos, AbaDeLugares::pastas,
                                                    AbaDeLugares::compartilhadas, AbaDeLugares::ssh}));
  clicar("central-adicionar");
  EXPECT_EQ(adicionados.back(), AbaDeLugares::ssh);
  EXPECT_TRUE(teste::controlesMalNomeados(central).empty());
}

TEST_F(CentralDeLugaresTest, ALongListGrowsAfterItsFirstScreenfulAndKeepsTheChosenRow) {
  std::vector<LugarDeTrabalho> muitos;
  for (int i = 0; i < 200; ++i)
    muitos.push_back(lugar("projeto:" + std::to_string(1000 + i), "Lugar " + std::to_string(1000 + i),
                           TipoDeLugar::projeto, EstadoDoLugar::desconhecido, 5000 - i));
  abrir(1200, muitos);
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 200; }));
  GtkWidget* linha = achar(central, "lugar-projeto:1150");
  g_signal_emit_by_name(gtk_widget_get_parent(linha), "row-activated", linha);
  girar();
  // Rebuilt with the chosen place's row already there and marked.
  GtkListBoxRow* marcada = gtk_list_box_get_selected_row(GTK_LIST_BOX(achar(central, "lista-lugares")));
  ASSERT_NE(marcada, nullptr);
  EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(marcada)), "lugar-projeto:1150");
  EXPECT_TRUE(gtk_widget_get_mapped(achar(central, "projeto:1150")));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 200; }));
  EXPECT_EQ(linhas().front(), "projeto:1000");
  EXPECT_EQ(linhas().back(), "projeto:1199");
}

} // namespace
} // namespace zerezi
