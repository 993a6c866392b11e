// The conversation panel's task rows for a task on the SSH host: its pause,
// resume and stop buttons act on the real remote tree.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>

#include "tests/core/tarefas/tarefas_remotas_fixture.hpp"
#include "app/estado/app_state.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PainelDeTarefasRemotas : public teste_tarefas::TarefasRemotas {
protected:
  static void SetUpTestSuite() {
    teste_tarefas::TarefasRemotas::SetUpTestSuite();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  void SetUp() override {
    TarefasRemotas::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Tarefas::instance().visivel = [](const std::string& id) { return id == kConversa; };
    janela = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(janela), TarefasPainel({.estado = AppState::instance(), .conversaId = kConversa}));
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    Tarefas::instance().visivel = nullptr;
    TarefasRemotas::TearDown();
  }

  static GtkWidget* achar(GtkWidget* w, const std::string& nome) {
    if (gtk_widget_get_name(w) == nome && gtk_widget_get_visible(w)) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
    GtkWidget* r = nullptr;
    for (GList* l = filhos; l && !r; l = l->next) r = achar(GTK_WIDGET(l->data), nome);
    g_list_free(filhos);
    return r;
  }
  // The button of the task's row, once the row shows it and can be pressed.
  GtkWidget* botao(const std::string& id, const std::string& acao) {
    GtkWidget* b = nullptr;
    teste::esperarAte([&] {
      GtkWidget* linha = achar(janela, "tarefa-" + id);
      b = linha && gtk_widget_is_sensitive(linha) ? achar(linha, acao + "-tarefa") : nullptr;
      return b != nullptr;
    });
    return b;
  }
  bool ateEstado(const std::string& id, EstadoTarefa estado) {
    return teste::esperarAte([&] { return agora(id).estado == estado; }, 10s);
  }

  GtkWidget* janela = nullptr;
};

TEST_F(PainelDeTarefasRemotas, TheRowsButtonsPauseResumeAndStopTheRemoteTree) {
  const fs::path pids = fs::path(servidor->pasta()) / "pids";
  const Tarefa t = iniciar("sleep 60 & echo $! >> '" + pids.string() + "'; wait");
  ASSERT_TRUE(t.pidOs) << t.saida;
  ASSERT_TRUE(teste::esperarAte([&] { return pidsDe(pids).size() == 1; }, 10s));
  std::vector<long long> todos = pidsDe(pids);
  todos.push_back(*t.pidOs);

  GtkWidget* pausar = botao(t.id, "pausar");
  ASSERT_TRUE(pausar) << "a remote task can be paused from its row";
  gtk_button_clicked(GTK_BUTTON(pausar));
  ASSERT_TRUE(ateEstado(t.id, EstadoTarefa::pausada));
  for (long long p : todos) EXPECT_EQ(estadoDe(p), 'T') << p;

  GtkWidget* retomar = botao(t.id, "retomar");
  ASSERT_TRUE(retomar);
  gtk_button_clicked(GTK_BUTTON(retomar));
  ASSERT_TRUE(ateEstado(t.id, EstadoTarefa::rodando));
  for (long long p : todos) EXPECT_NE(estadoDe(p), 'T') << p;

  GtkWidget* parar = botao(t.id, "parar");
  ASSERT_TRUE(parar);
  gtk_button_clicked(GTK_BUTTON(parar));
  ASSERT_TRUE(ateEstado(t.id, EstadoTarefa::parada));
  EXPECT_TRUE(teste::esperarAte(
      [&] {
        for (long long p : todos)
          if (estadoDe(p) != ' ') return false;
        return true;
      },
      5s));
  EXPECT_TRUE(teste::esperarAte([&] { return !achar(janela, "tarefa-" + t.id); }))
      << "an ended task leaves the current work, and its buttons with it";
}

} // namespace
} // namespace zerezi
