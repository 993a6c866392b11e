// The file tools on a project of an SSH host (the conversation's terminal
// lends its SFTP channel) and on a folder another device shares (the folder
// server over loopback, paired): the same writes, reads, listings and edits
// as on this computer, and nothing outside the project.
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/checkpoints/checkpoints.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/operacoes_do_checkpoint.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/core/pasta_rede/apoio_servidor_de_pasta.hpp"
#include "tests/fakes/sftp_em_memoria.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The cache closes the channels it opened; the files stay with the server.
class CanalEmprestado : public zerezi::ClienteSftp {
public:
  explicit CanalEmprestado(teste::SftpEmMemoria& s) : s_(s) {}
  base::Tarefa<zerezi::AtributosSftp> atributosSemSeguir(std::string c) override { return s_.atributosSemSeguir(c); }
  base::Tarefa<std::vector<std::uint8_t>> ler(std::string c, std::size_t m) override { return s_.ler(c, m); }
  base::Tarefa<std::vector<zerezi::EntradaSftp>> listar(std::string c) override { return s_.listar(c); }
  base::Tarefa<void> gravar(std::string c, std::vector<std::uint8_t> b, std::optional<int> m) override {
    return s_.gravar(c, std::move(b), m);
  }
  base::Tarefa<void> remover(std::string c) override { return s_.remover(c); }
  base::Tarefa<void> criarExclusivo(std::string c, std::vector<std::uint8_t> b, std::optional<int> m) override {
    return s_.criarExclusivo(c, std::move(b), m);
  }
  base::Tarefa<void> renomear(std::string de, std::string para) override { return s_.renomear(de, para); }
  base::Tarefa<void> criarPasta(std::string c) override { return s_.criarPasta(c); }
  void fechar() override {}

private:
  teste::SftpEmMemoria& s_;
};

class SshDeMentira : public zerezi::ClienteSsh {
public:
  bool aberto() const override { return true; }
  base::Tarefa<std::string> executar(std::string) override { co_return ""; }
  void fechar() override {}
};

std::string remotosNoTurnoLer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ArquivosRemotosNoTurno : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook"})
      registradas.push_back(n);
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
  }
  void TearDown() override {
    zerezi::CacheSftpDaConversa::instance().abrirCanal = nullptr;
    base::rodar(zerezi::CacheSftpDaConversa::instance().invalidar(conversa.id()));
    zerezi::Terminal::definirAbridor(nullptr);
    base::rodar(zerezi::Terminais::instance().fecharTodos());
    zerezi::ServidorDePasta::instance().desligar();
    zerezi::PastasEmRede::instance().fechar("compartilhada");
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    FerramentasTeste::TearDown();
  }

  zerezi::Acao executar(const std::string& ferramenta, json args, const zerezi::Projeto& projeto) {
    zerezi::ChamadaDeFerramenta c;
    c.conversaId = conversa.id();
    c.projeto = projeto;
    c.nomeDoProjeto = projeto.nome;
    // Inside a turn: every write keeps its before-state in the turn's checkpoint.
    c.mensagemId = "turno-remoto";
    return base::rodar(zerezi::Ferramentas::instance().executar(
        ferramenta, zerezi::ValorJson(nlohmann::ordered_json(args)), std::move(c)));
  }

  // The four tools in a row; answers what each said, in order.
  std::vector<std::string> trabalhar(const zerezi::Projeto& projeto) {
    std::vector<std::string> r;
    auto passo = [&](const std::string& ferramenta, json args) {
      const auto a = executar(ferramenta, std::move(args), projeto);
      r.push_back((a.ok ? "ok: " : "falhou: ") + a.texto);
    };
    passo("escrever_arquivo", {{"caminho", "src/novo.txt"}, {"conteudo", "um\ndois\n"}});
    passo("editar_arquivo", {{"caminho", "src/novo.txt"}, {"trecho_antigo", "dois"}, {"trecho_novo", "três"}});
    passo("ler_arquivo", {{"caminho", "src/novo.txt"}});
    passo("listar_pasta", {{"caminho", "."}});
    passo("escrever_arquivo", {{"caminho", "../fora.txt"}, {"conteudo", "x"}});
    return r;
  }

  static void conferirPassos(const std::vector<std::string>& passos) {
    ASSERT_EQ(passos.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(passos[i].starts_with("ok: ")) << passos[i];
    EXPECT_NE(passos[2].find("três"), std::string::npos) << passos[2];
    EXPECT_NE(passos[3].find("src"), std::string::npos) << passos[3];
    EXPECT_TRUE(passos[4].starts_with("falhou: ")) << passos[4];
    EXPECT_NE(passos[4].find("Fora da pasta do projeto"), std::string::npos) << passos[4];
  }
};

