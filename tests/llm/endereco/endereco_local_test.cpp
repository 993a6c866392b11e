#include "llm/entorno/endereco_local.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EnderecoLocal, SoEnderecosDesteComputadorOuDaRedeLocal) {
  struct Caso {
    const char* endereco;
    bool local;
  } casos[] = {
      {"http://localhost:11434/v1", true},
      {"  HTTP://LocalHost/  ", true},
      {"http://127.0.0.1:8080", true},
      {"http://127.8.9.10", true},
      {"http://0.0.0.0:1234", true},
      {"http://[::1]:8080/v1", true},
      {"http://10.1.2.3", true},
      {"http://192.168.0.20:11434", true},
      {"http://172.16.0.1", true},
      {"http://172.31.255.255", true},
      {"http://172.32.0.5", false},
      {"http://172.15.0.5", false},
      {"http://169.254.1.1", true},
      {"http://[fe80::1]", true},
      {"http://[fd12:3456::1]:8000", true},
      {"http://[fc00::5]", true},
      {"http://host.docker.internal:8000", true},
      {"localhost:11434", true},
      // Names that only look local.
      {"https://fdexample.com/v1", false},
      {"https://fc-provider.io", false},
      {"https://127.evil.com", false},
      {"https://api.example.com/proxy?to=localhost:11434", false},
      {"https://example.com:11434", false},
      {"https://10.example.com", false},
      {"https://api.openai.com/v1", false},
      {"http://[2001:db8::1]", false},
      {"", false},
      {"   ", false},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::enderecoLocal(c.endereco), c.local) << c.endereco;
}

} // namespace
