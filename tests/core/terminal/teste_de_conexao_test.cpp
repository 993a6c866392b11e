// The SSH form's checks: the required fields, and the connection test
// against a fake server through the installed opener.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <fstream>

#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/teste_de_conexao.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/fakes/servidor_ssh_falso.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

TEST(ConferirFormularioTest, TheFirstMissingOrWrongFieldIsReported) {
  struct Caso {
    const char *servidor, *porta, *usuario;
    std::optional<std::string> falha;
  };
  const std::string porta = "A porta precisa ser um número entre 1 e 65535.";
  const std::vector<Caso> casos = {
      {"  exemplo.com  ", " 22 ", "a", std::nullopt},
      {"h", "1", "u", std::nullopt},
      {"h", "65535", "u", std::nullopt},
      {"", "22", "", "Falta o endereço do servidor."},
      {"   ", "x", "u", "Falta o endereço do servidor."},
      {"meu servidor", "22", "u", "O endereço não pode ter espaço."},
      {"h", "22", "  ", "Falta o usuário."},
      {"h", "0", "u", porta},
      {"h", "65536", "u", porta},
      {"h", "ssh", "u", porta},
      {"h", "", "u", porta},
  };
  for (const auto& c : casos)
    EXPECT_EQ(conferirFormulario(c.servidor, c.porta, c.usuario), c.falha)
        << "'" << c.servidor << "' '" << c.porta << "' '" << c.usuario << "'";
}

class TesteDeConexaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = nullptr;
    servidor.senhaAceita = "segredo";
    Terminal::definirAbridor(servidor.abridor());
  }
  void TearDown() override {
    Terminal::definirAbridor(nullptr);
    perguntaDeIdentidade() = nullptr;
    ChavesConhecidas::instance().carregar(std::nullopt);
    if (!pasta.empty()) std::filesystem::remove_all(pasta);
  }
  std::optional<std::string> testar(Servidor s, OpcoesDoTesteDeConexao o = {}) {
    return base::rodar(testarConexao(std::move(s), std::move(o)));
  }
  std::string arquivo(const std::string& nome, const std::string& conteudo) {
    if (pasta.empty()) {
      gchar* p = g_dir_make_tmp("teste-de-conexao-XXXXXX", nullptr);
      pasta = p;
      g_free(p);
    }
    const std::string caminho = pasta + "/" + nome;
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
  }
  void perguntarComResposta(bool resposta) {
    perguntaDeIdentidade() = [this, resposta](DesafioDeIdentidade d) -> base::Tarefa<bool> {
      desafios.push_back(d);
      co_return resposta;
    };
  }

  fakes::ServidorSshFalso servidor;
  std::vector<DesafioDeIdentidade> desafios;
  std::string pasta;
  const Servidor destino{"h", "h", 2222, "ana", std::nullopt};
};

TEST_F(TesteDeConexaoTest, ATrustedServerAndTheRightPasswordPassAndNothingStaysOpen) {
  ChavesConhecidas::instance().carregar(R"({"h:2222":{"ssh-ed25519":"SHA256:AAAAprimeira"}})");
  EXPECT_EQ(testar(destino, {.senha = "segredo"}), std::nullopt);
  EXPECT_EQ(servidor.clientesAbertos, 0);
  ASSERT_EQ(servidor.pedidos.size(), 1u);
  EXPECT_EQ(servidor.pedidos[0].servidor.host, "h");
  EXPECT_EQ(servidor.pedidos[0].senha, "segredo");
  EXPECT_FALSE(servidor.pedidos[0].chavePrivada);

  const auto recusada = testar(destino, {.senha = "errada"});
  ASSERT_TRUE(recusada);
  EXPECT_NE(*recusada, "");
  EXPECT_EQ(servidor.clientesAbertos, 0);
}

