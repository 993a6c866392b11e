#include "llm/entorno/marca_provedor.hpp"

#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;
using nlohmann::json;

namespace {

ProviderProfile perfil(const std::string& id, const std::string& nome, std::optional<std::string> preset = {},
                       const std::string& runtime = "", bool builtin = false) {
  ProviderProfile p(id);
  p.name = nome;
  p.presetId = std::move(preset);
  p.runtimeId = runtime;
  p.builtin = builtin;
  return p;
}

TEST(MarcaDoProvedor, TheProfileDecidesBeforeTheModel) {
  const auto proxy = perfil("p1", "OpenAI Proxy");
  const auto embutido = perfil("interno", "Servidor", std::nullopt, "", true);
  const auto casa = perfil("c", "Minha conta", std::string("zerezi"));
  const auto claudeCli = perfil("x", "Assinatura", std::string("claude-oficial"), "claude");
  const auto codex = perfil("y", "Conta", std::nullopt, "codex");
  const auto googleVertex = perfil("vertex", "Google Vertex");
  const auto generico = perfil("meu", "Servidor caseiro");
  struct Caso {
    const char* modelo;
    const ProviderProfile* perfil;
    MarcaProvedor marca;
  } casos[] = {
      {"claude-3-opus", &proxy, MarcaProvedor::openai},
      {"gpt-4o", &embutido, MarcaProvedor::zerezi},
      {"qualquer", &casa, MarcaProvedor::zerezi},
      {"gpt-4o", &claudeCli, MarcaProvedor::anthropic},
      {"o3", &codex, MarcaProvedor::openai},
      {"llama3", &googleVertex, MarcaProvedor::gemini},
      {"gpt-4o", nullptr, MarcaProvedor::openai},
      {"mixtral-8x7b", nullptr, MarcaProvedor::mistral},
      {"ollama/llama3", nullptr, MarcaProvedor::ollama},
      {"meta-llama/Llama-3.1-8B", nullptr, MarcaProvedor::meta},
      {"deepseek-chat", &generico, MarcaProvedor::deepseek},
      {"openrouter/auto", nullptr, MarcaProvedor::openrouter},
      {"Qwen2.5-Coder", nullptr, MarcaProvedor::qwen},
      {"anthropic/claude-3.5-sonnet", nullptr, MarcaProvedor::anthropic},
      {"models/gemini-2.0-flash", nullptr, MarcaProvedor::gemini},
      {"copilot-gpt", nullptr, MarcaProvedor::copilot},
      {"phi-3", &generico, MarcaProvedor::generico},
      {"", nullptr, MarcaProvedor::generico},
  };
  for (const auto& c : casos)
    EXPECT_EQ(nomeDaMarca(marcaProvedorDaResposta(c.modelo, c.perfil)), nomeDaMarca(c.marca)) << c.modelo;
}

TEST(MarcaDoProvedor, EveryMarkHasItsOwnGlyphAndTheColoursOfItsMaker) {
  std::set<std::string_view> glifos;
  for (int i = 0; i <= static_cast<int>(MarcaProvedor::generico); ++i)
    EXPECT_TRUE(glifos.insert(glifoDaMarca(static_cast<MarcaProvedor>(i))).second) << i;
  EXPECT_EQ(corDaMarca(MarcaProvedor::anthropic).claro, 0xD97757u);
  EXPECT_EQ(corDaMarca(MarcaProvedor::anthropic).escuro, 0xE89573u);
  EXPECT_EQ(corDaMarca(MarcaProvedor::qwen).escuro, 0x6950EFu);
  EXPECT_EQ(corDaMarca(MarcaProvedor::zerezi).origem, CorDoTema::primaria);
  EXPECT_EQ(corDaMarca(MarcaProvedor::openai).origem, CorDoTema::sobreSuperficie);
  const auto g = geometriaDaMarca(32);
  EXPECT_DOUBLE_EQ(g.raio, 0.32 * 32);
  EXPECT_DOUBLE_EQ(g.glifo, 0.62 * 32);
}

TEST(UsoDeModelos, RawIdsBecomeReadableNames) {
  struct Caso {
    const char* id;
    const char* nome;
  } casos[] = {
      {"anthropic/claude-3.5-sonnet", "Claude 3.5 Sonnet"},
      {"llama3:70b", "Llama3 70B"},
      {"meta-llama/Llama-3.1-8B-Instruct", "Llama 3.1 8B Instruct"},
      {"qwen3-30b-a3b", "Qwen3 30B A3B"},
      {"gpt-4o-mini", "Gpt 4o Mini"},
      {"conta_x1_y.meu-modelo", "Meu Modelo"},
      {"Conta_x1.meu", "Conta X1.meu" /* the account prefix is lower case only */},
      {"gemini.pro-8k", "Gemini pro 8K"},
      {"élan-ñandu", "Élan Ñandu"},
      {"  ", "Modelo não identificado"},
      {"null", "Modelo não identificado"},
      {"desconhecido", "Modelo não identificado"},
      {"a/--", "Modelo não identificado"},
      {"tamsel_operador.tamsel-operador", "Zerezi ZU (operador)"},
      {"Operador", "Zerezi ZU (operador)"},
      {"brenlo", "Zerezi (brenlo automática)"},
      {"zerezi.zerezi", "Zerezi"},
  };
  for (const auto& c : casos) EXPECT_EQ(uso_modelos::humanizarModelo(c.id), c.nome) << c.id;
}

TEST(UsoDeModelos, RowNamesProvidersAndIcons) {
  EXPECT_EQ(uso_modelos::nomeDoModeloDeUso(json{{"nome", "Zerezi"}, {"modelo_real", "zerezi"}}), "Zerezi");
  EXPECT_EQ(uso_modelos::nomeDoModeloDeUso(json{{"nome", "Claude 3.5 Sonnet"}, {"modelo_real", "claude-3.5-sonnet"}}),
            "Claude 3.5 Sonnet");
  EXPECT_EQ(uso_modelos::nomeDoModeloDeUso(json{{"nome", "null"}, {"modelo", "llama3:70b"}, {"modelo_real", "null"}}),
            "Llama3 70B");
  EXPECT_EQ(uso_modelos::nomeDoModeloDeUso(json{{"modelo", "brenlo"}, {"modelo_real", "deepseek-chat"}}),
            "Zerezi (brenlo automática) (Deepseek Chat)");
  EXPECT_EQ(uso_modelos::nomeDoModeloDeUso(json{{"nome", "IA local: qwen"}}), "IA local: qwen");
  EXPECT_EQ(uso_modelos::nomeDoModeloDeUso(json::array()), "Modelo não identificado");
  EXPECT_EQ(uso_modelos::provedorDoModeloDeUso(json{{"provedor", " Zerezi "}}), "Zerezi");
  EXPECT_EQ(uso_modelos::provedorDoModeloDeUso(json{{"provedor", "null"}}), "");
  EXPECT_EQ(uso_modelos::iconeDoModeloDeUso("casa"), uso_modelos::iconeDoModeloDeUso("zerezi"));
  EXPECT_TRUE(uso_modelos::iconeDoModeloDeUso("operador"));
  EXPECT_TRUE(uso_modelos::iconeDoModeloDeUso("local"));
  EXPECT_FALSE(uso_modelos::iconeDoModeloDeUso("outro"));
}

TEST(UsoDeModelos, PeriodLabels) {
  EXPECT_EQ(uso_modelos::rotuloDoPeriodoDeUso(json("x")), "30 dias");
  EXPECT_EQ(uso_modelos::rotuloDoPeriodoDeUso(json::object()), "30 dias");
  EXPECT_EQ(uso_modelos::rotuloDoPeriodoDeUso(json{{"dias", 1}}), "hoje");
  EXPECT_EQ(uso_modelos::rotuloDoPeriodoDeUso(json{{"dias", 7}}), "7 dias");
  const auto um = uso_modelos::rotuloDoPeriodoDeUso(json{{"personalizado", true}, {"de", "2026-03-05"}, {"ate", "2026-03-05"}});
  EXPECT_EQ(um.find("\u2013"), std::string::npos);
  EXPECT_EQ(um.find("2026"), std::string::npos) << "no year: " << um;
  EXPECT_NE(um.find('5'), std::string::npos) << um;
  const auto dois =
      uso_modelos::rotuloDoPeriodoDeUso(json{{"personalizado", true}, {"de", "2026-03-05"}, {"ate", "2026-03-09T10:00:00Z"}});
  EXPECT_EQ(dois, um + "\u2013" + uso_modelos::rotuloDoPeriodoDeUso(json{{"personalizado", true}, {"de", "2026-03-09"},
                                                                           {"ate", "2026-03-09"}}));
  EXPECT_EQ(uso_modelos::rotuloDoPeriodoDeUso(json{{"personalizado", true}, {"dias", 14}, {"de", "ontem"}, {"ate", "2026-03-09"}}),
            "14 dias");
  EXPECT_EQ(uso_modelos::tituloComPeriodo("Uso", json{{"dias", 0}}), "Uso (hoje)");
}

TEST(UsoDeModelos, LabelsFollowTheInterfaceLanguage) {
  Idioma::aplicar("en");
  EXPECT_EQ(uso_modelos::humanizarModelo(""), "Unidentified model");
  EXPECT_EQ(uso_modelos::rotuloDoPeriodoDeUso(json{{"dias", 7}}), "7 days");
  EXPECT_EQ(uso_modelos::traduzirNomeDeModelo("IA local: qwen"), "Local AI: qwen");
  Idioma::aplicar("pt");
}

} // namespace
