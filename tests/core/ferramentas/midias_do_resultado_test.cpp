// Media under a tool's action: images of a result, announced media,
// sensitive screens kept inline and bounded, old screenshots dropped.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/midias_do_resultado.hpp"

namespace zerezi {
namespace {

// A small PNG of one colour, as base64.
std::string mrPng(guint32 cor) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2, 2);
  gdk_pixbuf_fill(p, cor);
  gchar* buf = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &buf, &n, "png", nullptr, nullptr);
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(buf), n);
  std::string r = b64;
  g_free(b64);
  g_free(buf);
  g_object_unref(p);
  return r;
}

RespostaFerramenta mrResposta(const std::string& nome, int imagens) {
  RespostaFerramenta r;
  r.nome = nome;
  r.ok = true;
  r.rotulo = "Viu a tela";
  for (int i = 0; i < imagens; ++i)
    r.imagens.push_back({.base64 = mrPng(0x10203000u + static_cast<guint32>(i) * 0x01000000u), .mime = "image/png"});
  return r;
}

std::vector<MidiaDaAcao> mrPreparar(RespostaFerramenta r) { return base::rodar(prepararMidiasDaFerramenta(std::move(r))); }

TEST(MidiasDoResultadoTest, AScreenOfTheDeviceIsSensitiveHeldInlineAndBoundedWithOnePlaceholder) {
  const auto uma = mrPreparar(mrResposta("ver_aparelho", 1));
  ASSERT_EQ(uma.size(), 1u);
  EXPECT_TRUE(uma[0].sensivel());
  EXPECT_TRUE(uma[0].efemera());
  EXPECT_TRUE(uma[0].fonte().starts_with("data:image/png;base64,"));
  EXPECT_TRUE(uma[0].miniatura().starts_with("data:image/png;base64,"));

  // Four stored in full; the fifth and sixth become placeholders of one
  // empty source, of which only the first is kept.
  const auto seis = mrPreparar(mrResposta("controlar_aparelho", 6));
  ASSERT_EQ(seis.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(seis[i].fonte().starts_with("data:")) << i;
  EXPECT_EQ(seis[4].fonte(), "");
  EXPECT_EQ(seis[4].miniatura(), "");
  EXPECT_EQ(seis[4].nome(), "Viu a tela");
  EXPECT_TRUE(seis[4].sensivel() && seis[4].efemera());
}

TEST(MidiasDoResultadoTest, AResultWithMediaOfItsOwnKeepsThemAndItsImagesStayForTheModelOnly) {
  auto r = mrResposta("ver_aparelho", 2);
  r.midias.emplace_back("https://exemplo.com/a.png", "image/png", "a");
  const auto m = mrPreparar(r);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].fonte(), "https://exemplo.com/a.png");
  EXPECT_TRUE(m[0].sensivel()); // a device's result marks all it keeps
}

TEST(MidiasDoResultadoTest, AnnouncedMediaKeepOnlyWebAddressesAndAccountRoutes) {
  const std::string rota = "/v1/zu/video/" + std::string(32, 'a') + "/capa";
  const nlohmann::ordered_json saida = {
      {"midias",
       {
           {{"fonte", "https://u:p@exemplo.com/x.png"}, {"mime", "image/png"}},
           {{"fonte", "https://exemplo.com/y.png"}, {"miniatura", "/home/u/y.png"}, {"origem", "file:///etc"}},
           {{"fonte", rota}, {"miniatura", "https://exemplo.com/c.jpg"}, {"origem", "https://exemplo.com/p"}},
           {{"fonte", "/home/u/z.png"}},
           {{"fonte", "ftp://exemplo.com/w.png"}},
           "nem um objeto",
       }},
  };
  const auto m = midiasEstruturadas(saida);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].fonte(), "https://exemplo.com/y.png");
  EXPECT_EQ(m[0].miniatura(), "");
  EXPECT_EQ(m[0].origem(), "");
  EXPECT_EQ(m[1].fonte(), rota);
  EXPECT_EQ(m[1].miniatura(), "https://exemplo.com/c.jpg");
  EXPECT_EQ(m[1].origem(), "https://exemplo.com/p");
  EXPECT_TRUE(midiasEstruturadas(nlohmann::ordered_json::array()).empty());

  // Through a result: the text's own flag marks them, the detail's address becomes the origin of images.
  RespostaFerramenta r;
  r.nome = "ferramenta_qualquer";
  r.texto = nlohmann::ordered_json{{"sensivel", true}, {"midias", saida["midias"]}}.dump();
  r.detalhe = R"({"url": "https://exemplo.com/pagina"})";
  const auto lidas = mrPreparar(r);
  ASSERT_EQ(lidas.size(), 2u);
  EXPECT_TRUE(lidas[0].sensivel() && lidas[1].sensivel());
}

