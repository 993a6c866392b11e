#include <filesystem>

#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ambiente/ambiente.hpp"
#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/rotas_do_motor.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "data/registros/tarefa/troca_de_motor.hpp"
#include "ia_local/ia_local.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::Conversation;
using zerezi::Message;
using zerezi::ProviderProfile;
using Niveis = std::vector<std::string>;

const std::string kDesligada = "A IA local está desligada. Escolha outro modelo no topo da conversa.";

class Motores : public teste::TurnosTeste {
protected:
  void TearDown() override {
    zerezi::MotorDeTurnos::provedoresQueSaemDoAr().erase("zerezi-local");
    teste::TurnosTeste::TearDown();
  }

  // An open conversation on the local AI, whose provider already left the list.
  Conversation naIaLocal() {
    zerezi::MotorDeTurnos::provedoresQueSaemDoAr().insert("zerezi-local");
    auto c = abrir();
    c.providerId = "zerezi-local";
    c.model = "llama";
    base::rodar(db->upsertConversation(c));
    nucleo(*estado).current = c;
    return c;
  }

  // The local AI's profile saved at `local`, with its key.
  ProviderProfile perfilLocal(fakes::ProvedorDeIa& local) {
    ProviderProfile perfil(zerezi::IaLocal::kProvedor);
    perfil.name = "Zerezi Local";
    perfil.baseUrl = local.endereco() + "/v1";
    perfil.model = "llama";
    base::rodar(provedoresEMotores(*estado).saveProvider(perfil, std::string("k-local")));
    return perfil;
  }
  // An open conversation on that profile.
  Conversation abertaNoPerfilLocal() {
    auto c = abrir();
    c.providerId = zerezi::IaLocal::kProvedor;
    c.model = "llama";
    base::rodar(db->upsertConversation(c));
    nucleo(*estado).current = c;
    return c;
  }
};

TEST_F(Motores, AReserveEngineTakesOverWhenTheLocalAiLeaves) {
  auto c = naIaLocal();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Sigo aqui."}));

  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Oi", {})), zerezi::ResultadoEnvio::enviado);

  ASSERT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(provedor.pedidos()[0].corpo)["model"], "m1");
  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].status, "completed");
  EXPECT_EQ(ms[1].text(), "Sigo aqui.");
  auto guardada = base::rodar(db->getConversation(c.id()));
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->providerId, "p1");
  EXPECT_EQ(guardada->model, "m1");
  EXPECT_EQ(nucleo(*estado).current->providerId, "p1");
  // The reserve is not the maker's service, so the notice names it.
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(c.id()), "IA local desligada — continuando em p1.");
  motorDeTurnos(*estado).dispensarAvisoDoMotor(c.id());
  EXPECT_FALSE(motorDeTurnos(*estado).avisoDoMotor(c.id()));
}

// The local AI's profile comes and goes like its engine: saved, then removed
// while a conversation still names it, then saved again.
TEST_F(Motores, TheLocalAiGoingOffTheAirHandsItsConversationToTheReserveUntilItIsBack) {
  fakes::ProvedorDeIa local;
  const ProviderProfile perfil = perfilLocal(local);
  auto c = abertaNoPerfilLocal();
  local.responder("POST", "/v1/chat/completions", resposta({"Daqui mesmo."}));
  provedor.responder("POST", "/v1/chat/completions", resposta({"Sigo aqui."}));

  base::rodar(motorDeTurnos(*estado).send("Oi", {}));
  EXPECT_EQ(local.pedidos().size(), 1u);
  EXPECT_TRUE(provedor.pedidos().empty());

  base::rodar(provedoresEMotores(*estado).removeProvider(zerezi::IaLocal::kProvedor));
  EXPECT_TRUE(motorDeTurnos(*estado).conversaSemMotor(&*nucleo(*estado).current));
  base::rodar(motorDeTurnos(*estado).send("Ainda aí?", {}));
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(provedor.pedidos()[0].corpo)["model"], "m1");
  EXPECT_EQ(local.pedidos().size(), 1u);
  EXPECT_EQ(linhas(c.id()).back().text(), "Sigo aqui.");
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->providerId, "p1");
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(c.id()), "IA local desligada — continuando em p1.");

  // Back on the air: a conversation on it runs there again, and it never
  // serves as another conversation's reserve.
  base::rodar(provedoresEMotores(*estado).saveProvider(perfil, std::nullopt));
  auto outra = abrir("Outra");
  outra.providerId = zerezi::IaLocal::kProvedor;
  outra.model = "llama";
  base::rodar(db->upsertConversation(outra));
  nucleo(*estado).current = outra;
  EXPECT_FALSE(motorDeTurnos(*estado).conversaSemMotor(&outra));
  base::rodar(motorDeTurnos(*estado).send("Voltou?", {}));
  EXPECT_EQ(local.pedidos().size(), 2u);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
  provedoresEMotores(*estado).providers.front().model = " ";
  EXPECT_EQ(motorDeTurnos(*estado).motorDeReserva(), nullptr);
}

