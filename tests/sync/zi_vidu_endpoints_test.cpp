#include "sync/zi_vidu.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/vigia_de_travamento.hpp"
#include "data/registros/linha.hpp"
#include "rede/llm_exception.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using fakes::ServicoDeConta;
using nlohmann::json;

std::string campo(const std::string& consulta, const char* nome) {
  GHashTable* campos = soup_form_decode(consulta.c_str());
  const char* v = static_cast<const char*>(g_hash_table_lookup(campos, nome));
  std::string r = v ? v : "<ausente>";
  g_hash_table_unref(campos);
  return r;
}

template <typename T>
LlmException falhaDe(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const LlmException& e) {
    return e;
  }
  ADD_FAILURE() << "no LlmException";
  return LlmException("");
}

class EndpointsTest : public ::testing::Test {
protected:
  ServicoDeConta servico;
  ZiVidu conta{servico.endereco(), "chave"};

  const PedidoAoServico& unico() {
    EXPECT_EQ(servico.pedidos().size(), 1u);
    return servico.pedidos().back();
  }
};

TEST_F(EndpointsTest, ListFollowsCursorsUntilTheLastPage) {
  servico.responder("GET", "/zu/conversations", [](const PedidoAoServico& p) {
    const std::string cursor = campo(p.consulta, "cursor");
    if (cursor == "<ausente>")
      return RespostaDoServico{200, R"({"data":[{"id":"a"},{"id":"b"}],"next_cursor":"2 & ?","has_more":true,
                                        "deleted":[{"id":"x","client_id":"l1","deleted_at":9},{"client_id":"sem"}]})"};
    if (cursor == "2 & ?") return RespostaDoServico{200, R"({"data":[{"id":"c"}],"next_cursor":null})"};
    return RespostaDoServico{400, "{}"};
  });

  std::vector<std::string> ids;
  std::vector<std::string> apagadas;
  std::string cursor;
  for (int i = 0; i < 5; ++i) {
    ZuPage p = base::rodar(conta.list(cursor));
    for (const auto& c : p.conversations) ids.push_back(c.id);
    for (const auto& d : p.deleted) apagadas.push_back(d.id);
    if (!p.hasMore) break;
    cursor = p.nextCursor.value_or("");
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(apagadas, (std::vector<std::string>{"x"}));
  ASSERT_EQ(servico.pedidos().size(), 2u);
  EXPECT_EQ(servico.pedidos()[0].consulta, "limit=50");
  EXPECT_EQ(campo(servico.pedidos()[1].consulta, "limit"), "50");

  servico.responder("GET", "/zu/conversations", RespostaDoServico{200, R"({"data":[{"id":"a"},3]})"});
  EXPECT_THROW(base::rodar(conta.list()), ErroDeRegistro);
}

TEST_F(EndpointsTest, RevisionsGoInIfMatchOnlyWhereGiven) {
  servico.responderOutros([](const PedidoAoServico&) { return RespostaDoServico{200, R"({"id":"r","revisao":2})"}; });
  struct Caso {
    const char* nome;
    std::function<void()> chamar;
    std::optional<std::string> ifMatch;
  } casos[] = {
      {"rename sem revisão", [&] { base::rodar(conta.rename("c", "t")); }, std::nullopt},
      {"rename 7", [&] { base::rodar(conta.rename("c", "t", 7)); }, "7"},
      {"patchModel 3", [&] { base::rodar(conta.patchModel("c", "m", 3)); }, "3"},
      {"delete 4", [&] { base::rodar(conta.delete_("c", 4)); }, "4"},
      {"atualizarMemoria 0",
       [&] { base::rodar(conta.atualizarMemoria("m", 0, "x", {.ativa = true, .automatica = false}, "o")); }, "0"},
      {"criarMemoria", [&] { base::rodar(conta.criarMemoria("x", {.ativa = true, .automatica = false}, "o")); },
       std::nullopt},
      {"attachImages", [&] { base::rodar(conta.attachImages("c", {"a"}, {})); }, std::nullopt},
      {"salvarPlano", [&] { base::rodar(conta.salvarPlanoDoTurno("c", "p", "t", "5")); }, std::nullopt},
  };
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    c.chamar();
    EXPECT_EQ(unico().cabecalho("If-Match"), c.ifMatch) << c.nome;
  }
}

