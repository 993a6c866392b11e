#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/perguntas_na_tela.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"

namespace zerezi {
namespace {

using teste::NavegadorDeTeste;

GtkDialog* dialogoAberto() {
  GList* todas = gtk_window_list_toplevels();
  GtkDialog* r = nullptr;
  for (GList* l = todas; l; l = l->next) {
    if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "pergunta_chave_na_nuvem") == 0 &&
        gtk_widget_get_visible(GTK_WIDGET(l->data)))
      r = GTK_DIALOG(l->data);
  }
  g_list_free(todas);
  return r;
}

TEST(PerguntaDaChaveGuiTest, DialogOverTheWindowAnswersWhatThePersonChose) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  NavegadorDeTeste nav;
  Navegador::definirRaiz(&nav);
  perguntasNaTela().chaveNaNuvem = perguntarChaveNaNuvemNoDialogo;
  struct Caso {
    int resposta;
    std::optional<bool> esperado;
  };
  for (const Caso c : {Caso{GTK_RESPONSE_YES, true}, Caso{GTK_RESPONSE_NO, false},
                       Caso{GTK_RESPONSE_DELETE_EVENT, std::nullopt}}) {
    std::optional<std::optional<bool>> r;
    auto perguntar = [](std::optional<std::optional<bool>>* r) -> base::Tarefa<void> {
      *r = co_await perguntarChaveNaNuvemNaTela();
    };
    base::disparar(perguntar(&r), "pergunta");
    GtkDialog* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = dialogoAberto()) != nullptr; }));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), nav.janela());
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
    gtk_dialog_response(d, c.resposta);
    ASSERT_TRUE(teste::esperarAte([&] { return r.has_value(); }));
    EXPECT_EQ(*r, c.esperado);
  }
  perguntasNaTela().chaveNaNuvem = {};
  Navegador::definirRaiz(nullptr);
}

} // namespace
} // namespace zerezi
