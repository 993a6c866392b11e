#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ia_local/catalogo_de_modelos.hpp"

namespace zerezi {
namespace {

using J = nlohmann::ordered_json;

std::vector<std::string> chaves(const J& j) {
  std::vector<std::string> r;
  for (auto it = j.begin(); it != j.end(); ++it) r.push_back(it.key());
  return r;
}

const char* kCompleto = R"({
  "id": "qwen3-8b", "nome": "Qwen3 8B", "repo": "Qwen/Qwen3-8B-GGUF",
  "arquivos": [
    {"nome": "q4/Qwen3-8B-Q4_K_M-00001-of-00002.gguf", "tamanho": 1.9e9, "sha256": "ABCDEF01"},
    {"nome": "q4/Qwen3-8B-Q4_K_M-00002-of-00002.gguf", "tamanho": 100}
  ],
  "familia": "qwen", "licenca": "Apache 2.0", "licencaUrl": "https://example.org/l",
  "parametrosB": 8.2, "camadas": 36, "kvBytesPorToken": 147456, "contextoMaximo": 32768,
  "tags": ["chat", "codigo"], "descricao": {"pt": "Rápido", "en": "Fast"},
  "curado": false, "autor": "Qwen", "logo": "logos/qwen.webp",
  "downloads": 1200, "curtidas": 33,
  "criadoEm": "2024-05-01T10:20:30.000Z", "atualizadoEm": "2024-06-02",
  "descoberto": true, "desconhecido": {"fica": "fora"}
})";

TEST(CatalogoDeModelos, RegistroCompletoLidoEEscritoNaOrdemEVoltaIgual) {
  auto m = ModeloParaBaixar::fromJson(J::parse(kCompleto), true);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->nome, "Qwen3 8B");
  ASSERT_EQ(m->arquivos.size(), 2u);
  EXPECT_EQ(m->arquivos[0].tamanho, 1'900'000'000);
  EXPECT_EQ(m->arquivos[0].sha256, "abcdef01");
  EXPECT_EQ(m->arquivos[1].sha256, "");
  EXPECT_EQ(m->tamanho(), 1'900'000'100);
  EXPECT_DOUBLE_EQ(m->parametrosB.value_or(0), 8.2);
  EXPECT_EQ(m->contextoMaximo, 32768);
  EXPECT_TRUE(m->curado) << "the caller's word wins over the record's";
  EXPECT_TRUE(m->descoberto);
  ASSERT_TRUE(m->criadoEm);
  EXPECT_EQ(diaDe(*m->criadoEm), "2024-05-01");

  const J escrito = m->toJson();
  EXPECT_EQ(chaves(escrito),
            (std::vector<std::string>{"id", "nome", "repo", "arquivos", "familia", "licenca", "licencaUrl",
                                      "parametrosB", "camadas", "kvBytesPorToken", "contextoMaximo", "tags",
                                      "descricao", "curado", "autor", "logo", "downloads", "curtidas",
                                      "criadoEm", "atualizadoEm", "descoberto"}));
  EXPECT_EQ(chaves(escrito["arquivos"][0]), (std::vector<std::string>{"nome", "tamanho", "sha256"}));
  EXPECT_EQ(chaves(escrito["arquivos"][1]), (std::vector<std::string>{"nome", "tamanho"}));
  EXPECT_EQ(escrito["criadoEm"], "2024-05-01");
  EXPECT_EQ(escrito["atualizadoEm"], "2024-06-02");
  EXPECT_EQ(escrito["curado"], true);

  // Through text and back, as the registry file does; only the time of day is lost.
  auto relido = ModeloParaBaixar::fromJson(J::parse(escrito.dump()), true);
  ASSERT_TRUE(relido);
  auto esperado = *m;
  esperado.criadoEm = lerData("2024-05-01");
  EXPECT_EQ(*relido, esperado);
}

TEST(CatalogoDeModelos, RegistroMinimoTomaOsPadroesEEscreveSoOQueHa) {
  auto m = ModeloParaBaixar::fromJson(J::parse(R"({"id": "x", "repo": "a/b", "descoberto": "true",
                                                  "curado": true, "descricao": ["en", "y"]})"),
                                      false);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->nome, "x");
  EXPECT_TRUE(m->arquivos.empty());
  EXPECT_TRUE(m->tags.empty());
  EXPECT_TRUE(m->descricao.empty());
  EXPECT_FALSE(m->curado);
  EXPECT_FALSE(m->descoberto) << "only the literal true counts";
  EXPECT_FALSE(m->camadas);
  EXPECT_FALSE(m->criadoEm);
  EXPECT_EQ(chaves(m->toJson()), (std::vector<std::string>{"id", "nome", "repo", "arquivos", "familia", "licenca",
                                                            "licencaUrl", "tags", "descricao", "curado"}));
}

