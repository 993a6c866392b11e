#include <gtest/gtest.h>
#include <glib.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/alertas.hpp"
#include "dazudirs/alertas_chat.hpp"
#include "dazudirs/registros.hpp"
#include "tests/comum/laco.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::AlertasDaDazudir;
using zerezi::AvaliacaoDosAlertasDaDazudir;
using zerezi::Message;
using Relogio = std::chrono::system_clock;

std::int64_t ms(Relogio::time_point t) {
  return std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The alert source's pass over a small application: companions, their
// presence switches, their conversations with owners and messages, and the
// real alert store over a real settings file.
struct Avaliacao : ::testing::Test {
  void SetUp() override {
    pasta = g_dir_make_tmp("avaliacao-XXXXXX", nullptr);
    prefs = std::make_unique<zerezi::ArmazemDePreferencias>(pasta + "/settings.json");
    AlertasDaDazudir::instance().usar({
        .preferencias = [this]() -> base::Tarefa<zerezi::ArmazemDePreferencias*> { co_return prefs.get(); },
    });
    for (const char* id : {"dz1", "dz2"}) {
      zerezi::Dazudir d;
      d.id = id;
      dazudirs.push_back(d);
      conversas[id] = std::string("dazudir-") + id;
      donos["dazudir-" + std::string(id)] = "c1";
      ativos[id] = true;
    }
    avaliacao = std::make_unique<AvaliacaoDosAlertasDaDazudir>(AvaliacaoDosAlertasDaDazudir::Ganchos{
        .contaAtual = [this] { return conta; },
        .geracaoDaConta = [this] { return geracao; },
        .contaDasConversas = [this] { return conta; },
        .dazudirs = [this] { return dazudirs; },
        .conversaDe = [this](const std::string& id) -> std::optional<std::string> { return conversas[id]; },
        .carregarPresenca = [](std::string, std::string) -> base::Tarefa<void> { co_return; },
        .opcoes = [this](const std::string&, const std::string& id) {
          return zerezi::OpcoesDosAlertas{.ativos = ativos[id], .minutos = 30};
        },
        .donoDaConversa = [this](std::string id) -> base::Tarefa<std::optional<std::string>> {
          if (!donos.count(id)) co_return std::nullopt;
          co_return donos[id];
        },
        .mensagens = [this](std::string id) -> base::Tarefa<std::vector<Message>> {
          ++leituras;
          if (trava) co_await trava->esperar();
          if (falha) std::rethrow_exception(falha);
          co_return mensagens[id];
        },
        .assinaturaDaAberta = [this] { return aberta; },
        .naTela = [this] { return naTela; },
    });
    avaliacao->espera = 50ms;
  }
  void TearDown() override {
    avaliacao.reset();
    AlertasDaDazudir::instance().limparVisiveis();
    AlertasDaDazudir::instance().usar({});
    base::rodar(prefs->persistido());
    g_autofree gchar* cmd = g_strdup_printf("rm -rf '%s'", pasta.c_str());
    (void)system(cmd);
  }
  void responder(const std::string& dazudirId, const std::string& texto, const std::string& id = "a1") {
    const auto agora = ms(Relogio::now());
    mensagens["dazudir-" + dazudirId].push_back(
        Message(id, "dazudir-" + dazudirId, "assistant", {zerezi::ContentPart::text(texto)}, agora, agora));
  }
  // One change, then the pass it starts.
  void passar() {
    const int antes = avaliacao->passes();
    aberta += "*";
    avaliacao->mudou();
    ASSERT_TRUE(teste::esperarAte([&] { return avaliacao->passes() > antes && !avaliacao->esperando(); }));
  }
  std::optional<zerezi::AlertaDaDazudir> visivel(const std::string& id) {
    return AlertasDaDazudir::instance().atual("c1", id);
  }

  std::string pasta;
  std::unique_ptr<zerezi::ArmazemDePreferencias> prefs;
  std::string conta = "c1";
  std::uint64_t geracao = 1;
  std::vector<zerezi::Dazudir> dazudirs;
  std::map<std::string, std::string> conversas;
  std::map<std::string, std::string> donos;
  std::map<std::string, bool> ativos;
  std::map<std::string, std::vector<Message>> mensagens;
  std::string aberta = "conversa";
  bool naTela = true;
  int leituras = 0;
  std::unique_ptr<base::Sinal> trava;
  std::exception_ptr falha;
  std::unique_ptr<AvaliacaoDosAlertasDaDazudir> avaliacao;
};

TEST_F(Avaliacao, MudancasSeguidasDaoUmPasseEUmaDuranteOPasseDaMaisUm) {
  for (int i = 0; i < 10; ++i) {
    aberta = "conversa-" + std::to_string(i);
    avaliacao->mudou();
  }
  avaliacao->mudou(); // the same signature again schedules nothing
  teste::girar(300ms);
  EXPECT_EQ(avaliacao->passes(), 1);

  trava = std::make_unique<base::Sinal>();
  aberta = "durante";
  avaliacao->mudou();
  ASSERT_TRUE(teste::esperarAte([&] { return avaliacao->passando(); }));
  for (int i = 0; i < 3; ++i) {
    aberta = "durante-" + std::to_string(i);
    avaliacao->mudou();
  }
  EXPECT_FALSE(avaliacao->esperando()) << "a change during a pass only marks it pending";
  trava->disparar();
  trava.reset();
  ASSERT_TRUE(teste::esperarAte([&] { return avaliacao->passes() == 2; }));
  EXPECT_TRUE(avaliacao->esperando()) << "the pending change waits its 50 ms again";
  teste::girar(300ms);
  EXPECT_EQ(avaliacao->passes(), 3);
}

TEST_F(Avaliacao, ORespostaVaiAoBalaoEADaPessoaNao) {
  responder("dz1", "Não recomendo mexer nisso agora.");
  passar();
  ASSERT_TRUE(visivel("dz1"));
  EXPECT_EQ(visivel("dz1")->tipo, zerezi::TipoDeAlertaDaDazudir::recomendacao);
  EXPECT_FALSE(visivel("dz2"));
}

TEST_F(Avaliacao, AlertaEntregueNaoVoltaNoPasseSeguinte) {
  responder("dz1", "Você esqueceu da consulta de amanhã.");
  passar();
  const auto alerta = visivel("dz1");
  ASSERT_TRUE(alerta);
  AlertasDaDazudir::instance().dispensar(*alerta);
  // The delivered copy lands at the end of the conversation.
  responder("dz1", alerta->texto, alerta->mensagemId());
  passar();
  EXPECT_FALSE(visivel("dz1")) << "the first answer still makes the same alert, which was seen";
}

TEST_F(Avaliacao, BaloesDesligadosTiramOAlertaVisivel) {
  responder("dz1", "Melhor ver isso antes de sexta.");
  passar();
  ASSERT_TRUE(visivel("dz1"));
  ativos["dz1"] = false;
  passar();
  EXPECT_FALSE(visivel("dz1"));
}

TEST_F(Avaliacao, ConversaDeOutroDonoNaoELida) {
  responder("dz1", "Melhor ver isso antes de sexta.");
  passar();
  ASSERT_TRUE(visivel("dz1"));
  mensagens["dazudir-dz1"].clear();
  donos["dazudir-dz1"] = "outro-dono";
  const int antes = leituras;
  passar();
  EXPECT_EQ(leituras, antes + 1) << "only dz2's conversation was read";
  EXPECT_TRUE(visivel("dz1")) << "a skipped companion keeps its visible alert";
}

TEST_F(Avaliacao, PausadaFicaDeFora) {
  dazudirs[0].estado = "pausada";
  responder("dz1", "Melhor ver isso antes de sexta.");
  passar();
  EXPECT_FALSE(visivel("dz1"));
  EXPECT_EQ(leituras, 1);
}

TEST_F(Avaliacao, TrocaDeContaLimpaEPasseDaContaVelhaParaNoMeio) {
  responder("dz1", "Melhor ver isso antes de sexta.");
  passar();
  ASSERT_TRUE(visivel("dz1"));
  conta = "c2";
  avaliacao->mudou();
  EXPECT_FALSE(visivel("dz1")) << "cleared at once, before any pass";

  // A pass that waits while the account changes shows nothing afterwards.
  conta = "c1";
  responder("dz2", "Precisa da sua atenção: o disco está cheio.");
  trava = std::make_unique<base::Sinal>();
  avaliacao->mudou();
  ASSERT_TRUE(teste::esperarAte([&] { return avaliacao->passando(); }));
  geracao = 2; // the same id, another account record
  trava->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return !avaliacao->passando(); }));
  EXPECT_FALSE(visivel("dz2"));
  EXPECT_EQ(leituras, 3) << "the pass ended before reaching dz2";
}

TEST_F(Avaliacao, UmPasseQueFalhaNaoTravaOsSeguintes) {
  responder("dz1", "Melhor ver isso antes de sexta.");
  for (auto erro : {std::make_exception_ptr(std::runtime_error("banco fechado")),
                    std::make_exception_ptr(base::TarefaCancelada())}) {
    falha = erro;
    passar();
    EXPECT_FALSE(avaliacao->passando());
    EXPECT_FALSE(visivel("dz1"));
  }
  falha = nullptr;
  passar();
  EXPECT_TRUE(visivel("dz1"));
}

TEST_F(Avaliacao, ForaDaTelaEsperaSerMostrada) {
  naTela = false;
  responder("dz1", "Melhor ver isso antes de sexta.");
  avaliacao->mudou();
  teste::girar(200ms);
  EXPECT_EQ(avaliacao->passes(), 0);
  naTela = true;
  avaliacao->mostrada();
  ASSERT_TRUE(teste::esperarAte([&] { return avaliacao->passes() == 1; }));
  EXPECT_TRUE(visivel("dz1"));
}

} // namespace
