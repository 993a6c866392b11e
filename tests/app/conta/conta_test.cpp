// The account's life cycle: sign-in, guest start, sign-out, loads that race
// them, and the small answers other parts read.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/bandeja_do_estado.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/rede_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "llm/entorno/freio_de_recusa.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/linhas_do_log.hpp"

namespace {

using nlohmann::json;
using zerezi::AppState;
using zerezi::BandeirasDaConta;
using zerezi::ProviderProfile;
using zerezi::ZuContaDisponibilidade;

class ContaTest : public teste::ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    zerezi::Mcp::instance().usar(*store);
    sincronizacaoDaConta(*estado).enderecoDaConta = [this] { return servico.endereco(); };
    log_.emplace();
  }
  void TearDown() override {
    // Follow-ups of the sign-in (tray, models) end before the state goes.
    teste::girar(std::chrono::milliseconds(50));
    log_.reset();
    ComServico::TearDown();
  }

  bool logou(const std::string& trecho) const { return teste::LinhasDoLog::algumaContem(trecho); }

  static json contaJson(const std::string& id, const std::string& email) {
    return {{"id", id}, {"email", email}, {"name", "Ana"}, {"conversations", 3}};
  }
  void responderMe(const std::string& id, const std::string& email) {
    servico.responder("GET", "/zu/me", responde(200, contaJson(id, email)));
  }
  void responderSessao(const std::string& tipo, const std::string& chave, const std::string& email) {
    json corpo = {{"api_key", chave}};
    if (!email.empty()) corpo["user"] = {{"email", email}};
    servico.responder("POST", "/zu/auth/" + tipo, responde(200, corpo));
  }
  std::vector<fakes::PedidoAoServico> pedidosA(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos()) {
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    }
    return r;
  }
  const ProviderProfile* perfilDaCasa() const {
    for (const auto& p : provedoresEMotores(*estado).providers) {
      if (p.presetId == "zerezi") return &p;
    }
    return nullptr;
  }
  std::string chaveDe(const ProviderProfile& p) { return base::rodar(provedoresEMotores(*estado).keyOf(p.id())); }
  bool donoConvidadoAgora() const { return zerezi::donoConvidado(store->contaLocal()); }

  // Signed in through the service as ana@x.com with key "k-ana".
  void entrarComoAna() {
    responderSessao("signin", "k-ana", "Ana@X.com");
    responderMe("u1", "ana@x.com");
    base::rodar(sincronizacaoDaConta(*estado).entrarNaConta("ana@x.com", "", "", "signin", "segredo"));
    ASSERT_TRUE(sincronizacaoDaConta(*estado).conta);
  }

  std::optional<teste::LinhasDoLog> log_;
};

// ---- sign-in, sign-up and sessions ----

