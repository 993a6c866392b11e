// What the library page does with its entries: the actions offered, the
// selection bar, deletion and the cloud against the fake account service,
// and links that may leave the app.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/biblioteca/apoio_da_biblioteca.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;
using namespace zerezi::biblioteca_ui;
using A = AcaoImagem;

namespace {

struct AcoesDaPaginaDaBiblioteca : teste::ComBiblioteca {
  Fraca fraca() { return e().weak_from_this(); }
  const ItemDaBiblioteca& item(const std::string& nome) {
    for (const auto& i : e().itens)
      if (i.nome == nome) return i;
    throw std::runtime_error("sem " + nome);
  }
  bool sensivel(GtkWidget* w) { return w && gtk_widget_get_sensitive(w); }
};

TEST(AcoesDeUmItem, WhatEachKindOfEntryOffers) {
  ItemDaBiblioteca imagem{.id = "m:0", .caminho = "/x/a.png", .mime = "image/png", .nome = "a.png"};
  auto sensivel = imagem;
  sensivel.sensivel = true;
  auto naNuvem = imagem;
  naNuvem.storage = "cloud";
  naNuvem.cloudId = "c1";
  ItemDaBiblioteca link{.id = "m:1", .caminho = "https://x.test/a.zip", .nome = "a.zip", .storage = "remoto",
                        .remoto = true};
  ItemDaBiblioteca videoSemArquivo{.id = "m:2", .nome = "video-gerado-abc     .mp4", .storage = "video",
                                   .videoId = "abc"};
  auto video = videoSemArquivo;
  video.caminho = "/proc/self/exe"; // any file that exists
  auto videoSensivel = video;
  videoSensivel.sensivel = true;
  struct Caso {
    const char* oque;
    ItemDaBiblioteca item;
    std::vector<A> acoes;
  } casos[] = {
      {"image", imagem, {A::abrir, A::localizar, A::baixar, A::compartilhar, A::adicionarNuvem, A::excluir}},
      // Sharing saves a copy here, so a sensitive entry offers neither.
      {"sensitive image", sensivel, {A::abrir, A::localizar, A::adicionarNuvem, A::excluir}},
      {"in the cloud", naNuvem, {A::abrir, A::localizar, A::baixar, A::compartilhar, A::removerNuvem, A::excluir}},
      {"link", link, {A::abrir, A::localizar, A::baixar, A::compartilhar}},
      {"video without its file", videoSemArquivo, {A::abrir, A::localizar}},
      {"video with its file", video, {A::abrir, A::localizar, A::baixar, A::compartilhar}},
      {"sensitive video", videoSensivel, {A::abrir, A::localizar}},
  };
  for (const auto& c : casos) EXPECT_EQ(_acoesDe(c.item), c.acoes) << c.oque;
  EXPECT_EQ(_rotuloDaAcao(A::removerNuvem).rotulo, t("Manter só neste aparelho"));
  EXPECT_EQ(_rotuloDaAcao(A::excluir).rotulo, t("Excluir mídia"));
}

TEST(EnderecosQueSaem, OnlyWebAddressesWithAHost) {
  struct Caso {
    const char* endereco;
    bool sai;
  } casos[] = {
      {"https://exemplo.test/a.pdf", true}, {"HTTP://exemplo.test", true},   {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},       {"mailto:a@b.test", false},      {"https:///sem-host", false},
      {"ssh://exemplo.test", false},        {"https://a.test/x y", false},   {"relativo/a.pdf", false},
  };
  for (const auto& c : casos) EXPECT_EQ(enderecoDaWeb(c.endereco), c.sai) << c.endereco;
}

TEST_F(AcoesDaPaginaDaBiblioteca, ALinkOpensOnlyAsAWebAddress) {
  auto c = conversa("Links");
  mensagem(c, "assistant", {link("file:///etc/passwd", "passwd"), link("https://exemplo.test/a.zip", "a.zip")}, 10);
  abrir();
  ASSERT_EQ(e().itens.size(), 2u);
  base::rodar(_abrirArquivo(fraca(), item("passwd")));
  EXPECT_TRUE(abertas.empty()) << "a local file named by a link never leaves";
  EXPECT_TRUE(teste::esperarAte([&] { return avisou(t("Este link não é um endereço da web e não foi aberto.")); }));

  base::rodar(_abrirArquivo(fraca(), item("a.zip")));
  EXPECT_EQ(abertas, std::vector<std::string>{"https://exemplo.test/a.zip"});
}

TEST_F(AcoesDaPaginaDaBiblioteca, AFileEntryOpensInsideTheApp) {
  auto c = conversa("Arquivo");
  mensagem(c, "user", {imagem("foto.png")}, 10);
  abrir();
  base::disparar(_abrirArquivo(fraca(), e().itens[0]), "abrir arquivo");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::achar(sobreposicao, "visualizador-midia") != nullptr; }));
  EXPECT_TRUE(abertas.empty()) << "nothing is handed to the desktop";
}

