#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using fakes::ServicoDeConta;
using nlohmann::json;

class ContaTest : public ::testing::Test {
protected:
  void SetUp() override {
    servico.responderOutros([](const PedidoAoServico&) { return RespostaDoServico{200, R"({"ok":true})"}; });
  }
  const PedidoAoServico& unico() {
    EXPECT_EQ(servico.pedidos().size(), 1u);
    return servico.pedidos().back();
  }
  ServicoDeConta servico;
  ZiVidu conta{servico.endereco(), "chave-9"};
};

TEST_F(ContaTest, EndpointsSendTheirMethodPathAndBodyInWritingOrder) {
  struct Caso {
    std::function<void(const ZiVidu&)> chamar;
    const char* metodo;
    const char* caminho;
    const char* corpo; // exact text; "" for no body
  } casos[] = {
      {[](const ZiVidu& z) { base::rodar(z.atualizarPerfil()); }, "POST", "/zu/me", "{}"},
      {[](const ZiVidu& z) { base::rodar(z.atualizarPerfil("Ana", "data:image/png;base64,AA")); }, "POST",
       "/zu/me", R"({"nome":"Ana","foto":"data:image/png;base64,AA"})"},
      {[](const ZiVidu& z) { base::rodar(z.atualizarPerfil("", "f")); }, "POST", "/zu/me", R"({"foto":"f"})"},
      {[](const ZiVidu& z) { base::rodar(z.excluirConta("")); }, "POST", "/zu/conta/excluir", R"({"confirmar":true})"},
      {[](const ZiVidu& z) { base::rodar(z.excluirConta("s3")); }, "POST", "/zu/conta/excluir",
       R"({"confirmar":true,"senha":"s3"})"},
      {[](const ZiVidu& z) { base::rodar(z.atividade()); }, "GET", "/zu/atividade", ""},
      {[](const ZiVidu& z) { base::rodar(z.recuperacao()); }, "GET", "/zu/recuperacao", ""},
      {[](const ZiVidu& z) { base::rodar(z.definirRecuperacao("b@x.io")); }, "POST", "/zu/recuperacao",
       R"({"email":"b@x.io"})"},
      {[](const ZiVidu& z) { base::rodar(z.confirmarRecuperacao("123456")); }, "POST", "/zu/recuperacao",
       R"({"codigo":"123456"})"},
      {[](const ZiVidu& z) { base::rodar(z.removerRecuperacao()); }, "DELETE", "/zu/recuperacao", ""},
      {[](const ZiVidu& z) { base::rodar(z.registrarSessao("ap-1", json::object(), "Meu PC", "2.0")); }, "POST",
       "/zu/sessoes", R"({"aparelho_id":"ap-1","nome":"Meu PC","plataforma":"linux","versao":"2.0"})"},
      {[](const ZiVidu& z) { base::rodar(z.registrarSessao("ap-1", json{{"pt", 3}}, "PC", "2.0")); }, "POST",
       "/zu/sessoes", R"({"aparelho_id":"ap-1","nome":"PC","plataforma":"linux","versao":"2.0","linguagens":{"pt":3}})"},
      {[](const ZiVidu& z) { base::rodar(z.creditos()); }, "GET", "/zu/creditos", ""},
      {[](const ZiVidu& z) { base::rodar(z.pagamentos()); }, "GET", "/zu/payments", ""},
      {[](const ZiVidu& z) { base::rodar(z.storage()); }, "GET", "/zu/storage", ""},
      {[](const ZiVidu& z) { base::rodar(z.registrarUsoIaLocal(120, 45)); }, "POST", "/zu/uso-modo",
       R"({"modo":"ia_local","entrada":120,"saida":45,"chamadas":1,"plataforma":"linux"})"},
      {[](const ZiVidu& z) { base::rodar(z.registrarUsoDeRecurso("voz")); }, "POST", "/zu/uso", R"({"recurso":"voz"})"},
      {[](const ZiVidu& z) { base::rodar(z.inbox()); }, "GET", "/zu/inbox", ""},
      {[](const ZiVidu& z) { base::rodar(z.marcarTodasLidas()); }, "POST", "/zu/inbox/lidas", ""},
  };
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    c.chamar(conta);
    const auto& p = unico();
    EXPECT_EQ(p.metodo, c.metodo) << c.caminho;
    EXPECT_EQ(p.caminho, c.caminho);
    EXPECT_EQ(p.corpo, c.corpo) << c.caminho;
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-9") << c.caminho;
  }
}

