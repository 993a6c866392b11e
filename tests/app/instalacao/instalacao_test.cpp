// A whole installation, run by a stand-in of the application from a copy of
// an installation folder: the portable swap ends the process and the script
// relaunches the new executable; a system package goes to the desktop's opener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/app/instalacao/apoio_instalacao.hpp"
#include "tests/comum/abridor_do_sistema.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using teste::instalacao::esperarAte;
using teste::instalacao::filho;
using teste::instalacao::ler;
using teste::instalacao::Membro;
using teste::instalacao::PastaTemporaria;

// Every file under `pasta` whose name is `nome`, or whose text holds `trecho`.
std::vector<std::string> achar(const fs::path& pasta, const std::string& nome, const std::string& trecho = {}) {
  std::vector<std::string> r;
  std::error_code e;
  for (auto it = fs::recursive_directory_iterator(pasta, e); !e && it != fs::recursive_directory_iterator();
       it.increment(e)) {
    if (!it->is_regular_file()) continue;
    if (!nome.empty() && it->path().filename() == nome) r.push_back(it->path().string());
    if (!trecho.empty() && ler(it->path().string()).find(trecho) != std::string::npos) r.push_back(it->path().string());
  }
  return r;
}

class Instalacao : public ::testing::Test {
protected:
  void SetUp() override {
    atual = raiz / "Zerezi";
    fs::create_directories(atual);
    programa = atual + "/instalacao_filho";
    instalarOFilho();
    registro = raiz / "registro";
    dados = raiz / "dados";
  }

  // A hard link keeps /proc/self/exe on the installation's path; a copy where that cannot be.
  void instalarOFilho() {
    std::error_code e;
    fs::remove(programa, e);
    fs::create_hard_link(filho(), programa, e);
    if (e) fs::copy_file(filho(), programa);
  }

  teste::instalacao::Saida instalar(const std::string& pacote, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> a = {
        "env", "-u", "XDG_CURRENT_DESKTOP", "XDG_DATA_HOME=" + dados, programa, "instalar", pacote, "9", registro};
    a.insert(a.end(), extra.begin(), extra.end());
    return teste::instalacao::rodarComando(a);
  }

