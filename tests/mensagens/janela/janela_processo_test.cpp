#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/desktop/janela_canal.hpp"
#include "app/desktop/janelas_flutuantes.hpp"
#include "mensagens/janela/abrir_janela_mensagens.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/janela/pai_de_teste.hpp"

using namespace zerezi;

namespace {

std::string lerBruto(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string bundle() {
  const char* b = g_getenv("ZEREZI_BUNDLE");
  return b ? std::string(b) + "/desktop_host" : std::string();
}

// The real bundle as the messages window, with a private profile.
class ProcessoDaJanela : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(bundle().empty()) << "ZEREZI_BUNDLE names the built bundle";
    JanelasFlutuantes::instance().usarExecutavel(bundle());
    gchar* d = g_dir_make_tmp("janela-processo-XXXXXX", nullptr);
    perfil = d;
    g_free(d);
  }
  void TearDown() override {
    base::rodar(JanelasFlutuantes::instance().fecharTodas());
    JanelasFlutuantes::instance().usarExecutavel({});
    const std::string rm = "rm -rf '" + perfil + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
  }

  std::vector<std::pair<std::string, std::string>> ambiente() const {
    return {{"HOME", perfil}, {"XDG_DATA_HOME", perfil}, {"XDG_CONFIG_HOME", perfil}};
  }

  ResultadoJanelaFlutuante abrir(const std::string& chave, teste_janela::PaiDeTeste& pai, int& encerramentos) {
    return base::rodar(JanelasFlutuantes::instance().abrirMensagens(
        [] { return true; },
        [&encerramentos]() -> base::Tarefa<void> {
          ++encerramentos;
          co_return;
        },
        chave, [] { return false; },
        [this, &pai]() -> base::Tarefa<PreparoDaJanelaFilha> {
          PreparoDaJanelaFilha p = preparoDaJanelaMensagens(pai.config());
          p.ambiente = ambiente();
          co_return p;
        }));
  }

  std::string perfil;
};

} // namespace

// The real window process, started the way the main process starts it.
TEST_F(ProcessoDaJanela, KeepsTheKeyOutOfProcAndClosesWhenTheParentIsGone) {
  auto& janelas = JanelasFlutuantes::instance();
  teste_janela::PaiDeTeste pai;
  pai.adicionar("m1", 100);
  const std::string kChave = pai.config().token;
  int encerramentos = 0;
  ASSERT_EQ(abrir("[\"u1\",\"whatsapp:1\",\"c1\"]", pai, encerramentos), ResultadoJanelaFlutuante::abriu);
  const int pid = janelas.pidDaJanela("mensagens:[\"u1\",\"whatsapp:1\",\"c1\"]");
  ASSERT_GT(pid, 0);

  // It found the key: it asked with it.
  ASSERT_TRUE(teste::esperarAte([&] { return pai.quantos(ComandoJanelaMensagens::ler) > 0; }, std::chrono::seconds(30)));
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string linha = lerBruto(proc + "/cmdline");
  EXPECT_NE(linha.find("--zerezi-mensagens-port=" + std::to_string(pai.config().porta)), std::string::npos);
  EXPECT_NE(linha.find("--zerezi-mensagens-chave-fd="), std::string::npos);
  EXPECT_EQ(linha.find(kChave), std::string::npos) << "the key is not on the command line";
  const std::string env = lerBruto(proc + "/environ");
  ASSERT_FALSE(env.empty());
  EXPECT_EQ(env.find(kChave), std::string::npos) << "nor in the environment";

  // The parent stops serving: the window closes by itself.
  pai.servidor->revogar();
  EXPECT_TRUE(teste::esperarAte([&] { return encerramentos == 1; }, std::chrono::seconds(30)));
  EXPECT_FALSE(janelas.abertaMensagens("[\"u1\",\"whatsapp:1\",\"c1\"]"));
}

