// Pictures of the team service on avatars and logos: fetched with the key
// only from the service's own origin, once per address and width, decoded at
// three times the drawn size, kept on screen until the next is ready, and
// never handed to a widget that is gone or to another account.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/identidade/apoio.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/equipe/imagem_autorizada.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace imagens_da_equipe_teste {

using namespace std::chrono_literals;
using fakes::RespostaDoServico;

constexpr const char* kFoto = "/zu/equipe/pessoa/u2/foto";

RespostaDoServico png(int largura, int altura, guint32 cor = 0x2563EBFF, bool alfa = false) {
  return {200, teste::pngDeUmaCor(largura, altura, cor, alfa), {{"Content-Type", "image/png"}}};
}

// Signed in on the fake service as u1 with the key "chave-1"; the team
// credential is cached only once `cachearCredencial` runs.
class Imagens : public identidade_apoio::NaJanela {
protected:
  void SetUp() override {
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      return zerezi::ContaEmUso{servico.endereco(), conta, "perfil-da-conta"};
    });
    zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-1"; });
    NaJanela::SetUp();
  }
  void TearDown() override {
    NaJanela::TearDown();
    zerezi::esquecerImagensDaEquipe();
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  void cachearCredencial() { ASSERT_TRUE(base::rodar(zerezi::EquipeApi::credencial())); }

  GtkWidget* foto(const std::string& caminho, double tamanho = 40) {
    return mostrar(zerezi::FotoDaPessoa({.nome = "Bia", .foto = caminho, .semente = "u2", .tamanho = tamanho}));
  }
  std::vector<fakes::PedidoAoServico> pedidosDe(const fakes::ServicoDeConta& s, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : s.pedidos())
      if (p.caminho == caminho) r.push_back(p);
    return r;
  }
  static bool mostra(GtkWidget* w) { return zerezi::imagemDaFotoDaPessoa(w) != nullptr; }

  fakes::ServicoDeConta servico;
  std::string conta = "u1";
};

TEST_F(Imagens, APhotoWaitsForTheCachedCredentialThenComesWithTheKeyAtThreeTimesItsSize) {
  servico.responder("GET", kFoto, png(400, 200));
  GtkWidget* avatar = foto(kFoto, 40);
  teste::girar(100ms);
  EXPECT_FALSE(mostra(avatar));
  EXPECT_TRUE(servico.pedidos().empty());

  // The next draw after a team request has found the key asks for it.
  cachearCredencial();
  gtk_widget_queue_draw(avatar);
  ASSERT_TRUE(teste::esperarAte([&] { return mostra(avatar); }, 10s));
  GdkPixbuf* p = zerezi::imagemDaFotoDaPessoa(avatar);
  EXPECT_EQ(gdk_pixbuf_get_width(p), 120);
  EXPECT_EQ(gdk_pixbuf_get_height(p), 60);
  const auto pedidos = pedidosDe(servico, kFoto);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].cabecalho("Authorization"), "Bearer chave-1");

  // A logo asks at three times its side too.
  GtkWidget* logo = mostrar(zerezi::LogoDaEquipe({.semente = "e1", .nome = "Time", .foto = kFoto, .tamanho = 50}));
  ASSERT_TRUE(teste::esperarAte([&] { return zerezi::imagemDaLogoDaEquipe(logo) != nullptr; }, 10s));
  EXPECT_EQ(gdk_pixbuf_get_width(zerezi::imagemDaLogoDaEquipe(logo)), 150);
}

