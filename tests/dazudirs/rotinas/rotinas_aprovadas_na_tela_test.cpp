// The settings rows of the routines approved on this computer: one per
// approval with its title and companion, named for screen readers, and a
// withdrawal that leaves the list and the keyboard on what stays.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "dazudirs/telas/rotinas_aprovadas.hpp"
#include "tests/comum/laco.hpp"
#include "tests/dazudirs/rotinas/apoio_rotinas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace teste_rotinas_aprovadas {

using namespace teste_rotinas;

std::string nomeLido(GtkWidget* w) {
  const char* n = atk_object_get_name(gtk_widget_get_accessible(w));
  return n ? n : "";
}

// The title label of a settings row: its first label.
std::string tituloDaLinha(GtkWidget* linha) {
  const auto rotulos = teste::todos(linha, [](GtkWidget* w) { return GTK_IS_LABEL(w); });
  return rotulos.empty() ? "" : teste::textoDe(rotulos.front());
}

class RotinasAprovadasNaTela : public RotinasTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    RotinasTeste::SetUp();
    Idioma::aplicar("pt");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    RotinasTeste::TearDown();
  }
  GtkWidget* mostrar() {
    GtkWidget* secao = RotinasAprovadasNosAjustes();
    gtk_container_add(GTK_CONTAINER(janela), secao);
    gtk_widget_show_all(janela);
    return secao;
  }
  GtkWidget* janela = nullptr;
};

TEST_F(RotinasAprovadasNaTela, EachApprovalIsARowNamedForScreenReadersAndAWithdrawalLeavesIt) {
  receber(companheira("Resuma o dia", haSegundos(-3600)));
  const std::string resumo = "dazudir:dz1:resumo", velha = "dazudir:dz9:velha";
  auto& aprovacoes = AprovacoesDasRotinas::instance();
  base::rodar(aprovacoes.aprovar("conta-1", resumo, "Resuma o dia"));
  base::rodar(aprovacoes.aprovar("conta-1", velha, "Algo que a conta apagou"));
  base::rodar(aprovacoes.aprovar("conta-2", "dazudir:dz1:alheia", "De outra conta"));

  GtkWidget* secao = mostrar();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(secao, "rotina-aprovada:" + velha) != nullptr; }));
  EXPECT_EQ(teste::achar(secao, "rotina-aprovada:dazudir:dz1:alheia"), nullptr) << "another account's approval";
  EXPECT_EQ(teste::achar(secao, "rotinas-aprovadas-vazia"), nullptr);
  struct Linha {
    std::string id;
    std::string titulo;
  };
  for (const Linha& l : {Linha{resumo, "Resumo do dia · Lia"}, Linha{velha, "Rotina que não existe mais"}}) {
    GtkWidget* linha = teste::achar(secao, "rotina-aprovada:" + l.id);
    ASSERT_NE(linha, nullptr) << l.id;
    EXPECT_EQ(tituloDaLinha(linha), l.titulo) << l.id;
    GtkWidget* botao = teste::achar(secao, "rotina-aprovada-retirar:" + l.id);
    ASSERT_NE(botao, nullptr) << l.id;
    EXPECT_EQ(nomeLido(botao), "Retirar a aprovação de " + l.titulo) << l.id;
  }
  EXPECT_TRUE(teste::controlesMalNomeados(secao).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "rotinas-aprovadas.png");

  // Withdrawn with the keyboard: the row goes and the focus moves to what stays.
  GtkWidget* retirar = teste::achar(secao, "rotina-aprovada-retirar:" + resumo);
  gtk_widget_grab_focus(retirar);
  gtk_widget_activate(retirar);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(secao, "rotina-aprovada:" + resumo) == nullptr; }));
  EXPECT_EQ(base::rodar(aprovacoes.aprovadasDe("conta-1")), (std::vector<std::string>{velha}));
  GtkWidget* resta = teste::achar(secao, "rotina-aprovada-retirar:" + velha);
  ASSERT_NE(resta, nullptr);
  EXPECT_TRUE(gtk_widget_is_focus(resta));

  // An approval given meanwhile in the routine's question shows up.
  base::rodar(aprovacoes.aprovar("conta-1", resumo, "Resuma o dia"));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::achar(secao, "rotina-aprovada:" + resumo) != nullptr; }));

  for (const auto& id : {resumo, velha}) base::rodar(aprovacoes.retirar("conta-1", id));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(secao, "rotinas-aprovadas-vazia") != nullptr; }));
  EXPECT_EQ(teste::textoDe(teste::achar(secao, "rotinas-aprovadas-vazia")), "Nenhuma rotina aprovada neste computador.");
}

} // namespace teste_rotinas_aprovadas
