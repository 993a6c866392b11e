// Only web and mail addresses, and checked plain files, reach the desktop's handlers.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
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

TEST(AberturaDeUrls, AFileThatCanRunIsRefusedByTheModuleAndByThePlugin) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  teste::VistaDeTeste vista(false);
  gchar* pasta = g_dir_make_tmp("abrir-XXXXXX", nullptr);
  const std::string script = std::string(pasta) + "/fatura.pdf";
  g_file_set_contents(script.c_str(), "#!/bin/sh\necho oi\n", -1, nullptr);
  EXPECT_THROW(base::rodar(zerezi::AberturaDeUrls::instance().abrirArquivo(script)), std::invalid_argument);

  // Asked directly, the plugin still refuses an execute bit and a relative path.
  const std::string comBit = std::string(pasta) + "/notas.txt";
  g_file_set_contents(comBit.c_str(), "oi\n", -1, nullptr);
  g_chmod(comBit.c_str(), 0755);
  motor::CanalDeMetodo canal(vista.mensageiroDoApp(), plataforma::canalDoPlugin("abertura_de_urls"));
  auto tarefa = [](motor::CanalDeMetodo::Espera& e) -> base::Tarefa<motor::Resposta> { co_return co_await e; };
  for (const std::string& caminho : {comBit, std::string("notas.txt"), std::string(pasta)}) {
    auto espera = canal.chamar("abrirArquivo", motor::Mapa{{"caminho", caminho}});
    motor::Resposta r = base::rodar(tarefa(espera));
    EXPECT_EQ(r.codigo, "arquivo_recusado") << caminho;
  }
  EXPECT_FALSE(plataforma::arquivoPodeSerAberto(comBit));
  g_chmod(comBit.c_str(), 0644);
  EXPECT_TRUE(plataforma::arquivoPodeSerAberto(comBit));
  g_unlink(script.c_str());
  g_unlink(comBit.c_str());
  g_rmdir(pasta);
  g_free(pasta);
}

} // namespace
