#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"
#include "ui/mensagem/midias/midias_da_mensagem.hpp"

using namespace zerezi;

namespace {

TEST(SensivelEm, FlagDaListaOuDoIndiceEMarcaDeQualquerPosicao) {
  CartaoDeImagem c;
  c.fontes = {"/a.png", "https://e.com/b.png#zerezi-sensitive", "/c.png", "/d.png"};
  c.indice = 2;
  c.sensivel = true;
  c.sensiveis = std::vector<bool>{true};
  // Past the list's end only indice uses `sensivel`; the marker counts anywhere.
  const bool esperado[] = {true, true, true, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sensivelEm(c, i), esperado[i]) << i;
  c.sensiveis.reset();
  c.sensivel = false;
  EXPECT_FALSE(sensivelEm(c, 0));
  EXPECT_TRUE(sensivelEm(c, 1));
}

class MidiasDaMensagem : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    sobreposicao = gtk_overlay_new();
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobreposicao), caixa);
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::EstadoTeste::TearDown();
  }
  GtkWidget* por(GtkWidget* w) {
    gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
    gtk_widget_show_all(janela);
    teste::girar(std::chrono::milliseconds(30));
    return w;
  }
  std::string png(const std::string& nome) {
    const std::string caminho = pastaDoApp() + "/" + nome;
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 64, 48);
    gdk_pixbuf_fill(p, 0x3366ccff);
    gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, nullptr);
    g_object_unref(p);
    return caminho;
  }
  std::vector<std::string> itensDoMenu(GtkWidget* cartao) {
    g_signal_emit_by_name(teste::achar(cartao, "abrir-imagem-" + fonte), "popup-menu", &devolvido);
    std::vector<std::string> r;
    GList* menus = gtk_menu_get_for_attach_widget(cartao);
    if (!menus) return r;
    GtkWidget* menu = GTK_WIDGET(g_list_last(menus)->data);
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* f = filhos; f; f = f->next) r.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(f->data)));
    g_list_free(filhos);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    teste::girar(std::chrono::milliseconds(30)); // the closed menu goes away
    return r;
  }
  bool visivel(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* w = teste::achar(raiz, nome);
    return w && gtk_widget_is_visible(w);
  }

  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* caixa = nullptr;
  std::string fonte;
  gboolean devolvido = FALSE;
};

TEST_F(MidiasDaMensagem, CartaoSensivelSemSalvarPrivadoNaoTemCantoEMenuSoRevela) {
  fonte = png("a.png");
  CartaoDeImagem c;
  c.fontes = {fonte};
  c.sensivel = true;
  GtkWidget* k = por(ImagemDaConversa(*estado, c));
  EXPECT_EQ(teste::achar(k, "baixar-imagem-" + fonte), nullptr);
  EXPECT_EQ(teste::achar(k, "salvar-privado-" + fonte), nullptr);
  EXPECT_TRUE(visivel(k, "revelar-imagem-" + fonte));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(k, "midia-sensivel-desfocada-" + fonte) != nullptr; }));
  EXPECT_EQ(itensDoMenu(k), std::vector<std::string>{"Revelar conteúdo sensível"});

  gtk_button_clicked(GTK_BUTTON(teste::achar(k, "revelar-imagem-" + fonte)));
  EXPECT_FALSE(visivel(k, "revelar-imagem-" + fonte));
  // Revealed, it still offers no save or copy.
  EXPECT_EQ(itensDoMenu(k), std::vector<std::string>{"Abrir imagem"});
}

TEST_F(MidiasDaMensagem, CartaoComumBaixaECopia) {
  fonte = png("b.png");
  CartaoDeImagem c;
  c.fontes = {fonte};
  GtkWidget* k = por(ImagemDaConversa(*estado, c));
  EXPECT_TRUE(visivel(k, "baixar-imagem-" + fonte));
  EXPECT_FALSE(visivel(k, "revelar-imagem-" + fonte));
  EXPECT_EQ(itensDoMenu(k), (std::vector<std::string>{"Abrir imagem", "Salvar como", "Copiar imagem"}));
}

