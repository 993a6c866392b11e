// The rendezvous client against the fake account service's pairing boxes:
// the requests it sends (never with an account key), the service's
// refusals as RendezvousErro, and a whole pass by typed code.
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/pareamento/pareamento.hpp"
#include "core/pareamento/rendezvous.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/pareamento_na_conta.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

struct RendezvousTeste : ::testing::Test {
  template <typename T>
  std::optional<RendezvousErro> falha(base::Tarefa<T> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (const RendezvousErro& e) {
      return e;
    }
    return std::nullopt;
  }

  fakes::ServicoDeConta servico;
  fakes::PareamentoNaConta caixas{servico};
};

} // namespace

TEST_F(RendezvousTeste, PublishesFetchesAndDeletesABoxWithoutAnyKey) {
  Rendezvous r(caixas.base());
  const auto expira = base::rodar(r.publicar("pacote-selado", "caixa-0123456789"));
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(expira.time_since_epoch()).count(),
            caixas.ultimaExpiracao());
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& post = servico.pedidos()[0];
  EXPECT_EQ(post.metodo, "POST");
  EXPECT_EQ(post.caminho, "/v1/zu/pareamento");
  EXPECT_EQ(post.cabecalho("content-type").value_or(""), "application/json");
  EXPECT_EQ(post.corpo, R"({"id":"caixa-0123456789","token":"pacote-selado"})");

  EXPECT_EQ(base::rodar(r.buscar("caixa-0123456789")), "pacote-selado");
  EXPECT_EQ(servico.pedidos().back().caminho, "/v1/zu/pareamento/caixa-0123456789");
  base::rodar(r.apagar("caixa-0123456789"));
  EXPECT_TRUE(caixas.caixas().empty());
  EXPECT_EQ(servico.pedidos().back().metodo, "DELETE");

  EXPECT_EQ(caixas.comChave(), 0);
  for (const auto& p : servico.pedidos()) EXPECT_FALSE(p.cabecalho("authorization")) << p.caminho;
}

TEST_F(RendezvousTeste, ADeletionLeftRunningOutlivesItsClient) {
  {
    Rendezvous r(caixas.base());
    base::rodar(r.publicar("p", "caixa-a"));
    base::disparar(r.apagar("caixa-a"), "apagar a caixa");
  }
  EXPECT_TRUE(teste::esperarAte([&] { return caixas.caixas().empty(); }));
  EXPECT_EQ(caixas.apagamentos(), 1);
}

TEST_F(RendezvousTeste, AddressesIgnoreBlanksAndTrailingSlashes) {
  for (const std::string& base : {caixas.base(), "  " + caixas.base() + "///  ", caixas.base() + "/"}) {
    Rendezvous r(base);
    EXPECT_EQ(r._url(), caixas.base() + "/zu/pareamento") << base;
    EXPECT_EQ(r._url("AbC-_9"), caixas.base() + "/zu/pareamento/AbC-_9") << base;
  }
  EXPECT_EQ(Rendezvous("https://api.exemplo.com/v1/")._url(), "https://api.exemplo.com/v1/zu/pareamento");

  const char* antes = g_getenv("ZEREZI_SERVICO_DE_PAREAMENTO");
  const std::string salvo = antes ? antes : "";
  g_unsetenv("ZEREZI_SERVICO_DE_PAREAMENTO");
  EXPECT_EQ(Rendezvous::enderecoPadrao().rfind("https://", 0), 0u);
  EXPECT_EQ(Rendezvous::enderecoPadrao().substr(Rendezvous::enderecoPadrao().size() - 3), "/v1");
  g_setenv("ZEREZI_SERVICO_DE_PAREAMENTO", "http://127.0.0.1:1/v1", TRUE);
  EXPECT_EQ(Rendezvous()._url(), "http://127.0.0.1:1/v1/zu/pareamento");
  if (antes) g_setenv("ZEREZI_SERVICO_DE_PAREAMENTO", salvo.c_str(), TRUE);
  else g_unsetenv("ZEREZI_SERVICO_DE_PAREAMENTO");
}

TEST_F(RendezvousTeste, ATakenIdIsRefusedUntilTheServiceFreesIt) {
  Rendezvous r(caixas.base());
  caixas.conflitar(4);
  for (int i = 0; i < 4; ++i) {
    const auto e = falha(r.publicar("p", "id-" + std::to_string(i)));
    ASSERT_TRUE(e) << i;
    EXPECT_EQ(e->status(), 409);
    EXPECT_EQ(e->tipo(), "pairing_id_taken");
    EXPECT_EQ(e->mensagem(), "Este código já está em uso.");
    EXPECT_FALSE(e->naoEncontrado());
  }
  EXPECT_FALSE(falha(r.publicar("p", "id-4")));
  EXPECT_EQ(caixas.caixas().at("id-4"), "p");

  // The same id again, and a 409 with nothing to read.
  const auto repetido = falha(r.publicar("q", "id-4"));
  ASSERT_TRUE(repetido);
  EXPECT_EQ(repetido->tipo(), "pairing_id_taken");
  caixas.conflitar(1, false);
  const auto mudo = falha(r.publicar("q", "id-5"));
  ASSERT_TRUE(mudo);
  EXPECT_EQ(mudo->status(), 409);
  EXPECT_EQ(mudo->tipo(), "");
  EXPECT_EQ(mudo->mensagem(), "O servidor de pareamento não respondeu.");
}

