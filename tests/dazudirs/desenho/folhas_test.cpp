// The shipped sprite sheets against the catalogue, and the choice of frame.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/recursos.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/telas/mascote_quadros.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

using H = HumorDaDazudir;
using D = DirecaoDaDazudir;

const H kTodosOsHumores[] = {H::neutro,      H::feliz,    H::pensando, H::concentrado, H::comemorando, H::triste,
                             H::dormindo,    H::acenando, H::confuso,  H::relogio,     H::digitando,   H::carregando,
                             H::descansando, H::rindo,    H::curioso,  H::preocupado,  H::alerta,      H::surpreso,
                             H::timido,      H::bravo,    H::piscando, H::acolhedor,   H::bocejando};
const D kTodasAsDirecoes[] = {D::L, D::SE, D::S, D::SO, D::O, D::NO, D::N, D::NE};

nlohmann::json catalogoDoBundle() {
  return nlohmann::json::parse(teste::lerArquivo(base::caminhoDoRecurso("dazudirs/catalogo.json")));
}

std::set<std::string> nomes(const nlohmann::json& lista) {
  std::set<std::string> s;
  for (const auto& n : lista) s.insert(n.get<std::string>());
  return s;
}

// Each cell's pixels, as bytes, to tell frames apart.
std::vector<std::string> celulas(GdkPixbuf* p, int colunas, int lado, std::size_t quantas) {
  std::vector<std::string> saida;
  const int passo = gdk_pixbuf_get_rowstride(p), canais = gdk_pixbuf_get_n_channels(p);
  const guchar* px = gdk_pixbuf_read_pixels(p);
  for (std::size_t i = 0; i < quantas; ++i) {
    const int cx = static_cast<int>(i) % colunas * lado, cy = static_cast<int>(i) / colunas * lado;
    std::string c;
    for (int y = 0; y < lado; ++y)
      c.append(reinterpret_cast<const char*>(px + (cy + y) * passo + cx * canais),
               static_cast<std::size_t>(lado) * canais);
    saida.push_back(std::move(c));
  }
  return saida;
}

TEST(FolhasDoMascote, EveryMoodAndGazeHasItsFrameInTheShippedCatalogue) {
  const auto catalogo = catalogoDoBundle();
  const auto base = nomes(catalogo["quadros"]);
  const auto expressoes = nomes(catalogo["expressoes"]["quadros"]);
  ASSERT_EQ(catalogo["mascotes"][0]["id"], "bit");
  for (H h : kTodosOsHumores) {
    EXPECT_TRUE(expressoes.contains(quadroDaExpressao(h))) << nomeDoHumor(h);
    EXPECT_TRUE(base.contains(quadroDaBase(h, D::S))) << nomeDoHumor(h);
  }
  for (D d : kTodasAsDirecoes) {
    EXPECT_TRUE(expressoes.contains(std::string("olhar_") + nomeDaDirecao(d)));
    EXPECT_TRUE(base.contains(std::string("parado_") + nomeDaDirecao(d)));
  }
}

TEST(FolhasDoMascote, SheetsDecodeThroughGdkPixbufWithTheCataloguesLayoutAndDistinctFrames) {
  const auto catalogo = catalogoDoBundle();
  struct Folha {
    std::string arquivo;
    const nlohmann::json& layout;
  };
  const Folha folhas[] = {{"bit.webp", catalogo}, {*arquivoDasExpressoes(catalogo, "bit"), catalogo["expressoes"]}};
  for (const auto& f : folhas) {
    GError* erro = nullptr;
    GdkPixbuf* p = gdk_pixbuf_new_from_file(base::caminhoDoRecurso("dazudirs/" + f.arquivo).c_str(), &erro);
    ASSERT_TRUE(p) << f.arquivo << ": " << (erro ? erro->message : "") << " (is webp-pixbuf-loader installed?)";
    const int colunas = f.layout["colunas"], lado = f.layout["quadro"];
    const std::size_t n = f.layout["quadros"].size();
    EXPECT_EQ(gdk_pixbuf_get_width(p), colunas * lado) << f.arquivo;
    EXPECT_GE(gdk_pixbuf_get_height(p), static_cast<int>((n + colunas - 1) / colunas) * lado) << f.arquivo;
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(p)) << f.arquivo;
    const auto c = celulas(p, colunas, lado, n);
    EXPECT_EQ(std::set<std::string>(c.begin(), c.end()).size(), n) << f.arquivo << ": two frames are the same picture";
    g_object_unref(p);
  }
  GdkPixbuf* retrato = gdk_pixbuf_new_from_file(base::caminhoDoRecurso("dazudirs/bit-retrato.webp").c_str(), nullptr);
  ASSERT_TRUE(retrato);
  EXPECT_EQ(gdk_pixbuf_get_width(retrato), gdk_pixbuf_get_height(retrato));
  g_object_unref(retrato);
}