TEST_F(AcoesDaPaginaDaBiblioteca, TheSelectionBarFollowsWhatIsSelected) {
  auto c = conversa("Mistura");
  mensagem(c, "user", {imagem("s1.png", true), imagem("s2.png", true)}, 30);
  mensagem(c, "assistant", {link("https://exemplo.test/l.zip", "l.zip")}, 20);
  abrir();
  ASSERT_EQ(e().itens.size(), 3u);

  gtk_button_clicked(GTK_BUTTON(w("biblioteca-selecionar")));
  teste::esvaziar();
  ASSERT_TRUE(e().selecionando);
  EXPECT_TRUE(e().selecionados.empty());
  EXPECT_EQ(texto("biblioteca-contagem-selecao"), std::string("0 ") + t("selecionada(s)"));

  e()._alternarSelecao(item("s1.png").id);
  e()._alternarSelecao(item("s2.png").id);
  teste::esvaziar();
  EXPECT_FALSE(sensivel(w("biblioteca-baixar-selecionadas"))) << "only sensitive entries: nothing to download";
  EXPECT_TRUE(sensivel(w("biblioteca-excluir-selecionadas")));

  e()._encerrarSelecao();
  e()._comecarSelecao(item("l.zip").id);
  teste::esvaziar();
  EXPECT_TRUE(sensivel(w("biblioteca-baixar-selecionadas")));
  EXPECT_FALSE(sensivel(w("biblioteca-excluir-selecionadas"))) << "links cannot be deleted";

  gtk_button_clicked(GTK_BUTTON(w("biblioteca-selecionar-tudo")));
  teste::esvaziar();
  EXPECT_EQ(e().selecionados.size(), 3u) << "select all takes every loaded entry";
  GtkWidget* todas = w("biblioteca-selecionar-tudo");
  EXPECT_FALSE(teste::todos(todas, [](GtkWidget* x) {
                 return GTK_IS_LABEL(x) && teste::textoDe(x) == t("Limpar seleção");
               }).empty());
  gtk_button_clicked(GTK_BUTTON(todas));
  teste::esvaziar();
  EXPECT_TRUE(e().selecionados.empty());
  EXPECT_TRUE(e().selecionando) << "clearing keeps the selection mode";

  e()._alternarSelecao(item("s1.png").id);
  e()._alternarSelecao(item("s1.png").id);
  EXPECT_FALSE(e().selecionando) << "deselecting the last entry ends the mode";
}

