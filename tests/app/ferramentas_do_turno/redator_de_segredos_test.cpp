// What a plan-mode read hands back to the model: secrets become a marker,
// everything else stays as it was.
#include <gtest/gtest.h>

#include "core/segredos/redator_de_segredos.hpp"

namespace {

using zerezi::RedatorDeSegredos;

TEST(RedatorDeSegredos, TrocaSegredosPeloMarcadorEMantemOResto) {
  const std::string m = RedatorDeSegredos::kMarcador;
  struct Caso {
    std::string entrada;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk\n-----END OPENSSH PRIVATE KEY-----\nfim", m + "\nfim"},
      {"Authorization: Bearer abc.def-ghi_jkl", "Authorization: Bearer " + m},
      {"token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N", "token " + m},
      {"OPENAI=sk-proj-abcdefghijklmnopqrstuv", "OPENAI=" + m},
      {"chave AKIAABCDEFGHIJKLMNOP aqui", "chave " + m + " aqui"},
      {"DB_PASSWORD=\"s3cr3t-valor\"", "DB_PASSWORD=\"" + m + "\""},
      {"api_key: abcd1234, modo: teste", "api_key: " + m + ", modo: teste"},
      {"O arquivo tem 12 linhas e a função soma(a, b).", "O arquivo tem 12 linhas e a função soma(a, b)."},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(RedatorDeSegredos::redigir(c.entrada), c.esperado) << c.entrada;
}

} // namespace
