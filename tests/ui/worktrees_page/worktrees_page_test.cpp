// The "Worktrees" settings page reached from the settings: its fields store
// what the person types as the settings keep it, its switches take effect
// at once, and the areas on disk are listed, clean ones removable.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/isolamento_git/isolamento_git.hpp"
#include "data/preferencias/store.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/worktrees_page/worktrees_page.hpp"

using namespace zerezi;

namespace {

namespace fs = std::filesystem;

struct PaginaDeWorktrees : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    instalarPaginaDeWorktrees();
    gchar* r = g_dir_make_tmp("worktrees-XXXXXX", nullptr);
    base = r;
    g_free(r);
  }
  void TearDown() override {
    while (GtkWidget* d = teste::janelaChamada("dialogo-remover-worktree")) gtk_widget_destroy(d);
    JanelaDosAjustes::TearDown();
    fs::remove_all(base);
  }
  void abrirPagina() {
    abrir("conta", 1200);
    clicar("ajustes-desktop-Worktrees");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("worktrees_page") && !visivel("worktrees-carregando"); }));
  }
  // Enter in the field, then the save's end: the page writes the stored
  // limit back into its field once the settings are on their way.
  void digitarEConfirmar(const char* campo, const std::string& valor, const std::function<bool()>& salvo) {
    gtk_entry_set_text(GTK_ENTRY(w(campo)), valor.c_str());
    g_signal_emit_by_name(w(campo), "activate");
    ASSERT_TRUE(teste::esperarAte([&] { return salvo() && !visivel("worktrees-carregando"); })) << valor;
  }
  std::string limite() { return gtk_entry_get_text(GTK_ENTRY(w("worktrees-limite"))); }
  std::vector<GtkWidget*> linhas() {
    return teste::todos(pilha->widget(), [](GtkWidget* x) { return std::string("worktree-area") == gtk_widget_get_name(x); });
  }
  std::string base;
};

TEST_F(PaginaDeWorktrees, OsCamposGuardamComoOsAjustesMandam) {
  abrirPagina();
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(w("worktrees-limite")))), "15");
  struct Caso {
    const char* digitado;
    std::int64_t guardado;
  };
  for (const auto& c : std::vector<Caso>{{"0", 15}, {"-4", 15}, {"250", 100}, {"abc", 15}, {"7", 7}}) {
    SCOPED_TRACE(c.digitado);
    digitarEConfirmar("worktrees-limite", c.digitado, [&] {
      return store->worktreesLimite() == c.guardado && limite() == std::to_string(c.guardado);
    });
    EXPECT_EQ(store->worktreesLimite(), c.guardado);
    EXPECT_EQ(limite(), std::to_string(c.guardado));
  }
  digitarEConfirmar("worktrees-raiz", "  " + base + "/areas  ", [&] { return store->raizWorktrees() == base + "/areas"; });
  EXPECT_EQ(store->raizWorktrees(), base + "/areas");
  clicar("worktrees-restaurar");
  ASSERT_TRUE(teste::esperarAte([&] { return store->raizWorktrees().empty() && !visivel("worktrees-carregando"); }));
  EXPECT_NE(std::string(gtk_entry_get_placeholder_text(GTK_ENTRY(w("worktrees-raiz")))).find("areas_de_tarefa"),
            std::string::npos)
      << "an empty root shows the default folder";

  // The switches are stored at once, without Enter in any field.
  gtk_switch_set_active(GTK_SWITCH(w("worktrees-buscar-upstream")), FALSE);
  gtk_switch_set_active(GTK_SWITCH(w("worktrees-limpeza")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !store->worktreesBuscarUpstream() && !store->worktreesLimpezaAutomatica(); }));
}