TEST_F(MidiasDaMensagem, FaixaDaPropriaMensagemNoFimESemMensagemRotulosApagados) {
  const ContentPart a = ContentPart::image("image/png", png("c.png"));
  const ContentPart b = ContentPart::image("image/png", png("d.png"));
  Message m("m1", "c1", "user", {ContentPart::text("oi"), a, b}, 1, 1);
  GtkWidget* minha = por(ImagensDaMensagem(*estado, {a, b}, true, &m));
  EXPECT_EQ(gtk_widget_get_halign(minha), GTK_ALIGN_END);
  auto botoes = teste::todos(minha, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "onde-mora-aparelho"; });
  ASSERT_EQ(botoes.size(), 2u);
  for (GtkWidget* w : botoes) EXPECT_TRUE(GTK_IS_BUTTON(w));

  GtkWidget* solta = por(ImagensDaMensagem(*estado, {a}, false, nullptr));
  EXPECT_EQ(gtk_widget_get_halign(solta), GTK_ALIGN_START);
  GtkWidget* rotulo = teste::achar(solta, "onde-mora-aparelho");
  ASSERT_TRUE(rotulo);
  EXPECT_FALSE(GTK_IS_BUTTON(rotulo));
  EXPECT_NEAR(gtk_widget_get_opacity(rotulo), 0.75, 0.01);
}

TEST_F(MidiasDaMensagem, DoisToquesRapidosNoRotuloComecamUmaTrocaSo) {
  const ContentPart a = ContentPart::image("image/png", png("e.png"));
  Message m("m1", "c1", "user", {a}, 1, 1);
  GtkWidget* faixa = por(ImagensDaMensagem(*estado, {a}, true, &m));
  GtkWidget* rotulo = teste::achar(faixa, "onde-mora-aparelho");
  gtk_button_clicked(GTK_BUTTON(rotulo));
  gtk_button_clicked(GTK_BUTTON(rotulo));
  EXPECT_EQ(teste::todos(faixa, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "onde-mora-ocupado"; }).size(),
            1u);
  // The state cannot switch a conversation it does not have; the label says so and is free again.
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(janela, "aviso_texto") != nullptr; }));
  EXPECT_EQ(teste::achar(faixa, "onde-mora-ocupado"), nullptr);
}

TEST_F(MidiasDaMensagem, MidiasExcluidasContaSoQuandoMaisDeUma) {
  struct Caso {
    int n;
    const char* texto;
  };
  for (const Caso c : {Caso{1, "Mídia excluída"}, Caso{2, "Mídias excluídas (2)"}}) {
    GtkWidget* w = por(MidiasExcluidas(c.n, false));
    EXPECT_EQ(teste::textoDe(teste::achar(w, "midia-excluida-texto")), c.texto);
  }
}

TEST_F(MidiasDaMensagem, ArquivoProntoSemMotivoMostraSoIconeENome) {
  ContentPart::Campos com, sem;
  com.type = sem.type = "arquivo_remoto";
  com.text = "https://e.com/r.csv";
  com.nome = "csv";
  com.motivo = "pronto em 2 s";
  sem.nome = "zip";
  GtkWidget* w = por(ArquivosProntos(*estado, {ContentPart(com), ContentPart(sem)}));
  auto chips = teste::todos(w, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "arquivo-pronto"; });
  ASSERT_EQ(chips.size(), 2u);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(chips[0]), "https://e.com/r.csv");
  EXPECT_NE(teste::achar(chips[0], "arquivo-pronto-motivo"), nullptr);
  EXPECT_EQ(teste::achar(chips[1], "arquivo-pronto-motivo"), nullptr);
  EXPECT_EQ(ArquivosProntos(*estado, {}), nullptr);
}

} // namespace

