// The opener behind abrir_no_aparelho, without a desktop to open things in:
// a folder goes to the file manager's argument vector, a program is still
// refused here (a failure, not "no program found"), and a plain file that
// nothing could take is an answer of false.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "app/janela/abertura_no_aparelho.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

std::string uriDe(const std::string& caminho) {
  gchar* u = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
  std::string r = u;
  g_free(u);
  return r;
}

TEST(AberturaNoAparelho, PastaVaiAoGerenciadorEProgramaAindaERecusado) {
  char* p = g_dir_make_tmp("abertura-XXXXXX", nullptr);
  // Canonical: the folder handed on is where links lead.
  const std::string raiz = fs::canonical(p).string();
  g_free(p);
  fs::create_directories(raiz + "/minha pasta");
  teste::escreverArquivo(raiz + "/relatorio.pdf", "%PDF-1.4\n");
  teste::escreverArquivo(raiz + "/instalar.sh", "echo oi\n");
  teste::escreverArquivo(raiz + "/rodar", "dados\n");
  fs::permissions(raiz + "/rodar", fs::perms::owner_all);
  // Harmless by its own name, first bytes and mode; a script by its target's name.
  teste::escreverArquivo(raiz + "/alvo.sh", "echo oi\n");
  fs::create_symlink(raiz + "/alvo.sh", raiz + "/disfarce.pdf");
  fs::create_symlink(raiz + "/minha pasta", raiz + "/atalho");

  enum class Fim { abriu, naoAbriu, recusado };
  struct Caso {
    std::string uri;
    bool lancaOk;
    Fim fim;
    std::vector<std::string> lancado;
  };
  const std::vector<Caso> casos = {
      {uriDe(raiz + "/minha pasta"), true, Fim::abriu, {"xdg-open", raiz + "/minha pasta"}},
      {uriDe(raiz + "/minha pasta"), false, Fim::naoAbriu, {"xdg-open", raiz + "/minha pasta"}},
      {uriDe(raiz + "/instalar.sh"), true, Fim::recusado, {}},
      {uriDe(raiz + "/rodar"), true, Fim::recusado, {}},
      {uriDe(raiz + "/disfarce.pdf"), true, Fim::recusado, {}},
      {uriDe(raiz + "/atalho"), true, Fim::abriu, {"xdg-open", raiz + "/minha pasta"}},
      // No desktop here: nothing takes it, and that is an answer.
      {uriDe(raiz + "/relatorio.pdf"), true, Fim::naoAbriu, {}},
      {"https://exemplo.com.br/", true, Fim::naoAbriu, {}},
      {"ftp://exemplo.com.br/", true, Fim::recusado, {}},
  };
  for (const auto& c : casos) {
    std::vector<std::string> lancado;
    auto lancar = [&](const std::vector<std::string>& args) {
      lancado = args;
      return c.lancaOk;
    };
    Fim fim = Fim::recusado;
    try {
      fim = base::rodar(abrirUriNoAparelho(c.uri, lancar)) ? Fim::abriu : Fim::naoAbriu;
    } catch (const std::invalid_argument&) {
      fim = Fim::recusado;
    }
    EXPECT_EQ(fim, c.fim) << c.uri;
    EXPECT_EQ(lancado, c.lancado) << c.uri;
  }
  fs::remove_all(raiz);
}

} // namespace
} // namespace zerezi
