#pragma once
// The mission screens' tests: the missions file and the task registry in a
// folder of the test's own, every conversation but "c-outra" the person's,
// and room for the few real tasks a test starts.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi::teste_missoes {

class ComMissoes : public teste_governanca::ComPermissoes {
protected:
  static void SetUpTestSuite() {
    ComPermissoes::SetUpTestSuite();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  void SetUp() override {
    ComPermissoes::SetUp();
    char* d = g_dir_make_tmp("missoes-na-tela-XXXXXX", nullptr);
    pasta = d;
    g_free(d);
    MissoesLongas::instance().definirPastaParaTestes(pasta);
    base::rodar(MissoesLongas::instance().carregar());
    auto& tarefas = Tarefas::instance();
    tarefas.definirRaizParaTestes(pasta + "/tarefas");
    tarefas.lista.clear();
    tarefas.visivel = [](const std::string& id) { return !id.empty() && id != "c-outra"; };
    base::rodar(Permissoes::instance().aplicar(Politica::acessoCompleto));
    base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::personalizado));
    base::rodar(Store::instance().setMaxTarefasLongasSimultaneas(8));
    base::rodar(Store::instance().setMaxProcessosLocaisTarefaLonga(8));
    agora = g_get_real_time() / 1000;
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    auto& t = Tarefas::instance();
    for (const auto& x : std::vector<Tarefa>(t.lista))
      if (x.ativa() || x.estado == EstadoTarefa::pausada) base::rodar(t.parar(x.id));
    t.lista.clear();
    t.visivel = nullptr;
    MissoesLongas::instance().definirPastaParaTestes({});
    ComPermissoes::TearDown();
  }
  Tarefa iniciarTarefa(const std::string& conversa) {
    return base::rodar(
        Tarefas::instance().iniciar("sleep 60", conversa, "dormir", {.pasta = std::nullopt, .porIA = false}));
  }

  std::string pasta;
  std::int64_t agora = 0;
  GtkWidget* janela = nullptr;
};

} // namespace zerezi::teste_missoes
