// The reads of a planning turn on a folder another device shares, served by
// this computer's own folder server on loopback: the plan lists, finds,
// reads and searches its files, each behind the file permission, and the
// project's rules come from there too.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/plano/leituras_plano.hpp"
#include "core/plano/regras_plano.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "tests/core/governanca/fixture.hpp"
#include "tests/core/pasta_rede/apoio_servidor_de_pasta.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using ArgsDoPlano = nlohmann::ordered_json;

class PlanoNaPastaDaRede : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    char* p = g_dir_make_tmp("plano-na-rede-XXXXXX", nullptr);
    base_ = p;
    g_free(p);
    pasta = base_ + "/compartilhada";
    fs::create_directories(pasta + "/src");
    teste::escreverArquivo(pasta + "/src/a.c", "int a;\n// ERRO aqui\napi_key=abcd1234efgh\n");
    teste::escreverArquivo(pasta + "/leia.md", "leia\n");
    teste::escreverArquivo(pasta + "/AGENTS.md", "Rode make check.\n");
    rede = teste::projetoDaPastaCompartilhada(pasta);
    definir(Capacidade::arquivos, Permissao::permitir);
  }
  void TearDown() override {
    PastasEmRede::instance().fechar(rede.nome);
    ServidorDePasta::instance().desligar();
    fs::remove_all(base_);
    ComPermissoes::TearDown();
  }
  std::string executar(const std::string& nome, ArgsDoPlano args) {
    return base::rodar(LeiturasDoPlano::executar(nome, std::move(args), "c1", rede));
  }

  std::string base_, pasta;
  Projeto rede;
};

TEST_F(PlanoNaPastaDaRede, EveryReadReachesTheOtherDevicesFolder) {
  // In whatever order the other device lists them.
  std::vector<std::string> raiz;
  std::istringstream linhas(executar("listar_pasta", ArgsDoPlano::object()));
  for (std::string l; std::getline(linhas, l);) raiz.push_back(l);
  ASSERT_FALSE(raiz.empty());
  EXPECT_EQ(raiz.back(), "[LISTAGEM LIMITADA AO PROJETO]");
  raiz.pop_back();
  std::sort(raiz.begin(), raiz.end());
  EXPECT_EQ(raiz, (std::vector<std::string>{"AGENTS.md", "leia.md", "src/"}));
  EXPECT_EQ(executar("encontrar_arquivos", {{"padrao", "**.c"}}), "src/a.c\n[LISTAGEM LIMITADA AO PROJETO]");
  const std::string lido = executar("ler_arquivo", {{"caminho", "src/a.c"}});
  EXPECT_TRUE(lido.starts_with("1\tint a;\n2\t// ERRO aqui\n3\t")) << lido;
  EXPECT_EQ(lido.find("abcd1234efgh"), std::string::npos) << "secrets stay on the device: " << lido;
  EXPECT_EQ(executar("buscar_arquivos", {{"texto", "erro"}, {"diferenciar_maiusculas", false}}),
            "src/a.c:2: // ERRO aqui\n[BUSCA LIMITADA AO PROJETO]");

  std::vector<std::string> lidos;
  const std::string regras = base::rodar(
      RegrasDoPlano::ler(rede, "c1", [&](const std::string& nome) { lidos.push_back(nome); }, true));
  EXPECT_EQ(regras, "# AGENTS.md deste projeto\nRode make check.\n");
  EXPECT_EQ(lidos, std::vector<std::string>{"AGENTS.md"});
}

TEST_F(PlanoNaPastaDaRede, TheFilePermissionAndTheFolderItselfStillDecide) {
  // The person refuses: nothing is read from the other device.
  definir(Capacidade::arquivos, Permissao::perguntar);
  EXPECT_THROW(executar("ler_arquivo", {{"caminho", "leia.md"}}), SemPermissao);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].texto, rede.caminho + "/leia.md");

  definir(Capacidade::arquivos, Permissao::permitir);
  // A file the sharing device does not let out is refused, not read.
  teste::escreverArquivo(pasta + "/.env", "SEGREDO=1\n");
  EXPECT_THROW(executar("ler_arquivo", {{"caminho", ".env"}}), ErroDeFormato);

  // The device gone: the plan says the project is out of reach.
  ServidorDePasta::instance().desligar();
  PastasEmRede::instance().fechar(rede.nome);
  EXPECT_THROW(executar("ler_arquivo", {{"caminho", "leia.md"}}), std::exception);
}

} // namespace
} // namespace zerezi
