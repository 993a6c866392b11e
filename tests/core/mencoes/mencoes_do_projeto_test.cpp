// Mentioned files of a project on an SSH host, read and mapped through an
// SFTP channel of the conversation's terminal (a fake channel over a real
// temporary folder), and of a local project through the project index.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/mencoes/leitor_referencias_local.hpp"
#include "core/mencoes/mencoes_do_projeto.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/sftp_falso.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class MencoesSsh : public ClienteSsh {
public:
  bool aberto() const override { return aberto_; }
  base::Tarefa<std::string> executar(std::string) override { co_return ""; }
  void fechar() override { aberto_ = false; }

private:
  bool aberto_ = true;
};

// A channel that counts its closing where the test still sees it after the
// channel is gone.
class SftpDaMencao : public fakes::SftpFalso {
public:
  explicit SftpDaMencao(std::size_t* fechados) : fechados_(fechados) {}
  void fechar() override {
    if (!fechado) ++*fechados_;
    SftpFalso::fechar();
  }

private:
  std::size_t* fechados_;
};

// The code of a refusal, or "ok".
template <typename F>
std::string mencoesCodigo(F&& f) {
  try {
    f();
    return "ok";
  } catch (const ErroDeFormato& e) {
    return e.what();
  } catch (const ErroDeTempoDaReferencia& e) {
    return e.what();
  }
}

class MencoesDoProjetoRemoto : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    MencoesDoProjeto::_esquecerMapas();
    base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
    Terminal::definirAbridor([](PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
      co_return std::make_unique<MencoesSsh>();
    });
    CacheSftpDaConversa::instance().abrirCanal = [this](ClienteSsh&) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
      auto canal = std::make_unique<SftpDaMencao>(&fechados);
      canal->antesDeLer = [this](const std::string& c) {
        if (antesDeLer) antesDeLer(c);
      };
      canais.push_back(canal.get());
      co_return canal;
    };
    remoto = raiz_ + "/remoto";
    escrever("src/app.py", "def somar(a, b):\n    return a + b\n");
    escrever(".env", "SEGREDO=1\n");
    escrever("README.md", "# Projeto\n");
    fs::create_directories(raiz_ + "/fora");
    std::ofstream(raiz_ + "/fora/segredo.txt") << "de fora";
    fs::create_symlink(raiz_ + "/fora/segredo.txt", remoto + "/atalho.txt");
    projeto.nome = "dev";
    projeto.onde = OndeMora::ssh;
    projeto.host = "h";
    projeto.usuario = "u";
    projeto.porta = 22;
    projeto.caminho = remoto + "/";
  }
  void TearDown() override {
    MencoesDoProjeto::_esquecerMapas();
    CacheSftpDaConversa::instance().abrirCanal = {};
    Terminal::definirAbridor(nullptr);
    base::rodar(Terminais::instance().fecharTodos());
    EstadoTeste::TearDown();
  }
  void conectar(const std::string& conversa, const std::string& host = "h", const std::string& usuario = "u",
                int porta = 22) {
    base::rodar(Terminais::instance().de(conversa).conectar(Servidor{"dev", host, porta, usuario, std::nullopt}));
  }
  void escrever(const std::string& relativo, const std::string& conteudo) {
    const fs::path p = fs::path(raiz_) / "remoto" / relativo;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << conteudo;
  }
  std::string ler(const std::string& caminho, const std::string& conversa = "c1") {
    return mencoesCodigo([&] { lido = base::rodar(MencoesDoProjeto::ler(projeto, conversa, caminho)); });
  }
  bool todosFechados() const { return fechados == canais.size(); }

  Projeto projeto;
  std::string remoto;
  std::string lido;
  // Counted only: a channel is gone once closed.
  std::vector<fakes::SftpFalso*> canais;
  std::size_t fechados = 0;
  std::function<void(const std::string&)> antesDeLer;
};

