// The strip over the conversation tells the updater's state and offers the
// action that fits.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/updater.hpp"
#include "app/janela/navegador.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/atualizacao/updater_no_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/update_banner/update_banner.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct BannerDaAtualizacao : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::zerarUpdater();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 200);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    teste::zerarUpdater();
  }
  // A banner made now, drawn from the updater as it stands.
  GtkWidget* novo() {
    if (banner) gtk_widget_destroy(banner);
    banner = UpdateBanner();
    gtk_box_pack_start(GTK_BOX(caixa), banner, FALSE, FALSE, 0);
    return banner;
  }
  GtkWidget* w(const char* nome) { return achar(banner, nome); }
  bool mostra(const char* nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_get_visible(x);
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  GtkWidget* banner = nullptr;
};

TEST_F(BannerDaAtualizacao, EachStateShowsItsLineAndItsOneAction) {
  struct Caso {
    const char* nome;
    std::function<void(Updater&)> preparar;
    bool aparece;
    std::string titulo;
    std::string acao; // empty: no button
    bool acaoAtiva = true;
    bool fecha = true;
    bool barra = false;
  };
  const std::string reiniciar = Updater::reiniciaAoInstalar() ? "Reiniciar para atualizar" : "Instalar";
  const Caso casos[] = {
      {"no manifest yet", [](Updater&) {}, false, ""},
      {"checking", [](Updater& u) { u.fase = UpdateFase::checando; }, false, ""},
      {"the running version", [](Updater& u) { u.info = teste::versaoNova(0); u.fase = UpdateFase::pronto; }, false, ""},
      {"dismissed", [](Updater& u) { u.fase = UpdateFase::pronto; u.dispensado = true; }, false, ""},
      {"idle without a decision to make", [](Updater&) {}, false, ""},
      {"waiting for a decision", [](Updater& u) { u.esperandoDecisao = true; }, true,
       "Versão nova disponível: 9.1.0", "Baixar"},
      {"downloading", [](Updater& u) {
         u.fase = UpdateFase::baixando;
         u.progresso = 0.424;
       }, true, "Baixando a versão 9.1.0... 42%", "", true, true, true},
      {"verifying", [](Updater& u) {
         u.fase = UpdateFase::verificando;
         u.progresso = 0.5;
       }, true, "Verificando o arquivo baixado 50%", "", true, true, true},
      {"installing", [](Updater& u) { u.fase = UpdateFase::instalando; }, true,
       Updater::reiniciaAoInstalar() ? "Aplicando a atualização e reiniciando..." : "Instalador do sistema aberto", "",
       true, false, true},
      {"ready", [](Updater& u) { u.fase = UpdateFase::pronto; }, true, "Versão 9.1.0 pronta para instalar", reiniciar},
      {"ready, waiting for work to end", [](Updater& u) {
         u.fase = UpdateFase::pronto;
         u.aguardandoOcioso = true;
       }, true, "Atualização aguardando a tarefa terminar", "Aguardando", false},
      {"failed", [](Updater& u) {
         u.fase = UpdateFase::erro;
         u.erro = "download HTTP 503";
       }, true, "Não consegui baixar a atualização", "Tentar de novo"},
      {"a swap that did not take", [](Updater& u) {
         u.fase = UpdateFase::erro;
         u.trocaNaoAplicada = true;
       }, true, "A atualização não se aplicou", "Tentar de novo"},
  };
  for (const bool obrigatoria : {false, true})
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.nome) + (obrigatoria ? ", mandatory" : ""));
      teste::zerarUpdater();
      auto& u = Updater::instance();
      u.info = teste::versaoNova();
      u.info->obrigatoria = obrigatoria;
      c.preparar(u);
      novo();
      ASSERT_EQ(gtk_widget_get_visible(banner), c.aparece);
      if (!c.aparece) continue;
      EXPECT_EQ(textoDe(w("banner-atualizacao-titulo")), c.titulo);
      GtkWidget* acao = w("banner-atualizacao-acao");
      if (c.acao.empty()) {
        EXPECT_EQ(acao, nullptr);
      } else {
        ASSERT_NE(acao, nullptr);
        EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(acao)), c.acao);
        EXPECT_EQ(gtk_widget_get_sensitive(acao), c.acaoAtiva);
      }
      EXPECT_EQ(w("banner-atualizacao-fechar") != nullptr, c.fecha && !obrigatoria)
          << "\"Agora não\" never for a mandatory update, nor while installing";
      EXPECT_EQ(mostra("banner-atualizacao-progresso"), c.barra);
      EXPECT_EQ(gtk_style_context_has_class(gtk_widget_get_style_context(banner), "pronto"),
                u.fase == UpdateFase::pronto)
          << "only a ready update is highlighted";
      EXPECT_TRUE(teste::controlesMalNomeados(banner).empty());
    }
}