TEST(CatalogoDeModelos, ValoresDeOutroTipo) {
  struct Caso {
    const char* json;
    bool legivel;
  };
  const Caso casos[] = {
      {R"({"id": "x", "arquivos": [{"nome": "a.gguf", "tamanho": "10"}]})", false},
      {R"({"id": "x", "arquivos": [{"nome": "a.gguf", "tamanho": true}]})", false},
      {R"({"id": "x", "arquivos": ["a.gguf"]})", false},
      {R"({"id": "x", "arquivos": {"nome": "a.gguf"}})", false},
      {R"({"id": "x", "tags": "chat"})", false},
      {R"({"id": "x", "camadas": "36"})", false},
      {R"({"id": "x", "parametrosB": "8"})", false},
      {R"({"id": "x", "downloads": [1]})", false},
      {R"({"id": "x", "curtidas": {}})", false},
      {R"(["x"])", false},
      {R"("x")", false},
      // null is taken as missing, not as a wrong type
      {R"({"id": "x", "camadas": null, "arquivos": null, "tags": null})", true},
      {R"({"id": "x", "arquivos": [{"nome": "a.gguf", "tamanho": null}]})", true},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ModeloParaBaixar::fromJson(J::parse(c.json), true).has_value(), c.legivel) << c.json;
}

TEST(CatalogoDeModelos, TextosTomamAFormaTextualDoValor) {
  auto m = ModeloParaBaixar::fromJson(
      nlohmann::json::parse(R"({"id": 7, "repo": "a/b", "familia": 3, "tags": [1, "chat", true],
                                "descricao": {"pt": 5, "en": "ok"}, "camadas": 35.9,
                                "arquivos": [{"nome": 12, "tamanho": 5, "sha256": 255}]})"),
      true);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, "7");
  EXPECT_EQ(m->nome, "7");
  EXPECT_EQ(m->familia, "3");
  EXPECT_EQ(m->tags, (std::vector<std::string>{"1", "chat", "true"}));
  EXPECT_EQ(m->descricao.at("pt"), "5");
  EXPECT_EQ(m->camadas, 35);
  EXPECT_EQ(m->arquivos.at(0).nome, "12");
  EXPECT_EQ(m->arquivos.at(0).sha256, "255");
}

TEST(CatalogoDeModelos, IdAusenteFicaVazioParaOLeitorPular) {
  auto m = ModeloParaBaixar::fromJson(J::parse(R"({"nome": "Sem id", "arquivos": [{"tamanho": 1}]})"), true);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, "");
  EXPECT_EQ(m->repo, "");
  EXPECT_EQ(m->arquivos.at(0).nome, "");
}

