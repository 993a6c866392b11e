// What the in-app browser may open: the page fence's rules for every
// navigation, with names a fake resolver answers, and the preview server's
// own pages as the one way onto this computer.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/cerca_do_navegador.hpp"
#include "core/previa/servidor_previa.hpp"
#include "tests/fakes/resolvedor_falso.hpp"

namespace {

using zerezi::CercaDoNavegador;
using zerezi::RecusaDoNavegador;
namespace fs = std::filesystem;

RecusaDoNavegador avaliar(const std::string& destino, const std::string& origem = "") {
  return base::rodar(CercaDoNavegador::avaliar(destino, origem));
}

TEST(CercaDoNavegador, RefusesThisComputerAndTheLocalNetworkByAddressAndByName) {
  fakes::ResolvedorFalso nomes;
  nomes.nome("publico.teste", {"93.184.216.34"});
  nomes.nome("interno.teste", {"10.0.0.5"});
  nomes.nome("misto.teste", {"93.184.216.34", "192.168.1.1"});
  nomes.nome("mapeado.teste", {"::ffff:127.0.0.1"});
  nomes.nome("localhost.", {"127.0.0.1"});
  struct Caso {
    const char* destino;
    RecusaDoNavegador esperado;
  };
  const Caso casos[] = {
      {"https://publico.teste/pagina", RecusaDoNavegador::nenhuma},
      {"about:blank", RecusaDoNavegador::nenhuma},
      {"data:text/html,<p>oi</p>", RecusaDoNavegador::nenhuma},
      {"http://127.0.0.1:8080/", RecusaDoNavegador::redeInterna},
      {"http://10.1.2.3/", RecusaDoNavegador::redeInterna},
      {"http://192.168.0.1/admin", RecusaDoNavegador::redeInterna},
      {"http://169.254.169.254/latest/meta-data", RecusaDoNavegador::redeInterna},
      {"http://[::1]:3000/", RecusaDoNavegador::redeInterna},
      {"http://localhost:3000/", RecusaDoNavegador::redeInterna},
      {"http://localhost.:3000/", RecusaDoNavegador::redeInterna},
      {"http://interno.teste/", RecusaDoNavegador::redeInterna},
      {"http://misto.teste/", RecusaDoNavegador::redeInterna},
      {"http://mapeado.teste/", RecusaDoNavegador::redeInterna},
      {"http://8.8.8.8/", RecusaDoNavegador::ipDireto},
      {"file:///etc/passwd", RecusaDoNavegador::esquema},
      {"ftp://publico.teste/", RecusaDoNavegador::esquema},
      {"smb://servidor/pasta", RecusaDoNavegador::esquema},
      {"http://usuario@publico.teste/", RecusaDoNavegador::invalido},
      {"não é endereço", RecusaDoNavegador::invalido},
      {"https://sumido.teste/", RecusaDoNavegador::semNome},
  };
  for (const auto& c : casos) EXPECT_EQ(avaliar(c.destino), c.esperado) << c.destino;
  // A page that leads there is refused the same way.
  EXPECT_EQ(avaliar("http://192.168.0.1/", "https://publico.teste/"), RecusaDoNavegador::redeInterna);
}

// The preview server is the one way onto this computer: by its secret path,
// or from a page it already serves; never from elsewhere, nor once it stopped.
TEST(CercaDoNavegador, AdmitsOnlyThePreviewServersOwnPages) {
  char modelo[] = "/tmp/zerezi-cerca-navegador-XXXXXX";
  const std::string pasta = g_mkdtemp(modelo);
  std::ofstream(pasta + "/index.html") << "<p>oi</p>";
  const std::string previa = base::rodar(zerezi::ServidorPrevia::abrir(pasta + "/index.html", pasta)).url;
  ASSERT_TRUE(previa.starts_with("http://127.0.0.1:")) << previa;
  const std::string origem = previa.substr(0, previa.find('/', 7));

  EXPECT_EQ(avaliar(previa), RecusaDoNavegador::nenhuma);
  EXPECT_EQ(avaliar(origem + "/outra.html", previa), RecusaDoNavegador::nenhuma);
  EXPECT_EQ(avaliar(origem + "/outra.html"), RecusaDoNavegador::redeInterna);
  EXPECT_EQ(avaliar(origem + "/outra.html", "https://publico.teste/"), RecusaDoNavegador::redeInterna);
  EXPECT_EQ(avaliar(origem + "/errado/index.html"), RecusaDoNavegador::redeInterna);

  base::rodar(zerezi::ServidorPrevia::encerrar());
  EXPECT_EQ(avaliar(previa), RecusaDoNavegador::redeInterna);
  fs::remove_all(pasta);
}

} // namespace
