#include "core/terminal/terminal.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/credencial_ssh_nuvem.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

const std::string kPem = "-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----\n";

class TerminalTest : public teste::EstadoTeste {
protected:
  void TearDown() override {
    Terminal::definirAbridor(nullptr);
    Terminal::aoAdotarConexao() = nullptr;
    base::rodar(Terminais::instance().fecharTodos());
    teste::EstadoTeste::TearDown();
  }
  std::string arquivo(const std::string& nome, const std::string& conteudo) {
    const auto caminho = raiz_ + "/" + nome;
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
  }
  Projeto projeto() {
    Projeto p;
    p.nome = "dev";
    p.onde = OndeMora::ssh;
    p.host = "h";
    p.usuario = "u";
    return p;
  }
};

TEST_F(TerminalTest, CredentialComesFromLocalFileThenVaultByReferenceThenByName) {
  std::vector<std::string> pedidos;
  std::map<std::string, json> cofre;
  BuscaNoCofre buscar = [&](std::string id) -> base::Tarefa<json> {
    pedidos.push_back(id);
    auto r = cofre.count(id) ? cofre[id] : json::object();
    return [](json j) -> base::Tarefa<json> { co_return j; }(r);
  };
  auto p = projeto();

  // Nothing anywhere: both vault ids asked, absent credential.
  auto c = base::rodar(localizarCredencialSshNuvem(buscar, p));
  EXPECT_EQ(c.origem, OrigemDaCredencial::ausente);
  EXPECT_FALSE(c.pronta());
  EXPECT_EQ(pedidos, (std::vector<std::string>{p.referenciaCofreSsh(), "dev"}));

  // The legacy entry under the name; a non-PEM entry under the reference is skipped.
  pedidos.clear();
  cofre[p.referenciaCofreSsh()] = {{"chave_pem", "não é chave"}};
  cofre["dev"] = {{"chave_pem", "  " + kPem}, {"senha_chave", "segredo"}};
  c = base::rodar(localizarCredencialSshNuvem(buscar, p));
  EXPECT_EQ(c.origem, OrigemDaCredencial::cofreDaConta);
  EXPECT_TRUE(c.pronta());
  EXPECT_EQ(c.senha, "segredo");

  // A readable local key file wins and the vault is not asked.
  pedidos.clear();
  p.chave = arquivo("id_ed25519", kPem);
  c = base::rodar(localizarCredencialSshNuvem(buscar, p, std::string("digitada")));
  EXPECT_EQ(c.origem, OrigemDaCredencial::arquivoLocal);
  EXPECT_EQ(c.senha, "digitada");
  EXPECT_TRUE(pedidos.empty());

  // An oversized key file is passed over.
  p.chave = arquivo("grande", kPem + std::string(kMaiorChaveSsh, 'x'));
  c = base::rodar(localizarCredencialSshNuvem(buscar, p));
  EXPECT_EQ(c.origem, OrigemDaCredencial::cofreDaConta);
}

TEST_F(TerminalTest, ArchiveCommandKeepsTheNameInsideTheFolderAndTheTextAwayFromTheShell) {
  const auto cmd = Terminal::comandoDeArquivo("../x y;$(rm).md", "'; rm -rf ~ #");
  EXPECT_NE(cmd.find("~/.zerezi/chats/'.._x_y___rm_.md'"), std::string::npos) << cmd;
  EXPECT_EQ(cmd.find("rm -rf"), std::string::npos) << cmd;
  EXPECT_NE(Terminal::comandoDeArquivo("..", "t").find("chats/'_..'"), std::string::npos);
}

class ClienteDeTeste : public ClienteSsh {
public:
  explicit ClienteDeTeste(std::vector<std::string>* comandos) : comandos_(comandos) {}
  bool aberto() const override { return aberto_; }
  base::Tarefa<std::string> executar(std::string comando) override {
    comandos_->push_back(comando);
    co_return "";
  }

  void fechar() override { aberto_ = false; }

private:
  std::vector<std::string>* comandos_;
  bool aberto_ = true;
};

TEST_F(TerminalTest, ConnectingRecordsFailuresByKindAndCallsTheAdoptionHookOnSuccess) {
  auto& t = Terminais::instance().de("c1");
  EXPECT_EQ(&t, &Terminais::instance().de("c1"));
  EXPECT_EQ(Terminais::instance().idDe(t), "c1");
  EXPECT_EQ(Terminais::instance().existente("c2"), nullptr);

  Servidor s{"dev", "h", 22, "u", std::nullopt};
  EXPECT_THROW(base::rodar(t.conectar(s)), ErroSsh); // no SSH client plugged in
  EXPECT_FALSE(t.erro.value_or("").empty());
  EXPECT_EQ(t.tipoDaFalha, TipoDaFalhaSsh::passageira);
  EXPECT_FALSE(t.conectando);

  Terminal::definirAbridor([](PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
    throw ErroSsh(TipoDaFalhaSsh::credencial, "chave recusada");
    co_return nullptr;
  });
  EXPECT_THROW(base::rodar(t.conectar(s)), ErroSsh);
  // Credential failures read as the table's refusal: no key or password went.
  EXPECT_EQ(t.erro, "O servidor recusou a autenticação SSH; nenhuma senha ou chave válida chegou à tentativa.");
  EXPECT_EQ(t.tipoDaFalha, TipoDaFalhaSsh::credencial);

  std::vector<std::string> comandos;
  std::optional<PedidoDeConexaoSsh> pedido;
  Terminal::definirAbridor([&](PedidoDeConexaoSsh p) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
    pedido = p;
    return [](std::vector<std::string>* c) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
      co_return std::make_unique<ClienteDeTeste>(c);
    }(&comandos);
  });
  int adotadas = 0;
  Terminal::aoAdotarConexao() = [&](Terminal&, const Servidor&) { ++adotadas; };
  base::rodar(t.conectar(s, kPem, std::string("frase")));
  EXPECT_TRUE(t.conectado());
  // The SSH terminal is off in these settings: the shell stays closed, the
  // connection holds.
  EXPECT_EQ(t.erro, "Bloqueado: Terminal por SSH está desligado nos Ajustes.");
  EXPECT_FALSE(t.aberto);
  EXPECT_EQ(t.senhaDaChave, "frase");
  EXPECT_EQ(pedido->chavePrivada, kPem);
  EXPECT_EQ(adotadas, 1);
  EXPECT_EQ(Terminais::instance().terminalEm("h", "u", 22), &t);

  // The remote home was prepared first.
  base::rodar(t.arquivarChat("c1.md", "texto"));
  ASSERT_EQ(comandos.size(), 2u);
  EXPECT_NE(comandos[0].find("mkdir -p ~/.zerezi/chats ~/.zerezi/logs"), std::string::npos) << comandos[0];
  EXPECT_NE(comandos[1].find("~/.zerezi/chats/'c1.md'"), std::string::npos);
}

