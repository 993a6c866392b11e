// Integration, SSH-cloud, search, feature-API and admin console requests.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
using Campos = std::map<std::string, std::string>;

Campos camposDe(const std::string& consulta) {
  Campos r;
  GHashTable* t = soup_form_decode(consulta.c_str());
  GHashTableIter it;
  gpointer k = nullptr;
  gpointer v = nullptr;
  g_hash_table_iter_init(&it, t);
  while (g_hash_table_iter_next(&it, &k, &v)) r[static_cast<const char*>(k)] = static_cast<const char*>(v);
  g_hash_table_unref(t);
  return r;
}

class PeriferiaTest : public ::testing::Test {
protected:
  void SetUp() override {
    servico.responderOutros([](const PedidoAoServico&) { return RespostaDoServico{200, R"({"ok":true})"}; });
  }

  // Runs one request and returns what the service received.
  PedidoAoServico unico(const std::function<base::Tarefa<json>(const ZiVidu&)>& chamada) {
    servico.esquecerPedidos();
    base::rodar(chamada(conta));
    EXPECT_EQ(servico.pedidos().size(), 1u);
    return servico.pedidos().empty() ? PedidoAoServico{} : servico.pedidos().back();
  }

  ServicoDeConta servico;
  ZiVidu conta{servico.endereco(), "chave-secreta"};
};

struct Caso {
  const char* nome;
  std::function<base::Tarefa<json>(const ZiVidu&)> chamada;
  const char* metodo;
  const char* caminho;
  Campos consulta;
  json corpo; // null: no body
};

