#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/trilho/selos.hpp"
#include "base/ouvivel.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "ia_local/veredito.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "tests/ui/trilho/apoio_trilho.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/moldura/barra_de_titulo/cabecalho_da_conversa.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/settings_page/contexto_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

std::string rosto(GtkWidget* avatar) {
  const char* r = avatar ? static_cast<const char*>(g_object_get_data(G_OBJECT(avatar), "zerezi-rosto")) : nullptr;
  return r ? r : "";
}

std::vector<std::uint8_t> png() {
  GdkPixbuf* px = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4);
  gdk_pixbuf_fill(px, 0x336699ff);
  gchar* dados = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(px, &dados, &n, "png", nullptr, nullptr);
  std::vector<std::uint8_t> r(dados, dados + n);
  g_free(dados);
  g_object_unref(px);
  return r;
}

struct Pecas : teste::TelaDoTrilho {};

TEST_F(Pecas, UserAvatarFollowsTheStatePictureFirst) {
  GtkWidget* a = AvatarUsuario(*estado, 30);
  mostrar(a);
  EXPECT_EQ(rosto(a), "icone");
  entrarComo("  bia", "");
  EXPECT_EQ(rosto(a), "inicial:B");

  // A picture that does not decode leaves the initial.
  sincronizacaoDaConta(*estado).avatar = std::vector<std::uint8_t>{1, 2, 3, 4};
  nucleo(*estado).notifyListeners();
  teste::esperarAte([&] { return false; }, 150ms);
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(rosto(a), "inicial:B");

  // A real one is decoded away from the main loop and then drawn.
  sincronizacaoDaConta(*estado).avatar = png();
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return rosto(a) == "foto"; }));

  sincronizacaoDaConta(*estado).avatar.reset();
  sincronizacaoDaConta(*estado).conta.reset();
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(rosto(a), "icone");
}

TEST_F(Pecas, AssistantAvatarIsAnImageWithItsName) {
  GtkWidget* a = AvatarDaIa(28);
  mostrar(a);
  EXPECT_EQ(nomeAcessivel(a), "IA da equipe");
  EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(a)), ATK_ROLE_IMAGE);
}

TEST_F(Pecas, PillBadgeTextIconAndTapping) {
  int toques = 0;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* tocavel = SeloZerezi({.texto = "beta", .cor = kAzul, .aoTocar = [&] { ++toques; }});
  GtkWidget* comDica = SeloZerezi({.texto = "beta", .cor = kAzul, .aoTocar = [] {}, .dica = "Em teste"});
  GtkWidget* soIconeSemIcone = SeloZerezi({.texto = "x", .cor = kAzul, .soIcone = true});
  GtkWidget* soIcone = SeloZerezi({.texto = "x", .cor = kAzul, .icone = "security-high-symbolic", .soIcone = true});
  for (GtkWidget* s : {tocavel, comDica, soIconeSemIcone, soIcone}) gtk_box_pack_start(GTK_BOX(caixa), s, 0, 0, 0);
  mostrar(caixa);

  ASSERT_TRUE(GTK_IS_BUTTON(tocavel));
  gtk_button_clicked(GTK_BUTTON(tocavel));
  EXPECT_EQ(toques, 1);
  EXPECT_EQ(nomeAcessivel(tocavel), "beta");
  EXPECT_EQ(nomeAcessivel(comDica), "Em teste");
  EXPECT_EQ(dica(comDica), "Em teste");
  EXPECT_EQ(teste::textoDe(teste::achar(tocavel, "selo-texto")), "beta");
  auto imagens = [](GtkWidget* s) { return teste::todos(s, [](GtkWidget* x) { return GTK_IS_IMAGE(x); }).size(); };
  EXPECT_FALSE(teste::achar(soIconeSemIcone, "selo-texto"));
  EXPECT_EQ(imagens(soIconeSemIcone), 0u);
  EXPECT_FALSE(teste::achar(soIcone, "selo-texto"));
  EXPECT_EQ(imagens(soIcone), 1u);
  EXPECT_FALSE(GTK_IS_BUTTON(soIcone));
}

