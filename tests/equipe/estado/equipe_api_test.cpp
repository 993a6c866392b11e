// The team service client on loopback: the addresses it builds, how answers
// and refusals come back, the key it reads once per account, and the answers
// it drops when the account changes under a request.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/estado/apoio_equipe.hpp"
#include "textos/idioma.hpp"

namespace teste_equipe_api {

using nlohmann::json;
using teste_equipe::kAcesso;
using zerezi::ContaMudou;
using zerezi::EquipeApi;
using zerezi::ErroDeEstadoDaEquipe;
using zerezi::LlmException;

class ApiDaEquipe : public teste_equipe::BaseDaEquipe {
protected:
  // Runs one request in the background, keeping how it ended.
  struct EmVoo {
    std::optional<json> resposta;
    std::exception_ptr falha;
    bool fim = false;
  };
  void pedirAoFundo(EmVoo& voo, std::string caminho) {
    auto trabalho = [](EmVoo& v, std::string c) -> base::Tarefa<void> {
      try {
        auto pedido = EquipeApi::pedir("GET", std::move(c));
        v.resposta = co_await std::move(pedido);
      } catch (...) {
        v.falha = std::current_exception();
      }
      v.fim = true;
    };
    escopo.disparar(trabalho(voo, std::move(caminho)), "pedido da equipe");
  }
  base::EscopoDeTarefas escopo;
};

TEST_F(ApiDaEquipe, OPedidoVaiAoServicoDaEquipeComAChaveDaConta) {
  endereco = " " + servico.endereco() + "//";
  servico.responder("POST", "/zu/equipe/e1/salas", fakes::RespostaDoServico{200, R"({"id":"s1"})"});
  auto pedido = EquipeApi::pedir("POST", "/e1/salas", json{{"tipo", "canal"}}, zerezi::Consulta{{"q", "a b&c"}});
  EXPECT_EQ(base::rodar(std::move(pedido)), json({{"id", "s1"}}));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& p = servico.pedidos()[0];
  EXPECT_EQ(p.caminho, "/zu/equipe/e1/salas");
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-1");
  EXPECT_EQ(json::parse(p.corpo), json({{"tipo", "canal"}}));
  EXPECT_EQ(fakes::camposDaConsulta(p.consulta).at("q"), "a b&c");
  EXPECT_EQ(provedoresLidos, std::vector<std::string>{"conta-zerezi"});

  // Without a body nothing is sent.
  servico.responder("GET", kAcesso, fakes::RespostaDoServico{200, "{}"});
  auto semCorpo = EquipeApi::pedir("GET", "/acesso");
  base::rodar(std::move(semCorpo));
  EXPECT_EQ(servico.pedidos().back().caminho, kAcesso);
  EXPECT_TRUE(servico.pedidos().back().corpo.empty());
}

TEST_F(ApiDaEquipe, EnderecoDoAnexo) {
  struct Caso {
    std::string base, sala, anexo, esperado;
  };
  const std::vector<Caso> casos = {
      {"https://zu.example/", "s1", "a1", "https://zu.example/zu/equipe/sala/s1/anexo?id=a1"},
      {"  https://zu.example//  ", "s1", "a1", "https://zu.example/zu/equipe/sala/s1/anexo?id=a1"},
      // Ids that could climb or start another parameter stay inside their place.
      {"https://zu.example", "../x", "a&b=c d", "https://zu.example/zu/equipe/sala/..%2Fx/anexo?id=a%26b%3Dc%20d"},
  };
  for (const auto& c : casos) EXPECT_EQ(EquipeApi::enderecoDoAnexo(c.base, c.sala, c.anexo), c.esperado) << c.base;
}

TEST_F(ApiDaEquipe, RespostasQueNaoSaoObjetoViramObjeto) {
  struct Caso {
    std::string corpo;
    json esperado;
  };
  const std::vector<Caso> casos = {
      {"", json::object()},
      {"[1,{\"a\":2}]", json{{"data", json::array({1, json{{"a", 2}}})}}},
      {"7", json{{"data", 7}}},
      {"{\"a\":[]}", json{{"a", json::array()}}},
  };
  for (const auto& c : casos) {
    servico.responder("GET", "/zu/equipe/qualquer", fakes::RespostaDoServico{200, c.corpo});
    auto pedido = EquipeApi::pedir("GET", "/qualquer");
    EXPECT_EQ(base::rodar(std::move(pedido)), c.esperado) << c.corpo;
  }
}

TEST_F(ApiDaEquipe, RecusasDoServicoChegamComStatusTipoEMensagem) {
  servico.responder(
      "DELETE", "/zu/equipe/e1/membros/u9",
      fakes::RespostaDoServico{403, R"({"error":{"type":"sem_permissao","message":"  Só o dono pode fazer isso. "}})"});
  auto proibido = EquipeApi::pedir("DELETE", "/e1/membros/u9");
  auto falha = falhaDe(std::move(proibido));
  ASSERT_TRUE(falha);
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.tipo(), "sem_permissao");
    ASSERT_TRUE(e.detalhes());
    EXPECT_EQ((*e.detalhes())["type"], "sem_permissao");
  }
  EXPECT_EQ(zerezi::textoDoErroDaEquipe(falha), "Só o dono pode fazer isso.");

  // A conflict without a body says the thing changed elsewhere, in the
  // interface's language.
  servico.responder("PATCH", "/zu/equipe/e1", fakes::RespostaDoServico{409, ""});
  const std::vector<std::pair<std::string, std::string>> porIdioma = {
      {"pt", "Isso mudou em outro aparelho agora há pouco. Tente de novo."},
      {"en", "This was just changed on another device. Try again."}};
  for (const auto& [idioma, texto] : porIdioma) {
    zerezi::Idioma::aplicar(idioma);
    auto conflito = EquipeApi::pedir("PATCH", "/e1", json{{"nome", "x"}});
    auto f = falhaDe(std::move(conflito));
    ASSERT_TRUE(f);
    try {
      std::rethrow_exception(f);
    } catch (const LlmException& e) {
      EXPECT_EQ(e.status(), 409);
      EXPECT_EQ(e.error(), texto) << idioma;
    }
    EXPECT_EQ(zerezi::textoDoErroDaEquipe(f), texto);
  }
  zerezi::Idioma::aplicar("pt");

  // A success whose body is no JSON is no answer at all.
  servico.responder("GET", "/zu/equipe/quebrada", fakes::RespostaDoServico{200, "<html>"});
  auto quebrada = EquipeApi::pedir("GET", "/quebrada");
  auto f = falhaDe(std::move(quebrada));
  ASSERT_TRUE(f);
  EXPECT_THROW(std::rethrow_exception(f), json::parse_error);
  EXPECT_EQ(zerezi::textoDoErroDaEquipe(f), "Não consegui falar com o servidor agora. Tente de novo.");
}