// The route hook decides each generation: refused, moved for this turn
// only, or left alone.
TEST_F(Motores, TheRouteHookRefusesOrMovesATurnWithoutRebindingTheConversation) {
  fakes::ProvedorDeIa local;
  const ProviderProfile perfil = perfilLocal(local);
  auto c = abertaNoPerfilLocal();
  local.responder("POST", "/v1/chat/completions", resposta({"Daqui mesmo."}));
  provedor.responder("POST", "/v1/chat/completions", resposta({"Da nuvem."}));

  std::vector<std::pair<std::string, std::string>> perguntas;
  std::optional<zerezi::RotaDeMotor> proxima;
  zerezi::MotorDeTurnos::desvioDoMotor() = [&](ProviderProfile p, std::string modelo)
      -> base::Tarefa<std::optional<zerezi::RotaDeMotor>> {
    perguntas.emplace_back(p.id(), modelo);
    co_return proxima;
  };
  struct Limpar {
    ~Limpar() { zerezi::MotorDeTurnos::desvioDoMotor() = nullptr; }
  } limpar;

  // None: the turn goes where it was going.
  base::rodar(motorDeTurnos(*estado).send("Oi", {}));
  EXPECT_EQ(local.pedidos().size(), 1u);
  ASSERT_EQ(perguntas.size(), 1u);
  EXPECT_EQ(perguntas[0], std::make_pair(std::string("zerezi-local"), std::string("llama")));

  // A refusal fails the answer with its text and asks nobody.
  const std::string parou = "O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.";
  proxima = zerezi::RotaDeMotor(perfil, "llama", parou);
  base::rodar(motorDeTurnos(*estado).send("E agora?", {}));
  EXPECT_EQ(local.pedidos().size(), 1u);
  EXPECT_TRUE(provedor.pedidos().empty());
  EXPECT_EQ(linhas(c.id()).back().status, "failed");
  EXPECT_EQ(linhas(c.id()).back().error, parou);

  // A route elsewhere serves this turn, trimmed, and the conversation stays
  // on its own engine for when it is back.
  proxima = zerezi::RotaDeMotor(provedoresEMotores(*estado).providers.front(), " m1 ");
  base::rodar(motorDeTurnos(*estado).send("De novo?", {}));
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(provedor.pedidos()[0].corpo)["model"], "m1");
  EXPECT_EQ(linhas(c.id()).back().text(), "Da nuvem.");
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->providerId, "zerezi-local");
  EXPECT_EQ(nucleo(*estado).current->providerId, "zerezi-local");

  // An empty model on the route fails as any turn without a model.
  proxima = zerezi::RotaDeMotor(provedoresEMotores(*estado).providers.front(), " ");
  base::rodar(motorDeTurnos(*estado).send("Sem modelo?", {}));
  EXPECT_EQ(linhas(c.id()).back().error, "Nenhum modelo selecionado. Escolha um modelo no topo da conversa.");
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

// Tools that fail at once: the turn does not wait out the probe's limit.
TEST_F(Motores, AProbeThatFailsFastDoesNotHoldTheTurn) {
  const std::string vazia = raiz_ + "/sem-ferramentas";
  std::filesystem::create_directories(vazia);
  for (const char* nome : {"git", "node", "npm", "python3", "docker", "gh"}) {
    const std::string caminho = vazia + "/" + nome;
    teste::escreverArquivo(caminho, "#!/bin/sh\nexit 1\n");
    std::filesystem::permissions(caminho, std::filesystem::perms::owner_all);
  }
  const std::string pathAntes = g_getenv("PATH") ? g_getenv("PATH") : "";
  g_setenv("PATH", vazia.c_str(), TRUE);
  zerezi::Ambiente::instance().esquecer();

  const auto inicio = std::chrono::steady_clock::now();
  const std::string nota = base::rodar(rotasDoMotor(*estado)._ondeRoda("c1", false, std::nullopt));
  const auto passou = std::chrono::steady_clock::now() - inicio;
  g_setenv("PATH", pathAntes.c_str(), TRUE);
  zerezi::Ambiente::instance().esquecer();

  EXPECT_LT(passou, 1500ms);
  EXPECT_EQ(nota.rfind("Os comandos rodam nesta máquina: Linux, shell ", 0), 0u) << nota;
}

