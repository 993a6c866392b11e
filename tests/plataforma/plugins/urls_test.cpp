// Only web and mail addresses reach the desktop's handlers.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <stdexcept>

#include "app/janela/abertura_de_urls.hpp"
#include "motor/canal.hpp"
#include "plataforma/abertura_de_urls.hpp"
#include "plataforma/plugins.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"

namespace {

TEST(AberturaDeUrls, OnlyHttpHttpsAndMailtoMayOpen) {
  struct Caso {
    const char* url;
    bool pode;
  } casos[] = {
      {"https://zerezi.example/conta", true},
      {"HTTP://exemplo.com", true},
      {"mailto:ana@exemplo.com?subject=Oi", true},
      {"http://", false},
      {"https:///sem-host", false},
      {"mailto:", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://exemplo.com", false},
      {"zerezi://conversa/1", false},
      {"exemplo.com", false},
      {"", false},
      {"https://exemplo.com/a b", false},
      {"https://exemplo.com/\nx", false},
  };
  for (const auto& c : casos) EXPECT_EQ(plataforma::urlPodeSerAberta(c.url), c.pode) << c.url;
}

TEST(AberturaDeUrls, ThePluginRefusesOtherSchemesEvenWhenAskedDirectly) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  teste::VistaDeTeste vista(false);
  EXPECT_THROW(base::rodar(zerezi::AberturaDeUrls::instance().abrir("file:///etc/passwd")), std::invalid_argument);

  motor::CanalDeMetodo canal(vista.mensageiroDoApp(), plataforma::canalDoPlugin("abertura_de_urls"));
  auto espera = canal.chamar("abrir", motor::Mapa{{"url", std::string("javascript:alert(1)")}});
  auto tarefa = [](motor::CanalDeMetodo::Espera& e) -> base::Tarefa<motor::Resposta> { co_return co_await e; };
  motor::Resposta r = base::rodar(tarefa(espera));
  EXPECT_EQ(r.tipo, motor::Resposta::Tipo::erro);
  EXPECT_EQ(r.codigo, "url_invalida");
}

} // namespace