TEST_F(Imagens, ManyAvatarsOfOneAddressShareOneFetchAndLaterOnesDrawAtOnce) {
  cachearCredencial();
  servico.responder("GET", kFoto, png(64, 64));
  servico.reterRespostas("GET", kFoto);
  std::vector<GtkWidget*> lista;
  for (int i = 0; i < 20; ++i) lista.push_back(foto(kFoto, 28));
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }, 10s));
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        for (GtkWidget* w : lista)
          if (!mostra(w)) return false;
        return true;
      },
      10s));
  EXPECT_EQ(pedidosDe(servico, kFoto).size(), 1u);

  // From the cache, without a wait and without a request.
  EXPECT_TRUE(mostra(foto(kFoto, 28)));
  // Another width is another picture.
  GtkWidget* maior = foto(kFoto, 56);
  ASSERT_TRUE(teste::esperarAte([&] { return mostra(maior); }, 10s));
  EXPECT_EQ(gdk_pixbuf_get_width(zerezi::imagemDaFotoDaPessoa(maior)), 168);
  EXPECT_EQ(pedidosDe(servico, kFoto).size(), 2u);
}

TEST_F(Imagens, TheKeyNeverLeavesTheServicesOrigin) {
  fakes::ServicoDeConta outro;
  outro.responderOutros([](const fakes::PedidoAoServico&) { return png(8, 8); });
  cachearCredencial();
  // Paths glued to the base that would move the host or the port.
  const std::string porta = outro.endereco().substr(outro.endereco().rfind(':') + 1);
  for (const std::string& caminho :
       std::vector<std::string>{"@127.0.0.1:" + porta + "/x.png", ":" + porta + "/x.png", ".invalid/x.png"}) {
    GtkWidget* avatar = foto(caminho);
    teste::girar(200ms);
    EXPECT_FALSE(mostra(avatar)) << caminho;
  }
  EXPECT_TRUE(outro.pedidos().empty());
  EXPECT_TRUE(servico.pedidos().empty());

  // A redirect to another origin is followed without the key; one on the
  // service's own origin keeps it.
  servico.responder("GET", "/fora", RespostaDoServico{302, "", {{"Location", outro.endereco() + "/foto.png"}}});
  servico.responder("GET", "/dentro", RespostaDoServico{302, "", {{"Location", servico.endereco() + kFoto}}});
  servico.responder("GET", kFoto, png(8, 8));
  GtkWidget* fora = foto("/fora");
  GtkWidget* dentro = foto("/dentro");
  ASSERT_TRUE(teste::esperarAte([&] { return mostra(fora) && mostra(dentro); }, 10s));
  ASSERT_EQ(outro.pedidos().size(), 1u);
  EXPECT_EQ(outro.pedidos()[0].cabecalho("Authorization"), std::nullopt);
  const auto seguidos = pedidosDe(servico, kFoto);
  ASSERT_EQ(seguidos.size(), 1u);
  EXPECT_EQ(seguidos[0].cabecalho("Authorization"), "Bearer chave-1");
}

TEST_F(Imagens, TheOldPictureStaysUntilTheNewOneIsReadyAndAFailureShowsTheInitial) {
  cachearCredencial();
  servico.responder("GET", "/a.png", png(16, 16, 0xFF0000FF));
  servico.responder("GET", "/b.png", png(16, 16, 0x00FF00FF));
  servico.responder("GET", "/quebrada.png", RespostaDoServico{200, "isto não é uma imagem"});
  servico.responder("GET", "/proibida.png", RespostaDoServico{403, R"({"error":{"message":"não"}})"});
  GtkWidget* avatar = foto("/a.png");
  ASSERT_TRUE(teste::esperarAte([&] { return mostra(avatar); }, 10s));
  GdkPixbuf* a = zerezi::imagemDaFotoDaPessoa(avatar);

  servico.reterRespostas("GET", "/b.png");
  zerezi::atualizarFotoDaPessoa(avatar, {.nome = "Bia", .foto = "/b.png", .semente = "u2", .tamanho = 40});
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }, 10s));
  EXPECT_EQ(zerezi::imagemDaFotoDaPessoa(avatar), a);
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return zerezi::imagemDaFotoDaPessoa(avatar) != a && mostra(avatar); }, 10s));

  // Bytes in memory come before the photo.
  zerezi::atualizarFotoDaPessoa(avatar, {.nome = "Bia",
                                         .foto = "/a.png",
                                         .semente = "u2",
                                         .bytes = teste::pngDeUmaCor(30, 10, 0x0000FFFF),
                                         .tamanho = 40});
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        GdkPixbuf* p = zerezi::imagemDaFotoDaPessoa(avatar);
        return p && gdk_pixbuf_get_height(p) == 40; // 120 wide, from 30 × 10
      },
      10s));

  for (const char* caminho : {"/quebrada.png", "/proibida.png", "/sumida.png"}) {
    zerezi::atualizarFotoDaPessoa(avatar, {.nome = "Bia", .foto = caminho, .semente = "u2", .tamanho = 40});
    EXPECT_TRUE(teste::esperarAte([&] { return !mostra(avatar); }, 10s)) << caminho;
  }
  zerezi::atualizarFotoDaPessoa(avatar, {.nome = "Bia", .bytes = "não é imagem", .tamanho = 40});
  teste::girar(100ms);
  EXPECT_FALSE(mostra(avatar));
}