TEST_F(PeriferiaTest, EachRequestGoesWithItsMethodPathQueryAndBody) {
  const std::vector<Caso> casos = {
      {"whatsapp sem id", [](const ZiVidu& z) { return z.whatsappDesconectar(); }, "DELETE", "/zu/whatsapp", {}, nullptr},
      {"whatsapp id vazio", [](const ZiVidu& z) { return z.whatsappDesconectar(""); }, "DELETE", "/zu/whatsapp", {}, nullptr},
      {"whatsapp com id", [](const ZiVidu& z) { return z.whatsappDesconectar("55"); }, "DELETE", "/zu/whatsapp",
       {{"phone_number_id", "55"}}, nullptr},
      {"whatsapp conectar", [](const ZiVidu& z) { return z.whatsappConectar("+55 11", "pn", "tok"); }, "POST",
       "/zu/whatsapp", {}, {{"numero", "+55 11"}, {"phone_number_id", "pn"}, {"token", "tok"}}},
      {"coexistencia", [](const ZiVidu& z) { return z.whatsappCoexistenciaEstado("st"); }, "GET",
       "/zu/whatsapp/coexistencia/status", {{"state", "st"}}, nullptr},
      {"banco rotulo em branco",
       [](const ZiVidu& z) { return z.databaseConectar("db", "postgres", "h", "   ", "pw", 5432, true, "u"); },
       "POST", "/zu/database", {},
       {{"engine", "postgres"}, {"host", "h"}, {"port", 5432}, {"database", "db"}, {"username", "u"},
        {"password", "pw"}, {"ssl", true}}},
      {"banco rotulo aparado",
       [](const ZiVidu& z) { return z.databaseConectar("db", "mysql", "h", "  Loja  ", "pw", 3306, false, "u"); },
       "POST", "/zu/database", {},
       {{"engine", "mysql"}, {"host", "h"}, {"port", 3306}, {"database", "db"}, {"username", "u"},
        {"password", "pw"}, {"ssl", false}, {"label", "Loja"}}},
      {"email", [](const ZiVidu& z) { return z.emailConectar("a@b", "imap", 993, "ssl", "pw", "smtp", 587, "tls", "a"); },
       "POST", "/zu/email", {},
       {{"email", "a@b"}, {"username", "a"}, {"password", "pw"}, {"imap_host", "imap"}, {"imap_port", 993},
        {"imap_security", "ssl"}, {"smtp_host", "smtp"}, {"smtp_port", 587}, {"smtp_security", "tls"}}},
      {"habilidade", [](const ZiVidu& z) { return z.ligarHabilidade("pdf", false); }, "POST", "/zu/skills", {},
       {{"id", "pdf"}, {"ligar", false}}},
      {"github estado ligado", [](const ZiVidu& z) { return z.githubEstadoLigado()(); }, "GET", "/zu/github", {},
       nullptr},
      {"google estado ligado", [](const ZiVidu& z) { return z.googleEstadoLigado()(); }, "GET", "/zu/google", {},
       nullptr},
      {"contas sem busca", [](const ZiVidu& z) { return z.adminContas(""); }, "GET", "/zu/admin/users", {}, nullptr},
      {"contas com busca", [](const ZiVidu& z) { return z.adminContas("ana"); }, "GET", "/zu/admin/users",
       {{"q", "ana"}}, nullptr},
      {"ajustar com extras",
       [](const ZiVidu& z) { return z.adminAjustar("u1", "plano", 1, json{{"valor", "pro"}, {"nota", "x"}}); },
       "POST", "/zu/admin/users/u1", {}, {{"acao", "plano"}, {"valor", "pro"}, {"nota", "x"}}},
      {"historico minimo", [](const ZiVidu& z) { return z.adminHistoricoConta("u1", "", 20, 2, ""); }, "GET",
       "/zu/admin/users/u1/historico", {{"pagina", "2"}, {"limite", "20"}}, nullptr},
      {"conversas completas", [](const ZiVidu& z) { return z.adminConversas("u1", "oi", 5, 1, "aberta"); }, "GET",
       "/zu/admin/users/u1/conversas", {{"pagina", "1"}, {"limite", "5"}, {"q", "oi"}, {"status", "aberta"}},
       nullptr},
      {"aviso", [](const ZiVidu& z) { return z.adminAviso("corpo", "título"); }, "POST", "/zu/admin/aviso", {},
       {{"destino", "*"}, {"titulo", "título"}, {"texto", "corpo"}}},
      {"redefinicoes", [](const ZiVidu& z) { return z.adminPresentearRedefinicoesUso("natal", 2, "r-1", 7); }, "POST",
       "/zu/admin/usage-resets", {},
       {{"destino", "todos"}, {"quantidade", 2}, {"validade_dias", 7}, {"request_id", "r-1"}, {"motivo", "natal"}}},
      {"atividade padrao", [](const ZiVidu& z) { return z.adminAtividade(); }, "GET", "/zu/admin/atividade",
       {{"janela", "90"}, {"dias", "30"}}, nullptr},
      {"feedback abaixo", [](const ZiVidu& z) { return z.adminFeedback(0); }, "GET", "/zu/admin/feedback",
       {{"days", "1"}}, nullptr},
      {"feedback acima", [](const ZiVidu& z) { return z.adminFeedback(365); }, "GET", "/zu/admin/feedback",
       {{"days", "90"}}, nullptr},
      {"relatos", [](const ZiVidu& z) { return z.relatos("app"); }, "GET", "/zu/admin/relatos",
       {{"origem", "app"}, {"limite", "60"}}, nullptr},
      {"relato sem retorno", [](const ZiVidu& z) { return z.decidirRelato("r1", "fechar", "  "); }, "POST",
       "/zu/admin/relatos", {}, {{"id", "r1"}, {"acao", "fechar"}}},
      {"relato com retorno", [](const ZiVidu& z) { return z.decidirRelato("r1", "fechar", " feito "); }, "POST",
       "/zu/admin/relatos", {}, {{"id", "r1"}, {"acao", "fechar"}, {"retorno_publico", "feito"}}},
      {"faturas", [](const ZiVidu& z) { return z.adminFaturas(); }, "GET", "/zu/admin/faturas", {{"limite", "200"}},
       nullptr},
      {"acao do painel", [](const ZiVidu& z) { return z.acaoPainel("p1", "reiniciar", json{{"n", 1}}); }, "POST",
       "/zu/admin/painel/p1/acao", {}, {{"acao", "reiniciar"}, {"dados", {{"n", 1}}}}},
      {"contas de teste sem busca", [](const ZiVidu& z) { return z.adminModelosTesteContas(""); }, "GET",
       "/zu/admin/modelos-teste/contas", {{"q", ""}}, nullptr},
      {"analytics sem datas", [](const ZiVidu& z) { return z.adminAnalytics("uso", "", "", 7); }, "GET",
       "/zu/admin/analytics", {{"aba", "uso"}, {"dias", "7"}}, nullptr},
      {"relatorio com datas", [](const ZiVidu& z) { return z.adminRelatorioUso("2026-12-31", "2026-12-01", 30, ""); },
       "GET", "/zu/admin/relatorio-uso", {{"dias", "30"}, {"de", "2026-12-01"}, {"ate", "2026-12-31"}}, nullptr},
      {"relatorio de um plano", [](const ZiVidu& z) { return z.adminRelatorioUso("", "", 7, "pro anual"); }, "GET",
       "/zu/admin/relatorio-uso", {{"dias", "7"}, {"plano", "pro anual"}}, nullptr},
      {"companheiro", [](const ZiVidu& z) { return z.dazudirs("PUT", "/perfil", json{{"a", 1}}); }, "PUT",
       "/zu/dazudirs/perfil", {}, {{"a", 1}}},
      {"mensagens", [](const ZiVidu& z) { return z.mensagens("GET", "/caixa", nullptr, Consulta{{"p", "a b&c"}}); },
       "GET", "/zu/mensagens/caixa", {{"p", "a b&c"}}, nullptr},
      {"equipe", [](const ZiVidu& z) { return z.equipe("DELETE", "/membros/x", nullptr); }, "DELETE",
       "/zu/equipe/membros/x", {}, nullptr},
  };
  for (const auto& c : casos) {
    const PedidoAoServico p = unico(c.chamada);
    EXPECT_EQ(p.metodo, c.metodo) << c.nome;
    EXPECT_EQ(p.caminho, c.caminho) << c.nome;
    EXPECT_EQ(camposDe(p.consulta), c.consulta) << c.nome << ": " << p.consulta;
    if (c.corpo.is_null()) {
      EXPECT_TRUE(p.corpo.empty()) << c.nome;
    } else {
      EXPECT_EQ(json::parse(p.corpo), c.corpo) << c.nome;
    }
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-secreta") << c.nome;
  }
}

