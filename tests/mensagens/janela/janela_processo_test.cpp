#include <gtest/gtest.h>

#include <glib.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/desktop/janelas_flutuantes.hpp"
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

} // namespace

// The real window process, started the way the main process starts it.
TEST(ProcessoDaJanelaMensagens, KeepsTheKeyOutOfProcAndClosesWhenTheParentIsGone) {
  const char* bundle = g_getenv("ZEREZI_BUNDLE");
  ASSERT_NE(bundle, nullptr) << "ZEREZI_BUNDLE names the built bundle";
  auto& janelas = JanelasFlutuantes::instance();
  janelas.usarExecutavel(std::string(bundle) + "/desktop_host");
  gchar* d = g_dir_make_tmp("janela-processo-XXXXXX", nullptr);
  const std::string perfil = d;
  g_free(d);

  teste_janela::PaiDeTeste pai;
  pai.adicionar("m1", 100);
  const std::string kChave = pai.config().token;
  int encerramentos = 0;
  auto r = base::rodar(janelas.abrirMensagens(
      [] { return true; },
      [&]() -> base::Tarefa<void> {
        ++encerramentos;
        co_return;
      },
      "[\"u1\",\"whatsapp:1\",\"c1\"]", [] { return false; },
      [&]() -> base::Tarefa<PreparoDaJanelaFilha> {
        const auto config = pai.config();
        co_return PreparoDaJanelaFilha{config.argumentos(),
                                       {{kVariavelDaChaveDaJanelaMensagens, config.token},
                                        {"HOME", perfil},
                                        {"XDG_DATA_HOME", perfil},
                                        {"XDG_CONFIG_HOME", perfil}}};
      }));
  ASSERT_EQ(r, ResultadoJanelaFlutuante::abriu);
  const int pid = janelas.pidDaJanela("mensagens:[\"u1\",\"whatsapp:1\",\"c1\"]");
  ASSERT_GT(pid, 0);

  // It found the key: it asked with it.
  ASSERT_TRUE(teste::esperarAte([&] { return pai.quantos(ComandoJanelaMensagens::ler) > 0; }, std::chrono::seconds(30)));
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string linha = lerBruto(proc + "/cmdline");
  EXPECT_NE(linha.find("--zerezi-mensagens-port=" + std::to_string(pai.config().porta)), std::string::npos);
  EXPECT_EQ(linha.find(kChave), std::string::npos) << "the key is not on the command line";
  const std::string ambiente = lerBruto(proc + "/environ");
  ASSERT_FALSE(ambiente.empty());
  EXPECT_EQ(ambiente.find(kChave), std::string::npos) << "the key was wiped from the environment";

  // The parent stops serving: the window closes by itself.
  pai.servidor->revogar();
  EXPECT_TRUE(teste::esperarAte([&] { return encerramentos == 1; }, std::chrono::seconds(30)));
  EXPECT_FALSE(janelas.abertaMensagens("[\"u1\",\"whatsapp:1\",\"c1\"]"));

  base::rodar(janelas.fecharTodas());
  janelas.usarExecutavel({});
  const std::string rm = "rm -rf '" + perfil + "'";
  EXPECT_EQ(std::system(rm.c_str()), 0);
}