TEST_F(ContaTest, SignInSendsTheTrimmedFieldsAndOnlyTheOptionalOnesThatAreNotBlank) {
  struct Caso {
    std::string modo, nome, indicacao;
    json esperado;
  };
  const Caso casos[] = {
      {"signin", "  ", "", {{"email", "ana@x.com"}, {"password", " s3nha "}}},
      {"signup", " Ana Lima ", " AMIGO10 ",
       {{"email", "ana@x.com"}, {"password", " s3nha "}, {"name", "Ana Lima"}, {"indicacao", "AMIGO10"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modo);
    servico.esquecerPedidos();
    responderSessao(c.modo, "k-" + c.modo, "ana@x.com");
    responderMe("u1", "ana@x.com");
    base::rodar(sincronizacaoDaConta(*estado).entrarNaConta("  ana@x.com ", c.indicacao, c.nome, c.modo, " s3nha "));
    auto enviados = pedidosA("POST", "/zu/auth/" + c.modo);
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(json::parse(enviados[0].corpo), c.esperado);
    EXPECT_FALSE(enviados[0].cabecalho("Authorization"));
  }
}

TEST_F(ContaTest, SignInSetsUpTheAccountProfileSwitchesTheOwnerAndStoresTheSnapshot) {
  base::rodar(store->setContaLocal("0a1b@aparelho.local"));
  const auto geracao = sincronizacaoDaConta(*estado).geracaoDaCargaDaConta;

  entrarComoAna();

  const ProviderProfile* p = perfilDaCasa();
  ASSERT_TRUE(p);
  EXPECT_EQ(sincronizacaoDaConta(*estado).syncProvider(), p);
  EXPECT_TRUE(p->ziVidu);
  EXPECT_FALSE(p->guestAccess);
  EXPECT_TRUE(p->builtin);
  EXPECT_TRUE(p->supportsWeb);
  EXPECT_TRUE(p->supportsImageGeneration);
  EXPECT_EQ(p->baseUrl, servico.endereco());
  EXPECT_FALSE(p->model.empty());
  EXPECT_EQ(chaveDe(*p), "k-ana");
  EXPECT_EQ(store->activeProviderId(), p->id());

  EXPECT_EQ(store->contaLocal(), "ana@x.com");
  EXPECT_EQ(sincronizacaoDaConta(*estado).conta->id, "u1");
  ASSERT_TRUE(store->retratoConta());
  EXPECT_EQ((*store->retratoConta())["email"], "ana@x.com");
  EXPECT_GT(sincronizacaoDaConta(*estado).geracaoDaCargaDaConta, geracao);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).restaurandoConta);
  // The account is asked with the session's key.
  auto me = pedidosA("GET", "/zu/me");
  ASSERT_FALSE(me.empty());
  EXPECT_EQ(me.back().cabecalho("Authorization"), "Bearer k-ana");
}

TEST_F(ContaTest, ASessionReusesTheMakersProfileAndKeepsItsModel) {
  ProviderProfile antigo("casa-1");
  antigo.name = "nome velho";
  antigo.presetId = "zerezi";
  antigo.model = "modelo-escolhido";
  antigo.baseUrl = "https://outro.exemplo";
  antigo.guestAccess = true;
  provedoresEMotores(*estado).providers.push_back(antigo);
  responderMe("u2", "bia@y.com");

  base::rodar(sincronizacaoDaConta(*estado).entrarComSessao(zerezi::ZuSessao{"k-bia", "bia@y.com"}));

  ASSERT_EQ(provedoresEMotores(*estado).providers.size(), 1u);
  const ProviderProfile& p = provedoresEMotores(*estado).providers[0];
  EXPECT_EQ(p.id(), "casa-1");
  EXPECT_EQ(p.model, "modelo-escolhido");
  EXPECT_NE(p.name, "nome velho");
  EXPECT_EQ(p.baseUrl, servico.endereco());
  EXPECT_TRUE(p.ziVidu);
  EXPECT_FALSE(p.guestAccess);
  EXPECT_EQ(chaveDe(p), "k-bia");
  EXPECT_EQ(store->contaLocal(), "bia@y.com");
}

TEST_F(ContaTest, ASessionWithoutAnEmailForgetsWhatTheSignedInAccountLeft) {
  struct Caso {
    const char* dono;
    bool esquece;
  };
  const Caso casos[] = {{"ana@x.com", true}, {"0a1b@aparelho.local", false}, {"", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dono);
    base::rodar(store->setContaLocal(c.dono));
    base::rodar(store->setLastSync(777));
    // The service names the same owner again, so no owner switch clears anything.
    responderMe("u1", c.dono);
    base::rodar(sincronizacaoDaConta(*estado).entrarComSessao(zerezi::ZuSessao{"k-sem-email", ""}));
    EXPECT_EQ(store->lastSync(), c.esquece ? 0 : 777);
    EXPECT_EQ(store->contaLocal(), c.dono);
  }
}

