// A room medium read back for the viewer: only with the signed-in account's
// key on its own service, never past a redirect, never above 4 MiB and only
// when the bytes are the content the reference names.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "tests/equipe/midias_da_sala/apoio.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_leitura_da_sala {

namespace mc = zerezi::miniaturas_compartilhadas;
using namespace teste_midias_da_sala;

const std::string kSala = "0123456789abcdef0123456789abcdef";
const std::string kRota = "/zu/equipe/sala/" + kSala + "/anexo";

class LeituraDaSala : public ::testing::Test {
protected:
  void SetUp() override {
    endereco = servico.endereco();
    servico.responder("GET", kRota, [this](const fakes::PedidoAoServico& p) {
      if (aoServir) aoServir();
      return resposta(p);
    });
  }

  std::string referenciaDe(const std::string& bytes) const { return kRota + "?id=" + sha256(bytes); }

  int pedidosA(const std::string& caminho) const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho == caminho;
    return n;
  }

  fakes::ServicoDeConta servico;
  ContaDaSala eu{servico};
  std::string endereco;
  std::function<fakes::RespostaDoServico(const fakes::PedidoAoServico&)> resposta;
  std::function<void()> aoServir;
};

TEST_F(LeituraDaSala, AReferenciaSeLeComAChaveDaContaNoProprioServico) {
  const std::string ref = referenciaDe("x");
  const auto leitura = base::rodar(mc::resolverMidiaCompartilhada(ref));
  ASSERT_TRUE(leitura);
  EXPECT_EQ(leitura->uri, endereco + ref);
  EXPECT_EQ(leitura->headers, (std::map<std::string, std::string>{{"Authorization", "Bearer chave-1"}}));

  EXPECT_FALSE(base::rodar(mc::resolverMidiaCompartilhada("/zu/equipe/sala/x/anexo?id=y")));
  // The team credential is for another service than the account's provider.
  eu.baseDoProvedor = "https://outro.example";
  EXPECT_FALSE(base::rodar(mc::resolverMidiaCompartilhada(ref)));
  eu.baseDoProvedor.reset();
  eu.conta.clear();
  EXPECT_FALSE(base::rodar(mc::resolverMidiaCompartilhada(ref)));
}

TEST_F(LeituraDaSala, SoOConteudoCertoDentroDoLimiteChega) {
  const std::string png = pngDeVerdade();
  const std::string grande = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(4194304 - 7, 'g');
  servico.responder("GET", "/alvo", fakes::RespostaDoServico{200, png});
  struct Caso {
    std::string oque;
    std::string ref;
    fakes::RespostaDoServico resposta;
    bool chega;
    std::function<void()> aoServir = {};
  };
  const std::vector<Caso> casos = {
      {"o conteúdo da referência", referenciaDe(png), {200, png}, true},
      {"mais de 4 MiB", referenciaDe(grande), {200, grande}, false},
      {"um desvio", referenciaDe(png), {302, "", {{"Location", servico.endereco() + "/alvo"}}}, false},
      {"outro conteúdo", referenciaDe(png), {200, pngDeVerdade(5)}, false},
      {"vazio", referenciaDe(""), {200, ""}, false},
      {"recusado", referenciaDe(png), {404, R"({"error":{"type":"nao_encontrado"}})"}, false},
      {"a chave mudou durante a leitura", referenciaDe(png), {200, png}, false, [this] { eu.chave = "chave-2"; }},
  };
  for (const auto& c : casos) {
    eu.chave = "chave-1";
    zerezi::EquipeApi::esquecer();
    servico.esquecerPedidos();
    resposta = [&c](const fakes::PedidoAoServico&) { return c.resposta; };
    aoServir = c.aoServir;
    const auto bytes = base::rodar(mc::baixarMidiaCompartilhada(c.ref));
    EXPECT_EQ(bytes.has_value(), c.chega) << c.oque;
    if (c.chega) {
      EXPECT_EQ(bytes, png);
    }
    ASSERT_EQ(pedidosA(kRota), 1) << c.oque;
    EXPECT_EQ(servico.pedidos().back().cabecalho("Authorization"), "Bearer chave-1") << c.oque;
    EXPECT_EQ(pedidosA("/alvo"), 0) << c.oque;
  }
}

TEST_F(LeituraDaSala, SemContaNadaSePede) {
  eu.conta.clear();
  EXPECT_FALSE(base::rodar(mc::baixarMidiaCompartilhada(referenciaDe("x"))));
  EXPECT_FALSE(base::rodar(mc::baixarMidiaCompartilhada("https://cdn.example.com/a.png")));
  EXPECT_TRUE(servico.pedidos().empty());
}

} // namespace teste_leitura_da_sala