TEST_F(PaginaDeWorktrees, AsAreasDoDiscoSaoListadasEAsLimpasRemovidas) {
  // A clean vault with its own repository, and a plain folder (preserved).
  fs::create_directories(base + "/areas/limpa");
  std::system(("git -C '" + base + "/areas/limpa' init -q").c_str());
  fs::create_directories(base + "/areas/solta");
  std::ofstream(base + "/areas/solta/x.txt") << "x";
  base::rodar(store->setRaizWorktrees(base + "/areas"));
  abrirPagina();
  ASSERT_EQ(linhas().size(), 2u);
  EXPECT_NE(teste::textoDe(w("worktrees-cabecalho")).find(" · 2"), std::string::npos);
  GtkWidget* limpa = nullptr;
  for (GtkWidget* l : linhas()) {
    const std::string nome = teste::textoDe(teste::achar(l, "worktree-nome"));
    const std::string estado = teste::textoDe(teste::achar(l, "worktree-estado"));
    SCOPED_TRACE(nome);
    EXPECT_EQ(estado, nome == "limpa" ? "Limpa" : "Preservada");
    EXPECT_EQ(teste::achar(l, "worktree-remover") != nullptr, nome == "limpa") << "only a clean area can be removed";
    EXPECT_TRUE(teste::textoDe(teste::achar(l, "worktree-tipo")).starts_with("Cofre local · "));
    if (nome == "limpa") limpa = l;
  }
  ASSERT_NE(limpa, nullptr);

  // Cancelling keeps it; confirming removes it and the list follows.
  gtk_button_clicked(GTK_BUTTON(teste::achar(limpa, "worktree-remover")));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-remover-worktree") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(teste::janelaChamada("dialogo-remover-worktree"), "remover-worktree-cancelar")));
  teste::girar(std::chrono::milliseconds(60));
  EXPECT_TRUE(fs::exists(base + "/areas/limpa"));
  gtk_button_clicked(GTK_BUTTON(teste::achar(limpa, "worktree-remover")));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-remover-worktree") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(teste::janelaChamada("dialogo-remover-worktree"), "remover-worktree-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 1u; }));
  EXPECT_FALSE(fs::exists(base + "/areas/limpa"));
  EXPECT_TRUE(fs::exists(base + "/areas/solta/x.txt")) << "the preserved one stays";
}

// The area a running turn holds: removing it says why not and asks nothing;
// once the turn lets go it is removed as any clean one.
TEST_F(PaginaDeWorktrees, AAreaDeUmTurnoEmAndamentoNaoERemovida) {
  const std::string area = base + "/areas/do-turno";
  fs::create_directories(area);
  std::system(("git -C '" + area + "' init -q").c_str());
  base::rodar(store->setRaizWorktrees(base + "/areas"));
  auto uso = std::make_unique<UsoDaArea>(area);
  abrirPagina();
  ASSERT_EQ(linhas().size(), 1u);
  GtkWidget* remover = teste::achar(linhas()[0], "worktree-remover");
  ASSERT_NE(remover, nullptr);

  const std::string emUso = "Um turno em andamento está usando esta área. Ela poderá ser removida quando ele terminar.";
  const auto avisou = [&] {
    for (GtkWidget* a : teste::todos(gtk_widget_get_toplevel(pilha->widget()), [](GtkWidget* x) {
           return std::string("aviso_texto") == gtk_widget_get_name(x);
         }))
      if (teste::textoDe(a) == emUso) return true;
    return false;
  };
  gtk_button_clicked(GTK_BUTTON(remover));
  ASSERT_TRUE(teste::esperarAte(avisou));
  EXPECT_EQ(teste::janelaChamada("dialogo-remover-worktree"), nullptr) << "nothing to confirm";
  EXPECT_TRUE(fs::exists(area));

  uso.reset();
  gtk_button_clicked(GTK_BUTTON(teste::achar(linhas()[0], "worktree-remover")));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-remover-worktree") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(teste::janelaChamada("dialogo-remover-worktree"), "remover-worktree-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().empty(); }));
  EXPECT_FALSE(fs::exists(area));
}

TEST_F(PaginaDeWorktrees, UmaRaizQueNaoExisteMostraALinhaVazia) {
  base::rodar(store->setRaizWorktrees(base + "/nao-existe"));
  abrirPagina();
  EXPECT_TRUE(visivel("worktrees-vazia"));
  EXPECT_EQ(teste::textoDe(w("worktrees-vazia")), "Nenhuma worktree ainda.");
  EXPECT_TRUE(linhas().empty());
}

TEST(DataDaWorktree, DiaMesHoraMinutoComZeros) {
  GDateTime* d = g_date_time_new_local(2026, 3, 7, 9, 5, 0);
  EXPECT_EQ(dataDaWorktree(g_date_time_to_unix(d) * 1000), "07/03 09:05");
  g_date_time_unref(d);
}

} // namespace
