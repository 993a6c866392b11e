// Reading ~/.ssh/config and the key files beside it, from a temporary home.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <fstream>

#include "core/terminal/ssh_config.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

struct CasoDoConfig {
  const char* nome;
  const char* texto;
  std::vector<HostSsh> esperado;
};

const std::string kCasa = "/home/ana";

TEST(SshConfigTest, EachConcreteNameOfAHostBlockGetsOnlyWhatItsOwnBlockSays) {
  const std::vector<CasoDoConfig> casos = {
      {"two names share one block",
       "Host web db\n  HostName 10.0.0.5\n  User deploy\n",
       {{"web", "10.0.0.5", 22, "deploy", std::nullopt}, {"db", "10.0.0.5", 22, "deploy", std::nullopt}}},
      {"= with or without blanks reads like a blank",
       "Host a\nHostName=h.a\nPort = 2222\nUser\t=\tu\r\nIdentityFile= ~/.ssh/id_a\n",
       {{"a", "h.a", 2222, "u", "/home/ana/.ssh/id_a"}}},
      {"a wildcard block reaches no host",
       "Host *\n  User todos\nHost x\n  Port 2200\n",
       {{"x", "x", 2200, "", std::nullopt}}},
      {"negated and ? names give nothing", "Host !mau a?c\n  User u\n", {}},
      {"settings after Match are dropped", "Host a\nMatch host b\n  User u\n", {{"a", "a", 22, "", std::nullopt}}},
      {"first IdentityFile wins, quotes go, a bad port is 22",
       "Host k\n  IdentityFile \"~/chaves/minha chave\"\n  IdentityFile ~/outra\n  Port vinte\n",
       {{"k", "k", 22, "", "/home/ana/chaves/minha chave"}}},
      {"comments, blank lines and settings before any Host",
       "User ninguem # sem host\n\n# Host falso\nHost c # comentário\n  hOsTnAmE c.example # fim\n",
       {{"c", "c.example", 22, "", std::nullopt}}},
      {"a name in two blocks gives two entries; later lines replace",
       "Host d\n User um\n User dois\nHost d\n Port 1\n",
       {{"d", "d", 22, "dois", std::nullopt}, {"d", "d", 1, "", std::nullopt}}},
      {"Include is not followed and odd lines are skipped",
       "Include ~/.ssh/outros\nHost e\n  Sozinho\n",
       {{"e", "e", 22, "", std::nullopt}}},
  };
  for (const auto& c : casos) EXPECT_EQ(lerConfigSsh(c.texto, kCasa), c.esperado) << c.nome;
}

TEST(SshConfigTest, IdentityFileValuesExpandOnlyALeadingHome) {
  const std::vector<std::pair<const char*, const char*>> casos = {
      {"~/.ssh/id_ed25519", "/home/ana/.ssh/id_ed25519"},
      {"~\\.ssh\\\\id_rsa", "/home/ana/.ssh/id_rsa"},
      {"~/a/../b/./c//d", "/home/ana/b/c/d"},
      {"'~/q'", "/home/ana/q"},
      {"%UserProfile%/k", "/home/ana/k"},
      {"%home%/k", "/home/ana/k"},
      {"$HOME/k", "/home/ana/k"},
      {"$home/k", "$home/k"},
      {"chaves/relativa", "chaves/relativa"},
      {"/abs/%d/id", "/abs/%d/id"},
      {"\"", "\""},
  };
  for (const auto& [valor, esperado] : casos) EXPECT_EQ(expandirTil(valor, kCasa), esperado) << valor;
}

class ChavesDoSshTest : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("ssh-config-XXXXXX", nullptr);
    casa_ = p;
    g_free(p);
    fs::create_directories(casa_ / ".ssh");
  }
  void TearDown() override { fs::remove_all(casa_); }
  void escrever(const std::string& nome, const std::string& conteudo) {
    std::ofstream(casa_ / ".ssh" / nome, std::ios::binary) << conteudo;
  }
  std::string em(const std::string& nome) const { return (casa_ / ".ssh" / nome).string(); }

  fs::path casa_;
};

TEST_F(ChavesDoSshTest, KeysAreKnownByNameOrBySniffingSmallFiles) {
  const std::string pem = "-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----\n";
  escrever("id_ed25519", pem);
  escrever("id_ed25519.pub", "ssh-ed25519 AAAA ana@pc\n");
  escrever("known_hosts", pem);
  escrever("config", "Host a\n");
  escrever("authorized_keys", pem);
  escrever("servidor.pem", "não importa");
  escrever("trabalho.key", "");
  escrever("pequena", pem + std::string(3000, 'x'));
  escrever("grande", pem + std::string(20000, 'x'));
  escrever("notas.txt", "nada aqui");
  fs::create_directories(casa_ / ".ssh" / "id_pasta");
  fs::create_symlink(em("pequena"), em("id_link"));
  EXPECT_EQ(chavesDoSsh(casa_.string()),
            (std::vector<std::string>{em("id_ed25519"), em("pequena"), em("servidor.pem"), em("trabalho.key")}));
  EXPECT_TRUE(pareceChave(em("pequena")));
  EXPECT_FALSE(pareceChave(em("grande")));
  EXPECT_FALSE(pareceChave(em("nao-existe")));
}

TEST_F(ChavesDoSshTest, TheHomeConfigIsReadAndAMissingOneIsEmpty) {
  EXPECT_TRUE(hostsDoSsh(casa_.string()).empty());
  escrever("config", "Host casa\n  User ana\n  IdentityFile ~/.ssh/id_casa\n");
  EXPECT_EQ(hostsDoSsh(casa_.string()),
            (std::vector<HostSsh>{{"casa", "casa", 22, "ana", (casa_ / ".ssh" / "id_casa").string()}}));
  EXPECT_TRUE(chavesDoSsh((casa_ / "sem-pasta").string()).empty());
}

TEST(SshConfigTest, TheHomeComesFromHomeThenUserProfile) {
  const std::string home = g_getenv("HOME") ? g_getenv("HOME") : "";
  g_unsetenv("USERPROFILE");
  g_setenv("HOME", "/casa/a", TRUE);
  EXPECT_EQ(pastaDoUsuario(), "/casa/a");
  g_unsetenv("HOME");
  EXPECT_EQ(pastaDoUsuario(), std::nullopt);
  g_setenv("USERPROFILE", "C:/Users/a", TRUE);
  EXPECT_EQ(pastaDoUsuario(), "C:/Users/a");
  g_unsetenv("USERPROFILE");
  g_setenv("HOME", home.c_str(), TRUE);
}

TEST(SshConfigTest, IntegersTakeASignAndNothingElse) {
  EXPECT_EQ(inteiroDoTexto("22"), 22);
  EXPECT_EQ(inteiroDoTexto("+7"), 7);
  EXPECT_EQ(inteiroDoTexto("-1"), -1);
  for (const char* ruim : {"", "+", "2a", " 22", "99999999999", "0x16"})
    EXPECT_EQ(inteiroDoTexto(ruim), std::nullopt) << ruim;
}

} // namespace
} // namespace zerezi