  ino_t inode(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  PastaTemporaria raiz;
  std::string atual, programa, registro, dados;
};

TEST_F(Instalacao, PortatilTrocaAPastaEncerraERelancaONovo) {
  const std::string pacote = raiz / "varnoque-zu-9.tar.gz";
  teste::instalacao::montarPacote(
      pacote, {{"Zerezi-9/instalacao_filho", Membro::arquivo, teste::instalacao::programaSubstituto(registro), 0755},
               {"Zerezi-9/LEIAME", Membro::arquivo, "versão 9"}});
  const auto s = instalar(pacote);
  ASSERT_EQ(s.status, 0) << s.saida << s.erros;
  const auto marcas = achar(dados, "troca-tentada.txt");
  ASSERT_EQ(marcas.size(), 1u);
  EXPECT_EQ(ler(marcas[0]), "9");
  EXPECT_EQ(ler(atual + "/LEIAME"), "versão 9");
  EXPECT_FALSE(fs::exists(raiz / ".Zerezi-nova-9"));
  ASSERT_TRUE(esperarAte([&] { return ler(registro) == "encerrou\nnovo 0\n"; })) << ler(registro);
  EXPECT_TRUE(esperarAte([&] { return !fs::exists(raiz / ".Zerezi-antiga-9"); }));
  EXPECT_EQ(ler(programa), teste::instalacao::programaSubstituto(registro));
  EXPECT_FALSE(achar(dados, "", "atualizacao_linux_trocada").empty());
}

// The new version starts with the environment this one had, but without the
// variables that would choose its update host, key or certificate authority.
TEST_F(Instalacao, ONovoNaoHerdaAsAncorasDaAtualizacaoDoAmbiente) {
  const std::string pacote = raiz / "varnoque-zu-9.tar.gz";
  const std::string substituto =
      "#!/bin/sh\nenv | grep -E '^ZEREZI_(ATUALIZACOES|CHAVE|MARCA)' | sort >> '" + registro + "'\n";
  teste::instalacao::montarPacote(pacote, {{"instalacao_filho", Membro::arquivo, substituto, 0755}});
  const auto s = teste::instalacao::rodarComando(
      {"env", "-u", "XDG_CURRENT_DESKTOP", "XDG_DATA_HOME=" + dados, "ZEREZI_ATUALIZACOES_URL=https://outro.exemplo",
       "ZEREZI_ATUALIZACOES_PASTA=abc", "ZEREZI_CHAVE_ATUALIZACOES=Y2hhdmU=", "ZEREZI_ATUALIZACOES_CA=/tmp/ca.pem",
       "ZEREZI_MARCA_DO_TESTE=fica", programa, "instalar", pacote, "9", registro});
  ASSERT_EQ(s.status, 0) << s.saida << s.erros;
  ASSERT_TRUE(esperarAte([&] { return ler(registro).find("ZEREZI_MARCA_DO_TESTE") != std::string::npos; }))
      << ler(registro);
  EXPECT_EQ(ler(registro), "encerrou\nZEREZI_MARCA_DO_TESTE=fica\n");
}

// A shutdown that fails, or never ends (cut off after 20 s), is written
// down and the update still goes on to the relaunch.
TEST_F(Instalacao, EncerramentoQueFalhaOuTravaFicaNoRegistroEAInstalacaoSegue) {
  for (const auto& [modo, motivo] : {std::pair{"falha", "banco ocupado"}, std::pair{"trava", "tempo esgotado"}}) {
    SCOPED_TRACE(modo);
    fs::remove_all(dados);
    fs::remove(registro);
    const std::string pacote = raiz / "varnoque-zu-9.tar.gz";
    teste::instalacao::montarPacote(
        pacote, {{"instalacao_filho", Membro::arquivo, teste::instalacao::programaSubstituto(registro), 0755}});
    const auto s = instalar(pacote, {modo});
    ASSERT_EQ(s.status, 0) << s.saida << s.erros;
    ASSERT_TRUE(esperarAte([&] { return ler(registro) == "encerrou\nnovo 0\n"; })) << ler(registro);
    const auto linhas = achar(dados, "", "atualizacao_encerramento_incompleto");
    ASSERT_FALSE(linhas.empty());
    EXPECT_NE(ler(linhas[0]).find(motivo), std::string::npos);
    // The stand-in is now the installation; the next round installs over it.
    instalarOFilho();
  }
}

// A package that cannot be put in place leaves the installation as it was,
// no marker and no extracted folder behind, and says why.
TEST_F(Instalacao, PacoteRuimDeixaAInstalacaoIntacta) {
  struct Caso {
    const char* nome;
    std::vector<Membro> membros; // empty: not an archive at all
    std::string erro;
  };
  const std::vector<Caso> casos = {
      {"sem o programa",
       {{"Zerezi-9/outro", Membro::arquivo, "#!/bin/sh\n", 0755}},
       "não consegui trocar os arquivos: o pacote baixado não tem o programa instalacao_filho dentro"},
      {"corrompido", {}, "não consegui trocar os arquivos: não consegui descompactar a atualização: "},
      {"fora da pasta",
       {{"../instalacao_filho", Membro::arquivo, "#!/bin/sh\n", 0755}},
       "não consegui trocar os arquivos: a atualização traz um caminho fora da pasta dela: ../instalacao_filho"},
  };
  const ino_t antes = inode(programa);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string pacote = raiz / "varnoque-zu-9.tar.gz";
    if (c.membros.empty())
      teste::instalacao::escrever(pacote, "não é um pacote");
    else
      teste::instalacao::montarPacote(pacote, c.membros);
    const auto s = instalar(pacote);
    ASSERT_EQ(s.status, 3) << s.saida << s.erros;
    const auto r = nlohmann::json::parse(s.saida);
    EXPECT_EQ(r["fase"], 6) << "erro";
    EXPECT_TRUE(r["erro"].get<std::string>().starts_with(c.erro)) << r["erro"];
    EXPECT_EQ(inode(programa), antes);
    EXPECT_FALSE(fs::exists(raiz / ".Zerezi-nova-9"));
    EXPECT_FALSE(fs::exists(raiz / ".Zerezi-antiga-9"));
    EXPECT_FALSE(fs::exists(raiz / "instalacao_filho"));
    EXPECT_TRUE(achar(dados, "troca-tentada.txt").empty());
  }
}