TEST_F(ApiDaEquipe, SemContaOuSemChaveNadaSai) {
  struct Caso {
    const char* nome;
    std::string conta;
    std::string provedor;
    std::string chave;
  };
  const std::vector<Caso> casos = {
      {"sem conta", "", "conta-zerezi", "chave-1"},
      {"sem provedor da conta", "u1", "", "chave-1"},
      {"chave vazia", "u1", "conta-zerezi", ""},
  };
  for (const auto& c : casos) {
    conta = c.conta;
    provedor = c.provedor;
    chaves["u1"] = c.chave;
    auto credencial = EquipeApi::credencial();
    EXPECT_FALSE(base::rodar(std::move(credencial))) << c.nome;
    auto pedido = EquipeApi::pedir("GET", "/acesso");
    auto falha = falhaDe(std::move(pedido));
    ASSERT_TRUE(falha) << c.nome;
    EXPECT_THROW(std::rethrow_exception(falha), ErroDeEstadoDaEquipe) << c.nome;
    EXPECT_EQ(zerezi::textoDoErroDaEquipe(falha), "Entre na sua conta Zerezi para usar a Equipe.") << c.nome;
  }
  EXPECT_TRUE(servico.pedidos().empty());
  // Without an account or its provider the key is never asked for; an empty
  // one is not kept, so each try asks again.
  EXPECT_EQ(leiturasDaChave, 2);
}

TEST_F(ApiDaEquipe, AChaveELidaUmaVezPorConta) {
  servico.responder("GET", kAcesso, fakes::RespostaDoServico{200, "{}"});
  EXPECT_FALSE(EquipeApi::credencialEmCache());
  for (int i = 0; i < 3; ++i) {
    auto pedido = EquipeApi::pedir("GET", "/acesso");
    base::rodar(std::move(pedido));
  }
  EXPECT_EQ(leiturasDaChave, 1);
  auto emCache = EquipeApi::credencialEmCache();
  ASSERT_TRUE(emCache);
  EXPECT_EQ(emCache->baseUrl, endereco);
  EXPECT_EQ(emCache->chave, "chave-1");

  // Another account's key is its own, read again, and the first one's
  // cached key is not handed out for it.
  conta = "u2";
  EXPECT_FALSE(EquipeApi::credencialEmCache());
  auto doOutro = EquipeApi::pedir("GET", "/acesso");
  base::rodar(std::move(doOutro));
  EXPECT_EQ(leiturasDaChave, 2);
  EXPECT_EQ(servico.pedidos().back().cabecalho("Authorization"), "Bearer chave-2");

  // Forgotten: nothing cached until the next request succeeds.
  EquipeApi::esquecer();
  EXPECT_FALSE(EquipeApi::credencialEmCache());
  auto depois = EquipeApi::pedir("GET", "/acesso");
  base::rodar(std::move(depois));
  EXPECT_EQ(leiturasDaChave, 3);
  EXPECT_TRUE(EquipeApi::credencialEmCache());
}