TEST_F(Pecas, HeaderTakesTheModeTintAndTheRulesLineHeight) {
  ConversationHeader* h = ConversationHeader::criar({});
  mostrar(h->widget());
  Conversation c = gravarConversa("  Minha conversa ", 1);
  c.zu = true;
  c.codigo = true;
  h->mostrar(c, true);
  auto altura = [&] {
    int a = 0;
    gtk_widget_get_size_request(h->widget(), nullptr, &a);
    return a;
  };
  auto tinta = [&] { return std::string(static_cast<const char*>(g_object_get_data(G_OBJECT(h->widget()), "zerezi-tinta"))); };
  EXPECT_EQ(teste::textoDe(teste::achar(h->widget(), "titulo-da-conversa")), "Minha conversa");
  EXPECT_TRUE(gtk_widget_get_visible(teste::achar(h->widget(), "regras-do-projeto-ativas")));
  EXPECT_EQ(altura(), 46);
  EXPECT_EQ(tinta(), rgba(kVerde, 1));
  c.zu = false;
  h->mostrar(c, false);
  EXPECT_EQ(altura(), 44);
  EXPECT_EQ(tinta(), rgba(kAzulAcinzentado, 1));
  c.codigo = false;
  h->mostrar(c, false);
  EXPECT_EQ(tinta(), "");
}

TEST_F(Pecas, ContextPageRowsAndTheSummaryButton) {
  GtkWidget* p = ContextoPage(*estado);
  mostrar(p);
  EXPECT_EQ(teste::textoDe(w("contexto-modelo-valor")), "Não selecionado");
  EXPECT_EQ(teste::textoDe(w("contexto-janela-valor")), "Escolha um provedor");
  EXPECT_EQ(teste::textoDe(w("contexto-resumo-valor")), "Ativo a partir de 12k tokens");
  EXPECT_FALSE(w("contexto-vivo"));
  EXPECT_FALSE(w("contexto-ajustes-avancados"));
  ASSERT_TRUE(w("contexto-resumir"));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("contexto-resumir"))) << "no open conversation";

  ProviderProfile perfil("api");
  perfil.model = "m1";
  perfil.autoResumo = false;
  provedoresEMotores(*estado).providers.push_back(perfil);
  nucleo(*estado).current = gravarConversa("Uma", 1);
  nucleo(*estado).notifyListeners();
  teste::girar(20ms);
  EXPECT_EQ(teste::textoDe(w("contexto-janela-valor")), "Pertence à API configurada");
  EXPECT_EQ(teste::textoDe(w("contexto-resumo-valor")), "Desligado neste provedor");
  EXPECT_TRUE(w("contexto-ajustes-avancados"));
  ASSERT_TRUE(gtk_widget_get_sensitive(w("contexto-resumir")));

  // Nothing to summarise: the button comes back and nothing breaks.
  gtk_button_clicked(GTK_BUTTON(w("contexto-resumir")));
  EXPECT_TRUE(teste::esperarAte([&] { return w("contexto-resumir") && gtk_widget_get_sensitive(w("contexto-resumir")); }));
  EXPECT_FALSE(w("contexto-resumindo"));
}