TEST_F(ContaTest, IdsFromTheServiceStayOneEncodedSegment) {
  const std::string id = "a/b c?d#e";
  struct Caso {
    std::function<void(const ZiVidu&)> chamar;
    const char* metodo;
    std::string caminho;
  } casos[] = {
      {[&](const ZiVidu& z) { base::rodar(z.esquecerSessao(id)); }, "DELETE", "/zu/sessoes/" + id},
      {[&](const ZiVidu& z) { base::rodar(z.marcarLida(id)); }, "POST", "/zu/inbox/" + id},
      {[&](const ZiVidu& z) { base::rodar(z.comprovante(id)); }, "GET", "/zu/payments/" + id + "/comprovante"},
      {[&](const ZiVidu& z) { base::rodar(z.usarRedefinicaoUso(id)); }, "POST", "/zu/usage/resets/" + id + "/redeem"},
  };
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    c.chamar(conta);
    const auto& p = unico();
    EXPECT_EQ(p.metodo, c.metodo);
    // Decoded once by the server: an unencoded "?" or "#" would have cut it short.
    EXPECT_EQ(p.caminho, c.caminho);
    EXPECT_EQ(p.consulta, "") << c.caminho;
  }
  // A climbing id stays inside its segment: the server sees "..", never a folded path.
  servico.esquecerPedidos();
  EXPECT_THROW(base::rodar(conta.esquecerSessao("../../admin")), LlmException);
  EXPECT_EQ(unico().caminho, "/zu/sessoes/../../admin");
}

TEST_F(ContaTest, SessionsSendTheDeviceHeaderOnlyWithAnId) {
  base::rodar(conta.sessoes("ap-7"));
  EXPECT_EQ(unico().cabecalho("x-zerezi-aparelho"), "ap-7");
  servico.esquecerPedidos();
  base::rodar(conta.sessoes(""));
  EXPECT_FALSE(unico().cabecalho("x-zerezi-aparelho"));
  EXPECT_EQ(unico().caminho, "/zu/sessoes");
}

TEST_F(ContaTest, UsageAsksForBothDatesElseDaysElseNothing) {
  struct Caso {
    std::optional<int> dias;
    std::optional<std::string> de, ate;
    const char* consulta;
  } casos[] = {
      {7, "2026-01-01", std::nullopt, "dias=7"},
      {7, std::nullopt, "2026-01-31", "dias=7"},
      {30, "2026-01-01", "2026-01-31", "ate=2026-01-31&de=2026-01-01"},
      {std::nullopt, "2026-01-01", "2026-01-31", "ate=2026-01-31&de=2026-01-01"},
      {std::nullopt, "2026-01-01", std::nullopt, ""},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    base::rodar(conta.uso(c.dias, c.de, c.ate));
    EXPECT_EQ(unico().caminho, "/zu/usage");
    EXPECT_EQ(unico().consulta, c.consulta);
  }
}

TEST_F(ContaTest, ResourceUsageNeverFailsButLocalModelUsageDoes) {
  servico.responder("POST", "/zu/uso", RespostaDoServico{500, R"({"error":{"message":"quebrou"}})"});
  EXPECT_NO_THROW(base::rodar(conta.registrarUsoDeRecurso("voz")));
  servico.responder("POST", "/zu/uso-modo", RespostaDoServico{500, R"({"error":{"message":"quebrou"}})"});
  try {
    base::rodar(conta.registrarUsoIaLocal(1, 2));
    ADD_FAILURE() << "no failure";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), 500);
  }

  // Nothing listens on a port that was just released.
  std::string fechado;
  {
    ServicoDeConta breve;
    fechado = breve.endereco();
  }
  EXPECT_NO_THROW(base::rodar(ZiVidu(fechado, "k").registrarUsoDeRecurso("voz")));
  EXPECT_THROW(base::rodar(ZiVidu(fechado, "k").registrarUsoIaLocal(1, 2)), LlmException);
}