TEST_F(Imagens, NothingReachesAWidgetThatIsGoneOrAnotherAccount) {
  cachearCredencial();
  servico.responder("GET", kFoto, png(8, 8));
  servico.reterRespostas("GET", kFoto);
  int chamadasDoMorto = 0, chamadasDoVivo = 0;
  GdkPixbuf* doVivo = nullptr;
  GtkWidget* morto = mostrar(gtk_label_new("x"));
  GtkWidget* vivo = mostrar(gtk_label_new("y"));
  zerezi::carregarImagemDaEquipe(morto, kFoto, 24, [&](GdkPixbuf*) { ++chamadasDoMorto; });
  zerezi::carregarImagemDaEquipe(vivo, kFoto, 24, [&](GdkPixbuf* p) {
    ++chamadasDoVivo;
    doVivo = p;
  });
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }, 10s));
  gtk_widget_destroy(morto);
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return chamadasDoVivo == 1; }, 10s));
  teste::esvaziar();
  EXPECT_EQ(chamadasDoMorto, 0);
  EXPECT_TRUE(doVivo);

  // An answer that arrives after the account changed is dropped, not cached.
  servico.responder("GET", "/outra.png", png(8, 8));
  servico.reterRespostas("GET", "/outra.png");
  std::optional<bool> veio;
  zerezi::carregarImagemDaEquipe(vivo, "/outra.png", 24, [&](GdkPixbuf* p) { veio = p != nullptr; });
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }, 10s));
  const std::size_t guardadas = zerezi::imagem_autorizada::imagensGuardadas();
  conta = "u9";
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return veio.has_value(); }, 10s));
  EXPECT_FALSE(*veio);
  EXPECT_EQ(zerezi::imagem_autorizada::imagensGuardadas(), guardadas);
  // And the new account has no credential cached yet: nothing is fetched.
  servico.esquecerPedidos();
  veio.reset();
  zerezi::carregarImagemDaEquipe(vivo, kFoto, 24, [&](GdkPixbuf* p) { veio = p != nullptr; });
  ASSERT_TRUE(veio.has_value());
  EXPECT_FALSE(*veio);
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(Imagens, TheCacheStaysWithinItsBoundDroppingTheLeastRecentlyUsed) {
  cachearCredencial();
  servico.responderPorPrefixo("GET", "/grande/",
                              [](const fakes::PedidoAoServico&) { return png(4, 4, 0x2563EBFF, true); });
  // 2000 × 2000 pixels of four bytes: three fit in the bound, not four.
  constexpr int kLargura = 2000;
  static_assert(3u * kLargura * kLargura * 4 <= zerezi::imagem_autorizada::kMaiorCache);
  static_assert(4u * kLargura * kLargura * 4 > zerezi::imagem_autorizada::kMaiorCache);
  auto carregar = [&](const std::string& caminho) {
    bool veio = false;
    zerezi::carregarImagemDaEquipe(caixa, caminho, kLargura, [&](GdkPixbuf* p) { veio = p != nullptr; });
    EXPECT_TRUE(teste::esperarAte([&] { return veio; }, 20s)) << caminho;
  };
  for (const char* c : {"/grande/1", "/grande/2", "/grande/3"}) carregar(c);
  carregar("/grande/1"); // used again: now the most recent
  EXPECT_EQ(pedidosDe(servico, "/grande/1").size(), 1u);
  carregar("/grande/4");
  EXPECT_EQ(zerezi::imagem_autorizada::imagensGuardadas(), 3u);
  carregar("/grande/1");
  EXPECT_EQ(pedidosDe(servico, "/grande/1").size(), 1u);
  carregar("/grande/2"); // the one dropped
  EXPECT_EQ(pedidosDe(servico, "/grande/2").size(), 2u);

  zerezi::esquecerImagensDaEquipe();
  EXPECT_EQ(zerezi::imagem_autorizada::imagensGuardadas(), 0u);
}

