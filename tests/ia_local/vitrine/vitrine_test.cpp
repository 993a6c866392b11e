#include "ia_local/vitrine.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/modelos_no_pc.hpp"

using namespace zerezi;

namespace vitrine_teste {

constexpr std::int64_t kGiB = 1073741824;

ModeloParaBaixar modelo(std::string id, std::int64_t bytes = kGiB, std::optional<double> parametros = std::nullopt,
                        std::vector<std::string> tags = {}, std::optional<std::int64_t> downloads = std::nullopt) {
  ModeloParaBaixar m;
  m.id = id;
  m.nome = std::move(id);
  m.arquivos = {{m.id + "-Q4_K_M.gguf", bytes, ""}};
  m.parametrosB = parametros;
  m.tags = std::move(tags);
  m.downloads = downloads;
  m.curado = true;
  return m;
}

// Seals by model id; models left out have none, as before profiling.
FuncaoDeSelo selos(std::map<std::string, Selo> porId) {
  return [porId = std::move(porId)](const ModeloParaBaixar& m) -> std::optional<Selo> {
    auto i = porId.find(m.id);
    if (i == porId.end()) return std::nullopt;
    return i->second;
  };
}

const FuncaoDeSelo kSemPerfil = [](const ModeloParaBaixar&) -> std::optional<Selo> { return std::nullopt; };

std::vector<std::string> ids(const std::vector<ModeloParaBaixar>& ms) {
  std::vector<std::string> r;
  for (const auto& m : ms) r.push_back(m.id);
  return r;
}

TEST(Vitrine, CopiarTrocaSoOQueForDado) {
  const FiltroDoCatalogo qwen = FiltroDoCatalogo::padrao().copiar({.familia = "Qwen"});
  EXPECT_EQ(qwen.familia, std::optional<std::string>("Qwen"));
  EXPECT_EQ(qwen.copiar(), qwen);
  EXPECT_EQ(qwen.copiar({.uso = UsoNoCatalogo::leves}).familia, std::optional<std::string>("Qwen"));
  EXPECT_FALSE(qwen.copiar({.familia = "Gemma", .todasAsFamilias = true}).familia.has_value());

  const FiltroDoCatalogo f = FiltroDoCatalogo::padrao().copiar(
      {.uso = UsoNoCatalogo::codigo, .tamanho = TamanhoNoCatalogo::grande, .ordem = OrdemDoCatalogo::maisNovos});
  EXPECT_EQ(f.uso, UsoNoCatalogo::codigo);
  EXPECT_EQ(f.tamanho, TamanhoNoCatalogo::grande);
  EXPECT_EQ(f.ordem, OrdemDoCatalogo::maisNovos);
  EXPECT_FALSE(f.familia.has_value());

  const FiltroDoCatalogo cabem = FiltroDoCatalogo::queCabem();
  EXPECT_EQ(cabem, FiltroDoCatalogo::padrao().copiar({.uso = UsoNoCatalogo::cabem}));
}

TEST(Vitrine, FiltroPorUsoTamanhoEFamilia) {
  ModeloParaBaixar qwen = modelo("qwen", 5 * kGiB, std::nullopt, {"codigo", "leve"});
  qwen.familia = "Qwen";
  const ModeloParaBaixar maiuscula = modelo("Maiuscula", kGiB, std::nullopt, {"Leve", "Codigo"});
  // Sizes are summed over the files, and the bounds are in units of 2^30 bytes.
  ModeloParaBaixar dividido = modelo("dividido", 2 * kGiB);
  dividido.arquivos.push_back({"parte-2.gguf", kGiB, ""});
  const auto seloLiso = selos({{"qwen", Selo::liso}, {"dividido", Selo::lento}});

  struct Caso {
    const char* nome;
    ModeloParaBaixar modelo;
    FiltroDoCatalogo filtro;
    bool passa;
  };
  const FiltroDoCatalogo p = FiltroDoCatalogo::padrao();
  const Caso casos[] = {
      {"all pass the default", maiuscula, p, true},
      {"fits: smooth", qwen, p.copiar({.uso = UsoNoCatalogo::cabem}), true},
      {"fits: slow is not enough", dividido, p.copiar({.uso = UsoNoCatalogo::cabem}), false},
      {"fits: no seal", maiuscula, p.copiar({.uso = UsoNoCatalogo::cabem}), false},
      {"light by tag", qwen, p.copiar({.uso = UsoNoCatalogo::leves}), true},
      {"tags keep their case", maiuscula, p.copiar({.uso = UsoNoCatalogo::leves}), false},
      {"code by tag", qwen, p.copiar({.uso = UsoNoCatalogo::codigo}), true},
      {"reasoning by tag", qwen, p.copiar({.uso = UsoNoCatalogo::raciocinio}), false},
      {"just under 3 is small", modelo("a", 3 * kGiB - 1), p.copiar({.tamanho = TamanhoNoCatalogo::pequeno}), true},
      {"exactly 3 is not small", dividido, p.copiar({.tamanho = TamanhoNoCatalogo::pequeno}), false},
      {"exactly 3 is medium", dividido, p.copiar({.tamanho = TamanhoNoCatalogo::medio}), true},
      {"exactly 8 is not medium", modelo("b", 8 * kGiB), p.copiar({.tamanho = TamanhoNoCatalogo::medio}), false},
      {"exactly 8 is large", modelo("b", 8 * kGiB), p.copiar({.tamanho = TamanhoNoCatalogo::grande}), true},
      {"family matches", qwen, p.copiar({.familia = "Qwen"}), true},
      {"family is exact", qwen, p.copiar({.familia = "qwen"}), false},
      {"no family fails a family", maiuscula, p.copiar({.familia = "Qwen"}), false},
      {"all three", qwen,
       p.copiar({.uso = UsoNoCatalogo::cabem, .tamanho = TamanhoNoCatalogo::medio, .familia = "Qwen"}), true},
  };
  for (const auto& c : casos) EXPECT_EQ(passaNoFiltro(c.modelo, c.filtro, seloLiso), c.passa) << c.nome;
}

TEST(Vitrine, OrdemRecomendadaPeloSeloEPeloTamanho) {
  const std::vector<ModeloParaBaixar> lista = {
      modelo("nao-cabe-grande", kGiB, 30, {}, 9000), modelo("sem-selo", kGiB, 1, {}, 50),
      modelo("lento-grande", kGiB, 14.8, {}, 1),     modelo("liso-pequeno", kGiB, 4.2, {}, 10),
      modelo("nao-cabe-menor", kGiB, 7, {}, 0),      modelo("liso-grande", kGiB, 14.8, {}, 1),
      modelo("lento-pequeno", kGiB, 4.2, {}, 1),     modelo("liso-pequeno-popular", kGiB, 4.2, {}, 500),
  };
  const auto selo = selos({{"nao-cabe-grande", Selo::naoCabe},
                           {"lento-grande", Selo::lento},
                           {"liso-pequeno", Selo::liso},
                           {"nao-cabe-menor", Selo::naoCabe},
                           {"liso-grande", Selo::liso},
                           {"lento-pequeno", Selo::lento},
                           {"liso-pequeno-popular", Selo::liso}});
  EXPECT_EQ(ids(ordenar(lista, OrdemDoCatalogo::recomendados, selo)),
            (std::vector<std::string>{"liso-grande", "liso-pequeno-popular", "liso-pequeno", "lento-pequeno",
                                      "lento-grande", "sem-selo", "nao-cabe-menor", "nao-cabe-grande"}));

  // Before profiling: the catalogue's picks first, then the popular ones.
  const std::vector<ModeloParaBaixar> semPerfil = {
      modelo("popular", kGiB, 1, {}, 1000), modelo("escolhido", kGiB, 1, {"recomendado"}, 5), modelo("sem-contagem"),
      modelo("escolhido-popular", kGiB, 1, {"leve", "recomendado"}, 50)};
  EXPECT_EQ(ids(ordenar(semPerfil, OrdemDoCatalogo::recomendados, kSemPerfil)),
            (std::vector<std::string>{"escolhido-popular", "escolhido", "popular", "sem-contagem"}));
}

TEST(Vitrine, OutrasOrdens) {
  auto datado = [](std::string id, const char* dia, std::int64_t downloads) {
    ModeloParaBaixar m = modelo(std::move(id), kGiB, std::nullopt, {}, downloads);
    if (dia) m.criadoEm = lerData(dia);
    return m;
  };
  const std::vector<ModeloParaBaixar> lista = {datado("b", "2024-01-01", 10), datado("sem-data-popular", nullptr, 900),
                                               datado("a", "2024-01-01", 20), datado("novo", "2025-06-01", 0),
                                               datado("sem-data", nullptr, 1)};
  EXPECT_EQ(ids(ordenar(lista, OrdemDoCatalogo::maisNovos, kSemPerfil)),
            (std::vector<std::string>{"novo", "a", "b", "sem-data-popular", "sem-data"}));
  EXPECT_EQ(ids(ordenar(lista, OrdemDoCatalogo::maisBaixados, kSemPerfil)),
            (std::vector<std::string>{"sem-data-popular", "a", "b", "sem-data", "novo"}));

  // Names compare by character code: capitals before small letters.
  const std::vector<ModeloParaBaixar> tamanhos = {modelo("grande", 9 * kGiB), modelo("b", kGiB), modelo("B", kGiB),
                                                  modelo("a", 2 * kGiB)};
  EXPECT_EQ(ids(ordenar(tamanhos, OrdemDoCatalogo::menores, kSemPerfil)),
            (std::vector<std::string>{"B", "b", "a", "grande"}));
  const std::vector<ModeloParaBaixar> empate = {modelo("b", kGiB, std::nullopt, {}, 3), modelo("a"),
                                                modelo("A", kGiB, std::nullopt, {}, 0)};
  EXPECT_EQ(ids(ordenar(empate, OrdemDoCatalogo::maisBaixados, kSemPerfil)), (std::vector<std::string>{"b", "A", "a"}));

  for (auto ordem : kOrdensDoCatalogo) EXPECT_TRUE(ordenar({}, ordem, kSemPerfil).empty());
}

TEST(Vitrine, GruposNaOrdemDoPrimeiroMembro) {
  auto daFamilia = [](std::string id, std::string familia) {
    ModeloParaBaixar m = modelo(std::move(id));
    m.familia = std::move(familia);
    return m;
  };
  const auto grupos = agruparPorFamilia({daFamilia("q1", "Qwen"), daFamilia("x", ""), daFamilia("g1", "Gemma"),
                                         daFamilia("q2", "Qwen"), daFamilia("y", ""), daFamilia("g2", "Gemma")});
  ASSERT_EQ(grupos.size(), 3u);
  EXPECT_EQ(grupos[0].first, "Qwen");
  EXPECT_EQ(ids(grupos[0].second), (std::vector<std::string>{"q1", "q2"}));
  EXPECT_EQ(grupos[1].first, "");
  EXPECT_EQ(ids(grupos[1].second), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(grupos[2].first, "Gemma");
  EXPECT_EQ(ids(grupos[2].second), (std::vector<std::string>{"g1", "g2"}));
  EXPECT_TRUE(agruparPorFamilia({}).empty());
}

TEST(Vitrine, Recomendado) {
  const std::vector<ModeloParaBaixar> lista = {modelo("liso-4b", kGiB, 4, {}, 10),
                                               modelo("liso-8b", kGiB, 8, {}, 1),
                                               modelo("liso-8b-popular", kGiB, 8, {}, 90),
                                               modelo("lento-2b", kGiB, 2, {}, 0),
                                               modelo("lento-1b", kGiB, 1, {}, 0),
                                               modelo("nao-cabe", kGiB, 0.5, {"recomendado"}, 1000),
                                               modelo("sem-selo", kGiB, 0.5, {"recomendado"}, 1000)};
  const std::map<std::string, Selo> todos = {{"liso-4b", Selo::liso},         {"liso-8b", Selo::liso},
                                             {"liso-8b-popular", Selo::liso}, {"lento-2b", Selo::lento},
                                             {"lento-1b", Selo::lento},       {"nao-cabe", Selo::naoCabe}};
  EXPECT_EQ(recomendadoPara(lista, selos(todos))->id, "liso-8b-popular");

  std::map<std::string, Selo> semLiso = todos;
  std::erase_if(semLiso, [](const auto& p) { return p.second == Selo::liso; });
  EXPECT_EQ(recomendadoPara(lista, selos(semLiso))->id, "lento-1b");

  EXPECT_FALSE(recomendadoPara(lista, selos({{"nao-cabe", Selo::naoCabe}})).has_value());
  EXPECT_FALSE(recomendadoPara(lista, kSemPerfil).has_value());
  EXPECT_FALSE(recomendadoPara({}, selos(todos)).has_value());

  // Without parameters the estimate comes from the file: 9 GB of Q4_K_M is
  // about 16B, larger than a stated 8B.
  ModeloParaBaixar estimado = modelo("estimado", 9 * kGiB);
  EXPECT_NEAR(parametrosDe(estimado), 8.0 * 9 * kGiB / 4.85 / 1e9, 1e-9);
  EXPECT_EQ(recomendadoPara({lista[1], estimado}, selos({{"liso-8b", Selo::liso}, {"estimado", Selo::liso}}))->id,
            "estimado");
}

TEST(Vitrine, FamiliaPeloNome) {
  const std::pair<const char*, const char*> casos[] = {
      {"DeepSeek-R1-Distill-Qwen-7B-GGUF", "DeepSeek"},
      {"QwQ-32B", "Qwen"},
      {"Qwen3-8B", "Qwen"},
      {"gemma-3-4b-it", "Gemma"},
      {"Ministral-3-8B", "Mistral"},
      {"Mistral-Nemo-Instruct", "Mistral"},
      {"Mixtral-8x7B", "Mistral"},
      {"Phi-4-mini", "Phi"},
      {"phi3", "Phi"},
      {"microsoft/phi_2", "Phi"},
      {"graphite", ""},
      {"delphi-2", ""},
      {"granite-3.1-8b", "Granite"},
      {"Meta-Llama-3.1-8B", "Llama"},
      {"TinyLlama-Qwen-mix", "Qwen"},
      {"", ""},
      {"SmolLM2", ""},
  };
  for (const auto& [nome, familia] : casos) EXPECT_EQ(familiaPeloNome(nome), familia) << nome;
}

TEST(Vitrine, Iniciais) {
  const std::pair<const char*, const char*> casos[] = {
      {"deepseek-ai", "DA"},  {"Qwen", "Q"},           {"01-ai", "A"},   {"123", "1"}, {"", "?"},
      {"meta llama 3", "ML"}, {"__/lm  studio", "LS"}, {"ñandu-9", "Ñ"}, {"-", "-"},
  };
  for (const auto& [nome, esperado] : casos) EXPECT_EQ(iniciais(nome), esperado) << nome;
}

TEST(Vitrine, NumeroCurto) {
  struct Caso {
    std::int64_t n;
    const char* idioma;
    const char* texto;
  };
  const Caso casos[] = {
      {0, "pt", "0"},
      {999, "pt", "999"},
      {1234, "pt", "1,2 mil"},
      {1234, "en", "1.2k"},
      {1234, "es", "1,2 mil"},
      {2000000, "pt", "2 mi"},
      {2000000, "en", "2M"},
      {2500000, "es", "2,5 M"},
      {1999999, "pt", "2,0 mi"},
      {150000, "pt", "150 mil"},
      {999999, "pt", "1000 mil"},
      {999999, "en", "1000k"},
      {1000, "pt", "1 mil"},
      {12345, "ja", "1.2万"},
      {9999, "ja", "9999"},
      {250000000, "ja", "2.5億"},
      {100000000, "ja", "1億"},
      {1050, "en", "1.1k"},
      {1250, "pt", "1,3 mil"},
  };
  for (const auto& c : casos) EXPECT_EQ(numeroCurto(c.n, c.idioma), c.texto) << c.n << " " << c.idioma;
}

TEST(Vitrine, CadaValorTemRotuloENomeProprios) {
  auto confere = [](const auto& valores) {
    std::set<std::string> rotulos, nomes;
    for (auto v : valores) {
      EXPECT_NE(std::string(rotuloDe(v)), "");
      EXPECT_NE(std::string(nomeDe(v)), "");
      rotulos.insert(rotuloDe(v));
      nomes.insert(nomeDe(v));
    }
    EXPECT_EQ(rotulos.size(), std::size(valores));
    EXPECT_EQ(nomes.size(), std::size(valores));
  };
  confere(kOrdensDoCatalogo);
  confere(kTamanhosNoCatalogo);
  confere(kUsosNoCatalogo);
  confere(kAbasDaIaLocal);
  confere(intencoesLocais());
  EXPECT_STREQ(nomeDe(intencoesLocais().front()), "programar");
  EXPECT_STREQ(rotuloNoMenu(OrdemDoCatalogo::recomendados), "Recomendados para este PC");
  EXPECT_STREQ(rotuloDe(Selo::naoCabe), "Não cabe");
  EXPECT_STREQ(rotuloDe(OrigemDoModelo::lmStudio), "LM Studio");
}

} // namespace vitrine_teste