TEST_F(EndpointsTest, IdsAndPlanIdsAreOneEncodedSegment) {
  servico.responderOutros([](const PedidoAoServico&) { return RespostaDoServico{200, "{}"}; });
  const std::string id = "../admin?x=1#f";
  const std::string plano = "p/../q?";
  struct Caso {
    std::function<void()> chamar;
    std::string metodo;
    std::string caminho;
  } casos[] = {
      {[&] { base::rodar(conta.get(id)); }, "GET", "/zu/conversations/" + id},
      {[&] { base::rodar(conta.rename(id, "t", 1)); }, "PATCH", "/zu/conversations/" + id},
      {[&] { base::rodar(conta.attachImages(id, {"a"}, {true})); }, "PUT", "/zu/conversations/" + id + "/media"},
      {[&] { base::rodar(conta.lerPlanoDoTurno(id, plano)); }, "GET",
       "/zu/conversations/" + id + "/plano/" + plano},
      {[&] { base::rodar(conta.aprovarPlanoDoTurno(id, plano, "1", "ap")); }, "POST",
       "/zu/conversations/" + id + "/plano/" + plano + "/aprovar"},
      {[&] { base::rodar(conta.responderAviso(id, "t")); }, "POST", "/zu/conversations/" + id + "/aviso-resposta"},
      {[&] { base::rodar(conta.encaminharAviso(id, "t", "c")); }, "POST",
       "/zu/conversations/" + id + "/aviso-encaminhar"},
      {[&] { base::rodar(conta.atualizarMemoria(id, 1, "t", {.ativa = true, .automatica = false}, "o")); }, "PATCH",
       "/zu/memories/" + id},
      {[&] { base::rodar(conta.apagarMemoria(id)); }, "DELETE", "/zu/memories/" + id},
      {[&] { base::rodar(conta.downloadFile(id)); }, "GET", "/zu/library/files/" + id},
  };
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    // The HTTP server refuses a path whose decoded form climbs; what matters
    // is that it arrived whole, encoded, with nothing cut into a query.
    try {
      c.chamar();
    } catch (const LlmException&) {
    }
    const auto& p = unico();
    EXPECT_EQ(p.metodo, c.metodo);
    EXPECT_EQ(p.caminho, c.caminho);
    EXPECT_EQ(p.consulta, "") << c.caminho;
  }

  servico.esquecerPedidos();
  base::rodar(conta.vinculo(id));
  EXPECT_EQ(campo(unico().consulta, "client_id"), id);
  servico.esquecerPedidos();
  base::rodar(conta.list(id));
  EXPECT_EQ(campo(unico().consulta, "cursor"), id);
}