TEST_F(MencoesDoProjetoRemoto, OnlyTheConversationsTerminalOnTheProjectsServerLendsItsConnection) {
  EXPECT_EQ(ler("src/app.py"), "project_disconnected") << "no terminal";
  EXPECT_FALSE(base::rodar(MencoesDoProjeto::mapear(projeto, "c1")));
  struct Caso {
    const char* conversa;
    const char* host;
    const char* usuario;
    int porta;
  };
  for (const Caso& c : {Caso{"outro-host", "x", "u", 22}, Caso{"outro-usuario", "h", "v", 22},
                        Caso{"outra-porta", "h", "u", 2222}}) {
    conectar(c.conversa, c.host, c.usuario, c.porta);
    EXPECT_EQ(ler("src/app.py", c.conversa), "project_disconnected") << c.conversa;
    EXPECT_FALSE(base::rodar(MencoesDoProjeto::mapear(projeto, c.conversa))) << c.conversa;
  }
  EXPECT_TRUE(canais.empty()) << "no channel opened on someone else's connection";

  conectar("c1");
  EXPECT_EQ(ler("src/app.py"), "ok");
  EXPECT_EQ(lido, "def somar(a, b):\n    return a + b\n");
  EXPECT_EQ(canais.size(), 1u);
  EXPECT_TRUE(todosFechados()) << "the read's own channel is closed after it";

  // The companion's fence reaches no remote host.
  const std::string naCerca = base::rodar(Permissoes::rodarNaCercaDaDazudir({raiz_}, [this]() -> base::Tarefa<std::string> {
    try {
      co_await MencoesDoProjeto::ler(projeto, "c1", "src/app.py");
      co_return "ok";
    } catch (const ErroDeFormato& e) {
      co_return e.what();
    }
  }));
  EXPECT_EQ(naCerca, "project_disconnected");

  projeto.onde = OndeMora::rede;
  EXPECT_EQ(ler("src/app.py"), "project_disconnected");
}

TEST_F(MencoesDoProjetoRemoto, ARemoteReadRefusesWhatAMentionMayNotCarry) {
  conectar("c1");
  escrever("grande.txt", std::string(409601, 'g'));
  escrever("exato.txt", std::string(409600, 'e'));
  fs::create_directories(remoto + "/pasta");
  struct Caso {
    const char* caminho;
    const char* codigo;
  };
  const Caso casos[] = {
      {".env", "reference_blocked"},
      {"a/../README.md", "reference_blocked"},
      {"/etc/hosts", "reference_blocked"},
      {"atalho.txt", "reference_outside_project"},
      {"pasta", "reference_too_large"},
      {"grande.txt", "reference_too_large"},
      {"exato.txt", "ok"},
      {"./README.md", "ok"},
  };
  for (const auto& c : casos) EXPECT_EQ(ler(c.caminho), c.codigo) << c.caminho;
  EXPECT_TRUE(todosFechados());

  fakes::SftpFalso sftp;
  EXPECT_EQ(mencoesCodigo([&] { base::rodar(MencoesDoProjeto::lerSftpLimitado(sftp, remoto, "README.md", 0ms)); }),
            "reference_timeout");

  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::negar));
  EXPECT_THROW(base::rodar(MencoesDoProjeto::lerSftpLimitado(sftp, remoto, "README.md", 5s)), SemPermissao);
}

TEST_F(MencoesDoProjetoRemoto, AFileThatChangesWhileItIsReadIsRefused) {
  conectar("c1");
  escrever("muda.txt", "antes\n");
  fs::create_directories(raiz_ + "/outra");
  std::ofstream(raiz_ + "/outra/app.py") << "def somar(a, b):\n    return a + b\n";
  struct Caso {
    const char* nome;
    const char* caminho;
    std::function<void()> mudar;
  };
  const Caso casos[] = {
      {"the size", "muda.txt", [&] { escrever("muda.txt", "depois, maior\n"); }},
      {"the time", "muda.txt",
       [&] { fs::last_write_time(remoto + "/muda.txt", fs::last_write_time(remoto + "/muda.txt") + 10s); }},
      {"a folder swapped for a link", "src/app.py",
       [&] {
         fs::rename(remoto + "/src", remoto + "/src_velha");
         fs::create_directory_symlink(raiz_ + "/outra", remoto + "/src");
       }},
  };
  for (const auto& c : casos) {
    bool feito = false;
    antesDeLer = [&](const std::string&) {
      if (!std::exchange(feito, true)) c.mudar();
    };
    EXPECT_EQ(ler(c.caminho), "reference_changed") << c.nome;
  }
  EXPECT_TRUE(todosFechados());
}

