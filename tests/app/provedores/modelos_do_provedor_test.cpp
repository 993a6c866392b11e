#include "app/estado/familias/provedores.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using fakes::ServicoDeConta;
using Lista = std::vector<std::string>;

class ModelosDoProvedor : public teste::EstadoTeste {
protected:
  ProviderProfile perfil(const std::string& id, ProviderKind kind, const std::string& caminho) {
    ProviderProfile p(id);
    p.name = id;
    p.kind = kind;
    p.baseUrl = servico.endereco() + caminho;
    return p;
  }
  ProviderProfile* salvo(const std::string& id) {
    for (auto& p : provedoresEMotores(*estado).providers) {
      if (p.id() == id) return &p;
    }
    return nullptr;
  }
  ProviderProfile guardado(const std::string& id) {
    for (auto& p : store->loadProviders()) {
      if (p.id() == id) return p;
    }
    ADD_FAILURE() << "not stored: " << id;
    return ProviderProfile(id);
  }
  ServicoDeConta servico;
};

TEST_F(ModelosDoProvedor, OpenAiProfileGetsItsModelsAndTheAccountFlagFromTheProbe) {
  servico.responder("GET", "/v1/models", RespostaDoServico{200, R"({"data": [{"id": "b"}, {"id": "a", "tools": false}]})"});
  servico.responder("GET", "/v1/zu/me", RespostaDoServico{200, R"({"id": "u1"})"});
  base::rodar(provedoresEMotores(*estado).saveProvider(perfil("o", ProviderKind::openai, "/v1"), std::string("sk-o")));

  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).fetchModels(salvo("o"))), (Lista{"a", "b"}));
  const auto p = guardado("o");
  EXPECT_EQ(p.models, (Lista{"a", "b"}));
  EXPECT_TRUE(p.ziVidu);
  EXPECT_FALSE(p.guestAccess);
  EXPECT_EQ(p.modelInfo.json()["a"]["tools"], false);
  EXPECT_EQ(servico.pedidos().front().cabecalho("Authorization"), "Bearer sk-o");

  // A refused probe takes the account flag away again.
  servico.responder("GET", "/v1/zu/me", RespostaDoServico{401, "{}"});
  base::rodar(provedoresEMotores(*estado).fetchModels(salvo("o")));
  EXPECT_FALSE(guardado("o").ziVidu);
}

TEST_F(ModelosDoProvedor, OtherKindsAndEmptyKeysClearTheAccountFlagWithoutAProbe) {
  servico.responder("GET", "/a/models", RespostaDoServico{200, R"({"data": [{"id": "claude"}]})"});
  servico.responder("GET", "/g/models", RespostaDoServico{200, R"({"models": [{"name": "models/gem"}]})"});
  servico.responder("GET", "/o/models", RespostaDoServico{200, R"({"data": []})"});
  for (auto [id, kind] : {std::pair{"a", ProviderKind::anthropic}, std::pair{"g", ProviderKind::gemini},
                          std::pair{"o", ProviderKind::openai}}) {
    auto p = perfil(id, kind, std::string("/") + id);
    base::rodar(
        provedoresEMotores(*estado).saveProvider(p, id == std::string("o") ? std::string("") : std::string("k")));
    // Flagged after saving: saving a sync profile would start an account load of its own.
    salvo(id)->ziVidu = true;
  }
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).fetchModels(salvo("a"))), (Lista{"claude"}));
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).fetchModels(salvo("g"))), (Lista{"gem"}));
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).fetchModels(salvo("o"))), Lista{});
  for (const char* id : {"a", "g", "o"}) EXPECT_FALSE(guardado(id).ziVidu) << id;
  for (const auto& pedido : servico.pedidos()) EXPECT_EQ(pedido.caminho.find("/zu/"), std::string::npos);
}

TEST_F(ModelosDoProvedor, AFailedListChangesNothing) {
  auto p = perfil("o", ProviderKind::openai, "/v1");
  p.models = {"antigo"};
  base::rodar(provedoresEMotores(*estado).saveProvider(p, std::string("sk")));
  servico.responder("GET", "/v1/models", RespostaDoServico{403, R"({"error": {"message": "nope"}})"});
  int avisos = 0;
  nucleo(*estado).adicionarOuvinte([&] { ++avisos; });

  try {
    base::rodar(provedoresEMotores(*estado).fetchModels(salvo("o")));
    ADD_FAILURE() << "no failure";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.error(), "Chave rejeitada (HTTP 403): nope");
  }
  EXPECT_EQ(salvo("o")->models, (Lista{"antigo"}));
  EXPECT_EQ(guardado("o").models, (Lista{"antigo"}));
  EXPECT_EQ(avisos, 0);
}

TEST_F(ModelosDoProvedor, TheProfileIsFoundAgainWhenTheListMovesDuringTheRequest) {
  base::rodar(provedoresEMotores(*estado).saveProvider(perfil("o", ProviderKind::openai, "/v1")));
  provedoresEMotores(*estado).providers.shrink_to_fit();
  servico.responder("GET", "/v1/models", [this](const PedidoAoServico&) {
    // Another part of the program adds providers while the list is asked for.
    for (int i = 0; i < 20; ++i) provedoresEMotores(*estado).providers.emplace_back("extra-" + std::to_string(i));
    return RespostaDoServico{200, R"(["x"])"};
  });
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).fetchModels(&provedoresEMotores(*estado).providers[0])),
            (Lista{"x"}));
  EXPECT_EQ(salvo("o")->models, (Lista{"x"}));
  EXPECT_EQ(provedoresEMotores(*estado).providers.size(), 21u);
}

} // namespace
} // namespace zerezi