TEST_F(EndpointsTest, BodiesCarryTheirMembers) {
  servico.responderOutros([](const PedidoAoServico&) { return RespostaDoServico{200, "{}"}; });
  struct Caso {
    std::function<void()> chamar;
    std::string metodo;
    std::string caminho;
    std::string corpo; // JSON text, compared member for member in order
  } casos[] = {
      {[&] { base::rodar(conta.attachImages("c", {"a", "b", "d"}, {false, true})); }, "PUT",
       "/zu/conversations/c/media",
       R"({"images":[{"data":"a","sensitive":false},{"data":"b","sensitive":true},{"data":"d","sensitive":false}]})"},
      {[&] { base::rodar(conta.encaminharAviso("c", "t", "k")); }, "POST", "/zu/conversations/c/aviso-encaminhar",
       R"({"classe":"k","texto":"t"})"},
      {[&] { base::rodar(conta.encaminharAviso("c", "t", "k", "m1")); }, "POST",
       "/zu/conversations/c/aviso-encaminhar", R"({"classe":"k","mensagem_id":"m1","texto":"t"})"},
      {[&] { base::rodar(conta.salvarPlanoDoTurno("c", "p", "passos", "3")); }, "PUT",
       "/zu/conversations/c/plano/p", R"({"expected_revision":"3","texto":"passos"})"},
      {[&] { base::rodar(conta.criarMemoria("chá", {.ativa = false, .automatica = true}, "chat")); }, "POST",
       "/zu/memories",
       R"({"ativa":false,"automatica":true,"origem":"chat","texto":"chá"})"},
      {[&] { base::rodar(conta.sincronizarAutomacoes("ap", json::array({1}))); }, "POST", "/zu/automacoes/sync",
       R"({"aparelho_id":"ap","automacoes":[1]})"},
      {[&] { base::rodar(conta.push("DELETE", "aparelhos/1", json{{"a", 1}})); }, "DELETE", "/zu/push/aparelhos/1",
       R"({"a":1})"},
      {[&] {
         ZiVidu::EspacoParaSalvar e;
         e.pastas = {"P"};
         e.pastasEm = {{"P", 5}};
         base::rodar(conta.salvarEspaco(e));
       },
       "PUT", "/zu/espaco",
       R"({"pastas":["P"],"projetos":[],"pastas_em":{"P":5},"pastas_apagadas":{},"projetos_em":{},"projetos_apagados":{}})"},
      {[&] {
         ZiVidu::EspacoParaSalvar e;
         e.ordemPastas = std::vector<std::string>{"B", "A"};
         e.ordemPastasEm = 77;
         e.chats = R"({"c1":"A"})";
         base::rodar(conta.salvarEspaco(e));
       },
       "PUT", "/zu/espaco",
       R"({"pastas":[],"projetos":[],"ordem_pastas":["B","A"],"ordem_pastas_em":77,"pastas_em":{},)"
       R"("pastas_apagadas":{},"projetos_em":{},"projetos_apagados":{},"chats":{"c1":"A"}})"},
  };
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    c.chamar();
    const auto& p = unico();
    EXPECT_EQ(p.metodo, c.metodo);
    EXPECT_EQ(p.caminho, c.caminho);
    EXPECT_EQ(nlohmann::ordered_json::parse(p.corpo).dump(), nlohmann::ordered_json::parse(c.corpo).dump())
        << c.caminho;
  }
}

TEST_F(EndpointsTest, MemoriesDropBlankTextsAndRefusalsReachTheCaller) {
  servico.responder("GET", "/zu/memories",
                    RespostaDoServico{200, R"({"data":[{"id":1,"texto":"  \n "},{"id":2,"texto":"gosta de chá"}]})"});
  auto lista = base::rodar(conta.memorias());
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].id, "2");

  servico.responder("GET", "/zu/memories", RespostaDoServico{200, R"({"data":[]})"});
  EXPECT_TRUE(base::rodar(conta.memorias()).empty());
  // A reply without its list is a failure, not an empty account.
  for (const char* corpo : {"{}", R"({"data":null})", R"({"data":{}})"}) {
    servico.responder("GET", "/zu/memories", RespostaDoServico{200, corpo});
    EXPECT_THROW(base::rodar(conta.memorias()), ErroDeRegistro) << corpo;
  }

  servico.responder("GET", "/zu/memories", RespostaDoServico{401, ""});
  EXPECT_EQ(falhaDe(conta.memorias()).status(), 401);

  servico.esquecerPedidos();
  servico.responder("PATCH", "/zu/memories/m",
                    RespostaDoServico{409, R"({"error":{"message":"Esta memória mudou em outro lugar","type":"conflict","revision":6}})"});
  LlmException e = falhaDe(conta.atualizarMemoria("m", 5, "t", {.ativa = true, .automatica = false}, "o"));
  EXPECT_EQ(e.status(), 409);
  EXPECT_EQ(e.error(), "Esta memória mudou em outro lugar");
  ASSERT_NE(e.detalhes(), nullptr);
  EXPECT_EQ(e.detalhes()->at("revision"), 6);
  // Not retried here: one request, one failure.
  EXPECT_EQ(servico.pedidos().size(), 1u);
}

