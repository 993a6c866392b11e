// The top notices drawn on a window's overlay.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/aviso_flutuante.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/avisos_na_tela/pilha_de_faixas.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct FaixasNaTela : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 700);
    overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), gtk_label_new("pagina"));
    gtk_container_add(GTK_CONTAINER(janela), overlay);
    gtk_widget_show_all(janela);
    FaixasDoTopo::instalar([this] { return overlay; });
  }
  void TearDown() override {
    FaixasDoTopo::instalar({});
    if (janela) gtk_widget_destroy(janela);
    EXPECT_TRUE(faixas().avisos().empty()) << "the window's notices went with it";
  }
  static FaixasDoTopo& faixas() { return FaixasDoTopo::instance(); }
  std::vector<GtkWidget*> strips() {
    return teste::todos(janela, [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "aviso_no_topo") == 0; });
  }
  std::vector<std::string> textosNaTela() {
    std::vector<std::string> r;
    for (GtkWidget* s : strips()) r.push_back(teste::textoDe(achar(s, "aviso_texto")));
    return r;
  }
  GtkWidget* janela = nullptr;
  GtkWidget* overlay = nullptr;
};

} // namespace

TEST_F(FaixasNaTela, TheStackShowsTheListNewestOnTopWithItsKeys) {
  avisarNoTopo(AvisoNoTopo{.texto = "um", .duracao = 5s});
  avisarNoTopo(AvisoNoTopo{.texto = "Erro ao salvar", .duracao = 5s, .rotuloDaAcao = "Tentar"});
  avisarNoTopo(AvisoNoTopo{.texto = "três", .duracao = 5s});
  avisarNoTopo(AvisoNoTopo{.texto = "quatro", .duracao = 5s});
  EXPECT_EQ(textosNaTela(), (std::vector<std::string>{"quatro", "três", "Erro ao salvar"}));
  GtkWidget* pilha = faixas().entrada();
  ASSERT_NE(pilha, nullptr);
  EXPECT_EQ(gtk_widget_get_parent(pilha), overlay);
  EXPECT_EQ(gtk_widget_get_margin_top(pilha), topoDaPilha(1000));
  EXPECT_EQ(topoDaPilha(899), 58);
  EXPECT_EQ(topoDaPilha(900), 50);

  GtkWidget* erro = strips()[2];
  EXPECT_NE(achar(erro, "faixa-do-topo"), nullptr);
  GtkWidget* icone = achar(erro, "faixa-do-topo-icone");
  ASSERT_NE(icone, nullptr);
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(icone), "tom-erro"));
  EXPECT_NE(achar(erro, "faixa-do-topo-acao"), nullptr);
  GtkWidget* fechar = achar(erro, "faixa-do-topo-fechar");
  ASSERT_NE(fechar, nullptr);
  EXPECT_STRNE(atk_object_get_name(gtk_widget_get_accessible(fechar)), "");
  EXPECT_EQ(achar(strips()[0], "faixa-do-topo-acao"), nullptr) << "no action, no button";

  // Opened on the overlay since: the next notice puts the stack back on top.
  GtkWidget* dialogo = gtk_label_new("por cima");
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), dialogo);
  avisarNoTopo(AvisoNoTopo{.texto = "cinco", .duracao = 5s});
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(overlay));
  EXPECT_EQ(g_list_last(filhos)->data, faixas().entrada());
  g_list_free(filhos);
  EXPECT_EQ(faixas().entrada(), pilha) << "same overlay: the strips stay, none enters twice";
}

TEST_F(FaixasNaTela, ActionDismissesFirstThenRunsAndTheLastDismissalRemovesTheStack) {
  bool listadoAoAgir = true;
  avisarNoTopo(AvisoNoTopo{.texto = "Apagada", .rotuloDaAcao = "Desfazer", .acao = [&] {
                             listadoAoAgir = !faixas().avisos().empty();
                           }});
  gtk_button_clicked(GTK_BUTTON(achar(janela, "faixa-do-topo-acao")));
  EXPECT_FALSE(listadoAoAgir);
  EXPECT_TRUE(strips().empty());
  EXPECT_EQ(faixas().entrada(), nullptr);

  avisarNoTopo(AvisoNoTopo{.texto = "Copiado", .duracao = 40ms});
  ASSERT_EQ(strips().size(), 1u);
  ASSERT_TRUE(teste::esperarAte([&] { return strips().empty(); }, 2000ms));
  EXPECT_EQ(faixas().entrada(), nullptr);
}

TEST_F(FaixasNaTela, HoverHoldsAnAppStripAndLeavingGivesItsWholeTime) {
  GtkWidget* s = avisarNoTopo(overlay, AvisoNoTopo{.texto = "Copiado", .duracao = 60ms});
  ASSERT_NE(s, nullptr);
  const FaixaDoAviso* a = faixas().avisos()[0].get();
  faixas().segurar(a);
  teste::girar(150ms);
  ASSERT_EQ(strips().size(), 1u) << "held past its duration";
  faixas().soltar(a);
  ASSERT_TRUE(faixas().avisos()[0]->expiraEm);
  ASSERT_TRUE(teste::esperarAte([&] { return strips().empty(); }, 2000ms));
}