TEST_F(ApiDaEquipe, SairDaContaDuranteOPedidoTerminaEmErro) {
  servico.responder("GET", kAcesso, fakes::RespostaDoServico{200, R"({"visivel":true})"});
  servico.reterRespostas("GET", kAcesso);
  EmVoo voo;
  pedirAoFundo(voo, "/acesso");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  // What the team state does on a sign-out: the request's connection is
  // closed under it, without waiting for the service.
  conta.clear();
  EquipeApi::esquecer();
  ASSERT_TRUE(teste::esperarAte([&] { return voo.fim; }));
  servico.soltarRespostas();
  EXPECT_FALSE(voo.resposta);
  ASSERT_TRUE(voo.falha);
  EXPECT_FALSE(zerezi::textoDoErroDaEquipe(voo.falha).empty());
}

TEST_F(ApiDaEquipe, OutraContaDuranteOPedidoDescartaAResposta) {
  servico.responder("GET", kAcesso, fakes::RespostaDoServico{200, R"({"visivel":true})"});
  servico.reterRespostas("GET", kAcesso);
  EmVoo voo;
  pedirAoFundo(voo, "/acesso");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  conta = "u2";
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return voo.fim; }));
  EXPECT_FALSE(voo.resposta);
  ASSERT_TRUE(voo.falha);
  EXPECT_THROW(std::rethrow_exception(voo.falha), ContaMudou);
  EXPECT_EQ(zerezi::textoDoErroDaEquipe(voo.falha), "A conta mudou. Abra a conversa novamente.");
}

TEST_F(ApiDaEquipe, AChaveLidaDuranteUmaTrocaDeContaNaoFicaGuardada) {
  // The key arrives after the account changed: it belongs to nobody.
  EquipeApi::usarChave([this](std::string) -> base::Tarefa<std::string> {
    ++leiturasDaChave;
    conta = "u2";
    co_return "chave-1";
  });
  auto credencial = EquipeApi::credencial();
  EXPECT_FALSE(base::rodar(std::move(credencial)));
  EXPECT_FALSE(EquipeApi::credencialEmCache());
  conta = "u1";
  auto pedido = EquipeApi::pedir("GET", "/acesso");
  auto falha = falhaDe(std::move(pedido));
  ASSERT_TRUE(falha);
  EXPECT_THROW(std::rethrow_exception(falha), ContaMudou);
  EXPECT_TRUE(servico.pedidos().empty());
}

// A picture's address gets the key only while it stays on the service's
// own scheme, host and port, whatever the path glued to the base spells.
TEST_F(ApiDaEquipe, EnderecoDaFotoSoNaOrigemDoServico) {
  struct Caso {
    std::string base, foto;
    std::optional<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {"https://zu.example", "/fotos/a.png", "https://zu.example/fotos/a.png"},
      {"https://zu.example//", "/fotos/a.png?v=2", "https://zu.example/fotos/a.png?v=2"},
      {"https://zu.example/api", "/fotos/a.png", "https://zu.example/api/fotos/a.png"},
      {"https://ZU.Example:443", "/x.png", "https://ZU.Example:443/x.png"},
      {"http://127.0.0.1:8080", "//evil/x", "http://127.0.0.1:8080//evil/x"},
      // A name with an encoded "/" or "?" names that picture, not another.
      {"https://zu.example", "/fotos/a%2Fb%3F.png", "https://zu.example/fotos/a%2Fb%3F.png"},
      {"https://zu.example", "@other.host/x.png", std::nullopt},
      {"https://zu.example", ":9999/x", std::nullopt},
      {"http://127.0.0.1:8080", ":9999/x", std::nullopt},
      {"https://zu.example", "http://evil/x", std::nullopt},
      {"https://zu.example", ".evil.com/x", std::nullopt},
      {"https://zu.example", "\\evil/x", std::nullopt},
      {"https://zu.example", "", std::nullopt},
      {"", "/fotos/a.png", std::nullopt},
      {"file:///tmp", "/a.png", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(EquipeApi::enderecoDaFoto(c.base, c.foto), c.esperado) << c.base << c.foto;
}

} // namespace teste_equipe_api