// Ids that came from the service or another device, each trying to reach
// another request with the account key.
const char* const kIdsHostis[] = {"../../aviso/1", "a?q=1", "x#y", "a/b", "%2F", "com espaço"};

TEST_F(PeriferiaTest, HostileIdsStayOneSegmentOfTheirOwnPath) {
  struct Rota {
    std::function<base::Tarefa<json>(const ZiVidu&, const std::string&)> chamada;
    const char* metodo;
    std::string antes;
    std::string depois;
  };
  const std::vector<Rota> rotas = {
      {[](const ZiVidu& z, const std::string& id) { return z.conectorIniciar(id); }, "POST", "/zu/conectores/",
       "/iniciar"},
      {[](const ZiVidu& z, const std::string& id) { return z.conectorDesconectar(id); }, "DELETE", "/zu/conectores/",
       ""},
      {[](const ZiVidu& z, const std::string& id) { return z.adminConta(id); }, "GET", "/zu/admin/users/", ""},
      {[](const ZiVidu& z, const std::string& id) { return z.adminAjustar(id, "bloquear", true, json::object()); },
       "POST", "/zu/admin/users/", ""},
      {[](const ZiVidu& z, const std::string& id) { return z.adminFaturasConta(id, "", 10, 1, ""); }, "GET",
       "/zu/admin/users/", "/faturas"},
      {[](const ZiVidu& z, const std::string& id) { return z.adminComprovanteConta("u1", id); }, "GET",
       "/zu/admin/users/u1/faturas/", "/comprovante"},
      {[](const ZiVidu& z, const std::string& id) { return z.adminComprovanteConta(id, "f1"); }, "GET",
       "/zu/admin/users/", "/faturas/f1/comprovante"},
      {[](const ZiVidu& z, const std::string& id) { return z.adminApagarAviso(id); }, "DELETE", "/zu/admin/aviso/",
       ""},
      {[](const ZiVidu& z, const std::string& id) { return z.painel(id); }, "GET", "/zu/admin/painel/", ""},
      {[](const ZiVidu& z, const std::string& id) { return z.acaoPainel(id, "parar", json::object()); }, "POST",
       "/zu/admin/painel/", "/acao"},
  };
  for (const auto& r : rotas) {
    for (const std::string id : kIdsHostis) {
      servico.esquecerPedidos();
      try {
        base::rodar(r.chamada(conta, id));
      } catch (const LlmException& e) {
        // The HTTP server refuses a path whose decoded form climbs; it got there encoded.
        EXPECT_NE(id.find(".."), std::string::npos) << id << ": " << e.error();
      }
      ASSERT_EQ(servico.pedidos().size(), 1u) << r.antes << id;
      const auto& p = servico.pedidos()[0];
      EXPECT_EQ(p.metodo, r.metodo);
      // Decoded once by the server: the id is back whole, between its neighbours.
      EXPECT_EQ(p.caminho, r.antes + id + r.depois);
      EXPECT_EQ(camposDe(p.consulta).count("q"), 0u) << p.consulta;
      EXPECT_TRUE(p.cabecalho("Authorization"));
    }
  }
}

