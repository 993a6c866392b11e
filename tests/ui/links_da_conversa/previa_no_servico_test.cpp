#include <gtest/gtest.h>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/chat/mensagem/previas_de_link_da_conta.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

std::optional<PreviaDeLink> buscar(const fakes::ServicoDeConta& s, const std::string& url,
                                   std::chrono::milliseconds limite = kLimiteDaPrevia, const std::string& chave = "k1") {
  return base::rodar(buscarPreviaNoServico(s.endereco(), chave, url, limite));
}

std::string consultaDe(const std::string& url) {
  char* e = g_uri_escape_string(url.c_str(), nullptr, FALSE);
  std::string r = std::string("url=") + e;
  g_free(e);
  return r;
}

} // namespace

TEST(PreviaNoServico, PedeComAChaveELeAResposta) {
  fakes::ServicoDeConta servico;
  servico.responder("GET", "/zu/link-preview",
                    fakes::RespostaDoServico{.corpo = R"({"title":"Página","description":"D","site_name":"Site"})"});
  const std::string url = "https://exemplo.com/a?b=1&c=2";
  auto p = buscar(servico, url);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->titulo, "Página");
  EXPECT_EQ(p->host, "exemplo.com");
  EXPECT_TRUE(p->rica());
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& pedido = servico.pedidos()[0];
  EXPECT_EQ(pedido.consulta, consultaDe(url));
  ASSERT_TRUE(pedido.cabecalho("Authorization"));
  EXPECT_NE(pedido.cabecalho("Authorization")->find("k1"), std::string::npos);
}

TEST(PreviaNoServico, FalhasSaoSilenciosas) {
  fakes::ServicoDeConta servico;
  servico.responder("GET", "/zu/link-preview", fakes::RespostaDoServico{.status = 500});
  EXPECT_FALSE(buscar(servico, "https://exemplo.com/"));
  servico.responder("GET", "/zu/link-preview", fakes::RespostaDoServico{.corpo = "não é json"});
  EXPECT_FALSE(buscar(servico, "https://exemplo.com/"));
  servico.responder("GET", "/zu/link-preview", fakes::RespostaDoServico{.corpo = R"({"title":"x"})", .atraso = 1500ms});
  EXPECT_FALSE(buscar(servico, "https://exemplo.com/", 300ms)); // past the time limit
  servico.esquecerPedidos();
  EXPECT_FALSE(buscar(servico, "https://exemplo.com/", kLimiteDaPrevia, ""));
  EXPECT_TRUE(servico.pedidos().empty()); // no key, no request
}

TEST(PreviaNoServico, EnderecosLocaisOuComCredenciaisNuncaSaem) {
  fakes::ServicoDeConta servico;
  servico.responder("GET", "/zu/link-preview", fakes::RespostaDoServico{.corpo = R"({"title":"x"})"});
  for (const char* nunca : {"http://localhost:3000/admin", "http://127.0.0.1:8080/", "http://10.1.2.3/",
                            "http://192.168.0.1/", "http://169.254.169.254/latest/meta-data", "http://[::1]/",
                            "http://[fd12::1]/", "http://nas.local/", "https://user:senha@exemplo.com/",
                            "https://bank.example@evil.example/", "ftp://exemplo.com/"})
    EXPECT_FALSE(buscar(servico, nunca)) << nunca;
  EXPECT_TRUE(servico.pedidos().empty());
}