TEST_F(ContaTest, PasswordResetGoesToTheHostRootAndReportsARefusal) {
  servico.responder("POST", "/v1/zu/senha/esqueci", RespostaDoServico{200, "{}"});
  base::rodar(ZiVidu::esqueciSenha("  " + servico.endereco() + "/base/  ", "ana@x.io"));
  const auto& p = unico();
  EXPECT_EQ(p.caminho, "/v1/zu/senha/esqueci");
  EXPECT_EQ(json::parse(p.corpo), json({{"email", "ana@x.io"}}));
  EXPECT_EQ(p.cabecalho("Content-Type"), "application/json");
  EXPECT_FALSE(p.cabecalho("Authorization"));

  // The person must not be told an e-mail went out when the service said no.
  for (unsigned status : {400u, 404u, 429u, 500u}) {
    servico.responder("POST", "/v1/zu/senha/esqueci",
                      RespostaDoServico{status, R"({"error":{"message":"E-mail desconhecido"}})"});
    try {
      base::rodar(ZiVidu::esqueciSenha(servico.endereco(), "ana@x.io"));
      ADD_FAILURE() << "reported as sent: " << status;
    } catch (const LlmException& e) {
      EXPECT_EQ(e.status(), static_cast<int>(status));
      EXPECT_FALSE(e.error().empty());
    }
  }
}

TEST_F(ContaTest, SignInPostsTheFormWithoutKeyAndReadsTheSession) {
  servico.responder("POST", "/zu/auth/signin",
                    RespostaDoServico{200, R"({"api_key":"zk-1","user":{"email":"ana@x.io","name":"Ana"}})"});
  const json form = {{"email", "ana@x.io"}, {"password", "segredo"}};
  ZuSessao s = base::rodar(ZiVidu::conta(" " + servico.endereco() + "// ", form, "signin"));
  EXPECT_EQ(s.apiKey, "zk-1");
  EXPECT_EQ(s.email, "ana@x.io");
  const auto& p = unico();
  EXPECT_EQ(json::parse(p.corpo), form);
  EXPECT_FALSE(p.cabecalho("Authorization"));
  EXPECT_EQ(p.cabecalho("Content-Type"), "application/json");
  EXPECT_EQ(p.cabecalho("Accept"), "application/json");
  EXPECT_EQ(p.cabecalho("User-Agent"), "ChatZereziIA/1.1.0");
  EXPECT_EQ(p.cabecalho("X-Zerezi-Client"), "varnoque-zu");

  servico.esquecerPedidos();
  servico.responder("POST", "/zu/auth/dispositivo", RespostaDoServico{200, R"({"api_key":"zk-convidado"})"});
  s = base::rodar(ZiVidu::dispositivo(servico.endereco(), "ap-9"));
  EXPECT_EQ(s.apiKey, "zk-convidado");
  EXPECT_EQ(s.email, "");
  EXPECT_EQ(unico().corpo, R"({"device_id":"ap-9"})");
}

TEST_F(ContaTest, SignInRefusalsAndOddRepliesFail) {
  // A readable message of the service wins; a conflict is no special case here.
  for (unsigned status : {401u, 409u, 500u}) {
    servico.responder("POST", "/zu/auth/signin",
                      RespostaDoServico{status, R"({"error":{"message":"Senha incorreta"}})"});
    try {
      base::rodar(ZiVidu::conta(servico.endereco(), json{{"email", "a"}}, "signin"));
      ADD_FAILURE() << status;
    } catch (const LlmException& e) {
      EXPECT_EQ(e.status(), static_cast<int>(status));
      EXPECT_EQ(e.error(), humanError(static_cast<int>(status), R"({"error":{"message":"Senha incorreta"}})"));
    }
  }
  servico.responder("POST", "/zu/auth/signin", RespostaDoServico{200, "[1]"});
  EXPECT_THROW(base::rodar(ZiVidu::conta(servico.endereco(), json::object(), "signin")), std::runtime_error);
  servico.responder("POST", "/zu/auth/signin", RespostaDoServico{200, R"({"user":"ana"})"});
  EXPECT_THROW(base::rodar(ZiVidu::conta(servico.endereco(), json::object(), "signin")), std::runtime_error);
}

} // namespace
} // namespace zerezi