// Even a portable copy hands a .deb it downloaded to the desktop, and shows the command.
TEST_F(Instalacao, PacoteDoSistemaVaiAoAbridorDaAreaDeTrabalho) {
  teste::AbridorDoSistema abridor("instalacao-deb", {"application/vnd.debian.binary-package"}, "%f");
  const std::string fonte = raiz / "fonte";
  teste::instalacao::escrever(fonte + "/DEBIAN/control", "Package: zerezi-teste\nVersion: 9.0\nArchitecture: all\n"
                                                         "Maintainer: Teste <teste@exemplo.com>\nDescription: teste\n");
  const std::string deb = raiz / "d'ana/varnoque-zu-9.deb";
  fs::create_directories(fs::path(deb).parent_path());
  ASSERT_EQ(teste::instalacao::rodarComando({"dpkg-deb", "--root-owner-group", "--build", fonte, deb}).status, 0);
  const char* tela = g_getenv("DISPLAY");
  const auto s = teste::instalacao::rodarComando({"env", "-u", "XDG_CURRENT_DESKTOP",
                                                  std::string("DISPLAY=") + (tela && *tela ? tela : ":0"), programa,
                                                  "instalar", deb, "9", registro});
  ASSERT_EQ(s.status, 3) << s.saida << s.erros;
  const auto r = nlohmann::json::parse(s.saida);
  EXPECT_EQ(r["fase"], 4) << "pronto";
  EXPECT_EQ(r["comando"], "cd '" + raiz.caminho().string() + "/d'\\''ana' && printf '%s\\n' '" +
                              teste::instalacao::sha256De(deb) +
                              "  varnoque-zu-9.deb' | sha256sum -c - && sudo apt install './varnoque-zu-9.deb'");
  ASSERT_TRUE(esperarAte([&] { return !abridor.abertos().empty(); }));
  EXPECT_EQ(abridor.abertos(), std::vector<std::string>{deb});
  EXPECT_TRUE(fs::exists(programa)) << "nothing swapped";
  EXPECT_FALSE(fs::exists(registro)) << "no shutdown";
}

TEST_F(Instalacao, SemOAbridorOComandoAindaEhMostrado) {
  const std::string deb = raiz / "varnoque-zu-9.deb";
  teste::instalacao::escrever(deb, "!<arch>\n");
  const auto s = teste::instalacao::rodarComando(
      {"env", "PATH=/nada", "XDG_DATA_HOME=" + dados, programa, "instalar", deb, "9", registro});
  ASSERT_EQ(s.status, 3) << s.saida << s.erros;
  const auto r = nlohmann::json::parse(s.saida);
  EXPECT_EQ(r["fase"], 4) << "pronto";
  EXPECT_EQ(r["comando"], "cd '" + raiz.caminho().string() + "' && printf '%s\\n' '" +
                              teste::instalacao::sha256De(deb) +
                              "  varnoque-zu-9.deb' | sha256sum -c - && sudo apt install './varnoque-zu-9.deb'");
  EXPECT_FALSE(achar(dados, "", "atualizacao_linux_sem_xdg_open").empty());
}

} // namespace
} // namespace zerezi