TEST_F(ContaTest, ARefusedSignInReachesTheCallerWithNothingChanged) {
  base::rodar(store->setContaLocal("0a1b@aparelho.local"));
  servico.responder("POST", "/zu/auth/signin", responde(401, {{"error", {{"message", "Senha incorreta."}}}}));
  try {
    base::rodar(sincronizacaoDaConta(*estado).entrarNaConta("ana@x.com", "", "", "signin", "errada"));
    FAIL() << "the refusal must reach the page";
  } catch (const zerezi::LlmException& e) {
    EXPECT_EQ(e.status(), 401);
  }
  EXPECT_TRUE(provedoresEMotores(*estado).providers.empty());
  EXPECT_EQ(store->contaLocal(), "0a1b@aparelho.local");
  EXPECT_TRUE(pedidosA("GET", "/zu/me").empty());
}

// ---- guest start ----

TEST_F(ContaTest, AGuestUsesTheServiceAsAProviderOnlyUnderAnOwnerOfThisDevice) {
  base::rodar(store->setRetratoConta(json{{"id", "u1"}, {"email", "ana@x.com"}}));
  sincronizacaoDaConta(*estado).restaurandoConta = true;
  responderSessao("dispositivo", "k-convidado", "");
  const auto geracao = sincronizacaoDaConta(*estado).geracaoDaCargaDaConta;

  base::rodar(sincronizacaoDaConta(*estado).comecarComoConvidado());

  const std::string aparelho = store->idAparelho();
  ASSERT_FALSE(aparelho.empty());
  auto pedidos = pedidosA("POST", "/zu/auth/dispositivo");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(json::parse(pedidos[0].corpo), (json{{"device_id", aparelho}}));
  EXPECT_EQ(store->contaLocal(), aparelho + "@aparelho.local");

  const ProviderProfile* p = perfilDaCasa();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->ziVidu);
  EXPECT_TRUE(p->guestAccess);
  EXPECT_EQ(chaveDe(*p), "k-convidado");
  EXPECT_EQ(store->activeProviderId(), p->id());
  EXPECT_FALSE(sincronizacaoDaConta(*estado).syncProvider());
  EXPECT_FALSE(sincronizacaoDaConta(*estado).conta);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).restaurandoConta);
  EXPECT_FALSE(store->retratoConta());
  EXPECT_EQ(sincronizacaoDaConta(*estado).geracaoDaCargaDaConta, geracao + 1);
  EXPECT_TRUE(pedidosA("GET", "/zu/me").empty());
}

// ---- sign-out ----

TEST_F(ContaTest, SigningOutForgetsTheAccountAndEndsAsAGuest) {
  entrarComoAna();
  base::rodar(store->setLastSync(12345));
  base::rodar(store->setMcpContaDona("u1"));
  base::rodar(store->setFilaSyncMcp({json{{"id", 1}, {"operacao", "apagar"}, {"slug", "x"}}}));
  sincronizacaoDaConta(*estado).erroDeSync = "falhou";
  bandejaDoEstado(*estado).ultimaAtualizacaoDaBandeja = zerezi::NucleoDoEstado::nowMs();
  responderSessao("dispositivo", "k-convidado", "");
  servico.esquecerPedidos();
  const auto geracao = sincronizacaoDaConta(*estado).geracaoDaCargaDaConta;

  base::rodar(sincronizacaoDaConta(*estado).sairDaConta());

  EXPECT_FALSE(sincronizacaoDaConta(*estado).saindoDaConta);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).conta);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).avatar);
  EXPECT_FALSE(store->retratoConta());
  EXPECT_EQ(store->lastSync(), 0);
  EXPECT_EQ(store->mcpContaDona(), "");
  EXPECT_TRUE(store->filaSyncMcp().empty());
  EXPECT_FALSE(sincronizacaoDaConta(*estado).erroDeSync);
  // Sign-out and guest start each raise it.
  EXPECT_EQ(sincronizacaoDaConta(*estado).geracaoDaCargaDaConta, geracao + 2);
  EXPECT_TRUE(donoConvidadoAgora());
  const ProviderProfile* p = perfilDaCasa();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->ziVidu);
  EXPECT_TRUE(p->guestAccess);
  EXPECT_EQ(chaveDe(*p), "k-convidado");
  EXPECT_TRUE(pedidosA("GET", "/zu/me").empty());
}