TEST_F(FaixasNaTela, ContentIsReadOrShownAsItIs) {
  // Labels and an icon in boxes: read as text, the icon sets the tone.
  GtkWidget* legivel = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(legivel), gtk_image_new_from_icon_name("emblem-ok-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), gtk_label_new("  Salvo  "), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), gtk_label_new(""), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), gtk_label_new("na pasta"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(legivel), coluna, FALSE, FALSE, 0);
  avisarNoTopo(AvisoNoTopo{.conteudo = legivel});
  ASSERT_EQ(faixas().avisos().size(), 1u);
  const auto& lida = *faixas().avisos()[0];
  EXPECT_EQ(lida.texto, "Salvo na pasta");
  EXPECT_EQ(lida.icone, "emblem-ok-symbolic");
  EXPECT_EQ(lida.tom, TomDoAviso::sucesso);
  EXPECT_EQ(lida.conteudo(), nullptr);
  EXPECT_EQ(lida.id, "app:Salvo na pasta");

  // A spinner cannot be read: the strip shows the content itself.
  GtkWidget* ilegivel = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(ilegivel), gtk_spinner_new(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(ilegivel), gtk_label_new("Enviando"), FALSE, FALSE, 0);
  gtk_widget_set_name(ilegivel, "conteudo-proprio");
  GtkWidget* s = avisarNoTopo(overlay, AvisoNoTopo{.cor = 0xDC2626, .conteudo = ilegivel});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(achar(s, "conteudo-proprio"), ilegivel);
  const auto& propria = *faixas().avisos()[0];
  EXPECT_EQ(propria.texto, "");
  EXPECT_EQ(propria.tom, TomDoAviso::erro) << "the background alone";
  EXPECT_EQ(propria.id.rfind("app:", 0), 0u);
  EXPECT_NE(propria.id, "app:");
  // Drawn again on another overlay, the content comes along intact.
  GtkWidget* outra = gtk_overlay_new();
  g_object_ref_sink(outra);
  FaixasDoTopo::instalar({});
  avisarNoTopo(outra, AvisoNoTopo{.texto = "outra", .duracao = 5s});
  EXPECT_EQ(achar(outra, "conteudo-proprio"), ilegivel);
  EXPECT_FALSE(gtk_widget_in_destruction(ilegivel));
  avisarNoTopo(overlay, AvisoNoTopo{.texto = "de volta", .duracao = 5s});
  gtk_widget_destroy(outra);
  g_object_unref(outra);
  FaixasDoTopo::instalar([this] { return overlay; });

  // The error message with an action is an 8 s error whatever it says.
  avisarNoTopo(avisoFlutuante("Abrir", [] {}, "Pronto"));
  const auto& flutuante = *faixas().avisos()[0];
  EXPECT_EQ(flutuante.tom, TomDoAviso::erro);
  EXPECT_EQ(flutuante.texto, "Pronto");
  EXPECT_EQ(flutuante.duracaoNaTela(), 8000ms);
  EXPECT_EQ(flutuante.rotuloDaAcao.value_or(""), "Abrir");
}

TEST_F(FaixasNaTela, PeoplesStripsShowTheCountAndStayWhenTheAppsAreHidden) {
  int tocou = 0;
  auto pessoa = [&](const std::string& texto) {
    auto f = std::make_shared<FaixaDoAviso>();
    f->id = "conversa-7";
    f->autor = "Ana";
    f->grupo = "Equipe";
    f->texto = texto;
    f->aoTocar = [&] { ++tocou; };
    return f;
  };
  faixas().mostrar(pessoa("oi"), overlay);
  EXPECT_EQ(achar(janela, "faixa-do-topo-vezes"), nullptr);
  faixas().mostrar(pessoa("tudo bem?"), overlay);
  avisarNoTopo(AvisoNoTopo{.texto = "Copiado", .duracao = 5s});
  esconderAvisos();
  ASSERT_EQ(strips().size(), 1u);
  EXPECT_EQ(teste::textoDe(achar(janela, "faixa-do-topo-vezes")), "2 novas");
  EXPECT_EQ(teste::textoDe(achar(janela, "faixa-do-topo-titulo")), "Equipe");
  EXPECT_EQ(teste::textoDe(achar(janela, "aviso_texto")), "Ana: tudo bem?");
  EXPECT_EQ(achar(janela, "faixa-do-topo-fechar"), nullptr);
}

TEST_F(FaixasNaTela, TheStackMovesToAnotherOverlayAndGoesWithIt) {
  avisarNoTopo(AvisoNoTopo{.texto = "um", .duracao = 5s});
  const int geracao = faixas().geracao();
  GtkWidget* outra = gtk_overlay_new();
  g_object_ref_sink(outra);
  avisarNoTopo(outra, AvisoNoTopo{.texto = "dois", .duracao = 5s});
  FaixasDoTopo::instalar({}); // the app's overlay would win otherwise
  avisarNoTopo(outra, AvisoNoTopo{.texto = "três", .duracao = 5s});
  EXPECT_GT(faixas().geracao(), geracao) << "the old stack was removed by the manager";
  EXPECT_TRUE(strips().empty());
  EXPECT_EQ(faixas().overlay(), outra);
  EXPECT_EQ(faixas().avisos().size(), 3u);
  // Its overlay gone, the list is emptied.
  gtk_widget_destroy(outra);
  g_object_unref(outra);
  EXPECT_TRUE(faixas().avisos().empty());
  EXPECT_EQ(faixas().entrada(), nullptr);
  EXPECT_EQ(faixas().overlay(), nullptr);
}
