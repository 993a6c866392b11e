// The tray's usage refresh against the fake account service, on explicit times.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/bandeja_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

class UsoDaBandeja : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    perfil = std::make_unique<zerezi::ProviderProfile>("zu");
    perfil->ziVidu = true;
    perfil->baseUrl = servico.endereco();
    base::rodar(store->writeKey("zu", "chave-1"));
    bandejaDoEstado(*estado).provedorDoUso = [this]() -> const zerezi::ProviderProfile* { return perfil.get(); };
    bandejaDoEstado(*estado).relogioDaBandeja = [this] { return agora; };
    usar(R"({"hoje":{"tokens":250000,"limite_tokens":1000000},"ilimitado":false})");
  }

  void usar(std::string corpo, unsigned status = 200) {
    servico.responder("GET", "/zu/usage", fakes::RespostaDoServico{status, std::move(corpo)});
  }
  std::size_t pedidosDeUso() const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho == "/zu/usage";
    return n;
  }
  void atualizar(bool forcar) { base::rodar(bandejaDoEstado(*estado).atualizarBandeja(forcar)); }

  fakes::ServicoDeConta servico;
  std::unique_ptr<zerezi::ProviderProfile> perfil;
  std::int64_t agora = 1'700'000'000'000;
};

TEST_F(UsoDaBandeja, RemainingPercentageOrNoLimit) {
  struct Caso {
    const char* corpo;
    const char* resumo;
  } casos[] = {
      {R"({"hoje":{"tokens":250000,"limite_tokens":1000000}})", "75% restante"},
      {R"({"hoje":{"tokens":2000000,"limite_tokens":1000000}})", "0% restante"},
      {R"({"hoje":{"tokens":1.6,"limite_tokens":3}})", "33% restante"},
      {R"({"hoje":{"tokens":10,"limite_tokens":0}})", "sem limite"},
      {R"({"hoje":{"tokens":10,"limite_tokens":100},"ilimitado":true})", "sem limite"},
      {R"({"hoje":{"tokens":10,"limite_tokens":100},"ilimitado":"true"})", "90% restante"},
      {R"({})", "sem limite"},
  };
  for (const auto& c : casos) {
    usar(c.corpo);
    atualizar(true);
    EXPECT_EQ(bandejaDoEstado(*estado).usoResumido, c.resumo) << c.corpo;
  }
  const auto& ultimo = servico.pedidos().back();
  EXPECT_EQ(ultimo.cabecalho("Authorization"), "Bearer chave-1");
}

TEST_F(UsoDaBandeja, UnforcedRefreshesWaitTwoMinutes) {
  atualizar(false);
  agora += 60'000;
  atualizar(false);
  EXPECT_EQ(pedidosDeUso(), 1u);
  atualizar(true);
  EXPECT_EQ(pedidosDeUso(), 2u);
  agora += 120'000;
  atualizar(false);
  EXPECT_EQ(pedidosDeUso(), 3u);
}

TEST_F(UsoDaBandeja, RefusedKeysWaitThenStopAndANewKeyStartsAfresh) {
  atualizar(true);
  ASSERT_EQ(bandejaDoEstado(*estado).usoResumido, "75% restante");
  usar(R"({"error":{"message":"chave recusada"}})", 401);

  atualizar(true);  // first refusal
  EXPECT_EQ(pedidosDeUso(), 2u);
  EXPECT_EQ(bandejaDoEstado(*estado).usoResumido, "75% restante") << "a failure keeps the previous line";
  agora += 599'000;
  atualizar(true);
  EXPECT_EQ(pedidosDeUso(), 2u);
  agora += 1'000;
  atualizar(true);  // second refusal
  EXPECT_EQ(pedidosDeUso(), 3u);
  agora += 3'599'000;
  atualizar(true);
  EXPECT_EQ(pedidosDeUso(), 3u);
  agora += 1'000;
  atualizar(true);  // third refusal: stops
  EXPECT_EQ(pedidosDeUso(), 4u);
  agora += 86'400'000;
  atualizar(true);
  EXPECT_EQ(pedidosDeUso(), 4u);

  base::rodar(store->writeKey("zu", "chave-2"));
  usar(R"({"hoje":{"tokens":0,"limite_tokens":10}})");
  atualizar(true);
  EXPECT_EQ(pedidosDeUso(), 5u);
  EXPECT_EQ(bandejaDoEstado(*estado).usoResumido, "100% restante");
}

TEST_F(UsoDaBandeja, OtherFailuresDoNotSlowRequestsDown) {
  usar("{}", 500);
  atualizar(true);
  atualizar(true);
  EXPECT_EQ(pedidosDeUso(), 2u);
  EXPECT_TRUE(bandejaDoEstado(*estado).usoResumido.empty());
}

TEST_F(UsoDaBandeja, AnAnswerForAnotherProviderIsDropped) {
  servico.responder("GET", "/zu/usage", [this](const fakes::PedidoAoServico&) {
    // The person switches provider while the request runs.
    perfil = std::make_unique<zerezi::ProviderProfile>("outro");
    perfil->ziVidu = true;
    return fakes::RespostaDoServico{200, R"({"hoje":{"tokens":1,"limite_tokens":2}})"};
  });
  atualizar(true);
  EXPECT_EQ(pedidosDeUso(), 1u);
  EXPECT_TRUE(bandejaDoEstado(*estado).usoResumido.empty());
}

TEST_F(UsoDaBandeja, WithoutAProviderTheLineIsCleared) {
  atualizar(true);
  ASSERT_FALSE(bandejaDoEstado(*estado).usoResumido.empty());
  bandejaDoEstado(*estado).provedorDoUso = [] { return static_cast<const zerezi::ProviderProfile*>(nullptr); };
  atualizar(true);
  EXPECT_TRUE(bandejaDoEstado(*estado).usoResumido.empty());
  EXPECT_EQ(pedidosDeUso(), 1u);
}

} // namespace
