// The question before a companion routine first runs here, on screen: what
// it shows, its names for screen readers, and which answers say yes.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "dazudirs/rotinas_no_pc.hpp"
#include "dazudirs/telas/aprovacao_da_rotina.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "textos/idioma.hpp"

namespace {

using namespace zerezi;

GtkWidget* achar(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* r = nullptr;
  for (GList* f = filhos; f && !r; f = f->next) r = achar(GTK_WIDGET(f->data), nome);
  g_list_free(filhos);
  return r;
}

std::string acessivel(GtkWidget* w) {
  const char* n = atk_object_get_name(gtk_widget_get_accessible(w));
  return n ? n : "";
}

class AprovacaoNaTela : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    Idioma::aplicar("pt");
    Navegador::definirRaiz(&nav);
  }
  void TearDown() override {
    Navegador::definirRaiz(nullptr);
    teste::esvaziar();
  }
  teste::NavegadorDeTeste nav;
  PedidoDeAprovacaoDaRotina pedido{.dazudir = "Lia",
                                   .titulo = "Resumo do dia",
                                   .instrucao = "Leia meus e-mails e resuma o dia",
                                   .emTodosOsComputadores = true};
};

TEST_F(AprovacaoNaTela, ItShowsTitleInstructionAndPlaceEachNamedForScreenReaders) {
  for (bool todos : {true, false}) {
    pedido.emTodosOsComputadores = todos;
    GtkWidget* d = dialogoDeAprovacaoDaRotina(pedido);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), nav.janela());
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
    const char* onde = todos ? "Em todos os computadores da conta" : "Somente neste computador";
    struct Campo {
      const char* nome;
      std::string texto;
      std::string leitor;
    };
    for (const Campo& c :
         {Campo{"dazudir-aprovar-rotina-titulo", pedido.titulo, "Título: Resumo do dia"},
          Campo{"dazudir-aprovar-rotina-instrucao", pedido.instrucao, "Instrução: Leia meus e-mails e resuma o dia"},
          Campo{"dazudir-aprovar-rotina-onde", onde, std::string("Onde roda: ") + onde}}) {
      GtkWidget* w = achar(d, c.nome);
      ASSERT_NE(w, nullptr) << c.nome;
      EXPECT_EQ(gtk_label_get_text(GTK_LABEL(w)), c.texto) << c.nome;
      EXPECT_EQ(acessivel(w), c.leitor) << c.nome;
    }
    GtkWidget* explicacao = achar(d, "dazudir-aprovar-rotina-explicacao");
    ASSERT_NE(explicacao, nullptr);
    EXPECT_TRUE(std::string(gtk_label_get_text(GTK_LABEL(explicacao))).starts_with("Lia quer rodar"));
    GtkWidget* recusa = achar(d, "dazudir-aprovar-rotina-recusar");
    GtkWidget* sim = achar(d, "dazudir-aprovar-rotina-aprovar");
    ASSERT_TRUE(recusa && sim);
    EXPECT_EQ(acessivel(recusa), "Agora não");
    EXPECT_EQ(acessivel(sim), "Aprovar rotina");
    EXPECT_TRUE(gtk_widget_has_focus(recusa) || gtk_widget_is_focus(recusa)) << "a stray Enter never approves";
    gtk_widget_destroy(d);
  }
}

TEST_F(AprovacaoNaTela, OnlyTheApproveButtonSaysYes) {
  struct Caso {
    const char* oque;
    std::function<void(GtkWidget*)> responder;
    bool sim;
  };
  const Caso casos[] = {
      {"approve", [](GtkWidget* d) { gtk_button_clicked(GTK_BUTTON(achar(d, "dazudir-aprovar-rotina-aprovar"))); },
       true},
      {"not now", [](GtkWidget* d) { gtk_button_clicked(GTK_BUTTON(achar(d, "dazudir-aprovar-rotina-recusar"))); },
       false},
      {"Escape",
       [](GtkWidget* d) { EXPECT_TRUE(gtk_bindings_activate(G_OBJECT(d), GDK_KEY_Escape, GdkModifierType(0))); },
       false},
      {"closed", [](GtkWidget* d) { gtk_widget_destroy(d); }, false},
  };
  for (const auto& c : casos) {
    std::optional<bool> resposta;
    base::EscopoDeTarefas escopo;
    escopo.disparar([&]() -> base::Tarefa<void> { resposta = co_await perguntarAprovacaoDaRotina(pedido); }(),
                    "perguntar");
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l))
        if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "dazudir-aprovar-rotina") == 0 &&
            gtk_widget_get_visible(GTK_WIDGET(l->data)))
          d = GTK_WIDGET(l->data);
      return d != nullptr;
    })) << c.oque;
    c.responder(d);
    ASSERT_TRUE(teste::esperarAte([&] { return resposta.has_value(); })) << c.oque;
    EXPECT_EQ(*resposta, c.sim) << c.oque;
  }

  Navegador::definirRaiz(nullptr);
  EXPECT_FALSE(base::rodar(perguntarAprovacaoDaRotina(pedido))) << "no window to ask over is a no";
}

} // namespace
