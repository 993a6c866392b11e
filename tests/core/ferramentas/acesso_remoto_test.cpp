// Which terminal's SFTP channel the tools get for a conversation, when it is
// reused or dropped, the instruction files of a project on an SSH host, and
// the file tools working through that channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/projeto/projeto_ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/sftp_falso.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class SshDeTeste : public ClienteSsh {
public:
  bool aberto() const override { return aberto_; }
  base::Tarefa<std::string> executar(std::string) override { co_return ""; }
  void fechar() override { aberto_ = false; }

private:
  bool aberto_ = true;
};

// Counts its closing where the test can read it after the cache has freed it.
class SftpContado : public fakes::SftpFalso {
public:
  explicit SftpContado(int& fechados) : fechados_(fechados) {}
  void fechar() override {
    SftpFalso::fechar();
    ++fechados_;
  }

private:
  int& fechados_;
};

class AcessoRemoto : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    Terminal::definirAbridor([](PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
      co_return std::make_unique<SshDeTeste>();
    });
    CacheSftpDaConversa::instance().abrirCanal = [this](ClienteSsh&) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
      auto canal = std::make_unique<SftpContado>(fechados);
      canais.push_back(canal.get());
      co_return canal;
    };
  }
  void TearDown() override {
    for (const char* c : {"pai", "filho", "solta"}) base::rodar(CacheSftpDaConversa::instance().invalidar(c));
    CacheSftpDaConversa::instance().abrirCanal = {};
    Tarefas::instance().lista.clear();
    Terminal::definirAbridor(nullptr);
    base::rodar(Terminais::instance().fecharTodos());
    EstadoTeste::TearDown();
  }
  Terminal& conectado(const std::string& conversa) {
    auto& t = Terminais::instance().de(conversa);
    base::rodar(t.conectar(Servidor{"dev", "h", 22, "u", std::nullopt}));
    return t;
  }
  void escrever(const std::string& relativo, const std::string& conteudo) {
    const fs::path p = fs::path(raiz_) / "remoto" / relativo;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << conteudo;
  }

  std::vector<fakes::SftpFalso*> canais;
  int fechados = 0;
};

TEST_F(AcessoRemoto, TheExecutingConversationsConnectedSshTerminalLendsOneChannelUntilItDisconnects) {
  EXPECT_EQ(base::rodar(ferramentas::_sftpDaConversa("solta")), nullptr); // a local terminal
  Terminal& pai = conectado("pai");
  ClienteSftp* canal = base::rodar(ferramentas::_sftpDaConversa("pai"));
  ASSERT_NE(canal, nullptr);
  EXPECT_EQ(base::rodar(ferramentas::_sftpDaConversa("pai")), canal);
  EXPECT_EQ(canais.size(), 1u);

  // A delegated worker works through its parent's terminal.
  Tarefa trabalhador;
  trabalhador.id = "filho";
  trabalhador.agente = true;
  trabalhador.conversaId = "pai";
  Tarefas::instance().lista.push_back(trabalhador);
  EXPECT_EQ(base::rodar(ferramentas::_sftpDaConversa("filho")), canal);

  // The companion never reaches a remote host.
  EXPECT_EQ(base::rodar(Permissoes::rodarNaCercaDaDazudir({raiz_}, [] { return ferramentas::_sftpDaConversa("pai"); })),
            nullptr);

  pai.desconectar();
  EXPECT_EQ(base::rodar(ferramentas::_sftpDaConversa("pai")), nullptr);
  EXPECT_EQ(fechados, 1);
}

