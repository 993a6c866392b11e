#pragma once
// A code conversation whose project is a real folder, the workbench's hooks
// on it, and the file gate open as the person's own setting would leave it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace teste {

class BancadaTeste : public EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    EstadoTeste::SetUp();
    auto& ps = zerezi::Projetos::instance();
    ps.usar(*store);
    portaoAntes = ps.portao;
    ps.portao.ajuste = [] { return zerezi::PortaoDeArquivos::Ajuste::permitir; };
    ps.portao.dentroDaCerca = [](const std::string&) { return true; };
    ps.portao.naCercaDaDazudir = [] { return false; };
    ps.portao.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    ps.portao.anotar = [](std::string, std::string) -> base::Tarefa<void> { co_return; };
    pastaDoProjeto = raiz_ + "/app";
    std::filesystem::create_directories(pastaDoProjeto);
    zerezi::Projeto p;
    p.nome = "app";
    p.caminho = pastaDoProjeto;
    p.onde = zerezi::OndeMora::local;
    p.dono = zerezi::Projetos::esteAparelho();
    base::rodar(ps.registrarSemAbrir(p));
    auto& area = zerezi::AreaTrabalho::instance();
    area.conversaAtual = [this]() -> std::optional<std::string> {
      const auto& c = zerezi::nucleo(*estado).current;
      return c ? std::optional<std::string>(c->id()) : std::nullopt;
    };
    area.modoCodigo = [this] { return codigo && zerezi::nucleo(*estado).current.has_value(); };
    area.modoZu = [] { return false; };
  }

  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    girar(std::chrono::milliseconds(20));
    auto& area = zerezi::AreaTrabalho::instance();
    area.conversaAtual = {};
    area.modoCodigo = {};
    area.modoZu = {};
    zerezi::Projetos::instance().portao = portaoAntes;
    base::rodar(zerezi::Terminais::instance().fecharTodos());
    EstadoTeste::TearDown();
  }

  void abrirConversa(const std::string& titulo, const std::string& projeto = "app") {
    zerezi::nucleo(*estado).current = gravarConversa(titulo, 1000, projeto);
    zerezi::nucleo(*estado).notifyListeners();
  }

  GtkWidget* mostrar(GtkWidget* conteudo, int largura, int altura) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobre), conteudo);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(esperarAte([&] { return gtk_widget_get_allocated_width(janela) >= largura - 10; }));
    return conteudo;
  }

  void escrever(const std::string& relativo, const std::string& texto) {
    const auto caminho = std::filesystem::path(pastaDoProjeto) / relativo;
    std::filesystem::create_directories(caminho.parent_path());
    std::ofstream(caminho, std::ios::binary) << texto;
  }
  std::string ler(const std::string& relativo) {
    std::ifstream f(std::filesystem::path(pastaDoProjeto) / relativo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // The names of the explorer's rows, in order.
  std::vector<std::string> linhas(GtkWidget* painel) {
    std::vector<std::string> r;
    GtkWidget* arvore = achar(painel, "arvore-do-projeto");
    if (!arvore) return r;
    GtkTreeModel* m = gtk_tree_view_get_model(GTK_TREE_VIEW(arvore));
    GtkTreeIter it;
    for (bool ok = m && gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gchar* nome = nullptr;
      gtk_tree_model_get(m, &it, 1, &nome, -1);
      r.push_back(nome ? nome : "");
      g_free(nome);
    }
    return r;
  }

  // Activates the explorer row named `nome` as a double click does.
  bool ativar(GtkWidget* painel, const std::string& nome) {
    GtkWidget* arvore = achar(painel, "arvore-do-projeto");
    const auto ls = linhas(painel);
    for (std::size_t i = 0; i < ls.size(); ++i)
      if (ls[i] == nome) {
        GtkTreePath* c = gtk_tree_path_new_from_indices(static_cast<int>(i), -1);
        gtk_tree_view_row_activated(GTK_TREE_VIEW(arvore), c, gtk_tree_view_get_column(GTK_TREE_VIEW(arvore), 0));
        gtk_tree_path_free(c);
        return true;
      }
    return false;
  }

  // Opens the row `nome` in the editor and waits until the editor shows it.
  bool abrirArquivoNoEditor(GtkWidget* painel, const std::string& nome,
                            std::chrono::milliseconds prazo = std::chrono::seconds(15)) {
    if (!ativar(painel, nome)) return false;
    return esperarAte([&] {
      GtkWidget* codigo = achar(painel, "editor-codigo");
      return codigo && gtk_widget_is_visible(codigo) && textoDe(achar(painel, "editor-nome")) == nome;
    }, prazo);
  }

  // Right-clicks the row named `nome` and answers the menu that opens. A
  // listing that arrives meanwhile can take the row away under the click, and
  // a grab held for a moment by another program makes the popup fail, so the
  // click is repeated while no menu shows.
  GtkWidget* menuDaLinha(GtkWidget* painel, const std::string& nome) {
    GtkWidget* arvore = achar(painel, "arvore-do-projeto");
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
      const auto ls = linhas(painel);
      const auto i = std::find(ls.begin(), ls.end(), nome);
      if (i == ls.end()) {
        ADD_FAILURE() << "no row " << nome;
        return nullptr;
      }
      GtkTreePath* c = gtk_tree_path_new_from_indices(static_cast<int>(i - ls.begin()), -1);
      GdkRectangle area{};
      esperarAte([&] {
        gtk_tree_view_get_cell_area(GTK_TREE_VIEW(arvore), c, gtk_tree_view_get_column(GTK_TREE_VIEW(arvore), 0), &area);
        // Laid out again after the listing changed: the point finds this very row.
        GtkTreePath* la = nullptr;
        if (area.width <= 60 ||
            !gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(arvore), area.x + 60, area.y + area.height / 2, &la, nullptr,
                                           nullptr, nullptr))
          return false;
        const bool mesma = gtk_tree_path_compare(la, c) == 0;
        gtk_tree_path_free(la);
        return mesma;
      }, std::chrono::seconds(3));
      gtk_tree_path_free(c);
      GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
      e->button.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(arvore))));
      e->button.button = GDK_BUTTON_SECONDARY;
      e->button.x = area.x + 60;
      e->button.y = area.y + area.height / 2.0;
      gboolean tratado = FALSE;
      g_signal_emit_by_name(arvore, "button-press-event", e, &tratado);
      gdk_event_free(e);
      GtkWidget* menu = nullptr;
      esperarAte([&] {
        for (GList* l = gtk_menu_get_for_attach_widget(arvore); l; l = l->next)
          if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) menu = GTK_WIDGET(l->data);
        return menu != nullptr;
      }, std::chrono::seconds(3));
      if (menu) {
        // It opens where the row was pressed, not at the window's corner.
        int rx = 0, ry = 0, mx = 0, my = 0;
        gdk_window_get_origin(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(arvore)), &rx, &ry);
        gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(menu)), &mx, &my);
        EXPECT_NEAR(mx, rx + area.x + 60, 16);
        EXPECT_NEAR(my, ry + area.y + area.height / 2, 16);
        return menu;
      }
    }
    return nullptr;
  }

  static std::vector<std::string> rotulosDoMenu(GtkWidget* menu) {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(menu, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) r.push_back(teste::textoDe(w));
    return r;
  }

  static GtkWidget* itemDoMenu(GtkWidget* menu, const std::string& rotulo) {
    for (GtkWidget* w : teste::todos(menu, [](GtkWidget* w) { return GTK_IS_MENU_ITEM(w); }))
      for (GtkWidget* l : teste::todos(w, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
        if (teste::textoDe(l) == rotulo) return w;
    return nullptr;
  }

  bool codigo = true;
  std::string pastaDoProjeto;
  GtkWidget* janela = nullptr;
  zerezi::PortaoDeArquivos portaoAntes;
};

} // namespace teste