TEST_F(TerminalTest, LocalCredentialIsAKeyFileOrAStoredPassword) {
  Servidor s{"dev", "h", 22, "u", std::nullopt};
  EXPECT_FALSE(base::rodar(Terminal::temCredencialLocal(*store, s)));
  s.chave = raiz_ + "/nao-existe";
  EXPECT_FALSE(base::rodar(Terminal::temCredencialLocal(*store, s)));
  s.chave = arquivo("k", kPem);
  EXPECT_TRUE(base::rodar(Terminal::temCredencialLocal(*store, s)));
  s.chave.reset();
  base::rodar(store->writeSshPassword("h", 22, "u", "senha"));
  EXPECT_TRUE(base::rodar(Terminal::temCredencialLocal(*store, s)));
}

TEST(ChavesConhecidasTest, StoredFormIsReadPerTypeAndTrustIsWritten) {
  auto& c = ChavesConhecidas::instance();
  c.carregar(std::string("{nao json"));
  EXPECT_TRUE(c.todas().empty());
  std::string gravado;
  c.carregar(std::string(R"({"h:22":{"ssh-ed25519":"SHA256:aaa","n":3},"velho":"texto"})"));
  c.aoGravar = [&](std::string t) -> base::Tarefa<void> {
    gravado = t;
    return []() -> base::Tarefa<void> { co_return; }();
  };
  EXPECT_EQ(c.conferir("h", 22, "ssh-ed25519", "SHA256:aaa"), Reconhecimento::conhecido);
  EXPECT_EQ(c.conferir("h", 22, "ssh-ed25519", "SHA256:bbb"), Reconhecimento::trocado);
  EXPECT_EQ(c.conferir("h", 22, "rsa-sha2-512", "SHA256:aaa"), Reconhecimento::novo);
  EXPECT_EQ(c.guardada("h", 22, "n"), "3");
  EXPECT_EQ(c.todas().count("velho"), 0u);
  base::rodar(c.confiar("g", 2222, "ssh-ed25519", "SHA256:ccc"));
  EXPECT_EQ(json::parse(gravado),
            json::parse(R"({"h:22":{"ssh-ed25519":"SHA256:aaa","n":"3"},"g:2222":{"ssh-ed25519":"SHA256:ccc"}})"));
  c.aoGravar = nullptr;
  c.carregar(std::nullopt);
}

TEST(ChavesConhecidasTest, WithoutThePromptNothingNewIsTrustedAndAChangedKeyIsRefused) {
  auto& c = ChavesConhecidas::instance();
  c.carregar(std::string(R"({"h:22":{"ssh-ed25519":"SHA256:aaa"}})"));
  perguntaDeIdentidade() = nullptr;
  EXPECT_TRUE(base::rodar(decidirIdentidade("h", 22, "ssh-ed25519", "SHA256:aaa")));
  EXPECT_THROW(base::rodar(decidirIdentidade("novo", 22, "ssh-ed25519", "SHA256:x")), IdentidadeNaoConfirmada);
  EXPECT_THROW(base::rodar(decidirIdentidade("h", 22, "ssh-ed25519", "SHA256:zzz")), IdentidadeDoServidorMudou);
  EXPECT_EQ(c.guardada("h", 22, "ssh-ed25519"), "SHA256:aaa");
  EXPECT_FALSE(c.guardada("novo", 22, "ssh-ed25519"));

  std::vector<Reconhecimento> perguntas;
  bool sim = false;
  perguntaDeIdentidade() = [&](DesafioDeIdentidade d) -> base::Tarefa<bool> {
    perguntas.push_back(d.reconhecimento);
    co_return sim;
  };
  EXPECT_FALSE(base::rodar(decidirIdentidade("novo", 22, "ssh-ed25519", "SHA256:x")));
  EXPECT_THROW(base::rodar(decidirIdentidade("h", 22, "ssh-ed25519", "SHA256:zzz")), IdentidadeDoServidorMudou);
  sim = true;
  EXPECT_TRUE(base::rodar(decidirIdentidade("h", 22, "ssh-ed25519", "SHA256:zzz")));
  EXPECT_EQ(c.guardada("h", 22, "ssh-ed25519"), "SHA256:zzz");
  EXPECT_EQ(perguntas, (std::vector<Reconhecimento>{Reconhecimento::novo, Reconhecimento::trocado,
                                                    Reconhecimento::trocado}));
  perguntaDeIdentidade() = nullptr;
  c.carregar(std::nullopt);
}

} // namespace
} // namespace zerezi