TEST_F(Motores, WithoutAReserveTheTurnFailsAndTheNoticeSaysWhy) {
  auto c = naIaLocal();
  provedoresEMotores(*estado).providers.front().model = " ";

  base::rodar(motorDeTurnos(*estado).send("Oi", {}));

  EXPECT_TRUE(provedor.pedidos().empty());
  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].status, "failed");
  EXPECT_EQ(ms[1].error, kDesligada);
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(c.id()), kDesligada);
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->providerId, "zerezi-local");
}

TEST_F(Motores, TheHouseEngineFollowsTheModeOfTheConversation) {
  struct Caso {
    std::string projeto;
    std::string modelo;
    std::string enviado;
  } casos[] = {{"Sumido", "Zerezi", "Tovrin"}, {"", "Tovrin", "Zerezi"}, {"Sumido", "gpt", "gpt"}, {"", "m1", "m1"}};
  for (const auto& caso : casos) {
    auto c = abrir();
    c.projeto = caso.projeto;
    c.model = caso.modelo;
    base::rodar(db->upsertConversation(c));
    nucleo(*estado).current = c;
    provedor.esquecerPedidos();
    provedor.responder("POST", "/v1/chat/completions", resposta({"ok"}));

    base::rodar(motorDeTurnos(*estado).send("Oi", {}));

    ASSERT_EQ(provedor.pedidos().size(), 1u) << caso.modelo;
    EXPECT_EQ(nlohmann::json::parse(provedor.pedidos()[0].corpo)["model"], caso.enviado) << caso.modelo;
    EXPECT_TRUE(teste::esperarAte([&] { return base::rodar(db->getConversation(c.id()))->model == caso.enviado; }, 2000ms))
        << caso.modelo;
  }
}

TEST_F(Motores, AnEngineSwitchIsRecordedOnTheTaskRun) {
  auto c = abrir();
  auto& sessao = motorDeTurnos(*estado)._sessaoDe(c.id());
  Message m(zerezi::NucleoDoEstado::newId(), c.id(), "assistant", {zerezi::ContentPart::text("")}, 10, 10);
  m.model = "m1";
  m.execucao = zerezi::ExecucaoDaTarefa::fromJson(
      R"({"etapa":"executando","pendencias":["testar"],"pedido":"corrija o bug","atualizada_em":1})");
  ASSERT_TRUE(m.execucao);
  base::rodar(db->upsertMessage(m));

  ProviderProfile outro("p2");
  outro.model = "m2";
  const zerezi::RotaDeMotor deixada(provedoresEMotores(*estado).providers.front(), "m1"), tomada(outro, "m2");
  base::rodar(rotasDoMotor(*estado)._registrarTrocaDeMotor(deixada, m, "sem crédito", tomada, sessao));

  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].model, "m2");
  ASSERT_TRUE(ms[0].execucao);
  const auto& e = *ms[0].execucao;
  EXPECT_EQ(e.etapa, "recuperando");
  ASSERT_EQ(e.trocasDeMotor.size(), 1u);
  const auto& t = e.trocasDeMotor[0];
  EXPECT_EQ(std::tie(t.provedorAnterior(), t.modeloAnterior(), t.provedorNovo(), t.modeloNovo(), t.motivo()),
            std::tie("p1", "m1", "p2", "m2", "sem crédito"));
  EXPECT_GT(t.ocorreuEm(), 1);
  const auto j = e.toJson();
  EXPECT_EQ(j["pendencias"], nlohmann::ordered_json::array());
  EXPECT_GT(j["atualizada_em"].get<std::int64_t>(), 1);
  EXPECT_EQ(j["pedido"], "corrija o bug");

  // A message without a task run is left as it is.
  Message solta(zerezi::NucleoDoEstado::newId(), c.id(), "assistant", {zerezi::ContentPart::text("")}, 20, 20);
  solta.model = "m1";
  base::rodar(rotasDoMotor(*estado)._registrarTrocaDeMotor(deixada, solta, "sem crédito", tomada, sessao));
  EXPECT_EQ(solta.model, "m1");
  EXPECT_EQ(linhas(c.id()).size(), 1u);
}