TEST_F(ArquivosRemotosNoTurno, TheToolsWorkOnAnSshProjectThroughTheTerminalsChannel) {
  teste::SftpEmMemoria servidor;
  servidor.arquivos["/srv/proj/a.txt"] = {{'a', '\n'}, 0644};
  servidor.arquivos["/srv/fora.txt"] = {{'f', '\n'}, 0644};
  int canais = 0;
  zerezi::CacheSftpDaConversa::instance().abrirCanal =
      [&](zerezi::ClienteSsh&) -> base::Tarefa<std::unique_ptr<zerezi::ClienteSftp>> {
    ++canais;
    co_return std::make_unique<CanalEmprestado>(servidor);
  };
  zerezi::Terminal::definirAbridor([](zerezi::PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<zerezi::ClienteSsh>> {
    co_return std::make_unique<SshDeMentira>();
  });
  zerezi::Projeto ssh;
  ssh.nome = "remoto";
  ssh.caminho = "/srv/proj";
  ssh.onde = zerezi::OndeMora::ssh;
  ssh.host = "h";
  ssh.usuario = "u";

  // Without a connected terminal there is no channel to lend.
  const auto semTerminal = executar("ler_arquivo", {{"caminho", "a.txt"}}, ssh);
  EXPECT_FALSE(semTerminal.ok);
  EXPECT_NE(semTerminal.texto.find("Sem conexão com o servidor."), std::string::npos) << semTerminal.texto;

  base::rodar(zerezi::Terminais::instance().de(conversa.id()).conectar(zerezi::Servidor{"dev", "h", 22, "u", std::nullopt}));
  conferirPassos(trabalhar(ssh));
  EXPECT_EQ(servidor.arquivos.at("/srv/proj/src/novo.txt").bytes, (std::vector<std::uint8_t>{'u', 'm', '\n', 't', 'r', 0xC3, 0xAA, 's', '\n'}));
  EXPECT_EQ(servidor.arquivos.at("/srv/fora.txt").bytes, (std::vector<std::uint8_t>{'f', '\n'}));
  // One channel for the whole conversation.
  EXPECT_EQ(canais, 1);
}

TEST_F(ArquivosRemotosNoTurno, TheToolsWorkOnAFolderAnotherDeviceShares) {
  const fs::path pasta = fs::path(raiz_) / "compartilhada";
  fs::create_directories(pasta);
  std::ofstream(pasta / "a.txt") << "a\n";
  std::ofstream(fs::path(raiz_) / "fora.txt") << "f\n";
  const zerezi::Projeto rede = teste::projetoDaPastaCompartilhada(pasta.string());

  conferirPassos(trabalhar(rede));
  EXPECT_EQ(remotosNoTurnoLer(pasta / "src" / "novo.txt"), "um\ntrês\n");
  EXPECT_EQ(remotosNoTurnoLer(fs::path(raiz_) / "fora.txt"), "f\n");
}

} // namespace

