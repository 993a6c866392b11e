#include <gtest/gtest.h>

#include <glib.h>
#include <libsoup/soup.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/desktop/janelas_flutuantes.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;

namespace {

const std::string kChave = "5a5b5c5d5e5f60616263646566676869707172737475767778797a7b7c7d7e7f";

std::string lerBruto(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The main process's side of the link as far as the window reads it now.
struct PaiFalso {
  SoupServer* servidor = soup_server_new(nullptr, nullptr);
  int porta = 0;
  int autorizados = 0;
  bool respondendo = true;

  PaiFalso() {
    soup_server_add_handler(
        servidor, "/janela/conversa",
        +[](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer d) {
          auto* p = static_cast<PaiFalso*>(d);
          const char* auth = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Authorization");
          if (!p->respondendo || !auth || std::string(auth) != "Bearer " + kChave) {
            soup_server_message_set_status(m, p->respondendo ? 401 : 503, nullptr);
            return;
          }
          ++p->autorizados;
          nlohmann::json j = {
              {"aparencia", {{"tema", "light"}, {"escalaFonte", 1.0}, {"idioma", "pt"}, {"pidPai", int(getpid())}}},
              {"alvo", {{"contaZerezi", "u1"}, {"caixaId", "whatsapp:1"}, {"conversaId", "c1"}}}};
          const std::string corpo = j.dump();
          soup_server_message_set_status(m, 200, nullptr);
          soup_server_message_set_response(m, "application/json", SOUP_MEMORY_COPY, corpo.data(), corpo.size());
        },
        this, nullptr);
    GError* erro = nullptr;
    EXPECT_TRUE(soup_server_listen_local(servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro));
    GSList* uris = soup_server_get_uris(servidor);
    porta = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~PaiFalso() {
    soup_server_disconnect(servidor);
    g_object_unref(servidor);
  }
};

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

  PaiFalso pai;
  int encerramentos = 0;
  auto r = base::rodar(janelas.abrirMensagens(
      [] { return true; },
      [&]() -> base::Tarefa<void> {
        ++encerramentos;
        co_return;
      },
      "[\"u1\",\"whatsapp:1\",\"c1\"]", [] { return false; },
      [&]() -> base::Tarefa<PreparoDaJanelaFilha> {
        const auto config = ConfiguracaoJanelaMensagens::criar(pai.porta, kChave);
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
  ASSERT_TRUE(teste::esperarAte([&] { return pai.autorizados > 0; }, std::chrono::seconds(30)));
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string linha = lerBruto(proc + "/cmdline");
  EXPECT_NE(linha.find("--zerezi-mensagens-port=" + std::to_string(pai.porta)), std::string::npos);
  EXPECT_EQ(linha.find(kChave), std::string::npos) << "the key is not on the command line";
  const std::string ambiente = lerBruto(proc + "/environ");
  ASSERT_FALSE(ambiente.empty());
  EXPECT_EQ(ambiente.find(kChave), std::string::npos) << "the key was wiped from the environment";

  // The parent stops serving: the window closes by itself.
  pai.respondendo = false;
  EXPECT_TRUE(teste::esperarAte([&] { return encerramentos == 1; }, std::chrono::seconds(30)));
  EXPECT_FALSE(janelas.abertaMensagens("[\"u1\",\"whatsapp:1\",\"c1\"]"));

  base::rodar(janelas.fecharTodas());
  janelas.usarExecutavel({});
  const std::string rm = "rm -rf '" + perfil + "'";
  EXPECT_EQ(std::system(rm.c_str()), 0);
}
