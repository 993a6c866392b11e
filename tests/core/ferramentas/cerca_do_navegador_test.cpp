// What the in-app browser may open: the page fence's rules for every
// navigation, with names a fake resolver answers, and the preview server's
// own pages as the one way onto this computer.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/cerca_do_navegador.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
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
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-cerca-navegador-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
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

// Where the relay connects a page's connection: the one address tested, or
// nothing. "" when refused.
std::string destino(const std::string& host, int porta) {
  try {
    auto d = base::rodar(CercaDoNavegador::destino(host, porta));
    GSocketAddressEnumerator* e = g_socket_connectable_enumerate(d.get());
    GSocketAddress* a = g_socket_address_enumerator_next(e, nullptr, nullptr);
    g_object_unref(e);
    if (!a) return "sem endereço";
    gchar* ip = g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(a)));
    const std::string r = std::string(ip) + ":" + std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(a)));
    g_free(ip);
    g_object_unref(a);
    return r;
  } catch (const zerezi::RecusaDaCerca&) {
    return "";
  }
}

TEST(CercaDoNavegador, TheRelayConnectsANameOnlyToTheAddressItJustTested) {
  fakes::ResolvedorFalso nomes;
  nomes.nome("publico.teste", {"93.184.216.34", "93.184.216.35"});
  nomes.nome("interno.teste", {"10.0.0.5"});
  nomes.nome("misto.teste", {"93.184.216.34", "192.168.1.1"});
  nomes.nome("localhost", {"127.0.0.1"});
  nomes.nome("troca.teste", {"93.184.216.34"});
  nomes.depoisDaPrimeira("troca.teste", {"127.0.0.1"});
  struct Caso {
    std::string host;
    int porta;
    std::string esperado;
  };
  const Caso casos[] = {
      {"publico.teste", 443, "93.184.216.34:443"},
      {"PUBLICO.teste", 80, "93.184.216.34:80"},
      {"interno.teste", 80, ""},
      {"misto.teste", 80, ""},
      {"localhost", 3000, ""},
      {"servidor.local", 80, ""},
      {"10.teste", 80, ""},
      {"127.0.0.1", 8080, ""},
      {"::1", 8080, ""},
      {"8.8.8.8", 53, ""},
      {"publico.teste@127.0.0.1", 80, ""},
      {"publico.teste/x", 80, ""},
      {"", 80, ""},
      {"publico.teste", 0, ""},
      // Public at the first lookup, this computer at the next: each
      // connection goes where its own lookup was tested, or nowhere.
      {"troca.teste", 443, "93.184.216.34:443"},
      {"troca.teste", 443, ""},
  };
  for (const auto& c : casos) EXPECT_EQ(destino(c.host, c.porta), c.esperado) << c.host << ":" << c.porta;
  EXPECT_EQ(nomes.consultas("localhost"), 0) << "refused by its name";
}

// A running preview server is the one address on this computer the relay
// connects to; which page may ask for it the web engine decides.
TEST(CercaDoNavegador, TheRelayReachesThisComputerOnlyForARunningPreviewServer) {
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-rele-previa-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
  std::ofstream(pasta + "/index.html") << "<p>oi</p>";
  const std::string previa = base::rodar(zerezi::ServidorPrevia::abrir(pasta + "/index.html", pasta)).url;
  GUri* u = g_uri_parse(previa.c_str(), G_URI_FLAGS_NONE, nullptr);
  ASSERT_NE(u, nullptr) << previa;
  const int porta = g_uri_get_port(u);
  g_uri_unref(u);
  EXPECT_EQ(destino("127.0.0.1", porta), "127.0.0.1:" + std::to_string(porta));
  EXPECT_EQ(destino("127.0.0.1", porta + 1), "");
  EXPECT_EQ(destino("localhost", porta), "");
  base::rodar(zerezi::ServidorPrevia::encerrar());
  EXPECT_EQ(destino("127.0.0.1", porta), "");
  fs::remove_all(pasta);
}

} // namespace