TEST_F(TesteDeConexaoTest, AKeyFileTravelsAsItsTextAndAMissingOneIsNamed) {
  ChavesConhecidas::instance().carregar(R"({"h:2222":{"ssh-ed25519":"SHA256:AAAAprimeira"}})");
  const std::string pem = "-----BEGIN OPENSSH PRIVATE KEY-----\nxyz\n-----END OPENSSH PRIVATE KEY-----\n";
  servidor.senhaAceita.reset();
  servidor.chaveAceita = pem;
  Servidor comChave = destino;
  comChave.chave = "  " + arquivo("id_ed25519", pem) + " ";
  EXPECT_EQ(testar(comChave, {.senhaDaChave = "frase"}), std::nullopt);
  ASSERT_EQ(servidor.pedidos.size(), 1u);
  EXPECT_EQ(servidor.pedidos[0].chavePrivada, pem);
  EXPECT_EQ(servidor.pedidos[0].senhaDaChave, "frase");

  comChave.chave = pasta + "/sumiu";
  EXPECT_EQ(testar(comChave), "Não achei o arquivo de chave: " + pasta + "/sumiu");
  EXPECT_EQ(servidor.pedidos.size(), 1u) << "nothing is sent without the key";
}

TEST_F(TesteDeConexaoTest, ANewKeyIsTrustedOnlyWhenThePersonSaysSoAndThenNotAskedAgain) {
  // No prompt in this process: nothing new is trusted behind the person's back.
  EXPECT_TRUE(testar(destino, {.senha = "segredo"}));
  EXPECT_FALSE(ChavesConhecidas::instance().guardada("h", 2222, "ssh-ed25519"));

  perguntarComResposta(false);
  EXPECT_TRUE(testar(destino, {.senha = "segredo"}));
  EXPECT_FALSE(ChavesConhecidas::instance().guardada("h", 2222, "ssh-ed25519"));

  perguntarComResposta(true);
  EXPECT_EQ(testar(destino, {.senha = "segredo"}), std::nullopt);
  EXPECT_EQ(ChavesConhecidas::instance().guardada("h", 2222, "ssh-ed25519"), "SHA256:AAAAprimeira");
  EXPECT_EQ(testar(destino, {.senha = "segredo"}), std::nullopt);
  ASSERT_EQ(desafios.size(), 2u) << "the trusted key is not asked about again";
  EXPECT_EQ(desafios[1].host, "h");
  EXPECT_EQ(desafios[1].porta, 2222);
  EXPECT_EQ(desafios[1].tipo, "ssh-ed25519");
  EXPECT_EQ(desafios[1].impressao, "SHA256:AAAAprimeira");
  EXPECT_EQ(desafios[1].anterior, std::nullopt);
  EXPECT_EQ(desafios[1].reconhecimento, Reconhecimento::novo);
  EXPECT_EQ(servidor.clientesAbertos, 0);
}

TEST_F(TesteDeConexaoTest, AChangedKeyRefusedGivesTheIdentityTextAndKeepsTheOldOne) {
  ChavesConhecidas::instance().carregar(R"({"h:2222":{"ssh-ed25519":"SHA256:velha"}})");
  const auto esperado =
      motivoDaFalha(IdentidadeDoServidorMudou("h", 2222, "ssh-ed25519", "SHA256:velha", "SHA256:AAAAprimeira"));
  EXPECT_EQ(testar(destino, {.senha = "segredo"}), esperado) << "without a prompt";
  perguntarComResposta(false);
  EXPECT_EQ(testar(destino, {.senha = "segredo"}), esperado);
  ASSERT_EQ(desafios.size(), 1u);
  EXPECT_EQ(desafios[0].anterior, "SHA256:velha");
  EXPECT_EQ(desafios[0].reconhecimento, Reconhecimento::trocado);
  EXPECT_EQ(ChavesConhecidas::instance().guardada("h", 2222, "ssh-ed25519"), "SHA256:velha");
  EXPECT_EQ(servidor.clientesAbertos, 0);
}

TEST_F(TesteDeConexaoTest, AnAttemptPastTheLimitIsDroppedWithEverythingItHeld) {
  servidor.responde = false;
  const auto falha = testar(destino, {.senha = "segredo", .limite = 30ms});
  ASSERT_TRUE(falha);
  EXPECT_EQ(*falha, motivoDaFalha(std::runtime_error("timed out: sem autenticação a tempo")));
  EXPECT_EQ(servidor.tentativasEmCurso, 0);
  EXPECT_EQ(servidor.clientesAbertos, 0);
}

TEST_F(TesteDeConexaoTest, WithoutAnSshClientTheTestSaysSo) {
  Terminal::definirAbridor(nullptr);
  EXPECT_EQ(testar(destino), "A conexão SSH ainda não está disponível neste aparelho.");
}

} // namespace
} // namespace zerezi
