// What of a tool action may reach a team room: the addresses every member may
// load, this room's own media, and nothing that is sensitive or shares a file
// with something sensitive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/miniaturas_compartilhadas.hpp"

namespace teste_limpeza_da_sala {

using Json = nlohmann::ordered_json;
namespace mc = zerezi::miniaturas_compartilhadas;

const std::string kSala = "0123456789abcdef0123456789abcdef";
const std::string kOutraSala = "fedcba9876543210fedcba9876543210";
const std::string kConteudo(64, 'a');
const std::string kDaSala = "/zu/equipe/sala/" + kSala + "/anexo?id=" + kConteudo;
const std::string kDaOutraSala = "/zu/equipe/sala/" + kOutraSala + "/anexo?id=" + kConteudo;

Json acaoCom(Json midias) { return Json{{"ferramenta", "gerar_imagem"}, {"rotulo", "Imagem"}, {"midias", midias}}; }

TEST(LimpezaDaSala, SoEnderecosQueTodosAlcancamFicam) {
  struct Caso {
    std::string fonte;
    bool fica;
  };
  const std::vector<Caso> casos = {
      {"https://images.example.com/a.png", true},
      {"https://EXAMPLE.com./a.png", true},
      {"https://example.xn--p1ai/a.png", true},
      {"https://example.com:8443/a.png", true},
      {kDaSala, true},
      {kDaOutraSala, false},
      {"http://example.com/a.png", false},
      {"https://printer.local/a.png", false},
      {"https://nas.home.arpa/a.png", false},
      {"https://db.internal/a.png", false},
      {"https://app.localhost/a.png", false},
      {"https://router.lan/a.png", false},
      {"https://box.home/a.png", false},
      {"https://localhost/a.png", false},
      {"https://example.com/a.png?token=1", false},
      {"https://example.com/a.png#x", false},
      {"https://eu:senha@example.com/a.png", false},
      {"https://192.168.0.10/a.png", false},
      {"https://[::1]/a.png", false},
      {"https://example.c/a.png", false},
      {"https://example.com1/a.png", false},
      {"https://example.com/a b.png", false},
      {"https://example.com\\a.png", false},
      {"/home/eu/Imagens/a.png", false},
      {"file:///home/eu/a.png", false},
      {"/v1/zu/video/0123456789abcdef0123456789abcdef/capa", false},
  };
  for (const auto& c : casos) {
    const Json limpa = mc::limparAcaoCompartilhada(acaoCom(Json::array({{{"fonte", c.fonte}}})), kSala);
    EXPECT_EQ(limpa.contains("midias"), c.fica) << c.fonte;
  }
}

TEST(LimpezaDaSala, ReferenciaDaSalaEEnderecoCompleto) {
  struct Referencia {
    std::string texto;
    bool e;
  };
  const std::vector<Referencia> referencias = {
      {kDaSala, true},
      {"/zu/equipe/sala/" + std::string(32, 'A') + "/anexo?id=" + kConteudo, false},
      {kDaSala + "0", false},
      {kDaSala.substr(0, kDaSala.size() - 1), false},
      {"https://zu.example" + kDaSala, false},
      {"/zu/equipe/sala/" + kSala + "/anexo?id=" + kConteudo + "&x=1", false},
  };
  for (const auto& r : referencias) EXPECT_EQ(mc::ehMidiaCompartilhada(r.texto), r.e) << r.texto;

  struct Endereco {
    std::string base;
    std::optional<std::string> esperado;
  };
  const std::vector<Endereco> enderecos = {
      {"https://zu.example//", "https://zu.example" + kDaSala},
      {" http://127.0.0.1:8080 ", "http://127.0.0.1:8080" + kDaSala},
      {"https://zu.example/api/", "https://zu.example/api" + kDaSala},
      {"ftp://zu.example", std::nullopt},
      {"https://eu@zu.example", std::nullopt},
      {"https://zu.example/?x=1", std::nullopt},
      {"https://zu.example/#x", std::nullopt},
      {"zu.example", std::nullopt},
      {"https://", std::nullopt},
  };
  for (const auto& e : enderecos) EXPECT_EQ(mc::enderecoDaMidiaCompartilhada(kDaSala, e.base), e.esperado) << e.base;
  EXPECT_EQ(mc::enderecoDaMidiaCompartilhada("/zu/equipe/sala/x/anexo?id=y", "https://zu.example"), std::nullopt);
}

TEST(LimpezaDaSala, UmaAcaoGuardaSoOQuePodeIrNaFormaDaSala) {
  const Json acao = {
      {"id", "a1"},
      {"ferramenta", "gerar_imagem"},
      {"rotulo", "Imagens"},
      {"midias",
       Json::array({
           {{"fonte", "https://cdn.example.com/gato.png"},
            {"miniatura", kDaOutraSala},
            {"nome", "C:\\fotos\\gato.png"},
            {"origem", "https://example.com/pagina"},
            {"efemera", false}},
           {{"fonte", kDaOutraSala}},
           "não é uma mídia",
           {{"fonte", "https://cdn.example.com/segredo.png"},
            {"miniatura", "https://cdn.example.com/mini.png"},
            {"sensivel", true}},
           // Unmarked, but its thumbnail is the sensitive one's.
           {{"fonte", "https://cdn.example.com/outra.png"}, {"miniatura", "https://cdn.example.com/mini.png"}},
           {{"fonte", kDaSala},
            {"miniatura", "https://cdn.example.com/m.webp"},
            {"mime", "image/png"},
            {"nome", "pasta/sub/foto.png"},
            {"origem", "http://example.com/pagina"}},
       })},
      {"ok", true},
  };
  const Json esperado = {
      {"id", "a1"},
      {"ferramenta", "gerar_imagem"},
      {"rotulo", "Imagens"},
      {"ok", true},
      {"midias", Json::array({
                     {{"fonte", "https://cdn.example.com/gato.png"},
                      {"mime", "image/jpeg"},
                      {"nome", "gato.png"},
                      {"origem", "https://example.com/pagina"},
                      {"sensivel", false}},
                     {{"fonte", kDaSala},
                      {"miniatura", "https://cdn.example.com/m.webp"},
                      {"mime", "image/png"},
                      {"nome", "foto.png"},
                      {"sensivel", false}},
                 })},
  };
  EXPECT_EQ(mc::limparAcaoCompartilhada(acao, kSala).dump(), esperado.dump());

  // A reference restricted elsewhere in the answer drops the medium here too.
  const Json restrita = mc::limparAcaoCompartilhada(acao, kSala, {"https://cdn.example.com/gato.png"});
  ASSERT_EQ(restrita["midias"].size(), 1u);
  EXPECT_EQ(restrita["midias"][0]["fonte"], kDaSala);

  // No list of media: the action as it was, without the key.
  const Json semLista = mc::limparAcaoCompartilhada(Json{{"rotulo", "x"}, {"midias", "texto"}}, kSala);
  EXPECT_EQ(semLista, Json({{"rotulo", "x"}}));
}

TEST(LimpezaDaSala, AListaTodaTemQuarentaAcoesEVinteEQuatroMidias) {
  std::vector<Json> acoes;
  for (int i = 0; i < 45; ++i) {
    const std::string n = std::to_string(i);
    acoes.push_back(acaoCom(Json::array({{{"fonte", "https://cdn.example.com/" + n + "-a.png"}},
                                         {{"fonte", "https://cdn.example.com/" + n + "-b.png"}}})));
  }
  const auto limpas = mc::limparAcoesCompartilhadas(acoes, kSala);
  ASSERT_EQ(limpas.size(), 40u);
  for (std::size_t i = 0; i < limpas.size(); ++i) {
    EXPECT_EQ(limpas[i]["rotulo"], "Imagem") << i;
    if (i < 12) {
      ASSERT_EQ(limpas[i]["midias"].size(), 2u) << i;
      EXPECT_EQ(limpas[i]["midias"][1]["fonte"], "https://cdn.example.com/" + std::to_string(i) + "-b.png");
    } else {
      EXPECT_FALSE(limpas[i].contains("midias")) << i;
    }
  }
}

TEST(LimpezaDaSala, UmaMidiaSensivelRestringeSeuArquivoNasOutrasAcoes) {
  const std::vector<Json> acoes = {
      acaoCom(Json::array({{{"fonte", "https://cdn.example.com/a.png"}, {"sensivel", true}}})),
      acaoCom(Json::array({{{"fonte", "https://cdn.example.com/b.png"}, {"miniatura", "https://cdn.example.com/a.png"}},
                           {{"fonte", "https://cdn.example.com/c.png"}}})),
  };
  const auto limpas = mc::limparAcoesCompartilhadas(acoes, kSala);
  ASSERT_EQ(limpas.size(), 2u);
  EXPECT_FALSE(limpas[0].contains("midias"));
  ASSERT_EQ(limpas[1]["midias"].size(), 1u);
  EXPECT_EQ(limpas[1]["midias"][0]["fonte"], "https://cdn.example.com/c.png");
}

TEST(LimpezaDaSala, TipoDaImagemPelosPrimeirosBytes) {
  struct Caso {
    std::string bytes;
    std::optional<std::string> tipo;
  };
  const std::vector<Caso> casos = {
      {std::string("\x89PNG\r\n\x1a\n", 8) + "resto", "image/png"},
      {"\xff\xd8\xff\xe0", "image/jpeg"},
      {"GIF87a...", "image/gif"},
      {"GIF89a...", "image/gif"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
      {std::string("RIFF\x10\0\0\0WEBP", 12), "image/webp"},
      {std::string("RIFF\x10\0\0\0WEB", 11), std::nullopt},
      {std::string("RIFF\x10\0\0\0WAVE", 12), std::nullopt},
      {std::string("\x89PNG\r\n\x1a", 7), std::nullopt},
      {"\xff\xd8", std::nullopt},
      {"%PDF-1.7", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(mc::mimeDoRaster(c.bytes), c.tipo) << c.bytes;
}

} // namespace teste_limpeza_da_sala