TEST_F(AcoesDaPaginaDaBiblioteca, BulkDeletionSignedOutAsksForTheImagesOnlyAndRewritesTheMessage) {
  auto c = conversa("Local");
  auto m = mensagem(c, "user", {imagem("a.png"), imagem("b.png")}, 30);
  mensagem(c, "assistant", {link("https://exemplo.test/l.zip", "l.zip")}, 20);
  abrir();
  for (const auto& i : e().itens) e()._comecarSelecao(i.id);
  teste::esvaziar();
  gtk_button_clicked(GTK_BUTTON(w("biblioteca-excluir-selecionadas")));

  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("dialogo-excluir-midia")) != nullptr; }));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), t("Excluir arquivos permanentemente?"));
  ASSERT_TRUE(responder("dialogo-excluir-midia", "confirmar-excluir-midia"));
  ASSERT_TRUE(teste::esperarAte([&] { return e().itens.size() == 1; }));
  EXPECT_EQ(nomes(), std::vector<std::string>{"l.zip"}) << "the entries simply disappear, the link stays";
  EXPECT_EQ(e().selecionados.size(), 1u);
  EXPECT_TRUE(teste::esperarAte([&] { return avisou(t("Arquivos excluídos")); }));
  EXPECT_TRUE(servico.pedidos().empty()) << "a local conversation asks nothing of the account";

  auto relidas = base::rodar(db->listMessages(c.id()));
  for (const auto& x : relidas)
    if (x.id() == m.id()) {
      ASSERT_EQ(x.parts.size(), 2u);
      EXPECT_EQ(x.parts[0].type(), "media_deleted");
      EXPECT_EQ(x.parts[1].type(), "media_deleted");
    }
}

TEST_F(AcoesDaPaginaDaBiblioteca, ARefusedDeletionLeavesTheLibraryAndAConfirmedOneAnswersTheViewer) {
  entrarNaConta();
  auto c = conversa("Sincronizada", "srv");
  mensagem(c, "user", {imagem("a.png")}, 10, "srv:m1");
  servico.responder("DELETE", "/zu/conversations/srv/media", fakes::RespostaDoServico{500, R"({"error":"quebrou"})"});
  abrir();
  ASSERT_EQ(e().itens.size(), 1u);
  const auto alvo = e().itens[0];

  auto recusa = _executarAcao(fraca(), A::excluir, alvo);
  bool terminou = false, resposta = true;
  base::disparar([](base::Tarefa<bool> t, bool& fim, bool& r) -> base::Tarefa<void> {
    r = co_await std::move(t);
    fim = true;
  }(std::move(recusa), terminou, resposta), "excluir");
  ASSERT_TRUE(responder("dialogo-excluir-midia", "confirmar-excluir-midia"));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_FALSE(resposta);
  EXPECT_EQ(e().itens.size(), 1u);
  EXPECT_EQ(base::rodar(db->listarImagensDaBiblioteca("", std::nullopt, 24)).itens.size(), 1u);
  EXPECT_TRUE(teste::esperarAte([&] {
    return !teste::todos(sobreposicao, [](GtkWidget* x) {
              return g_strcmp0(gtk_widget_get_name(x), "aviso_texto") == 0 &&
                     teste::textoDe(x).starts_with("Não apaguei a mídia: a conta não confirmou. ");
            }).empty();
  }));

  servico.responder("DELETE", "/zu/conversations/srv/media", fakes::RespostaDoServico{200, "{}"});
  terminou = false;
  auto aceita = _executarAcao(fraca(), A::excluir, alvo);
  base::disparar([](base::Tarefa<bool> t, bool& fim, bool& r) -> base::Tarefa<void> {
    r = co_await std::move(t);
    fim = true;
  }(std::move(aceita), terminou, resposta), "excluir");
  ASSERT_TRUE(responder("dialogo-excluir-midia", "confirmar-excluir-midia"));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_TRUE(resposta) << "the viewer learns the entry is gone";
  EXPECT_TRUE(e().itens.empty());

  // An entry that is no longer loaded does nothing.
  EXPECT_FALSE(base::rodar(_executarAcao(fraca(), A::excluir, alvo)));
  EXPECT_FALSE(teste::janelaChamada("dialogo-excluir-midia"));
}