TEST_F(PeriferiaTest, QueryValuesCannotAddParametersOrCutThePath) {
  const std::string hostil = "app&limite=100000#x";
  PedidoAoServico p = unico([&](const ZiVidu& z) { return z.relatos(hostil); });
  EXPECT_EQ(p.caminho, "/zu/admin/relatos");
  EXPECT_EQ(camposDe(p.consulta), (Campos{{"origem", hostil}, {"limite", "60"}}));

  const std::string link = "https://ex.com/a?b=1&c=2#frag";
  p = unico([&](const ZiVidu& z) { return z.previaDeLink(link); });
  EXPECT_EQ(p.caminho, "/zu/link-preview");
  EXPECT_EQ(camposDe(p.consulta), (Campos{{"url", link}}));

  p = unico([&](const ZiVidu& z) { return z.whatsappCoexistenciaEstado("s&state=outro"); });
  EXPECT_EQ(camposDe(p.consulta), (Campos{{"state", "s&state=outro"}}));

  p = unico([&](const ZiVidu& z) { return z.adminHistoricoConta("u1", "a&pagina=9", 10, 1, "x?y"); });
  EXPECT_EQ(camposDe(p.consulta), (Campos{{"pagina", "1"}, {"limite", "10"}, {"q", "a&pagina=9"}, {"status", "x?y"}}));
}