TEST_F(ContaTest, ASignOutWhoseGuestStartFailsLeavesNoAccountProviderAndLogsWhy) {
  entrarComoAna();
  ProviderProfile outro("outro-servico");
  outro.ziVidu = true;
  provedoresEMotores(*estado).providers.push_back(outro);
  base::rodar(store->writeKey(outro.id(), "k-outro"));
  servico.responder("POST", "/zu/auth/dispositivo", responde(500, {{"error", {{"message", "caiu"}}}}));

  base::rodar(sincronizacaoDaConta(*estado).sairDaConta());

  EXPECT_FALSE(sincronizacaoDaConta(*estado).saindoDaConta);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).syncProvider());
  for (const auto& p : provedoresEMotores(*estado).providers) EXPECT_FALSE(p.ziVidu) << p.id();
  EXPECT_FALSE(base::rodar(store->readKey("outro-servico")));
  EXPECT_TRUE(logou("[conta] sair: convidado nao entrou: "));
}

// ---- loads that race other changes ----

TEST_F(ContaTest, ALoadOvertakenBySignOutDropsItsAnswer) {
  entrarComoAna();
  fakes::RespostaDoServico lenta = responde(200, contaJson("u1", "ana@x.com"));
  lenta.atraso = std::chrono::milliseconds(300);
  servico.responder("GET", "/zu/me", lenta);
  responderSessao("dispositivo", "k-convidado", "");

  bool terminou = false;
  std::optional<zerezi::ZuAccount> resultado;
  auto carregar = [&]() -> base::Tarefa<void> {
    auto t = sincronizacaoDaConta(*estado).carregarConta(true);
    resultado = co_await std::move(t);
    terminou = true;
  };
  base::disparar(carregar(), "carga lenta");
  EXPECT_TRUE(sincronizacaoDaConta(*estado).restaurandoConta);
  base::rodar(sincronizacaoDaConta(*estado).sairDaConta());
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));

  EXPECT_FALSE(resultado);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).conta);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).restaurandoConta);
  EXPECT_FALSE(store->retratoConta());
  EXPECT_TRUE(donoConvidadoAgora());
}

TEST_F(ContaTest, OfTwoOverlappingLoadsOnlyTheLaterApplies) {
  entrarComoAna();
  int chamadas = 0;
  servico.responder("GET", "/zu/me", [&](const fakes::PedidoAoServico&) {
    ++chamadas;
    fakes::RespostaDoServico r = responde(200, contaJson(chamadas == 1 ? "velha" : "nova", "ana@x.com"));
    if (chamadas == 1) r.atraso = std::chrono::milliseconds(300);
    return r;
  });
  bool primeiraTerminou = false;
  auto primeira = [&]() -> base::Tarefa<void> {
    auto t = sincronizacaoDaConta(*estado).carregarConta(true);
    co_await std::move(t);
    primeiraTerminou = true;
  };
  base::disparar(primeira(), "primeira carga");
  ASSERT_TRUE(teste::esperarAte([&] { return chamadas == 1; }));
  base::rodar(sincronizacaoDaConta(*estado).carregarConta(true));
  EXPECT_EQ(sincronizacaoDaConta(*estado).conta->id, "nova");
  ASSERT_TRUE(teste::esperarAte([&] { return primeiraTerminou; }));
  EXPECT_EQ(sincronizacaoDaConta(*estado).conta->id, "nova");
  EXPECT_EQ((*store->retratoConta())["id"], "nova");
  EXPECT_FALSE(sincronizacaoDaConta(*estado).restaurandoConta);
}