TEST_F(Pecas, ContextPageClosedMidSummarySaysNothing) {
  nucleo(*estado).current = gravarConversa("Uma", 1);
  ProviderProfile perfil("api");
  provedoresEMotores(*estado).providers.push_back(perfil);
  // The summary waits on the key's read, long enough to close the page meanwhile.
  cofre->atraso = 200ms;
  auto& faixas = FaixasDoTopo::instance();
  auto ditos = [&] {
    std::vector<std::string> r;
    for (const auto& a : faixas.avisos()) r.push_back(a->texto);
    return r;
  };
  enum class Fim { aberta, fechada, fechadaMasSegura };
  struct Caso {
    const char* nome;
    Fim fim;
    std::vector<std::string> avisos;
  } casos[] = {
      // The page left open tells the outcome: what the closed ones must not.
      {"left open", Fim::aberta, {"Ainda não há conteúdo suficiente para resumir."}},
      // A stack that animates the page out keeps a reference for a while.
      {"closed, still referenced", Fim::fechadaMasSegura, {}},
      {"closed", Fim::fechada, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    faixas.dispensarAvisosDoApp();
    GtkWidget* p = ContextoPage(*estado);
    mostrar(p);
    gtk_button_clicked(GTK_BUTTON(w("contexto-resumir")));
    ASSERT_TRUE(w("contexto-resumindo")) << "the summary is under way";
    ASSERT_TRUE(usoDoContexto(*estado).compactando);
    if (c.fim == Fim::fechadaMasSegura) g_object_ref(p);
    if (c.fim != Fim::aberta) gtk_widget_destroy(p);
    // Past the read: the summary has its answer by now.
    teste::girar(400ms);
    EXPECT_EQ(ditos(), c.avisos);
    // However the page went, the summary's mark went with it.
    EXPECT_FALSE(usoDoContexto(*estado).compactando);
    if (c.fim == Fim::fechadaMasSegura) g_object_unref(p);
    if (c.fim == Fim::aberta) gtk_widget_destroy(p);
    teste::girar(20ms);
  }
  faixas.dispensarAvisosDoApp();
}

TEST_F(Pecas, CatalogueBadgeByVerdict) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* nada = SeloDoCatalogo(std::nullopt);
  GtkWidget* lento = SeloDoCatalogo(Veredito{.selo = Veredito::Selo::lento, .explicacao = "Pouca memória livre.", .sugestao = "Feche outros apps."});
  GtkWidget* liso = SeloDoCatalogo(Veredito{.selo = Veredito::Selo::liso, .explicacao = "Cabe folgado."});
  for (GtkWidget* s : {nada, lento, liso}) gtk_box_pack_start(GTK_BOX(caixa), s, 0, 0, 0);
  mostrar(caixa);
  EXPECT_FALSE(teste::achar(nada, "selo-texto"));
  EXPECT_EQ(teste::textoDe(teste::achar(lento, "selo-texto")), "Roda lento");
  EXPECT_EQ(dica(lento), "Pouca memória livre.\nFeche outros apps.");
  EXPECT_EQ(dica(liso), "Cabe folgado.");
}

TEST_F(Pecas, ConversationAvatarLoadsOnlySecurePhotos) {
  const std::vector<std::pair<std::string, bool>> enderecos = {
      {"https://fotos.example/a.jpg", true}, {"http://fotos.example/a.jpg", false}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},        {"", false},                           {"https://", false},
      {"HTTPS://fotos.example/b.png", true},
  };
  for (const auto& [e, carrega] : enderecos) EXPECT_EQ(fotoPodeSerCarregada(e), carrega) << e;

  ConversaMsg c;
  c.contaId = "telegram:1";
  c.id = "c1";
  c.nomeAgenda = "ana souza";
  c.foto = "http://fotos.example/a.jpg";
  GtkWidget* a = AvatarDaConversa(c, 18);
  mostrar(a);
  int l = 0, h = 0;
  gtk_widget_get_size_request(a, &l, &h);
  EXPECT_EQ(l, 38);
  EXPECT_TRUE(w("selo-canal-telegram"));
  EXPECT_FALSE(g_object_get_data(G_OBJECT(w("avatar-da-conversa-rosto")), "zerezi-foto-pedida"));
}

TEST(CorDoContato, StableAndSpread) {
  EXPECT_EQ(visual_mensagens::corDoContato("c1"), visual_mensagens::corDoContato("c1"));
  std::set<std::uint32_t> cores;
  for (int i = 0; i < 64; ++i) cores.insert(visual_mensagens::corDoContato("contato-" + std::to_string(i)));
  EXPECT_GT(cores.size(), 4u);
  EXPECT_LE(cores.size(), 8u);
}

} // namespace