TEST_F(Motores, ReasoningLevelsFollowTheProviderAndTheModel) {
  const Niveis gerais{"auto", "off", "low", "medium", "high", "xhigh", "max"};
  const Niveis daCasa{"off", "low", "medium", "xhigh"};
  const Niveis doClaude{"low", "medium", "high", "xhigh", "max"};
  struct Caso {
    const char* qual;
    std::function<void(ProviderProfile&)> perfil;
    std::string modelo;
    std::string escolhido;
    Niveis niveis;
    std::string padrao;
    std::string emVigor;
  };
  const std::vector<Caso> casos = {
      {"OpenAI-compatible", [](ProviderProfile&) {}, "m", "high", gerais, "auto", "high"},
      {"a level nobody offers", [](ProviderProfile&) {}, "m", "minimal", gerais, "auto", "auto"},
      {"Anthropic", [](ProviderProfile& p) { p.kind = zerezi::ProviderKind::anthropic; }, "m", "max", gerais, "auto", "max"},
      {"the maker's service", [](ProviderProfile& p) { p.presetId = "zerezi"; }, "m", "high", daCasa, "medium", "medium"},
      {"the maker's service, xhigh", [](ProviderProfile& p) { p.presetId = "zerezi"; }, "m", "xhigh", daCasa, "medium", "xhigh"},
      {"the model's own levels",
       [](ProviderProfile& p) {
         p.modelInfo = zerezi::ValorJson(nlohmann::ordered_json{{"m", {{"levels", {" High", "high", "", "low"}}, {"default", "LOW"}}}});
       },
       "m", "auto", {"high", "low"}, "low", "low"},
      {"the model's own levels, no default",
       [](ProviderProfile& p) {
         p.presetId = "zerezi";
         p.modelInfo = zerezi::ValorJson(nlohmann::ordered_json{{"m", {{"levels", {" High", "high", "", "low"}}}}});
       },
       "m", "medium", {"high", "low"}, "high", "high"},
      {"claude tool, haiku",
       [](ProviderProfile& p) {
         p.access = zerezi::ProviderAccess::contaOficial;
         p.runtimeId = "claude";
       },
       "claude-haiku-4-5", "high", {"auto"}, "auto", "auto"},
      {"claude tool, sonnet",
       [](ProviderProfile& p) {
         p.access = zerezi::ProviderAccess::contaOficial;
         p.runtimeId = "claude";
       },
       "claude-sonnet-4-5", "auto", doClaude, "medium", "medium"},
      {"codex tool",
       [](ProviderProfile& p) {
         p.access = zerezi::ProviderAccess::contaOficial;
         p.runtimeId = "codex";
         p.modelInfo = zerezi::ValorJson(nlohmann::ordered_json{{"gpt-5", {{"levels", {"minimal", "high"}}}}});
       },
       "gpt-5", "minimal", {"minimal", "high"}, "minimal", "minimal"},
  };
  for (const auto& caso : casos) {
    ProviderProfile p("nivel");
    p.model = caso.modelo;
    caso.perfil(p);
    provedoresEMotores(*estado).providers = {p};
    Conversation c(zerezi::NucleoDoEstado::newId(), "", "nivel", caso.modelo, "t", 1, 1);
    c.thinking = caso.escolhido;
    EXPECT_EQ(modelosDaConversa(*estado).thinkingLevelsDe(&c), caso.niveis) << caso.qual;
    EXPECT_EQ(modelosDaConversa(*estado).nivelRaciocinioPadraoDe(&c), caso.padrao) << caso.qual;
    EXPECT_EQ(modelosDaConversa(*estado).nivelRaciocinioDe(&c), caso.emVigor) << caso.qual;
  }
}