TEST_F(PeriferiaTest, SshCloudGoesToTheHostRootWhateverTheBasePath) {
  ZiVidu comCaminho{"  " + servico.endereco() + "/api//  ", "chave-secreta"};
  const auto guardar = [](const ZiVidu& z) -> base::Tarefa<json> {
    co_await z.nuvemGuardarChave("-----PEM-----", "c1", "srv", 22, "", "root");
    co_return json::object();
  };
  PedidoAoServico p = unico([&](const ZiVidu&) { return guardar(comCaminho); });
  EXPECT_EQ(p.caminho, "/ssh-nuvem/guardar");
  EXPECT_EQ(json::parse(p.corpo),
            (json{{"conexao_id", "c1"}, {"host", "srv"}, {"porta", 22}, {"usuario", "root"}, {"chave_pem", "-----PEM-----"}}));

  p = unico([&](const ZiVidu&) { return comCaminho.nuvemLigar("-----PEM-----", "c1", "srv", 2222, "frase", "root"); });
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.caminho, "/ssh-nuvem/ligar");
  EXPECT_EQ(json::parse(p.corpo), (json{{"conexao_id", "c1"},
                                        {"host", "srv"},
                                        {"porta", 2222},
                                        {"usuario", "root"},
                                        {"chave_pem", "-----PEM-----"},
                                        {"senha_chave", "frase"}}));

  servico.responder("GET", "/ssh-nuvem/sessoes",
                    RespostaDoServico{200, R"([{"conexao_id":"c1","estado":"ligada","ligada":true}])"});
  json r = base::rodar(comCaminho.nuvemSessoes());
  EXPECT_EQ(r["data"][0]["conexao_id"], "c1");

  // The id goes as a query value: "&" or "#" in it stays inside it.
  p = unico([&](const ZiVidu&) { return comCaminho.nuvemChave("../c&x=1#y"); });
  EXPECT_EQ(p.caminho, "/ssh-nuvem/chave");
  EXPECT_EQ(camposDe(p.consulta), (Campos{{"conexao_id", "../c&x=1#y"}}));
}

TEST_F(PeriferiaTest, BoundKeyLookupOutlivesTheClientThatMadeIt) {
  servico.responder("GET", "/ssh-nuvem/chave", RespostaDoServico{200, R"({"chave_pem":"PEM","senha_chave":"s"})"});
  std::function<base::Tarefa<json>(std::string)> chave;
  ZiVidu::EstadoLigado estado;
  {
    ZiVidu temporario{servico.endereco(), "chave-secreta"};
    chave = temporario.nuvemChaveLigada();
    estado = temporario.githubEstadoLigado();
  }
  json r = base::rodar(chave("c1"));
  EXPECT_EQ(r["chave_pem"], "PEM");
  ASSERT_FALSE(servico.pedidos().empty());
  EXPECT_EQ(servico.pedidos().back().cabecalho("Authorization"), "Bearer chave-secreta");
  base::rodar(estado());
  EXPECT_EQ(servico.pedidos().back().caminho, "/zu/github");
}

TEST_F(PeriferiaTest, SearchClampsItsLimitAndKeepsOnlyObjectResults) {
  servico.responder("POST", "/zu/search",
                    RespostaDoServico{200, R"({"results":[{"title":"a"},"solto",3,null,{"title":"b"}]})"});
  for (auto [pedido, enviado] : {std::pair{0, 1}, {50, 10}, {-3, 1}, {4, 4}}) {
    servico.esquecerPedidos();
    json r = base::rodar(conta.pesquisarInternet("gatos", pedido));
    ASSERT_EQ(servico.pedidos().size(), 1u);
    EXPECT_EQ(json::parse(servico.pedidos()[0].corpo), (json{{"query", "gatos"}, {"limit", enviado}}));
    EXPECT_EQ(r, json::parse(R"([{"title":"a"},{"title":"b"}])"));
  }
  servico.responder("POST", "/zu/search", RespostaDoServico{200, R"({"outra":1})"});
  EXPECT_EQ(base::rodar(conta.pesquisarInternet("x", 5)), json::array());
}

TEST_F(PeriferiaTest, StaffRefusalReachesTheConsoleAsTheFramesFailure) {
  servico.responder("GET", "/zu/admin/catalogo",
                    RespostaDoServico{403, R"({"error":{"message":"Sem permissão","type":"forbidden"}})"});
  try {
    base::rodar(conta.adminCatalogo());
    FAIL() << "no failure";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), 403);
  }
}

} // namespace
} // namespace zerezi