TEST_F(ContaTest, AnAnswerAskedWithAKeyThatChangedMeanwhileIsNotApplied) {
  entrarComoAna();
  const std::string id = sincronizacaoDaConta(*estado).syncProvider()->id();
  servico.responder("GET", "/zu/me", [&](const fakes::PedidoAoServico&) {
    // Another sign-in replaced the key while the request was out.
    zerezi::ProvedoresEMotores::chavesDaSessao()[id] = "k-outra";
    return responde(200, contaJson("u9", "zed@z.com"));
  });
  auto conta = base::rodar(sincronizacaoDaConta(*estado).carregarConta(true));
  zerezi::ProvedoresEMotores::chavesDaSessao().erase(id);

  ASSERT_TRUE(conta);
  EXPECT_EQ(conta->id, "u1");
  EXPECT_EQ(store->contaLocal(), "ana@x.com");
  EXPECT_FALSE(sincronizacaoDaConta(*estado).restaurandoConta);
}

// ---- answers for another account ----

TEST_F(ContaTest, AnAnswerForAnotherAccountChangesNothingAndSaysWhy) {
  struct Caso {
    const char* nome;
    bool contaCarregada;
    bool retratoSalvo;
  };
  const Caso casos[] = {
      {"the loaded account", true, true},
      {"only the saved snapshot", false, true},
      {"only the owner of the local data", false, false},
  };
  entrarComoAna();
  const auto ana = *sincronizacaoDaConta(*estado).conta;
  const auto retratoDaAna = *store->retratoConta();
  const auto minha = gravarConversaComMensagem("minha", 1000);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    sincronizacaoDaConta(*estado).conta = c.contaCarregada ? std::optional(ana) : std::nullopt;
    base::rodar(store->setRetratoConta(c.retratoSalvo ? std::optional(retratoDaAna) : std::nullopt));
    base::rodar(store->setLastSync(777));
    sincronizacaoDaConta(*estado).naoLidas = 4;
    sincronizacaoDaConta(*estado).recusaPorAvisar.reset();
    base::rodar(listaDeConversas(*estado).refreshConversations());
    responderMe("u2", "bia@y.com");

    const auto carregada = base::rodar(sincronizacaoDaConta(*estado).carregarConta(true));

    EXPECT_EQ(carregada.has_value(), c.contaCarregada);
    ASSERT_EQ(sincronizacaoDaConta(*estado).conta.has_value(), c.contaCarregada);
    if (c.contaCarregada) {
      EXPECT_EQ(sincronizacaoDaConta(*estado).conta->id, "u1");
    }
    EXPECT_EQ(store->contaLocal(), "ana@x.com");
    EXPECT_EQ(store->retratoConta(), c.retratoSalvo ? std::optional(retratoDaAna) : std::nullopt);
    EXPECT_EQ(store->lastSync(), 777);
    EXPECT_EQ(sincronizacaoDaConta(*estado).naoLidas, 4);
    EXPECT_EQ(chaveDe(*perfilDaCasa()), "k-ana");
    const auto& lista = listaDeConversas(*estado).conversations;
    EXPECT_TRUE(std::any_of(lista.begin(), lista.end(), [&](const auto& x) { return x.id() == minha.id(); }));
    EXPECT_FALSE(sincronizacaoDaConta(*estado).restaurandoConta);
    EXPECT_EQ(sincronizacaoDaConta(*estado).recusaPorAvisar,
              "O serviço respondeu por outra conta. Nada foi trocado; entre de novo se quiser usar a outra conta.");
    EXPECT_FALSE(eventos("conta_de_outra_pessoa_recusada").empty());
  }

  // The same person, written otherwise or under a new id, is no other account.
  sincronizacaoDaConta(*estado).recusaPorAvisar.reset();
  responderMe("u7", " ANA@x.com ");
  base::rodar(sincronizacaoDaConta(*estado).carregarConta(true));
  ASSERT_TRUE(sincronizacaoDaConta(*estado).conta);
  EXPECT_EQ(sincronizacaoDaConta(*estado).conta->id, "u7");
  EXPECT_FALSE(sincronizacaoDaConta(*estado).recusaPorAvisar);
}