TEST_F(AcoesDaPaginaDaBiblioteca, DecliningTheSensitiveCloudQuestionChangesNothing) {
  entrarNaConta();
  auto c = conversa("Sensivel", "srv");
  mensagem(c, "user", {imagem("s.png", true)}, 10, "srv:m1");
  abrir();
  ASSERT_EQ(e().itens.size(), 1u);
  servico.esquecerPedidos();
  bool terminou = false;
  base::disparar([](Fraca f, ItemDaBiblioteca i, bool& fim) -> base::Tarefa<void> {
    auto t = _alterarNuvem(f, std::move(i), true);
    co_await std::move(t);
    fim = true;
  }(fraca(), e().itens[0], terminou), "nuvem");
  ASSERT_TRUE(responder("dialogo-nuvem-sensivel", "cancelar-confirmar-nuvem-sensivel"));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  for (const auto& p : servico.pedidos()) EXPECT_EQ(p.caminho.find("/files"), std::string::npos) << p.caminho;
  EXPECT_FALSE(e().itens[0].naNuvem());
  EXPECT_TRUE(teste::todos(sobreposicao, [](GtkWidget* x) {
                return g_strcmp0(gtk_widget_get_name(x), "aviso_texto") == 0;
              }).empty());
}

TEST_F(AcoesDaPaginaDaBiblioteca, StorageUsageComesFromTheAccountAndIsUnavailableWithoutOne) {
  auto c = conversa("Local");
  mensagem(c, "user", {imagem("a.png")}, 10);
  abrir();
  EXPECT_TRUE(e().armazenamentoIndisponivel);
  EXPECT_EQ(e().itens.size(), 1u) << "local files are listed without an account";
  gtk_widget_destroy(pagina);

  entrarNaConta();
  servico.responder("GET", "/zu/storage",
                    fakes::RespostaDoServico{200, R"({"used_bytes":1048576,"limit_bytes":5368709120})"});
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return e().uso.contains("used_bytes"); }));
  EXPECT_EQ(e().uso["limit_bytes"], 5368709120LL);
  EXPECT_FALSE(e().armazenamentoIndisponivel);
}

TEST_F(AcoesDaPaginaDaBiblioteca, FindInConversationOpensIt) {
  auto c = conversa("Alvo");
  mensagem(c, "user", {imagem("a.png")}, 10);
  abrir();
  base::rodar(_executarAcao(fraca(), A::localizar, e().itens[0]));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->id(), c.id());
}

} // namespace

namespace {

TEST_F(AcoesDaPaginaDaBiblioteca, TheViewerOpensOnTheTappedEntryAndDeletesThroughThePage) {
  auto c = conversa("Visor");
  mensagem(c, "user", {imagem("comum.png"), imagem("secreta.png", true)}, 10);
  abrir();
  ASSERT_EQ(e().itens.size(), 2u);
  _tocar(fraca(), item("secreta.png"));
  GtkWidget* visor = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (visor = teste::achar(sobreposicao, "biblioteca-tela-cheia")) != nullptr; }));
  teste::esvaziar();
  EXPECT_TRUE(teste::achar(visor, "tela-cheia-localizar"));
  EXPECT_FALSE(teste::achar(visor, "tela-cheia-baixar")) << "a sensitive entry offers no copy";
  EXPECT_FALSE(teste::achar(visor, "tela-cheia-compartilhar")) << "sharing saves a copy on this desktop";

  GtkWidget* apagar = teste::achar(visor, "tela-cheia-excluir");
  ASSERT_TRUE(apagar && GTK_IS_BUTTON(apagar));
  gtk_button_clicked(GTK_BUTTON(apagar));
  ASSERT_TRUE(responder("dialogo-excluir-midia", "confirmar-excluir-midia"));
  ASSERT_TRUE(teste::esperarAte([&] { return e().itens.size() == 1; }));
  EXPECT_EQ(nomes(), std::vector<std::string>{"comum.png"});
}

} // namespace
