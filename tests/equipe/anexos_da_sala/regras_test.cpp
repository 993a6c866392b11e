// The names, types and labels the room gives files, as tables.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "equipe/telas/sala/anexos_da_sala.hpp"

namespace teste_regras_dos_anexos {

TEST(RegrasDosAnexos, OTipoVemDaExtensaoSemDiferencaDeCaixa) {
  const struct {
    const char* nome;
    const char* tipo;
  } casos[] = {
      {"FOTO.JPEG", "image/jpeg"}, {"a.jpg", "image/jpeg"},        {"b.Png", "image/png"},
      {"c.webp", "image/webp"},    {"d.gif", "image/gif"},         {"e.pdf", "application/pdf"},
      {"nota.m4a", "audio/mp4"},   {"f.mp3", "audio/mpeg"},        {"g.ogg", "audio/ogg"},
      {"h.wav", "audio/wav"},      {"LEIA.md", "text/plain"},      {"i.txt", "text/plain"},
      {"semponto", "application/octet-stream"}, {"j.docx", "application/octet-stream"},
      {"arquivo.", "application/octet-stream"}, {"x.tar.gz", "application/octet-stream"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::tipoDoAnexoDaSala(c.nome), c.tipo) << c.nome;
}

TEST(RegrasDosAnexos, ONomeEOUltimoPedacoDoCaminho) {
  EXPECT_EQ(zerezi::nomeDoAnexoDaSala("/home/ana/Fotos/praia.png"), "praia.png");
  EXPECT_EQ(zerezi::nomeDoAnexoDaSala("colado"), "clipboard.png");
}

TEST(RegrasDosAnexos, ONomeSeguroTrocaCadaLetraDeForaPorUmSublinhado) {
  const struct {
    const char* nome;
    const char* seguro;
  } casos[] = {
      {"relatório final.pdf", "relat_rio_final.pdf"},
      {"", "anexo"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"a-b_c.D9", "a-b_c.D9"},
      {"日本.txt", "__.txt"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::nomeSeguroDoAnexo(c.nome), c.seguro) << c.nome;
}

TEST(RegrasDosAnexos, ORotuloTruncaOsQuilobytes) {
  using nlohmann::json;
  EXPECT_EQ(zerezi::rotuloDoAnexoDaSala({{"nome", "a.pdf"}, {"tamanho", 1500}}), "a.pdf · 1 KB");
  EXPECT_EQ(zerezi::rotuloDoAnexoDaSala({{"nome", "b.pdf"}, {"tamanho", 500}}), "b.pdf · 0 KB");
  EXPECT_EQ(zerezi::rotuloDoAnexoDaSala(json::object()), "anexo · 0 KB");
}

TEST(RegrasDosAnexos, SoUmIdDeSessentaEQuatroHexMinusculosEBuscado) {
  const std::string bom(64, 'a');
  EXPECT_TRUE(zerezi::idDoAnexoDaSalaValido(bom));
  EXPECT_TRUE(zerezi::idDoAnexoDaSalaValido("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
  for (const std::string& ruim : {std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A'),
                                 std::string(60, 'a') + "../x", std::string()})
    EXPECT_FALSE(zerezi::idDoAnexoDaSalaValido(ruim)) << ruim;
}

} // namespace teste_regras_dos_anexos
