// What the person changes from the profile page: the name (always here,
// on the account when there is one), the photo (only on the account), the
// sync switches and signing out.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/perfil/apoio_do_perfil.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/profile_page/estado_do_perfil.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;

namespace {

struct EdicoesDoPerfil : teste::ComPerfil {
  // Types `nome` into the name dialog and saves.
  void salvarNome(const std::string& nome) {
    clicar("perfil-editar-nome");
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("perfil-nome-dialogo")) != nullptr; }));
    gtk_entry_set_text(GTK_ENTRY(achar(d, "perfil-nome-campo")), nome.c_str());
    gtk_button_clicked(GTK_BUTTON(achar(d, "perfil-nome-salvar")));
  }
  bool avisou(const std::string& texto) {
    return teste::esperarAte([&] {
      auto a = avisos();
      return std::find(a.begin(), a.end(), texto) != a.end();
    });
  }
  // A small PNG in the test's folder.
  std::string imagem() {
    const std::string caminho = raiz_ + "/foto.png";
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 640, 320);
    gdk_pixbuf_fill(p, 0x3366ccff);
    gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, nullptr);
    g_object_unref(p);
    return caminho;
  }
  PerfilPtr estadoDaPagina() { return *static_cast<PerfilPtr*>(g_object_get_data(G_OBJECT(pagina), "zerezi-perfil")); }
};

TEST_F(EdicoesDoPerfil, TheNameIsKeptTrimmedHereAndSentToTheAccount) {
  entrarComConta();
  abrir();
  salvarNome("  Ana Maria ");
  ASSERT_TRUE(teste::esperarAte([&] { return texto("perfil-nome") == "Ana Maria"; })) << texto("perfil-nome");
  EXPECT_EQ(store->localName(), "Ana Maria");
  const auto envios = pedidosA("POST", "/zu/me");
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(json::parse(envios[0].corpo), json({{"nome", "Ana Maria"}})) << "only the name, no empty photo";
}

TEST_F(EdicoesDoPerfil, NamesTooShortOrEmptyStayHereAndARefusalSaysSo) {
  entrarComConta();
  abrir();
  salvarNome(" B ");
  ASSERT_TRUE(teste::esperarAte([&] { return store->localName() == "B"; }));
  teste::girar(50ms);
  EXPECT_TRUE(pedidosA("POST", "/zu/me").empty()) << "one character is kept here only";
  EXPECT_TRUE(avisos().empty());

  salvarNome("   ");
  ASSERT_TRUE(teste::esperarAte([&] { return store->localName().empty(); }));
  EXPECT_TRUE(pedidosA("POST", "/zu/me").empty());

  perfil.recusarEdicao = 500;
  salvarNome("Carla");
  EXPECT_TRUE(avisou("Salvei aqui, mas não consegui atualizar na conta."));
  EXPECT_EQ(store->localName(), "Carla") << "saved here first";
}

TEST_F(EdicoesDoPerfil, CancellingTheNameDialogChangesNothing) {
  base::rodar(store->setLocalName("Bia"));
  abrir();
  clicar("perfil-editar-nome");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("perfil-nome-dialogo")) != nullptr; }));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(achar(d, "perfil-nome-campo"))), "Bia");
  gtk_entry_set_text(GTK_ENTRY(achar(d, "perfil-nome-campo")), "Outra");
  gtk_button_clicked(GTK_BUTTON(achar(d, "perfil-nome-cancelar")));
  teste::girar(50ms);
  EXPECT_EQ(store->localName(), "Bia");
  EXPECT_EQ(texto("perfil-nome"), "Bia");
}