TEST_F(MencoesDoProjetoRemoto, ARemoteMapIsBoundedKeptForAWhileAndPerSymbolSetting) {
  conectar("c1");
  const auto mapa = base::rodar(MencoesDoProjeto::mapear(projeto, "c1"));
  ASSERT_TRUE(mapa);
  EXPECT_EQ(mapa->raiz, remoto);
  EXPECT_FALSE(mapa->truncado);
  std::vector<std::string> caminhos;
  for (const auto& a : mapa->arquivos) caminhos.push_back(a.caminho);
  EXPECT_NE(std::find(caminhos.begin(), caminhos.end(), "src/app.py"), caminhos.end());
  EXPECT_NE(std::find(caminhos.begin(), caminhos.end(), "README.md"), caminhos.end());
  for (const char* fora : {".env", "atalho.txt"})
    EXPECT_EQ(std::find(caminhos.begin(), caminhos.end(), fora), caminhos.end()) << fora;
  const auto app = std::find_if(mapa->arquivos.begin(), mapa->arquivos.end(),
                                [](const ArquivoIndexado& a) { return a.caminho == "src/app.py"; });
  ASSERT_NE(app, mapa->arquivos.end());
  EXPECT_NE(std::find_if(app->simbolos.begin(), app->simbolos.end(),
                         [](const std::string& s) { return s.find("somar") != std::string::npos; }),
            app->simbolos.end());
  EXPECT_TRUE(todosFechados());

  const std::size_t abertos = canais.size();
  const auto deNovo = base::rodar(MencoesDoProjeto::mapear(projeto, "c1"));
  ASSERT_TRUE(deNovo);
  EXPECT_EQ(deNovo->arquivos.size(), mapa->arquivos.size());
  EXPECT_EQ(canais.size(), abertos) << "the kept map, without any remote call";

  const auto semSimbolos = base::rodar(MencoesDoProjeto::mapear(projeto, "c1", false));
  ASSERT_TRUE(semSimbolos);
  EXPECT_EQ(canais.size(), abertos + 1) << "another symbol setting walks again";
  for (const auto& a : semSimbolos->arquivos) EXPECT_TRUE(a.simbolos.empty()) << a.caminho;

  // 500 files in a project's root: 200 of them, and the map says it is partial.
  for (int i = 0; i < 500; ++i) escrever("muitos/f" + std::to_string(i) + ".txt", "x");
  Projeto muitos = projeto;
  muitos.caminho = remoto + "/muitos";
  const auto cheio = base::rodar(MencoesDoProjeto::mapear(muitos, "c1", false));
  ASSERT_TRUE(cheio);
  EXPECT_EQ(cheio->arquivos.size(), 200u);
  EXPECT_TRUE(cheio->truncado);
  EXPECT_TRUE(todosFechados());
}

TEST_F(MencoesDoProjetoRemoto, ALocalProjectsMapComesFromTheProjectIndexWithSymbols) {
  InteligenciaProjeto::instance().pastaDosIndicesFixa = raiz_ + "/indices";
  Projeto local;
  local.nome = "local";
  local.caminho = remoto;
  const auto mapa = base::rodar(MencoesDoProjeto::mapear(local, "c1"));
  InteligenciaProjeto::instance().pastaDosIndicesFixa.clear();
  ASSERT_TRUE(mapa);
  const auto app = std::find_if(mapa->arquivos.begin(), mapa->arquivos.end(),
                                [](const ArquivoIndexado& a) { return a.caminho == "src/app.py"; });
  ASSERT_NE(app, mapa->arquivos.end());
  EXPECT_FALSE(app->simbolos.empty());
  for (const auto& a : mapa->arquivos) EXPECT_NE(a.caminho, ".env");
  EXPECT_TRUE(canais.empty());
}

} // namespace
} // namespace zerezi