TEST_F(ContaTest, ASignInStillTakesTheAccountItsKeyStandsFor) {
  struct Caso {
    const char* nome;
    std::string emailDaSessao;
  };
  const Caso casos[] = {{"a session naming the account", "bia@y.com"}, {"a session naming nobody", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    entrarComoAna();
    responderMe("u2", "bia@y.com");
    base::rodar(sincronizacaoDaConta(*estado).entrarComSessao(zerezi::ZuSessao{"k-bia", c.emailDaSessao}));
    ASSERT_TRUE(sincronizacaoDaConta(*estado).conta);
    EXPECT_EQ(sincronizacaoDaConta(*estado).conta->id, "u2");
    EXPECT_EQ(store->contaLocal(), "bia@y.com");
    EXPECT_FALSE(sincronizacaoDaConta(*estado).recusaPorAvisar);
    EXPECT_FALSE(sincronizacaoDaConta(*estado).contaPelaChave) << "the next answer for someone else is refused again";
  }
}

// ---- failures of a load ----

TEST_F(ContaTest, OnlyARefusalDropsTheAccountAndItsSnapshot) {
  struct Caso {
    const char* nome;
    std::optional<unsigned> status; // none: the service cannot be reached
    bool comConta;
    bool fica;       // the account after the load
    bool ficaRetrato; // the snapshot after the load
  };
  const Caso casos[] = {
      {"401", 401, true, false, false},  {"403", 403, true, false, false},
      {"404", 404, true, false, false},  {"500", 500, true, true, true},
      {"429", 429, true, true, true},    {"rede", std::nullopt, true, true, true},
      {"rede sem conta", std::nullopt, false, false, true},
      {"500 sem conta", 500, false, false, true},
  };
  entrarComoAna();
  const auto conta = *sincronizacaoDaConta(*estado).conta;
  const auto retrato = *store->retratoConta();
  const std::string id = sincronizacaoDaConta(*estado).syncProvider()->id();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    sincronizacaoDaConta(*estado).conta = c.comConta ? std::optional(conta) : std::nullopt;
    base::rodar(store->setRetratoConta(retrato));
    for (auto& p : provedoresEMotores(*estado).providers) {
      if (p.id() == id) p.baseUrl = c.status ? servico.endereco() : "http://127.0.0.1:1";
    }
    if (c.status) servico.responder("GET", "/zu/me", responde(*c.status, {{"error", {{"message", "não"}}}}));

    EXPECT_EQ(base::rodar(sincronizacaoDaConta(*estado).carregarConta(true)).has_value(), c.fica);
    EXPECT_EQ(sincronizacaoDaConta(*estado).conta.has_value(), c.fica);
    EXPECT_EQ(store->retratoConta().has_value(), c.ficaRetrato);
    EXPECT_FALSE(sincronizacaoDaConta(*estado).restaurandoConta);
  }
}

