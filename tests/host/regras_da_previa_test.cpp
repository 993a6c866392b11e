#include "host/previa/regras_da_previa.hpp"

#include <gtest/gtest.h>

namespace {

struct Caso {
  const char* entrada;
  bool esperado;
};

TEST(RegrasDaPrevia, OpensOnlyHttpPagesWithAHost) {
  const Caso casos[] = {
      {"http://127.0.0.1:8080/", true},
      {"https://exemplo.com/caminho?q=1#x", true},
      {"HTTP://Exemplo.com/", true},  // the parser lower-cases the scheme
      {"http://[::1]:9000/", true},
      {"file:///etc/passwd", false},
      {"http:///sem-host", false},
      {"http://", false},
      {"http:sem-barra", false},
      {"/relativo/index.html", false},
      {"index.html", false},
      {"//exemplo.com/sem-esquema", false},
      {"ftp://exemplo.com/", false},
      {"mailto:alguem@exemplo.com", false},
      {"javascript:alert(1)", false},
      {"data:text/html,oi", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(previa::urlAceitaParaAbrir(c.entrada), c.esperado) << c.entrada;
}

TEST(RegrasDaPrevia, NavigatesOnlyOnAnExactHttpPrefix) {
  const Caso casos[] = {
      {"http://127.0.0.1/", true},
      {"https://exemplo.com/", true},
      {"http://", true},
      {"HTTP://exemplo.com/", false},
      {"Https://exemplo.com/", false},
      {"about:blank", false},
      {"data:text/html,oi", false},
      {"file:///tmp/x.html", false},
      {"mailto:alguem@exemplo.com", false},
      {"javascript:void(0)", false},
      {" http://exemplo.com/", false},
      {"http:/exemplo.com/", false},
      {"httpx://exemplo.com/", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(previa::navegacaoPermitida(c.entrada), c.esperado) << c.entrada;
}

} // namespace