// What the tools changed on the host is undone from the turn's checkpoint
// over the same conversation's channel, the edited file with its mode.
TEST_F(ArquivosRemotosNoTurno, AnSshTurnOfTheToolsIsUndoneOverTheConversationsChannel) {
  teste::SftpEmMemoria servidor;
  servidor.arquivos["/srv/proj/a.txt"] = {{'a', '\n'}, 0755};
  zerezi::CacheSftpDaConversa::instance().abrirCanal =
      [&](zerezi::ClienteSsh&) -> base::Tarefa<std::unique_ptr<zerezi::ClienteSftp>> {
    co_return std::make_unique<CanalEmprestado>(servidor);
  };
  zerezi::Terminal::definirAbridor([](zerezi::PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<zerezi::ClienteSsh>> {
    co_return std::make_unique<SshDeMentira>();
  });
  zerezi::Projeto ssh;
  ssh.nome = "remoto";
  ssh.caminho = "/srv/proj";
  ssh.onde = zerezi::OndeMora::ssh;
  ssh.host = "h";
  ssh.usuario = "u";
  base::rodar(
      zerezi::Terminais::instance().de(conversa.id()).conectar(zerezi::Servidor{"dev", "h", 22, "u", std::nullopt}));
  const auto editado = executar("escrever_arquivo", {{"caminho", "a.txt"}, {"conteudo", "da IA\n"}}, ssh);
  ASSERT_TRUE(editado.ok) << editado.texto;
  const auto criado = executar("escrever_arquivo", {{"caminho", "src/novo.txt"}, {"conteudo", "novo\n"}}, ssh);
  ASSERT_TRUE(criado.ok) << criado.texto;

  auto turno = zerezi::Checkpoints::instance().recuperarTurno("turno-remoto");
  ASSERT_TRUE(turno);
  const auto r = base::rodar(
      zerezi::Ferramentas::instance().desfazerCheckpoint(*turno, conversa.id(), ssh, zerezi::OpcoesDoCheckpoint{}));
  EXPECT_TRUE(r.concluiu()) << (r.falhas.empty() ? "" : r.falhas[0]);
  EXPECT_EQ(r.restaurados.size(), 2u);
  EXPECT_EQ(servidor.arquivos.at("/srv/proj/a.txt").bytes, (std::vector<std::uint8_t>{'a', '\n'}));
  EXPECT_EQ(servidor.arquivos.at("/srv/proj/a.txt").modo, 0755);
  EXPECT_FALSE(servidor.arquivos.contains("/srv/proj/src/novo.txt"));
}

// In a folder another device shares, the same undo goes through the folder's
// client, found from the project as the tools find it.
TEST_F(ArquivosRemotosNoTurno, ALanTurnOfTheToolsIsUndoneThroughTheFoldersClient) {
  const fs::path pasta = fs::path(raiz_) / "compartilhada";
  fs::create_directories(pasta);
  std::ofstream(pasta / "a.txt") << "a\n";
  std::ofstream(pasta / "b.txt") << "b\n";
  const zerezi::Projeto rede = teste::projetoDaPastaCompartilhada(pasta.string());

  for (const auto& [ferramenta, args] : std::vector<std::pair<std::string, json>>{
           {"escrever_arquivo", {{"caminho", "a.txt"}, {"conteudo", "da IA\n"}}},
           {"escrever_arquivo", {{"caminho", "src/novo.txt"}, {"conteudo", "novo\n"}}},
           {"remover_arquivo", {{"caminho", "b.txt"}}}}) {
    const auto feito = executar(ferramenta, args, rede);
    ASSERT_TRUE(feito.ok) << ferramenta << ": " << feito.texto;
  }
  ASSERT_FALSE(fs::exists(pasta / "b.txt"));

  auto turno = zerezi::Checkpoints::instance().recuperarTurno("turno-remoto");
  ASSERT_TRUE(turno);
  const auto r = base::rodar(
      zerezi::Ferramentas::instance().desfazerCheckpoint(*turno, conversa.id(), rede, zerezi::OpcoesDoCheckpoint{}));
  EXPECT_TRUE(r.concluiu()) << (r.falhas.empty() ? "" : r.falhas[0]);
  EXPECT_EQ(r.restaurados.size(), 3u);
  EXPECT_EQ(remotosNoTurnoLer(pasta / "a.txt"), "a\n");
  EXPECT_EQ(remotosNoTurnoLer(pasta / "b.txt"), "b\n");
  EXPECT_FALSE(fs::exists(pasta / "src" / "novo.txt"));
}