// A service that cannot be reached is said once, with its address and no
// login it may carry, until it answers again; a refusal is no such silence.
TEST_F(ContaTest, AServiceThatCannotBeReachedIsToldOnceUntilItAnswers) {
  entrarComoAna();
  const std::string id = sincronizacaoDaConta(*estado).syncProvider()->id();
  auto apontar = [&](const std::string& endereco) {
    for (auto& p : provedoresEMotores(*estado).providers) {
      if (p.id() == id) p.baseUrl = endereco;
    }
  };
  auto& sinc = sincronizacaoDaConta(*estado);
  const std::string esperado = "Não foi possível falar com o serviço da conta em http://127.0.0.1:1. Confira a "
                               "conexão ou o endereço do serviço.";
  sinc.recusaPorAvisar.reset();
  apontar("http://quem:senha@127.0.0.1:1/zu");
  base::rodar(sinc.carregarConta(true));
  EXPECT_EQ(sinc.recusaPorAvisar, esperado);
  EXPECT_TRUE(sinc.conta) << "a network failure never signs out";

  sinc.recusaPorAvisar.reset();
  base::rodar(sinc.carregarConta(true));
  EXPECT_FALSE(sinc.recusaPorAvisar) << "told again while nothing changed";

  apontar(servico.endereco());
  responderMe("u1", "ana@x.com");
  base::rodar(sinc.carregarConta(true));
  EXPECT_FALSE(sinc.recusaPorAvisar);
  apontar("http://127.0.0.1:1");
  base::rodar(sinc.carregarConta(true));
  EXPECT_EQ(sinc.recusaPorAvisar, esperado) << "a new silence after an answer is told";

  sinc.recusaPorAvisar.reset();
  apontar(servico.endereco());
  servico.responder("GET", "/zu/me", responde(401, {{"error", {{"message", "não"}}}}));
  base::rodar(sinc.carregarConta(true));
  EXPECT_FALSE(sinc.recusaPorAvisar);
}

// ZEREZI_SERVICO_URL wins over the address saved with the maker's profiles,
// and only over theirs.
TEST(EnderecoDoServico, TheEnvironmentsAddressWinsOverTheSavedOneOfTheMakersProfiles) {
  ProviderProfile conta("conta");
  conta.ziVidu = true;
  conta.baseUrl = "http://127.0.0.1:4001";
  ProviderProfile casa("casa");
  casa.presetId = "zerezi";
  casa.baseUrl = "http://127.0.0.1:4001";
  ProviderProfile outro("outro");
  outro.baseUrl = "http://127.0.0.1:11434/v1";
  std::vector<ProviderProfile> perfis{conta, casa, outro};

  zerezi::boot::seguirEnderecoDoServico(perfis, "");
  EXPECT_EQ(perfis[0].baseUrl, "http://127.0.0.1:4001") << "no variable, the saved address";

  zerezi::boot::seguirEnderecoDoServico(perfis, "http://127.0.0.1:4002");
  EXPECT_EQ(perfis[0].baseUrl, "http://127.0.0.1:4002");
  EXPECT_EQ(perfis[1].baseUrl, "http://127.0.0.1:4002");
  EXPECT_EQ(perfis[2].baseUrl, "http://127.0.0.1:11434/v1");
}

TEST_F(ContaTest, EveryAccountLoadFreesBothRefusalBrakes) {
  entrarComoAna();
  // The tray's own refresh would watch another key.
  bandejaDoEstado(*estado).provedorDoUso = []() -> const ProviderProfile* { return nullptr; };
  teste::girar(std::chrono::milliseconds(50));
  const auto agora = std::chrono::system_clock::now();
  auto recusa = std::make_exception_ptr(zerezi::LlmException("recusada", {401, {}, {}}));
  for (auto* freio : {&bandejaDoEstado(*estado).freioDoUso, &eventosDaConta(*estado).freioDosEventos}) {
    freio->podeTentar("chave", agora);
    for (int i = 0; i < 3; ++i) freio->registrar("chave", agora, recusa);
    ASSERT_FALSE(freio->podeTentar("chave", agora));
  }
  base::rodar(sincronizacaoDaConta(*estado).carregarConta(true));
  EXPECT_TRUE(bandejaDoEstado(*estado).freioDoUso.podeTentar("chave", agora));
  EXPECT_TRUE(eventosDaConta(*estado).freioDosEventos.podeTentar("chave", agora));
}

// ---- answers others read ----