TEST(CatalogoDeModelos, DescricaoNoIdiomaCaiParaInglesEPortugues) {
  ModeloParaBaixar m;
  m.descricao = {{"pt", "Rápido"}, {"en", "Fast"}, {"es", "Rápido (es)"}};
  EXPECT_EQ(m.descricaoNoIdioma("es"), "Rápido (es)");
  EXPECT_EQ(m.descricaoNoIdioma("fr"), "Fast");
  m.descricao.erase("en");
  EXPECT_EQ(m.descricaoNoIdioma("fr"), "Rápido");
  m.descricao.clear();
  EXPECT_EQ(m.descricaoNoIdioma("pt"), "");
}

TEST(CatalogoDeModelos, DatasGuardamODiaEmUtc) {
  struct Caso {
    const char* texto;
    const char* dia; // nullptr: does not parse
  };
  const Caso casos[] = {
      {"2024-05-01", "2024-05-01"},
      {"2024-05-01T00:00:00Z", "2024-05-01"},
      {"2024-05-01T23:59:59.999Z", "2024-05-01"},
      {"2024-05-01T12:00:00", "2024-05-01"},
      {"2024-05-01T23:30:00-03:00", "2024-05-02"},
      {"2024-05-01T01:00:00+02:00", "2024-04-30"},
      {"2023-12-31T23:00:00-02:00", "2024-01-01"},
      {"ontem", nullptr},
      {"", nullptr},
      {"2024-02-30", nullptr},
      {"2024-13-01", nullptr},
      {"2024-05-01T25:00:00Z", nullptr},
  };
  for (const auto& c : casos) {
    auto d = lerData(c.texto);
    if (!c.dia) {
      EXPECT_FALSE(d) << c.texto;
      continue;
    }
    ASSERT_TRUE(d) << c.texto;
    EXPECT_EQ(diaDe(*d), c.dia) << c.texto;
  }

  auto m = ModeloParaBaixar::fromJson(J::parse(R"({"id": "x", "criadoEm": "ontem", "atualizadoEm": 20240501})"), true);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->criadoEm);
  EXPECT_FALSE(m->atualizadoEm);
  EXPECT_FALSE(m->toJson().contains("criadoEm"));
}

TEST(CatalogoDeModelos, CaminhoDeLogoSeguro) {
  const std::string longo81(81, 'a');
  const std::pair<std::string, bool> casos[] = {
      {"logos/qwen.webp", true},
      {"logos/0-mistral_ai.v2.webp", true},
      {"logos/" + longo81 + ".webp", true},
      {"logos/" + longo81 + "a.webp", false},
      {"logos/Qwen.webp", false},
      {"logos/.hidden.webp", false},
      {"logos/-x.webp", false},
      {"logos/a..b.webp", false},
      {"logos/.webp", false},
      {"logos/a/b.webp", false},
      {"logos/../x.webp", false},
      {"outros/qwen.webp", false},
      {"/logos/qwen.webp", false},
      {"logos/qwen.png", false},
      {"logos/qwen.WEBP", false},
      {"logos/qwen.webp\n", false},
      {"logos/qw en.webp", false},
      {"", false},
  };
  for (const auto& [caminho, seguro] : casos) EXPECT_EQ(caminhoDeLogoSeguro(caminho), seguro) << caminho;
}

TEST(CatalogoDeModelos, ParteNumeradaDoArquivo) {
  auto p = parteDoArquivo("q4/Modelo-Q4-00002-OF-00003.GGUF");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->parte, 2);
  EXPECT_EQ(p->partes, 3);
  EXPECT_EQ(std::string("q4/Modelo-Q4-00002-OF-00003.GGUF").substr(0, p->inicio), "q4/Modelo-Q4");
  for (const char* nome : {"modelo.gguf", "modelo-0001-of-00003.gguf", "modelo-00001-of-00003.gguf.part",
                           "modelo-00001-de-00003.gguf", "-0000a-of-00003.gguf"})
    EXPECT_FALSE(parteDoArquivo(nome)) << nome;
  EXPECT_TRUE(parteDoArquivo("-00001-of-00001.gguf"));
}

} // namespace
} // namespace zerezi