TEST(MidiasDoResultadoTest, OnlyTheNewestFourInlineScreenshotsOfATurnStay) {
  const auto captura = [](int i) {
    return MidiaDaAcao("data:image/png;base64,AAA" + std::to_string(i), "image/png", "tela " + std::to_string(i),
                       {.efemera = true, .origem = "https://exemplo.com", .sensivel = true});
  };
  AcaoDaIa::Campos a;
  a.ferramenta = "ver_aparelho";
  a.midias = {captura(1), captura(2), MidiaDaAcao("/tmp/fixa.png", "image/png", "fixa")};
  AcaoDaIa::Campos b;
  b.ferramenta = "ver_aparelho";
  b.midias = {captura(3), captura(4), captura(5)};
  const std::vector<AcaoDaIa> acoes{AcaoDaIa(a), AcaoDaIa(b)};
  const auto r = limitarCapturasTemporarias(acoes);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[1].mesmoObjeto(acoes[1]));
  EXPECT_FALSE(r[0].mesmoObjeto(acoes[0]));
  ASSERT_EQ(r[0].midias().size(), 3u);
  EXPECT_EQ(r[0].midias()[0].fonte(), "");
  EXPECT_EQ(r[0].midias()[0].nome(), "tela 1");
  EXPECT_EQ(r[0].midias()[0].origem(), "https://exemplo.com");
  EXPECT_EQ(r[0].midias()[1].fonte(), captura(2).fonte());
  EXPECT_EQ(r[0].midias()[2].fonte(), "/tmp/fixa.png");
  EXPECT_EQ(r[0].ferramenta(), "ver_aparelho");

  // The character bound counts too: one huge screenshot leaves no room for older ones.
  AcaoDaIa::Campos c;
  c.midias = {captura(6), MidiaDaAcao("data:image/png;base64," + std::string(8388576, 'A'), "image/png", "grande",
                                      {.efemera = true, .sensivel = true})};
  const auto grande = limitarCapturasTemporarias({AcaoDaIa(c)});
  EXPECT_EQ(grande[0].midias()[0].fonte(), "");
  EXPECT_NE(grande[0].midias()[1].fonte(), "");
}

TEST(MidiasDoResultadoTest, TheExecutorHandsEveryResultItsPreparedMedia) {
  const auto* antes = CatalogoDeFerramentas::instance().porNome("ler_arquivo");
  std::optional<FerramentaDoCatalogo> original;
  if (antes) original = *antes;
  registrarCorpoDoCatalogo("ler_arquivo", [](PedidoFerramenta p, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    auto r = mrResposta("ler_arquivo", 1);
    r.id = p.id;
    r.texto = R"({"sensitive": true})";
    co_return r;
  });
  PedidoFerramenta pedido{"c1", "ler_arquivo", ValorJson(nlohmann::ordered_json{{"caminho", "a.png"}}), false, {}};
  const auto r = base::rodar(Ferramentas::instance().atender(std::move(pedido), {}));
  CatalogoDeFerramentas::instance().remover("ler_arquivo");
  if (original) CatalogoDeFerramentas::instance().registrar(std::move(*original));
  ASSERT_EQ(r.midias.size(), 1u);
  EXPECT_TRUE(r.midias[0].sensivel());
  EXPECT_TRUE(r.midias[0].fonte().starts_with("data:"));
  EXPECT_EQ(r.imagens.size(), 1u); // the model still gets its image
}

} // namespace
} // namespace zerezi