TEST_F(RendezvousTeste, MissingOrEmptyBoxesReadAsTheirOwnErrors) {
  Rendezvous r(caixas.base());
  const auto ausente = falha(r.buscar("nao-existe"));
  ASSERT_TRUE(ausente);
  EXPECT_TRUE(ausente->naoEncontrado());
  EXPECT_EQ(ausente->tipo(), "pairing_not_found");
  EXPECT_EQ(ausente->mensagem(), "Pareamento não encontrado.");

  base::rodar(r.publicar("p", "existe"));
  caixas.naoEncontrar(1);
  const auto vazio404 = falha(r.buscar("existe"));
  ASSERT_TRUE(vazio404);
  EXPECT_TRUE(vazio404->naoEncontrado());
  EXPECT_EQ(vazio404->status(), 404);
  EXPECT_EQ(vazio404->tipo(), "");

  caixas.tokenVazio();
  const auto semToken = falha(r.buscar("existe"));
  ASSERT_TRUE(semToken);
  EXPECT_EQ(semToken->mensagem(), "pacote vazio");
  EXPECT_EQ(semToken->tipo(), "pairing_empty");
  EXPECT_EQ(semToken->status(), 200);
  EXPECT_FALSE(semToken->naoEncontrado());

  // The type alone marks a missing box, whatever the status.
  try {
    Rendezvous::_corpo(400, R"({"error":{"type":"pairing_not_found"}})");
    ADD_FAILURE();
  } catch (const RendezvousErro& e) {
    EXPECT_TRUE(e.naoEncontrado());
    EXPECT_EQ(e.mensagem(), "O servidor de pareamento não respondeu.");
  }
  for (const char* corpo : {R"({"error":{"message":null}})", R"({"error":{"message":"  "}})", R"({"error":"x"})"}) {
    try {
      Rendezvous::_corpo(500, corpo);
      ADD_FAILURE() << corpo;
    } catch (const RendezvousErro& e) {
      EXPECT_EQ(e.mensagem(), "O servidor de pareamento não respondeu.") << corpo;
      EXPECT_EQ(e.status(), 500);
    }
  }
  EXPECT_EQ(Rendezvous::_corpo(204, "não é json"), json::object());
  EXPECT_EQ(Rendezvous::_corpo(200, "[1]"), json::object());
}

TEST_F(RendezvousTeste, AnAnswerThatIsNotJsonHasNoToken) {
  fakes::ServicoDeConta outro;
  outro.responderPorPrefixo("GET", "/v1/zu/pareamento/", [](const fakes::PedidoAoServico&) {
    return fakes::RespostaDoServico{200, "<html>ok</html>"};
  });
  const auto e = falha(Rendezvous(outro.endereco() + "/v1").buscar("x"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->tipo(), "pairing_empty");
}

TEST_F(RendezvousTeste, TransportFailuresPassAsTheyAreAndDeletingNeverFails) {
  Rendezvous fora("http://127.0.0.1:9/v1");
  EXPECT_NO_THROW(base::rodar(fora.apagar("x")));
  try {
    base::rodar(fora.buscar("x"));
    ADD_FAILURE();
  } catch (const PareamentoErro&) {
    ADD_FAILURE() << "a network failure is not the service's refusal";
  } catch (const std::exception&) {
  }

  // A service that does not answer within the limit fails the request.
  const auto salvo = Rendezvous::limite();
  Rendezvous::limite() = 300ms;
  fakes::ServicoDeConta lento;
  lento.responderPorPrefixo("GET", "/v1/zu/pareamento/", [](const fakes::PedidoAoServico&) {
    fakes::RespostaDoServico r{200, R"({"token":"t"})"};
    r.atraso = 3s;
    return r;
  });
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_ANY_THROW(base::rodar(Rendezvous(lento.endereco() + "/v1").buscar("x")));
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2500ms);
  Rendezvous::limite() = salvo;
}

TEST_F(RendezvousTeste, ACodeTypedOnTheOtherDeviceFetchesAndOpensThePacket) {
  ProviderProfile perfil("prov-9");
  perfil.name = "Provedor";
  perfil.baseUrl = "https://api.exemplo.com/v1";
  const std::string codigo = Pareamento::novoCodigo();
  Rendezvous envio(caixas.base());
  const std::string selado =
      base::rodar(Pareamento::cifrar(Pacote::deProvedor(perfil, "sk-do-provedor", "Desktop"), codigo));
  base::rodar(envio.publicar(selado, base::rodar(Pareamento::idDaCaixa(codigo))));

  std::string digitado = Pareamento::formatar(codigo);
  for (char& c : digitado) c = static_cast<char>(g_ascii_tolower(c));
  Rendezvous recebe(caixas.base());
  const std::string id = base::rodar(Pareamento::idDaCaixa(digitado));
  const Pacote p = base::rodar(Pareamento::decifrar(base::rodar(recebe.buscar(id)), digitado));
  base::rodar(recebe.apagar(id));
  EXPECT_EQ(p.provedor.id(), "prov-9");
  EXPECT_EQ(p.chave, "sk-do-provedor");
  EXPECT_TRUE(caixas.caixas().empty());
  // Neither the code nor the key went to the service.
  for (const auto& pedido : servico.pedidos()) {
    EXPECT_EQ(pedido.corpo.find(codigo), std::string::npos);
    EXPECT_EQ(pedido.corpo.find("sk-do-provedor"), std::string::npos);
    EXPECT_EQ(pedido.caminho.find(codigo), std::string::npos);
  }
  EXPECT_EQ(caixas.comChave(), 0);
}