// The logo cropped from a chosen picture, sent as the team's logo and drawn
// back from the service.
class LogoNoServico : public Imagens {
protected:
  void SetUp() override {
    Imagens::SetUp();
    equipes = std::make_unique<fakes::EquipesNaConta>(servico);
    equipes->conta("chave-1", "u1", "Ana", "ana@exemplo.invalid");
    equipe = equipes->criarEquipe("u1", "Time");
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_widget_destroy(caixa);
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    pilha->empilhar(caixa);
    gtk_widget_set_size_request(janela, 800, 600);
    gtk_widget_show_all(janela);
    teste::esvaziar();
  }
  void TearDown() override {
    while (GtkWidget* d = teste::janelaChamada("equipe-recorte-dialogo")) gtk_widget_destroy(d);
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
    Imagens::TearDown();
    pilha.reset();
    equipes.reset();
  }

  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  std::string equipe;
};

TEST_F(LogoNoServico, TheCroppedLogoReachesTheServiceAsA512SquarePngAndComesBackOnTheLogo) {
  auto logo = std::make_shared<std::optional<std::optional<std::string>>>();
  base::disparar(
      [](decltype(logo) logo, GtkWidget* tela) -> base::Tarefa<void> {
        auto t = zerezi::recortarLogo(tela, teste::pngDeUmaCor(900, 300, 0xDB277780, true));
        *logo = co_await std::move(t);
      }(logo, caixa),
      "recortar a logo");
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte(
      [&] { return (dialogo = teste::janelaChamada("equipe-recorte-dialogo")) && gtk_widget_get_mapped(dialogo); },
      10s));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "equipe-recorte-pronto")));
  ASSERT_TRUE(teste::esperarAte([&] { return logo->has_value(); }, 10s));
  ASSERT_TRUE(**logo);

  const std::string caminho = zerezi::caminhoCodificado({equipe});
  nlohmann::json corpo = {{"foto", zerezi::logoParaEnviar(***logo)}};
  base::rodar(zerezi::EquipeApi::pedir("PATCH", caminho, corpo));
  const auto lida = equipes->lerLogo(equipe);
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->formato, "PNG");
  EXPECT_EQ(lida->largura, 512);
  EXPECT_EQ(lida->altura, 512);
  EXPECT_EQ(equipes->logo(equipe), ***logo);

  const std::string foto = equipes->equipe(equipe).value("foto", "");
  ASSERT_FALSE(foto.empty());
  GtkWidget* desenhada =
      mostrar(zerezi::LogoDaEquipe({.semente = equipe, .nome = "Time", .foto = foto, .tamanho = 44}));
  ASSERT_TRUE(teste::esperarAte([&] { return zerezi::imagemDaLogoDaEquipe(desenhada) != nullptr; }, 10s));
  EXPECT_EQ(gdk_pixbuf_get_width(zerezi::imagemDaLogoDaEquipe(desenhada)), 132);
}

} // namespace imagens_da_equipe_teste