namespace {

class MenuDaImagem : public MidiasDaMensagem {
protected:
  void SetUp() override {
    MidiasDaMensagem::SetUp();
    g_setenv("XDG_CACHE_HOME", (raiz_ + "/cache").c_str(), TRUE);
    original = escolhaDeOndeSalvar();
    escolhaDeOndeSalvar() = [this](GtkWidget*, std::string, std::function<void(std::optional<std::string>)> pronto) {
      ++dialogos;
      pronto(std::nullopt);
    };
  }
  void TearDown() override {
    escolhaDeOndeSalvar() = original;
    MidiasDaMensagem::TearDown();
  }
  // Opens the card's menu and answers the item named `valor` after `antes`.
  void escolher(GtkWidget* cartao, const std::string& valor, const std::function<void()>& antes = {}) {
    g_signal_emit_by_name(teste::achar(cartao, "abrir-imagem-" + fonte), "popup-menu", &devolvido);
    GList* menus = gtk_menu_get_for_attach_widget(cartao);
    ASSERT_TRUE(menus);
    GtkWidget* menu = GTK_WIDGET(g_list_last(menus)->data);
    GtkWidget* item = teste::achar(menu, "menu-imagem-" + valor);
    ASSERT_TRUE(item);
    if (antes) antes();
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    teste::girar(std::chrono::milliseconds(50));
  }
  EscolhaDeOndeSalvar original;
  int dialogos = 0;
};

TEST_F(MenuDaImagem, TrocaDeContaComOMenuAbertoAnulaAEscolha) {
  fonte = png("f.png");
  CartaoDeImagem c;
  c.fontes = {fonte};
  GtkWidget* k = por(ImagemDaConversa(*estado, c));
  escolher(k, "salvar", [&] { base::rodar(store->setContaLocal("outra@conta")); });
  EXPECT_EQ(dialogos, 0);
  escolher(k, "salvar");
  EXPECT_TRUE(teste::esperarAte([&] { return dialogos == 1; }));
}

TEST_F(MenuDaImagem, CopiaAcimaDe25MiBNaoFazNemDizNada) {
  struct Caso {
    std::int64_t tamanho;
    bool avisa; // without a host, a copy that is tried fails and says so
  };
  for (const Caso caso : {Caso{26'214'401, false}, Caso{1'000, true}}) {
    fonte = pastaDoApp() + "/copia-" + std::to_string(caso.tamanho) + ".png";
    {
      std::ofstream f(fonte, std::ios::binary);
      f.seekp(caso.tamanho - 1);
      f.put('\0');
    }
    CartaoDeImagem c;
    c.fontes = {fonte};
    GtkWidget* k = por(ImagemDaConversa(*estado, c));
    escolher(k, "copiar");
    const bool avisou = teste::esperarAte([&] { return teste::achar(janela, "aviso_texto") != nullptr; },
                                          std::chrono::milliseconds(caso.avisa ? 5000 : 500));
    EXPECT_EQ(avisou, caso.avisa) << caso.tamanho;
    if (avisou) {
      EXPECT_EQ(teste::textoDe(teste::achar(janela, "aviso_texto")), "Não consegui copiar a imagem");
    }
    gtk_widget_destroy(k);
  }
}

TEST_F(MenuDaImagem, CartaoReveladoAbreOVisualizadorJaNitido) {
  fonte = png("g.png");
  CartaoDeImagem c;
  c.fontes = {fonte};
  c.sensivel = true;
  GtkWidget* k = por(ImagemDaConversa(*estado, c));
  GtkWidget* toque = teste::achar(k, "abrir-imagem-" + fonte);
  gtk_button_clicked(GTK_BUTTON(toque)); // the first tap reveals
  EXPECT_EQ(teste::janelaChamada("lightbox-imagem"), nullptr);
  gtk_button_clicked(GTK_BUTTON(toque));
  GtkWidget* visor = teste::janelaChamada("lightbox-imagem");
  ASSERT_TRUE(visor);
  GtkWidget* veu = teste::achar(visor, "revelar-lightbox-0");
  EXPECT_TRUE(veu == nullptr || !gtk_widget_is_visible(veu));
  EXPECT_EQ(teste::achar(visor, "baixar-imagem-lightbox") && gtk_widget_is_visible(teste::achar(visor, "baixar-imagem-lightbox")),
            false);
  gtk_widget_destroy(visor);
}

} // namespace

namespace {

GtkWidget* filho(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  GtkWidget* r = filhos ? GTK_WIDGET(filhos->data) : nullptr;
  g_list_free(filhos);
  return r;
}

TEST_F(MidiasDaMensagem, RotaDaContaCarregaDeNovoQuandoAContaMuda) {
  GtkWidget* w = por(ImagemDeArquivo(estado.get(), "/v1/zu/library/files/0123456789abcdef0123456789abcdef", false, 64, 64));
  // Without an account the route gives nothing: the broken-image face.
  ASSERT_TRUE(teste::esperarAte([&] { return GTK_IS_IMAGE(filho(w)); }));
  g_object_set_data(G_OBJECT(filho(w)), "da-conta-anterior", GINT_TO_POINTER(1));
  auto novo = [&] { return GTK_IS_IMAGE(filho(w)) && !g_object_get_data(G_OBJECT(filho(w)), "da-conta-anterior"); };
  nucleo(*estado).notifyListeners(); // same account: nothing happens
  EXPECT_FALSE(novo());
  base::rodar(store->setContaLocal("outra@conta"));
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(teste::esperarAte(novo));
}

} // namespace