TEST_F(ProcessoDaJanela, TwoWindowsAtMostAndQuittingEndsThemWithSIGTERM) {
  auto& janelas = JanelasFlutuantes::instance();
  teste_janela::PaiDeTeste pai1, pai2, pai3;
  pai1.adicionar("m1", 100);
  pai2.adicionar("m1", 100);
  int fim1 = 0, fim2 = 0, fim3 = 0;
  ASSERT_EQ(abrir("c1", pai1, fim1), ResultadoJanelaFlutuante::abriu);
  ASSERT_EQ(abrir("c2", pai2, fim2), ResultadoJanelaFlutuante::abriu);
  EXPECT_EQ(abrir("c3", pai3, fim3), ResultadoJanelaFlutuante::limite);
  EXPECT_EQ(abrir("c1", pai3, fim3), ResultadoJanelaFlutuante::jaAberta);
  const int pid1 = janelas.pidDaJanela("mensagens:c1");
  const int pid2 = janelas.pidDaJanela("mensagens:c2");
  ASSERT_TRUE(teste::esperarAte(
      [&] { return pai1.quantos(ComandoJanelaMensagens::ler) > 0 && pai2.quantos(ComandoJanelaMensagens::ler) > 0; },
      std::chrono::seconds(30)));
  for (int pid : {pid1, pid2}) {
    for (const std::string& chave : {pai1.config().token, pai2.config().token}) {
      EXPECT_EQ(lerBruto("/proc/" + std::to_string(pid) + "/cmdline").find(chave), std::string::npos);
      EXPECT_EQ(lerBruto("/proc/" + std::to_string(pid) + "/environ").find(chave), std::string::npos);
    }
  }

  // Both end on SIGTERM well inside the grace, so no kill was needed.
  const auto inicio = std::chrono::steady_clock::now();
  base::rodar(janelas.fecharTodas());
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, JanelasFlutuantes::kPrazoParaEncerrar);
  EXPECT_NE(kill(pid1, 0), 0);
  EXPECT_NE(kill(pid2, 0), 0);
  EXPECT_EQ(fim1, 1);
  EXPECT_EQ(fim2, 1);
  EXPECT_EQ(fim3, 0);
  EXPECT_EQ(janelas.quantas(), 0u);
  EXPECT_EQ(abrir("c3", pai3, fim3), ResultadoJanelaFlutuante::abriu) << "the places are free again";
}

// A window whose key does not come whole through its pipe does not start.
TEST_F(ProcessoDaJanela, ABrokenKeyPipeRefusesTheWindow) {
  struct Caso {
    const char* nome;
    std::optional<std::string> conteudo; // none: nothing open at the descriptor
    int saida;
  };
  const Caso casos[] = {
      {"closed pipe", std::nullopt, 64},
      {"empty pipe", "", 64},
      {"garbage", "não é uma chave", 64},
      {"a key of the wrong size", std::string(63, 'a'), 64},
      // A sound key goes on to the link, which nobody serves here.
      {"sound key", std::string(64, 'a'), 70},
  };
  for (const auto& c : casos) {
    GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
    for (const auto& [nome, valor] : ambiente()) g_subprocess_launcher_setenv(l, nome.c_str(), valor.c_str(), TRUE);
    if (c.conteudo) g_subprocess_launcher_take_fd(l, janela_canal::abrirComConteudo(*c.conteudo), 3);
    const std::string exe = bundle();
    const char* argv[] = {exe.c_str(), "--zerezi-mensagens-window=1", "--zerezi-mensagens-port=9",
                          "--zerezi-mensagens-chave-fd=3", nullptr};
    GError* erro = nullptr;
    GSubprocess* p = g_subprocess_launcher_spawnv(l, argv, &erro);
    g_object_unref(l);
    ASSERT_NE(p, nullptr) << (erro ? erro->message : "");
    bool fim = false;
    g_subprocess_wait_async(
        p, nullptr, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &fim);
    EXPECT_TRUE(teste::esperarAte([&] { return fim; }, std::chrono::seconds(30))) << c.nome;
    if (!fim) g_subprocess_force_exit(p);
    g_subprocess_wait(p, nullptr, nullptr);
    ASSERT_TRUE(g_subprocess_get_if_exited(p)) << c.nome;
    EXPECT_EQ(g_subprocess_get_exit_status(p), c.saida) << c.nome;
    g_object_unref(p);
  }
}
