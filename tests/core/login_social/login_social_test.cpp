// The social-login client against the fake account service: the request it
// sends, how failures of the service read, and the browser authorisation
// with its polls, its deadline and a browser that does not open.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/login_social/login_social.hpp"
#include "rede/llm_exception.hpp"
#include "tests/fakes/login_social_falso.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

struct LoginSocialTeste : ::testing::Test {
  void SetUp() override {
    salvo = LoginSocial::ritmo();
    LoginSocial::ritmo().intervalo = 10ms;
    LoginSocial::ritmo().prazo = 5s;
  }
  void TearDown() override { LoginSocial::ritmo() = salvo; }

  AbrirNoNavegador abridor(bool abre = true) {
    return [this, abre](std::string url) -> base::Tarefa<bool> {
      abertas.push_back(url);
      co_return abre;
    };
  }
  // The failure a task ends with, or none when it succeeded.
  template <typename T>
  std::optional<ErroLoginSocial> falha(base::Tarefa<T> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (const ErroLoginSocial& e) {
      return e;
    }
    return std::nullopt;
  }

  LoginSocial::Ritmo salvo;
  fakes::ServicoDeConta servico;
  fakes::LoginSocialFalso falso{servico};
  std::vector<std::string> abertas;
};

TEST_F(LoginSocialTeste, RequestsGoToTheCleanAddressWithTheClientHeaderAndTheKeyOnlyWhenGiven) {
  falso.links = {{"google", {{"conectado", true}, {"email", "a@b.c"}}}};
  for (const std::string& base : {servico.endereco(), "  " + servico.endereco() + "///  "}) {
    servico.esquecerPedidos();
    json links = base::rodar(LoginSocial::vinculos(base, "chave-1"));
    EXPECT_TRUE(links["google"]["conectado"].get<bool>()) << base;
    ASSERT_EQ(servico.pedidos().size(), 1u);
    const auto& p = servico.pedidos()[0];
    EXPECT_EQ(p.metodo, "GET");
    EXPECT_EQ(p.caminho, "/zu/conta/social");
    EXPECT_EQ(p.corpo, "") << "a GET carries no body";
    EXPECT_EQ(p.cabecalho("X-Zerezi-Client").value_or(""), "varnoque-zu");
    EXPECT_EQ(p.cabecalho("Authorization").value_or(""), "Bearer chave-1");
  }
  servico.esquecerPedidos();
  base::rodar(LoginSocial::entrar(servico.endereco(), {"s", "k"}));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_FALSE(servico.pedidos()[0].cabecalho("Authorization")) << "sign-in sends no key";
}

TEST_F(LoginSocialTeste, ServiceFailuresCarryTheirTypeMessageAndDetails) {
  struct Caso {
    fakes::RespostaDoServico resposta;
    std::string codigo, mensagem, email;
    std::vector<std::string> metodos;
  };
  const std::vector<Caso> casos = {
      {{500, "<html>oops</html>"}, "", humanError(500, "<html>oops</html>"), "", {}},
      {{400, R"({"error": "texto solto"})"}, "", humanError(400, R"({"error": "texto solto"})"), "", {}},
      {fakes::LoginSocialFalso::erro(
           409, {{"type", "link_required"}, {"message", "Já existe."}, {"email", "p***@x.com"},
                 {"metodos", {"senha", "codigo"}}}),
       "link_required", "Já existe.", "p***@x.com", {"senha", "codigo"}},
      {fakes::LoginSocialFalso::erro(404, {{"type", "account_not_found"}, {"email", "n@x.com"}}), "account_not_found",
       humanError(404, R"({"error":{"email":"n@x.com","type":"account_not_found"}})"), "n@x.com", {}},
  };
  for (const auto& c : casos) {
    falso.aoEntrar = [&](const json&) { return c.resposta; };
    auto e = falha(LoginSocial::entrar(servico.endereco(), {"s", "k"}));
    ASSERT_TRUE(e) << c.resposta.corpo;
    EXPECT_EQ(e->codigo(), c.codigo) << c.resposta.corpo;
    EXPECT_EQ(e->mensagem(), c.mensagem) << c.resposta.corpo;
    EXPECT_EQ(std::string(e->what()), c.mensagem);
    EXPECT_EQ(e->emailMascarado(), c.email);
    EXPECT_EQ(e->metodos(), c.metodos);
  }
}

TEST_F(LoginSocialTeste, SignInSendsOnlyTheGivenProofAndAMailedCodeIsNoSession) {
  auto sessao = base::rodar(LoginSocial::entrar(servico.endereco(), {"s", "k"}));
  ASSERT_TRUE(sessao);
  EXPECT_EQ(sessao->apiKey, "chave-social");

  OpcoesDaEntradaSocial o;
  o.criar = true;
  o.aceitou = true;
  o.senha = "segredo";
  base::rodar(LoginSocial::entrar(servico.endereco(), {"s", "k"}, o));

  falso.aoEntrar = [](const json&) { return fakes::RespostaDoServico{200, R"({"codigo_enviado": true})"}; };
  OpcoesDaEntradaSocial enviar;
  enviar.enviarCodigo = true;
  EXPECT_FALSE(base::rodar(LoginSocial::entrar(servico.endereco(), {"s", "k"}, enviar)));

  const auto corpos = falso.corposEm("/zu/auth/social");
  ASSERT_EQ(corpos.size(), 3u);
  EXPECT_EQ(corpos[0], (json{{"state", "s"}, {"poll_key", "k"}, {"mode", "signin"}, {"accepted", false}}));
  EXPECT_EQ(corpos[1], (json{{"state", "s"}, {"poll_key", "k"}, {"mode", "signup"}, {"accepted", true},
                             {"senha", "segredo"}}));
  EXPECT_EQ(corpos[2], (json{{"state", "s"}, {"poll_key", "k"}, {"mode", "signin"}, {"accepted", false},
                             {"enviar_codigo", true}}));
}

