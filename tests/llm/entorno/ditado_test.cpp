#include "llm/entorno/ditado.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using fakes::ProvedorDeIa;
using fakes::RoteiroDaResposta;

TEST(Ditado, AKeyTravelsOnlyToItsOwnProviderAndNeverInTheClearToARemoteHost) {
  struct Caso {
    const char* base;
    const char* destino;
    bool pode;
  };
  const std::vector<Caso> casos{
      {"https://api.exemplo.com/v1", "https://api.exemplo.com/health", true},
      {"https://API.exemplo.com/v1", "https://api.exemplo.com:443/health", true},
      {"https://api.exemplo.com/v1", "https://outro.com/health", false},
      {"https://api.exemplo.com/v1", "https://api.exemplo.com.outro.com/health", false},
      {"https://api.exemplo.com:8443/v1", "https://api.exemplo.com/health", false},
      {"https://api.exemplo.com/v1", "http://api.exemplo.com/health", false},
      {"http://api.exemplo.com/v1", "http://api.exemplo.com/health", false},
      {"http://127.0.0.1:11434/v1", "http://127.0.0.1:11434/health", true},
      {"http://192.168.0.5:8080", "http://192.168.0.5:8080/health", true},
      {"http://localhost.exemplo.com/v1", "http://localhost.exemplo.com/health", false},
      {"ftp://127.0.0.1/v1", "ftp://127.0.0.1/health", false},
      {"", "", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.base) + " -> " + c.destino);
    EXPECT_EQ(Ditado::chavePodeIrPara(c.base, c.destino), c.pode);
  }
  EXPECT_EQ(Ditado::enderecoDaSaude(" https://api.exemplo.com:8443/v1/zu?x=1 "), "https://api.exemplo.com:8443/health");
}

TEST(Ditado, HealthOfTheProviderHostDecidesTheServer) {
  ProvedorDeIa provedor;
  auto& d = Ditado::instance();
  d.servidorDisponivel.reset();
  int avisos = 0;
  const auto id = d.adicionarOuvinte([&] { ++avisos; });
  ProviderProfile p("p");
  p.baseUrl = provedor.endereco() + "/v1/zu";

  provedor.responder("GET", "/health", RoteiroDaResposta::inteira(200, R"({"audio_stt": {"status": "ok"}})"));
  base::rodar(d.conferirServidor(p, "sk-local"));
  EXPECT_EQ(d.servidorDisponivel, true);
  EXPECT_EQ(provedor.pedidos().back().cabecalho("authorization"), "Bearer sk-local");

  provedor.responder("GET", "/health", RoteiroDaResposta::inteira(200, R"({"audio_stt": {"status": 1}})"));
  base::rodar(d.conferirServidor(p, "sk-local"));
  EXPECT_EQ(d.servidorDisponivel, false);
  EXPECT_EQ(avisos, 2);

  d.servidorDisponivel = true;
  for (const char* corpo : {R"({"outro": 1})", R"({"audio_stt": "ok"})", "[]"}) {
    provedor.responder("GET", "/health", RoteiroDaResposta::inteira(200, corpo));
    base::rodar(d.conferirServidor(p, "sk-local"));
  }
  provedor.responder("GET", "/health", RoteiroDaResposta::inteira(401, R"({"audio_stt": {"status": "down"}})"));
  base::rodar(d.conferirServidor(p, "sk-local"));
  EXPECT_EQ(d.servidorDisponivel, true);
  EXPECT_EQ(avisos, 2);
  d.removerOuvinte(id);
}

} // namespace
} // namespace zerezi
