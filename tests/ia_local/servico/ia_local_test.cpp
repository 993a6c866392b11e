#include "ia_local/ia_local.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/ouvivel.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/servidor_local/controlador_servidor.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ia_local/servico/servico_falso.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace servico_teste {

// ---- configuration ----

TEST(IaLocalConfig, ReadsEachKeyByItsRule) {
  struct Caso {
    const char* nome;
    const char* json;
    bool ativo;
    std::string pasta;
    std::int64_t contexto;
    std::set<std::string> licencas;
  } casos[] = {
      {"empty object: defaults", "{}", false, "", 8192, {}},
      {"fraction truncated", R"({"contexto": 4096.7})", false, "", 4096, {}},
      {"text true is not true", R"({"ativo": "true"})", false, "", 8192, {}},
      {"boolean true", R"({"ativo": true})", true, "", 8192, {}},
      {"nulls give defaults", R"({"pastaDeModelos": null, "contexto": null, "licencasAceitas": null})", false, "", 8192,
       {}},
      {"non-text folder as its text", R"({"pastaDeModelos": 12})", false, "12", 8192, {}},
      {"licences deduplicated", R"({"licencasAceitas": ["b", "a", "a"]})", false, "", 8192, {"a", "b"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto cfg = ConfigIaLocal::fromJson(nlohmann::json::parse(c.json));
    EXPECT_EQ(cfg.ativo, c.ativo);
    EXPECT_EQ(cfg.pastaDeModelos, c.pasta);
    EXPECT_EQ(cfg.contexto, c.contexto);
    EXPECT_EQ(cfg.licencasAceitas, c.licencas);
  }
  for (const char* ruim : {"[]", "\"x\"", R"({"contexto": "8192"})", R"({"licencasAceitas": "a"})"}) {
    SCOPED_TRACE(ruim);
    EXPECT_THROW(ConfigIaLocal::fromJson(nlohmann::json::parse(ruim)), std::exception);
  }
}

TEST(IaLocalConfig, StartsOnceAndSavesInKeyOrderWithSortedLicences) {
  Servico s;
  s.escreverConfig(R"({"contexto": 4096.7, "licencasAceitas": ["b", "a", "a"], "pastaDeModelos": "/m"})");
  base::rodar(s.ia.iniciar(s.pasta.caminho));
  EXPECT_TRUE(s.ia.iniciado());
  EXPECT_EQ(s.ia.pastaDaIaLocal(), s.pastaDaIa());
  EXPECT_EQ(s.ia.motor().pastaDeTrabalho(), s.pastaDaIa());
  EXPECT_EQ(s.ia.config().contexto, 4096);
  EXPECT_EQ(s.ia.pastaDeModelos(), "/m");

  // A second start (the page's) reads nothing again.
  s.escreverConfig(R"({"contexto": 1000})");
  base::rodar(s.ia.iniciar(s.pasta.caminho));
  EXPECT_EQ(s.ia.config().contexto, 4096);

  base::rodar(s.ia.salvar());
  EXPECT_EQ(teste::lerArquivo(s.pastaDaIa() + "/config.json"),
            nlohmann::ordered_json::parse(R"({"ativo":false,"pastaDeModelos":"/m","modeloAtivo":"","contexto":4096,)"
                                          R"("nuvemQuandoNaoAguentar":false,"preferirCuda":false,)"
                                          R"("licencasAceitas":["a","b"]})")
                .dump(2));
  EXPECT_FALSE(fs::exists(s.pastaDaIa() + "/config.json.tmp"));
}

TEST(IaLocalConfig, AnUnreadableFileKeepsTheDefaultsAndTheStartStops) {
  Servico s;
  s.escreverConfig(R"({"ativo": true, "contexto": "muito"})");
  s.estado.provedores.push_back(provedor(IaLocal::kProvedor));
  base::rodar(s.ia.iniciar(s.pasta.caminho));
  EXPECT_TRUE(s.ia.iniciado());
  EXPECT_FALSE(s.ia.config().ativo);
  EXPECT_EQ(s.ia.config().contexto, 8192);
  // Stopped before the provider step: nothing was removed.
  EXPECT_EQ(s.estado.provedores.size(), 1u);
}

// ---- the local provider ----

TEST(IaLocalProvedor, RegistrationCreatesOrOnlyUpdatesTheEngineFields) {
  Servico s;
  base::rodar(s.ia._registrarProvedor("qwen"));
  ASSERT_EQ(s.estado.provedores.size(), 1u);
  const ProviderProfile novo = s.estado.provedores[0];
  EXPECT_EQ(novo.id(), IaLocal::kProvedor);
  EXPECT_EQ(novo.name, "Zerezi Local");
  EXPECT_EQ(novo.presetId, std::optional<std::string>(IaLocal::kProvedor));
  EXPECT_EQ(novo.baseUrl, s.ia.motor().baseUrl());
  EXPECT_EQ(novo.model, "qwen");
  EXPECT_EQ(novo.models, std::vector<std::string>{"qwen"});
  EXPECT_FALSE(novo.supportsVision);
  EXPECT_EQ(s.estado.ativo, IaLocal::kProvedor);
  EXPECT_TRUE(s.estado.chaves.contains(IaLocal::kProvedor));

  // An existing profile keeps what the user set.
  ProviderProfile meu = novo;
  meu.name = "Meu modelo";
  meu.systemPrompt = "seja breve";
  meu.supportsVision = true;
  meu.baseUrl = "http://127.0.0.1:1/v1";
  s.estado.provedores = {meu};
  base::rodar(s.ia._registrarProvedor("llama"));
  ASSERT_EQ(s.estado.provedores.size(), 1u);
  const ProviderProfile& depois = s.estado.provedores[0];
  EXPECT_EQ(depois.name, "Meu modelo");
  EXPECT_EQ(depois.systemPrompt, "seja breve");
  EXPECT_EQ(depois.baseUrl, s.ia.motor().baseUrl());
  EXPECT_EQ(depois.model, "llama");
  EXPECT_EQ(depois.models, std::vector<std::string>{"llama"});
  EXPECT_FALSE(depois.supportsVision);
}

TEST(IaLocalProvedor, RemovalForgetsTheKeyHandsOverTheActiveProviderAndMovesConversations) {
  Servico s;
  s.estado.provedores = {provedor("nuvem", "zerezi", "z1"), provedor(IaLocal::kProvedor)};
  s.estado.ativo = IaLocal::kProvedor;
  s.estado.reserva = provedor("nuvem", "zerezi", "z1");
  s.estado.chaves[IaLocal::kProvedor] = "k";
  s.estado.chaves["outro"] = "x";
  base::rodar(s.ia._tirarProvedor());
  EXPECT_EQ(s.estado.chaves, (std::map<std::string, std::string>{{"outro", "x"}}));
  ASSERT_EQ(s.estado.provedores.size(), 1u);
  EXPECT_EQ(s.estado.provedores[0].id(), "nuvem");
  EXPECT_EQ(s.estado.ativo, "nuvem");
  ASSERT_EQ(s.estado.realocacoes.size(), 1u);
  EXPECT_EQ(s.estado.realocacoes[0].first, "IA local desligada — continuando no Zerezi.");
  EXPECT_EQ(s.estado.realocacoes[0].second, kDesligada);
}

// ---- automatic choice ----

TEST(IaLocalEscolha, LargestSmoothElseSmallestThatFits) {
  const auto m = [](const char* nome, std::int64_t gb) {
    return ModeloNoPc{std::string("/m/") + nome, nome, gb << 30, OrigemDoModelo::zerezi};
  };
  const auto v = [](Selo selo) { return std::optional<Veredito>(Veredito{.selo = selo}); };
  const std::optional<Veredito> semVeredito;
  struct Caso {
    const char* nome;
    std::vector<std::pair<ModeloNoPc, std::optional<Veredito>>> candidatos;
    std::optional<std::string> escolhido;
  } casos[] = {
      {"none", {}, std::nullopt},
      {"two smooth: the larger", {{m("a", 4), v(Selo::liso)}, {m("b", 8), v(Selo::liso)}}, "b"},
      {"none smooth, both fit: the smaller", {{m("b", 8), v(Selo::lento)}, {m("a", 4), v(Selo::lento)}}, "a"},
      {"no profile: the smallest", {{m("b", 8), semVeredito}, {m("a", 4), semVeredito}}, "a"},
      {"smooth beats a smaller slow one", {{m("a", 2), v(Selo::lento)}, {m("b", 8), v(Selo::liso)}}, "b"},
      {"what does not fit is never taken", {{m("a", 1), v(Selo::naoCabe)}, {m("b", 8), v(Selo::lento)}}, "b"},
      {"nothing fits", {{m("a", 1), v(Selo::naoCabe)}}, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto r = IaLocal::escolherEntre(c.candidatos);
    EXPECT_EQ(r ? std::optional<std::string>(r->nome) : std::nullopt, c.escolhido);
  }
}

// ---- switching on without any model ----

TEST(IaLocalLigar, WithoutAnyModelTheLocalAiStaysOffWithTheReason) {
  Servico s;
  base::rodar(s.ia.iniciar(s.pasta.caminho));
  s.estado.provedores.push_back(provedor(IaLocal::kProvedor));
  base::rodar(s.ia.ativar());
  EXPECT_FALSE(s.ia.config().ativo);
  EXPECT_TRUE(s.estado.provedores.empty());
  EXPECT_EQ(s.ia.motor().estado(), EstadoDoMotor::erro);
  EXPECT_EQ(s.ia.motor().erro(), "Baixe um modelo do catálogo para ligar a IA local.");
  EXPECT_FALSE(ConfigIaLocal::fromJson(nlohmann::json::parse(teste::lerArquivo(s.pastaDaIa() + "/config.json"))).ativo);
}

// ---- the route check ----

TEST(IaLocalDesvio, RoutesWhileTheEngineIsNotRunning) {
  struct Caso {
    const char* nome;
    bool ativo;
    bool nuvem;
    bool haNuvem;
    std::string provedorDaRota;
    std::string recusa;
  } casos[] = {
      {"off, fallback, cloud: the cloud", false, true, true, "nuvem", ""},
      {"off, fallback, no cloud: refused", false, true, false, IaLocal::kProvedor, kDesligada},
      {"off, no fallback: refused", false, false, true, IaLocal::kProvedor, kDesligada},
      // On, but the restart cannot start anything.
      {"on, broken, no fallback: refused", true, false, true, IaLocal::kProvedor, kParou},
      {"on, broken, fallback: the cloud", true, true, true, "nuvem", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Servico s;
    s.ia.config().ativo = c.ativo;
    s.ia.config().nuvemQuandoNaoAguentar = c.nuvem;
    // A maker's profile without a model is no cloud to go to.
    s.estado.provedores = {provedor("vazio", "zerezi")};
    if (c.haNuvem) s.estado.provedores.push_back(provedor("nuvem", "zerezi", "z1"));
    const auto rota = base::rodar(s.ia._desvioNaGeracao(provedor(IaLocal::kProvedor), "qwen"));
    ASSERT_TRUE(rota);
    EXPECT_EQ(rota->perfil.id(), c.provedorDaRota);
    EXPECT_EQ(rota->modelo, c.provedorDaRota == "nuvem" ? "z1" : "qwen");
    EXPECT_EQ(rota->recusa, c.recusa);
  }
}

TEST(IaLocalDesvio, AnotherProviderIsNeverTouched) {
  Servico s;
  s.ia.config().ativo = true;
  EXPECT_FALSE(base::rodar(s.ia._desvioNaGeracao(provedor("nuvem", "zerezi", "z1"), "z1")));
  EXPECT_EQ(s.ia.motor().estado(), EstadoDoMotor::desligado);
}

// ---- suggestions ----

TEST(IaLocalSugestao, AChangedSettingBeforeTheDownloadEndsStopsIt) {
  Servico s;
  base::rodar(s.ia.iniciar(s.pasta.caminho));
  SugestaoLocal sugestao;
  sugestao.modelo.id = "m1";
  sugestao.modelo.arquivos = {ArquivoDoModelo{"m1.gguf", 10, ""}};
  sugestao.contexto = 16384;
  base::rodar(s.ia.aplicarSugestao(sugestao));
  ASSERT_TRUE(s.ia.sugestaoPendente);
  EXPECT_EQ(s.ia.sugestaoPendente->contexto, 8192);
  s.ia.config().contexto = 4096;
  Download d;
  d.modelo = sugestao.modelo;
  d.estado = EstadoDoDownload::concluido;
  base::rodar(s.ia._downloadConcluido(d));
  EXPECT_FALSE(s.ia.sugestaoPendente);
  EXPECT_EQ(s.ia.avisoDaSugestao(), kConfigMudou);
  EXPECT_EQ(s.ia.config().contexto, 4096);
}

TEST(IaLocalSugestao, ChoosingAModelDropsThePendingSuggestion) {
  Servico s;
  base::rodar(s.ia.iniciar(s.pasta.caminho));
  SugestaoLocal sugestao;
  sugestao.modelo.id = "m1";
  base::rodar(s.ia.aplicarSugestao(sugestao));
  const auto antes = s.ia.geracaoDaSugestao;
  base::rodar(s.ia.usar(ModeloNoPc{"/m/outro.gguf", "outro.gguf", 1, OrigemDoModelo::zerezi}));
  EXPECT_FALSE(s.ia.sugestaoPendente);
  EXPECT_GT(s.ia.geracaoDaSugestao, antes);
  EXPECT_EQ(s.ia.config().modeloAtivo, "/m/outro.gguf");
}

TEST(IaLocalSugestao, AppliedOnlyWhileTheModelStillFitsTheIntent) {
  // The fake computer has no graphics card and no AVX2: every model runs slowly.
  struct Caso {
    const char* nome;
    std::uint32_t treinado;
    std::int64_t sugerido;
    IntencaoLocal intencao;
    std::string aviso;
  } casos[] = {
      {"fits: applied", 32768, 4096, IntencaoLocal::papear, "Sugestão aplicada."},
      {"longer than trained", 8192, 16384, IntencaoLocal::papear, "O hardware mudou. Confira a sugestão atualizada."},
      {"an agent needs it smooth", 32768, 4096, IntencaoLocal::agente,
       "O hardware mudou. Confira a sugestão atualizada."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Servico s;
    base::rodar(s.ia.iniciar(s.pasta.caminho));
    const std::string modelos = s.pasta.caminho + "/modelos";
    fs::create_directories(modelos);
    teste::escreverArquivo(modelos + "/qwen-q4_k_m.gguf", gguf(c.treinado));
    s.ia.config().pastaDeModelos = modelos;
    base::rodar(s.ia.atualizarModelosNoPc());
    ASSERT_EQ(s.ia.modelosNoPc().size(), 1u);

    SugestaoLocal sugestao;
    sugestao.modelo.id = "qwen";
    sugestao.modelo.arquivos = {ArquivoDoModelo{"sub/qwen-q4_k_m.gguf", 10, ""}};
    sugestao.contexto = c.sugerido;
    sugestao.motor = "CUDA";
    sugestao.intencao = c.intencao;
    base::rodar(s.ia.aplicarSugestao(sugestao));
    EXPECT_EQ(s.ia.avisoDaSugestao(), c.aviso);
    const bool aplicada = c.aviso == "Sugestão aplicada.";
    EXPECT_EQ(s.ia.config().contexto, aplicada ? c.sugerido : 8192);
    EXPECT_EQ(s.ia.config().preferirCuda, aplicada);
    EXPECT_EQ(s.ia.config().modeloAtivo, aplicada ? s.ia.modelosNoPc()[0].caminho : "");
    EXPECT_FALSE(s.ia.sugestaoPendente);
  }
}

// ---- devices ----

TEST(IaLocalRetrato, WithTheEngineOffTheConfiguredContextAndNoModel) {
  Servico s;
  base::rodar(s.ia.iniciar(s.pasta.caminho));
  s.ia.config().contexto = 12288;
  s.ia.config().modeloAtivo = "/m/a.gguf";
  const auto r = base::rodar(s.ia.retratoParaAparelhos());
  std::vector<std::string> chaves;
  for (auto it = r.begin(); it != r.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"ativo", "motor", "modelo", "modeloAtivo", "contexto", "tokensPorSegundo",
                                              "perfil", "modelos", "tarefas"}));
  EXPECT_EQ(r["motor"], "desligado");
  EXPECT_EQ(r["modelo"], "");
  EXPECT_EQ(r["modeloAtivo"], "/m/a.gguf");
  EXPECT_EQ(r["contexto"], 12288);
  EXPECT_TRUE(r["tokensPorSegundo"].is_null());
  EXPECT_EQ(r["perfil"]["ramTotal"], 16777216LL * 1024);
  EXPECT_TRUE(r["tarefas"].contains("nucleos"));
}

// ---- the bridge and the API server's folder ----

TEST(IaLocalPonte, ReadsOnlyWhetherItIsUsedWithThePhone) {
  PastaTemporaria p;
  PonteDoPc ponte([](bool) -> base::Tarefa<void> { co_return; },
                  []() -> base::Tarefa<nlohmann::ordered_json> { co_return nlohmann::ordered_json::object(); },
                  [] { return MotorParaPonte{}; });
  base::rodar(ponte.carregar(p.caminho));
  EXPECT_FALSE(ponte.usarNoCelular());
  // A first start writes the new identity.
  EXPECT_TRUE(fs::exists(p.caminho + "/ponte.json"));
  teste::escreverArquivo(p.caminho + "/ponte.json", R"({"usarNoCelular": true})");
  base::rodar(ponte.carregar(p.caminho));
  EXPECT_TRUE(ponte.usarNoCelular());
  EXPECT_FALSE(ponte.ativa());
  teste::escreverArquivo(p.caminho + "/ponte.json", "{quebrado");
  base::rodar(ponte.carregar(p.caminho));
  EXPECT_TRUE(ponte.usarNoCelular());
}

} // namespace servico_teste