TEST_F(Motores, ModelLabels) {
  ProviderProfile casa("casa");
  casa.presetId = "zerezi";
  casa.model = "Zerezi";
  casa.modelInfo = zerezi::ValorJson(nlohmann::ordered_json{{"pub", {{"nome_publico", true}}}, {"rot", {{"rotulo", " Atlas "}}}});
  provedoresEMotores(*estado).providers.push_back(casa);
  struct Caso {
    std::string modelo;
    std::optional<std::string> preset;
    std::string rotulo;
  } casos[] = {
      {"claude-sonnet-4-5-20250929", std::string(), "Sonnet 4.5"},
      {"claude-opus-4", std::string(), "Opus 4"},
      {"gpt-5.1-codex", std::string(), "GPT-5.1 Codex"},
      {"gpt-5", std::string(), "GPT-5"},
      {"llama-3", std::string(), "llama-3"},
      {"zerezi-zu", std::string(), "Brenlo"},
      {"zerezi-web", std::string("zerezi"), "Zerezi"},
      {"claude-sonnet-4-5", std::string("zerezi"), "Zerezi 1.0"},
      {"pub", std::string("zerezi"), "pub"},
      {"rot", std::string("zerezi"), "Zerezi 1.0"},
      {"", std::string("zerezi"), ""},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(motorDeTurnos(*estado).rotuloDoModelo(caso.modelo, caso.preset), caso.rotulo) << caso.modelo;
}

TEST_F(Motores, WhereCommandsRunDependsOnTheModeAndTheProjectsPlace) {
  zerezi::Projeto local;
  local.nome = "App";
  local.caminho = raiz_;
  zerezi::Projeto naRede = local;
  naRede.onde = zerezi::OndeMora::rede;
  naRede.host = "192.168.0.9";
  zerezi::Projeto semDono = naRede;
  naRede.dono = "notebook";
  const std::string busca = "Para procurar texto no projeto prefira buscar_arquivos";
  const std::string semEntrada = "Comandos não têm entrada (stdin fechado)";
  const std::string outroAparelho = "ATENÇÃO: os ARQUIVOS deste projeto estão em OUTRO aparelho (";
  struct Caso {
    const char* qual;
    bool codigo;
    std::optional<zerezi::Projeto> projeto;
    bool dicasDeCodigo;
    std::string aparelho; // empty: no note about another device
  };
  const std::vector<Caso> casos = {
      {"chat", false, std::nullopt, false, ""},
      {"code without a project", true, std::nullopt, false, ""},
      {"code on a local project", true, local, true, ""},
      {"chat on a local project", false, local, false, ""},
      {"code on a LAN folder", true, naRede, false, "notebook"},
      {"a LAN folder without owner", false, semDono, false, "192.168.0.9"},
  };
  for (const auto& caso : casos) {
    const std::string nota = base::rodar(rotasDoMotor(*estado)._ondeRoda("c1", caso.codigo, caso.projeto));
    EXPECT_EQ(nota.rfind("Os comandos rodam nesta máquina: Linux, shell ", 0), 0u) << caso.qual;
    EXPECT_EQ(nota.find("\n" + busca) != std::string::npos, caso.dicasDeCodigo) << caso.qual;
    EXPECT_EQ(nota.find("\n" + semEntrada) != std::string::npos, caso.dicasDeCodigo) << caso.qual;
    if (caso.aparelho.empty()) {
      EXPECT_EQ(nota.find(outroAparelho), std::string::npos) << caso.qual;
    } else {
      EXPECT_NE(nota.find("\n" + outroAparelho + caso.aparelho + "), alcançado pela rede local."), std::string::npos)
          << caso.qual;
    }
  }
}

TEST_F(Motores, AProbeSetsTheAccountFlagsOfAProvider) {
  using D = zerezi::ZuContaDisponibilidade;
  struct Caso {
    const char* qual;
    D d;
    bool daCasa;
    std::string contaLocal;
    bool convidadoAntes;
    bool ziVidu, convidado, extras;
  };
  const std::vector<Caso> casos = {
      {"answered", D::disponivel, true, "", true, true, false, false},
      {"refused, house, no local account", D::recusada, true, "  ", false, false, true, true},
      {"refused, house, guest account", D::recusada, true, "x@aparelho.local", false, false, true, true},
      {"refused, house, a person's account", D::recusada, true, "ana@exemplo.com", false, false, false, false},
      {"refused, guest already", D::recusada, true, "ana@exemplo.com", true, false, true, true},
      {"refused, not house", D::recusada, false, "", false, false, false, false},
      {"unavailable keeps the flags", D::indisponivel, false, "", false, true, false, false},
  };
  for (const auto& caso : casos) {
    ProviderProfile p("p");
    p.ziVidu = caso.d == D::indisponivel;
    p.guestAccess = caso.convidadoAntes;
    zerezi::MotorDeTurnos::aplicarSondagem(p, caso.d, caso.daCasa, caso.contaLocal);
    EXPECT_EQ(p.ziVidu, caso.ziVidu) << caso.qual;
    EXPECT_EQ(p.guestAccess, caso.convidado) << caso.qual;
    EXPECT_EQ(p.supportsWeb && p.supportsImageGeneration, caso.extras) << caso.qual;
  }

  // Only OpenAI-compatible profiles with a key are probed; the others lose the flag.
  ProviderProfile anthropic("a");
  anthropic.kind = zerezi::ProviderKind::anthropic;
  anthropic.ziVidu = true;
  base::rodar(motorDeTurnos(*estado).detectarCapacidades(anthropic, "chave"));
  EXPECT_FALSE(anthropic.ziVidu);
  ProviderProfile semChave("s");
  semChave.ziVidu = true;
  base::rodar(motorDeTurnos(*estado).detectarCapacidades(semChave, ""));
  EXPECT_FALSE(semChave.ziVidu);
}

} // namespace