TEST_F(BannerDaAtualizacao, TheLinesUnderTheTitleTellSizesNotesCommandAndFailure) {
  auto& u = Updater::instance();
  u.info = teste::versaoNova(1, "Mais rápido ao abrir.");
  u.fase = UpdateFase::baixando;
  u.progresso = 0.5;
  novo();
  EXPECT_EQ(w("banner-atualizacao-tamanhos"), nullptr) << "nothing received yet";
  u.baixado = 1536;
  u.total = 3072;
  u.bytesPorSegundo = 512;
  novo();
  EXPECT_EQ(textoDe(w("banner-atualizacao-tamanhos")), "1.5 KB / 3.0 KB · 512 B/s · ~3s");
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(w("banner-atualizacao-progresso"))), 0.5);

  u.fase = UpdateFase::pronto;
  u.comandoDeInstalacao = "sudo apt install /tmp/varnoque-zu-9.deb";
  novo();
  EXPECT_EQ(textoDe(w("banner-atualizacao-notas")), "Mais rápido ao abrir.");
  EXPECT_EQ(textoDe(w("banner-atualizacao-ver-mudancas")), "ver o que mudou");
  GtkWidget* cmd = w("banner-atualizacao-comando");
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(textoDe(cmd), "sudo apt install /tmp/varnoque-zu-9.deb");
  EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(cmd)));

  u.info->notas.clear();
  u.comandoDeInstalacao.reset();
  novo();
  EXPECT_EQ(w("banner-atualizacao-notas"), nullptr);
  EXPECT_EQ(w("banner-atualizacao-ver-mudancas"), nullptr) << "nothing to see without notes";

  u.fase = UpdateFase::erro;
  u.erro = "arquivo baixado não confere com a assinatura publicada";
  novo();
  EXPECT_EQ(textoDe(w("banner-atualizacao-erro")), "arquivo baixado não confere com a assinatura publicada")
      << "the updater's text, as it came";
}

TEST_F(BannerDaAtualizacao, ItFollowsTheUpdaterWhileOnScreen) {
  auto& u = Updater::instance();
  novo();
  EXPECT_FALSE(gtk_widget_get_visible(banner));
  u.info = teste::versaoNova();
  u.fase = UpdateFase::baixando;
  u.progresso = 0.1;
  u.notificar();
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(banner); }));
  u.progresso = 0.9;
  u.notificar();
  EXPECT_TRUE(teste::esperarAte([&] { return textoDe(w("banner-atualizacao-titulo")) == "Baixando a versão 9.1.0... 90%"; }));
  // A manifest of the running build again: nothing left to say.
  u.info = teste::versaoNova(0);
  u.notificar();
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(banner); }));
  gtk_widget_destroy(banner);
  banner = nullptr;
  u.notificar(); // a destroyed banner no longer listens
  teste::girar(20ms);
}

TEST_F(BannerDaAtualizacao, ATapOnTheTextsOpensTheUpdatePage) {
  auto& g = ganchosDaBandeja();
  const auto antes = g;
  int abertas = 0;
  GtkWidget* alvo = nullptr;
  g.paginasDeAtualizacaoAbertas = [] { return 0; };
  g.criarPaginaDeAtualizacao = [] { return gtk_label_new("página"); };
  g.abrirTelaNoLayout = [&](const std::string& id, GtkWidget* p) {
    EXPECT_EQ(id, "atualizacao");
    ++abertas;
    alvo = p;
    g_object_ref_sink(p);
  };
  auto& u = Updater::instance();
  u.info = teste::versaoNova();
  u.fase = UpdateFase::pronto;
  novo();
  PilhaDePaginas pilha;
  Navegador::definirRaiz(&pilha);
  gtk_button_clicked(GTK_BUTTON(w("banner-atualizacao-textos")));
  EXPECT_EQ(abertas, 1);
  // One update page open already: the opener does nothing.
  g.paginasDeAtualizacaoAbertas = [] { return 1; };
  gtk_button_clicked(GTK_BUTTON(w("banner-atualizacao-textos")));
  EXPECT_EQ(abertas, 1);
  Navegador::definirRaiz(nullptr);
  if (alvo) g_object_unref(alvo);
  g = antes;
}

} // namespace