TEST_F(EndpointsTest, LinkLookupsDifferOnFailures) {
  servico.responder("GET", "/zu/link", RespostaDoServico{500, "{}"});
  EXPECT_EQ(base::rodar(conta.vinculo("l")), std::nullopt);
  EXPECT_EQ(falhaDe(conta.vinculoConfirmado("l")).status(), 500);
  servico.responder("GET", "/zu/link", RespostaDoServico{404, "{}"});
  EXPECT_EQ(base::rodar(conta.vinculoConfirmado("l")), std::nullopt);
  servico.responder("GET", "/zu/link", RespostaDoServico{200, R"({"conversation_id":"s1"})"});
  EXPECT_EQ(base::rodar(conta.vinculoConfirmado("l")), "s1");
}

TEST_F(EndpointsTest, FrameMarksTheStallWatchdog) {
  servico.responder("GET", "/zu/me", RespostaDoServico{200, "{}"});
  VigiaDeTravamento::instance().marcar("laco");
  base::rodar(conta._send("GET", conta._url("/me")));
  EXPECT_EQ(VigiaDeTravamento::instance().passo(), "sync");
}

TEST_F(EndpointsTest, DownloadReturnsRawBytesAndRefusesWithTheStatus) {
  const std::string bytes("\x89PNG\0\x01\xff", 7);
  servico.responder("GET", "/zu/library/files/f1", RespostaDoServico{200, bytes});
  EXPECT_EQ(base::rodar(conta.downloadFile("f1")), bytes);
  EXPECT_EQ(unico().cabecalho("Authorization"), "Bearer chave");

  servico.responder("GET", "/zu/library/files/f2", RespostaDoServico{404, ""});
  LlmException e = falhaDe(conta.downloadFile("f2"));
  EXPECT_EQ(e.status(), 404);
  EXPECT_EQ(e.error(), humanError(404, ""));
}

TEST_F(EndpointsTest, SignInSendsNoKeyAndReadsTheSession) {
  servico.responder("POST", "/base/zu/auth/dispositivo",
                    RespostaDoServico{200, R"({"api_key":"nova","user":{"email":"a@b.c","id":1}})"});
  ZuSessao s = base::rodar(ZiVidu::dispositivo(" " + servico.endereco() + "/base// ", "ap-1"));
  EXPECT_EQ(s.apiKey, "nova");
  EXPECT_EQ(s.email, "a@b.c");
  const auto& p = unico();
  EXPECT_FALSE(p.cabecalho("Authorization"));
  EXPECT_EQ(p.cabecalho("X-Zerezi-Client"), "varnoque-zu");
  EXPECT_EQ(p.cabecalho("User-Agent"), "ChatZereziIA/1.1.0");
  EXPECT_EQ(json::parse(p.corpo), json({{"device_id", "ap-1"}}));

  servico.responder("POST", "/zu/auth/login", RespostaDoServico{409, R"({"error":{"message":"x"}})"});
  LlmException e = falhaDe(ZiVidu::conta(servico.endereco(), json{{"email", "a"}}, "login"));
  EXPECT_EQ(e.status(), 409);
  EXPECT_EQ(e.error(), humanError(409, R"({"error":{"message":"x"}})"));

  servico.responder("POST", "/zu/auth/login", RespostaDoServico{200, "[1]"});
  EXPECT_THROW(base::rodar(ZiVidu::conta(servico.endereco(), json::object(), "login")), LlmException);
}

TEST_F(EndpointsTest, PasswordResetReportsTheServiceFailure) {
  struct Caso {
    unsigned status;
    bool falha;
  } casos[] = {{200, false}, {204, false}, {400, true}, {404, true}, {500, true}};
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    servico.responder("POST", "/v1/zu/senha/esqueci", RespostaDoServico{c.status, "{}"});
    // The base address's own path is not used.
    auto pedido = ZiVidu::esqueciSenha(servico.endereco() + "/base/", "a@b.c");
    if (c.falha) {
      EXPECT_EQ(falhaDe(std::move(pedido)).status(), static_cast<int>(c.status));
    } else {
      EXPECT_NO_THROW(base::rodar(std::move(pedido))) << c.status;
    }
    const auto& p = unico();
    EXPECT_EQ(json::parse(p.corpo), json({{"email", "a@b.c"}}));
    EXPECT_FALSE(p.cabecalho("Authorization"));
  }
}

} // namespace
} // namespace zerezi