TEST_F(LoginSocialTeste, BrowserFlowOpensTheAddressAndPollsThroughFailedPollsUntilDone) {
  falso.estados = {{200, R"({"status": "pending"})"}, {500, "falhou"}, {200, R"({"status": "consumed"})"}};
  auto c = base::rodar(LoginSocial::credencial(servico.endereco(), "google", abridor(), "link"));
  EXPECT_EQ(c.state, "estado-1");
  EXPECT_EQ(c.pollKey, "chave-de-consulta-1");
  EXPECT_EQ(abertas, std::vector<std::string>{"https://contas.exemplo/autorizar?s=estado-1"});
  EXPECT_EQ(falso.corposEm("/zu/social/iniciar"),
            std::vector<json>{(json{{"app", "zerezi"}, {"provider", "google"}, {"purpose", "link"}})});
  const auto polls = falso.corposEm("/zu/social/estado");
  ASSERT_EQ(polls.size(), 3u);
  EXPECT_EQ(polls[0], (json{{"state", "estado-1"}, {"poll_key", "chave-de-consulta-1"}}));
}

TEST_F(LoginSocialTeste, BrowserFlowFailures) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    bool abre;
    std::string codigo, mensagem;
  };
  const std::vector<Caso> casos = {
      {"start without poll key", [&] { falso.inicio.erase("poll_key"); }, true, "start",
       "Não consegui abrir o Facebook agora."},
      {"start without address", [&] { falso.inicio["url"] = ""; }, true, "start",
       "Não consegui abrir o Facebook agora."},
      {"browser did not open", [] {}, false, "navegador", "Não consegui abrir o navegador."},
      {"expired at the service", [&] { falso.estados = {{200, R"({"status": "expired"})"}}; }, true, "expired",
       "A autorização expirou. Tente novamente."},
      {"provider error", [&] { falso.estados = {{200, R"({"status": "error", "message": "Negado."})"}}; }, true,
       "provider_error", "Negado."},
      {"provider error without message", [&] { falso.estados = {{200, R"({"status": "error"})"}}; }, true,
       "provider_error", "Não foi possível entrar."},
      {"never done", [&] {
         LoginSocial::ritmo().prazo = 150ms;
         falso.estados = std::deque<fakes::RespostaDoServico>(1000, {200, R"({"status": "pending"})"});
       },
       true, "expired", "A autorização expirou. Tente novamente."},
  };
  for (const auto& c : casos) {
    const auto inicio = falso.inicio;
    c.preparar();
    servico.esquecerPedidos();
    abertas.clear();
    auto e = falha(LoginSocial::credencial(servico.endereco(), "facebook", abridor(c.abre)));
    ASSERT_TRUE(e) << c.nome;
    EXPECT_EQ(e->codigo(), c.codigo) << c.nome;
    EXPECT_EQ(e->mensagem(), c.mensagem) << c.nome;
    if (c.codigo == "start") {
      EXPECT_TRUE(abertas.empty()) << c.nome;
    }
    if (c.codigo == "expired" && falso.estados.empty()) {
      EXPECT_EQ(falso.pedidosEm("/zu/social/estado"), 1) << "ends at once: " << c.nome;
    }
    falso.inicio = inicio;
    falso.estados.clear();
    LoginSocial::ritmo().prazo = 5s;
  }
}

TEST_F(LoginSocialTeste, AppleFailsAtOnceWithoutARequest) {
  auto e = falha(LoginSocial::credencial(servico.endereco(), "apple", abridor()));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->codigo(), "apple_unavailable");
  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_TRUE(abertas.empty());
}

TEST_F(LoginSocialTeste, AnAnswerLaterThanTheLimitIsATimeOut) {
  LoginSocial::ritmo().limite = 200ms;
  servico.responder("POST", "/zu/conta/social/desvincular", fakes::RespostaDoServico{200, "{}", {}, 2s});
  auto e = falha(LoginSocial::desvincular(servico.endereco(), "chave-1", "google"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->codigo(), "timeout");
  EXPECT_EQ(e->mensagem(), "O servidor demorou demais para responder. Tente novamente.");
}

TEST_F(LoginSocialTeste, LinkAndUnlinkSendTheCredentialAndTheProvider) {
  base::rodar(LoginSocial::credencial(servico.endereco(), "google", abridor(), "link"));
  json depois = base::rodar(LoginSocial::vincular(servico.endereco(), "chave-1", {"estado-1", "chave-de-consulta-1"}));
  EXPECT_TRUE(depois["google"]["conectado"].get<bool>());
  depois = base::rodar(LoginSocial::desvincular(servico.endereco(), "chave-1", "google"));
  EXPECT_FALSE(depois["google"]["conectado"].get<bool>());
  EXPECT_EQ(falso.corposEm("/zu/conta/social/vincular"),
            std::vector<json>{(json{{"state", "estado-1"}, {"poll_key", "chave-de-consulta-1"}})});
  EXPECT_EQ(falso.corposEm("/zu/conta/social/desvincular"), std::vector<json>{(json{{"provider", "google"}})});
}

} // namespace