// A small catalogue whose expression sheet lacks "olhar_L".
const nlohmann::json kCatalogo = nlohmann::json::parse(R"({
  "quadros": ["parado_S", "expressao_feliz", "olhar_L", "expressao_triste_erro", "expressao_neutro"],
  "colunas": 4, "quadro": 64,
  "expressoes": {"arquivo": "{id}-x-{id}.webp", "quadros": ["expressao_neutro", "olhar_S", "olhar_O", "olhar_N",
                 "olhar_SE", "expressao_feliz", "expressao_rindo"], "colunas": 3, "quadro": 32.5}
})");

TEST(EscolhaDoQuadro, FollowsTheGazeOnlyWhenNeutralAndFallsBackToTheBaseSheet) {
  struct Caso {
    H humor;
    PontoDaDazudir olhar;
    bool comExpressoes;
    const char* nome;
    bool daExpressao;
    int indice;
  };
  const Caso casos[] = {
      {H::neutro, {0, 1}, true, "olhar_S", true, 1},
      {H::neutro, {-1, 0}, true, "olhar_O", true, 2},
      {H::neutro, {0, -1}, true, "olhar_N", true, 3},
      {H::neutro, {0.7, 0.7}, true, "olhar_SE", true, 4},
      {H::neutro, {0.1, 0.1}, true, "expressao_neutro", true, 0},
      {H::feliz, {1, 0}, true, "expressao_feliz", true, 5},
      // The expression sheet lacks olhar_L: the mood's standing frame.
      {H::neutro, {1, 0}, true, "parado_S", false, 0},
      {H::neutro, {0, 1}, false, "parado_S", false, 0},
      {H::rindo, {}, false, "expressao_feliz", false, 1},
      {H::rindo, {}, true, "expressao_rindo", true, 6},
      {H::bravo, {}, true, "expressao_triste_erro", false, 3},
      // Not in the base sheet either: its first cell.
      {H::dormindo, {}, true, "expressao_dormindo", false, 0},
  };
  for (const auto& c : casos) {
    const auto q = escolherQuadro(kCatalogo, c.comExpressoes, c.humor, D::S, c.olhar);
    EXPECT_EQ(q.nome, c.nome) << nomeDoHumor(c.humor) << " " << c.olhar.x << "," << c.olhar.y;
    EXPECT_EQ(q.daExpressao, c.daExpressao) << c.nome;
    EXPECT_EQ(q.indice, c.indice) << c.nome;
    EXPECT_EQ(q.colunas, c.daExpressao ? 3 : 4) << c.nome;
    EXPECT_EQ(q.lado, c.daExpressao ? 32.5 : 64) << c.nome;
  }
  EXPECT_EQ(escolherQuadro(kCatalogo, true, H::neutro, D::S, {0.1, 0.1}).chave(), "v2:0");
  EXPECT_EQ(escolherQuadro(kCatalogo, false, H::neutro, D::S, {}).chave(), "v1:0");
}

TEST(EscolhaDoQuadro, DirectionSectorsAndTheGazeLengthThreshold) {
  struct Caso {
    PontoDaDazudir olhar;
    std::optional<D> direcao;
  };
  const Caso casos[] = {
      {{1, 0}, D::L},    {{0.7, 0.7}, D::SE},       {{0, 1}, D::S},    {{-0.7, 0.7}, D::SO},
      {{-1, 0}, D::O},   {{-0.7, -0.7}, D::NO},     {{0, -1}, D::N},   {{0.7, -0.7}, D::NE},
      {{1, -0.4}, D::L}, {{0.17, 0}, std::nullopt}, {{0.18, 0}, D::L}, {{0, 0}, std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(direcaoDoOlhar(H::neutro, c.olhar), c.direcao) << c.olhar.x << "," << c.olhar.y;
  EXPECT_EQ(direcaoDoOlhar(H::feliz, {1, 0}), std::nullopt);
}

TEST(EscolhaDoQuadro, LayoutDefaultsAndTheExpressionFile) {
  const auto semLayout = nlohmann::json::parse(R"({"quadros":["a","parado_S"],"colunas":0,"quadro":"x",
      "expressoes":{"quadros":["expressao_neutro"],"colunas":"6"}})");
  auto q = escolherQuadro(semLayout, false, H::neutro, D::S, {});
  EXPECT_EQ(q.indice, 1);
  EXPECT_EQ(q.colunas, 8);
  EXPECT_EQ(q.lado, 128);
  q = escolherQuadro(semLayout, true, H::neutro, D::S, {});
  EXPECT_TRUE(q.daExpressao);
  EXPECT_EQ(q.colunas, 6);

  EXPECT_EQ(arquivoDasExpressoes(kCatalogo, "bit"), "bit-x-bit.webp");
  EXPECT_EQ(arquivoDasExpressoes(semLayout, "bit"), std::nullopt);
  EXPECT_EQ(arquivoDasExpressoes(nlohmann::json::parse(R"({"expressoes":{"arquivo":3}})"), "bit"), std::nullopt);
}

} // namespace
} // namespace zerezi