TEST(EstadoDaContaAposSondagem, WhatAProbeMeansForTheProfileFlags) {
  using D = ZuContaDisponibilidade;
  struct Caso {
    const char* dono;
    bool ziVidu, guest, daCasa;
    D sondagem;
    BandeirasDaConta esperado;
  };
  const Caso casos[] = {
      {"ana@x.com", false, true, true, D::disponivel, {true, false}},
      {"", false, false, false, D::disponivel, {true, false}},
      {"ana@x.com", true, true, false, D::recusada, {false, true}},
      {"", true, false, false, D::recusada, {false, false}},
      {"", true, false, true, D::recusada, {false, true}},
      {"   ", true, false, true, D::recusada, {false, true}},
      {" 0a1b@aparelho.local ", true, false, true, D::recusada, {false, true}},
      {"ana@x.com", true, false, true, D::recusada, {false, false}},
      {"ana@x.com", true, false, true, D::indisponivel, {true, false}},
      {"", false, true, false, D::indisponivel, {false, true}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(zerezi::estadoDaContaAposSondagem(c.dono, {.ziVidu = c.ziVidu, .guestAccess = c.guest}, c.daCasa,
                                                c.sondagem), c.esperado)
        << "'" << c.dono << "' " << c.ziVidu << c.guest << c.daCasa << " " << static_cast<int>(c.sondagem);
  }
}

TEST_F(ContaTest, TurningSyncOffKeepsTheServerLinkAndBackOnClearsIt) {
  auto c = gravarRemota("ligada", "srv-1", 4);
  nucleo(*estado).current = c;

  base::rodar(sincronizacaoDaConta(*estado).alternarSincronia(c.id()));
  auto desligada = *base::rodar(db->getConversation(c.id()));
  EXPECT_FALSE(desligada.sincroniza);
  EXPECT_EQ(desligada.remoteId, "srv-1");
  EXPECT_GT(desligada.updatedAt, 1000);
  EXPECT_FALSE(nucleo(*estado).current->sincroniza);

  base::rodar(sincronizacaoDaConta(*estado).alternarSincronia(c.id()));
  auto religada = *base::rodar(db->getConversation(c.id()));
  EXPECT_TRUE(religada.sincroniza);
  EXPECT_FALSE(religada.remoteId);
  EXPECT_EQ(religada.syncState, "local");
  EXPECT_TRUE(nucleo(*estado).current->sincroniza);
  EXPECT_FALSE(nucleo(*estado).current->remoteId);

  base::rodar(sincronizacaoDaConta(*estado).alternarSincronia("nao-existe"));
  EXPECT_FALSE(base::rodar(db->getConversation("nao-existe")));
}

TEST_F(ContaTest, OutOfContactWhileTheStreamIsDownOrForTwoMinutesAfterANetworkFailure) {
  struct Caso {
    bool tempoReal, provedor, conectado;
    std::optional<std::int64_t> falhaHaMs;
    bool esperado;
  };
  const Caso casos[] = {
      {true, true, false, std::nullopt, true},   {true, true, true, std::nullopt, false},
      {false, true, false, std::nullopt, false}, {true, false, false, std::nullopt, false},
      {true, true, true, 119'000, true},         {false, false, false, 1'000, true},
      {true, true, true, 121'000, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::Message() << c.tempoReal << c.provedor << c.conectado << " "
                                      << c.falhaHaMs.value_or(-1));
    provedoresEMotores(*estado).providers.clear();
    if (c.provedor) entrarNaConta();
    base::rodar(store->setTempoReal(c.tempoReal));
    eventosDaConta(*estado).eventosConectados = c.conectado;
    redeDaConta(*estado).ultimaFalhaDeRede.reset();
    if (c.falhaHaMs) redeDaConta(*estado).ultimaFalhaDeRede = zerezi::NucleoDoEstado::nowMs() - *c.falhaHaMs;
    EXPECT_EQ(sincronizacaoDaConta(*estado).semContato(), c.esperado);
  }
}

} // namespace