TEST_F(EdicoesDoPerfil, ThePhotoGoesToTheAccountAsAJpegDataAddress) {
  entrarComConta();
  abrir();
  base::rodar(trocarFotoPorArquivo(estadoDaPagina(), imagem()));
  const auto envios = pedidosA("POST", "/zu/me");
  ASSERT_EQ(envios.size(), 1u);
  const json corpo = json::parse(envios[0].corpo);
  EXPECT_FALSE(corpo.contains("nome"));
  const std::string foto = corpo.value("foto", "");
  ASSERT_EQ(foto.rfind("data:image/jpeg;base64,", 0), 0u) << foto.substr(0, 40);
  gsize n = 0;
  guchar* bytes = g_base64_decode(foto.c_str() + 23, &n);
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(leitor, bytes, n, nullptr));
  gdk_pixbuf_loader_close(leitor, nullptr);
  GdkPixbuf* lida = gdk_pixbuf_loader_get_pixbuf(leitor);
  ASSERT_NE(lida, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(lida), 512) << "at most 512 wide";
  EXPECT_EQ(gdk_pixbuf_get_height(lida), 256);
  g_object_unref(leitor);
  g_free(bytes);
  EXPECT_GE(pedidosA("GET", "/zu/me").size(), 2u) << "the account is read again";
}

TEST_F(EdicoesDoPerfil, PhotoFailuresEndInTheirNotice) {
  abrir();
  base::rodar(trocarFotoPorArquivo(estadoDaPagina(), imagem()));
  EXPECT_TRUE(avisou("Entre na sua conta para trocar a foto."));

  entrarComConta();
  perfil.recusarEdicao = 413;
  base::rodar(trocarFotoPorArquivo(estadoDaPagina(), imagem()));
  EXPECT_TRUE(avisou("Não consegui trocar a foto agora."));
  EXPECT_FALSE(perfil.conta.contains("foto"));

  perfil.recusarEdicao = 0;
  servico.esquecerPedidos();
  base::rodar(trocarFotoPorArquivo(estadoDaPagina(), raiz_ + "/nao-existe.png"));
  EXPECT_TRUE(pedidosA("POST", "/zu/me").empty()) << "an unreadable file sends nothing";
}

TEST_F(EdicoesDoPerfil, TheRealTimeSwitchIsStoredAndItsSubtitleFollows) {
  entrarComConta();
  abrir();
  ASSERT_NE(esperarPor("perfil-tempo-real"), nullptr);
  EXPECT_EQ(texto("perfil-tempo-real-subtitulo"), "ligado — conectando...");
  gtk_switch_set_active(GTK_SWITCH(achar(pagina, "perfil-tempo-real")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !store->tempoReal(); }));
  EXPECT_TRUE(teste::esperarAte(
      [&] { return texto("perfil-tempo-real-subtitulo") == "desligado — só sincroniza quando você pedir"; }));
  EXPECT_FALSE(eventosDaConta(*estado).eventosConectados);

  gtk_switch_set_active(GTK_SWITCH(achar(pagina, "perfil-historico-antigo")), FALSE);
  EXPECT_TRUE(teste::esperarAte([&] { return !store->autoSync(); }));
}

TEST_F(EdicoesDoPerfil, SignOutAsksFirstAndOnlyYesSignsOut) {
  entrarComConta();
  abrir();
  clicar("perfil-sair");
  ASSERT_TRUE(responder("perfil-sair-dialogo", false));
  teste::girar(50ms);
  EXPECT_NE(sincronizacaoDaConta(*estado).syncProvider(), nullptr);
  EXPECT_NE(achar(pagina, "perfil-cartao-sync"), nullptr);

  // Leaving signs out here: the account is forgotten.
  clicar("perfil-sair");
  ASSERT_TRUE(responder("perfil-sair-dialogo", true));
  EXPECT_TRUE(teste::esperarAte([&] { return !sincronizacaoDaConta(*estado).conta.has_value(); }));
  // The sign-out goes on after that (the guest start, then the account's
  // profiles); it must end while the state it works on is still there.
  ASSERT_TRUE(teste::esperarAte([&] { return !sincronizacaoDaConta(*estado).saindoDaConta; }));
  EXPECT_EQ(sincronizacaoDaConta(*estado).syncProvider(), nullptr) << "no guest here: no account profile stays";
}

} // namespace