TEST_F(AcessoRemoto, ARemoteProjectsInstructionsComeUnderTheirHeadingsCutAndWithoutSecrets) {
  Projeto p;
  p.nome = "dev";
  p.onde = OndeMora::ssh;
  p.caminho = raiz_ + "/remoto/";
  escrever(".zerezi/ZEREZI.md", "  use tabs  \n");
  escrever("ZEREZI.md", std::string(20000, 'z'));
  escrever("AGENTS.md", "agentes\n");
  escrever("CLAUDE.md", " \n\t\n");
  escrever(".github/copilot-instructions.md", "chave sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCD\n");
  EXPECT_EQ(base::rodar(instrucoesDoProjetoRemoto(p, "pai", false)), ""); // no connection yet

  conectado("pai");
  const std::string sem = base::rodar(instrucoesDoProjetoRemoto(p, "pai", false));
  const std::string esperado = "# Instruções deste projeto\nuse tabs\n\n# Instruções da raiz do projeto\n" +
                               std::string(16000, 'z') + "\n[... cortado ...]\n\n# Instruções Copilot do projeto\nchave ";
  EXPECT_TRUE(sem.starts_with(esperado)) << sem.substr(0, 120) << " … " << sem.substr(16050);
  EXPECT_EQ(sem.find("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << sem.substr(16050);
  EXPECT_EQ(sem.find("AGENTS.md"), std::string::npos);
  EXPECT_EQ(sem.find("CLAUDE.md"), std::string::npos);
  const std::string com = base::rodar(instrucoesDoProjetoRemoto(p, "pai", true));
  EXPECT_NE(com.find("[... cortado ...]\n\n# AGENTS.md do projeto\nagentes\n\n# Instruções Copilot"), std::string::npos);

  p.onde = OndeMora::local;
  EXPECT_EQ(base::rodar(instrucoesDoProjetoRemoto(p, "pai", true)), "");
}

// The agent's structure and search tools on an SSH project reach its files
// through the executing conversation's channel, and only inside the project.
TEST_F(AcessoRemoto, TheFileToolsOfAnSshProjectWorkThroughTheConversationsChannel) {
  registrarFerramentasDeArquivo();
  registrarFerramentasDoProjeto();
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
  Projeto p;
  p.nome = "dev";
  p.onde = OndeMora::ssh;
  p.host = "h";
  p.usuario = "u";
  p.caminho = raiz_ + "/remoto";
  escrever("a.txt", "alfa\n");
  escrever("sub/b.txt", "beta\n");
  std::ofstream(raiz_ + "/fora.txt") << "de fora\n";
  conectado("pai");
  auto executar = [&](const std::string& nome, nlohmann::ordered_json args) {
    ChamadaDeFerramenta c;
    c.conversaId = "pai";
    c.projeto = p;
    return base::rodar(Ferramentas::instance().executar(nome, ValorJson(std::move(args)), std::move(c)));
  };
  const auto achados = executar("encontrar_arquivos", {{"padrao", "**/*.txt"}});
  EXPECT_EQ(achados.texto, "a.txt\nsub/b.txt");
  ASSERT_EQ(canais.size(), 1u);
  EXPECT_NE(std::find(canais[0]->pedidos.begin(), canais[0]->pedidos.end(), "list " + p.caminho + "/sub"),
            canais[0]->pedidos.end());

  EXPECT_TRUE(executar("criar_pasta", {{"caminho", "nova"}}).ok);
  const auto movido = executar("mover_arquivo", {{"origem", "a.txt"}, {"destino", "nova/a.txt"}});
  EXPECT_TRUE(movido.ok) << movido.texto;
  const auto removido = executar("remover_arquivo", {{"caminho", "sub/b.txt"}});
  EXPECT_TRUE(removido.ok) << removido.texto;
  EXPECT_TRUE(fs::is_regular_file(p.caminho + "/nova/a.txt"));
  EXPECT_FALSE(fs::exists(p.caminho + "/a.txt"));
  EXPECT_FALSE(fs::exists(p.caminho + "/sub/b.txt"));

  const std::size_t antes = canais[0]->pedidos.size();
  EXPECT_FALSE(executar("mover_arquivo", {{"origem", "nova/a.txt"}, {"destino", "../a.txt"}}).ok);
  EXPECT_FALSE(executar("remover_arquivo", {{"caminho", "../fora.txt"}}).ok);
  EXPECT_FALSE(executar("encontrar_arquivos", {{"padrao", "*"}, {"caminho", ".."}}).ok);
  // Only the source inside the project may be looked at.
  for (std::size_t i = antes; i < canais[0]->pedidos.size(); ++i) {
    const std::string& pedido = canais[0]->pedidos[i];
    const bool fora = pedido.find(raiz_ + "/a.txt") != std::string::npos ||
                      pedido.find(raiz_ + "/fora.txt") != std::string::npos || pedido.ends_with(" " + raiz_);
    EXPECT_FALSE(fora) << "a path outside the project reached the server: " << pedido;
  }
  EXPECT_TRUE(fs::exists(raiz_ + "/fora.txt"));
  for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                        "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook", "baixar_arquivo",
                        "criar_pasta", "copiar_arquivo", "mover_arquivo", "memoria_do_projeto", "consultar_banco"})
    CatalogoDeFerramentas::instance().remover(n);
}

} // namespace
} // namespace zerezi
