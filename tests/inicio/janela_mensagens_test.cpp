#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "app/estado/nucleo/processo.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "data/preferencias/store.hpp"
#include "inicio/janela_mensagens.hpp"
#include "motor/canal.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

const std::string kToken = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The main process's side of the link, as far as the window reads it.
struct PrincipalFalso {
  SoupServer* servidor = soup_server_new(nullptr, nullptr);
  int porta = 0;
  int pedidos = 0;
  std::string ultimoAuth;
  bool fechada = false;
  bool respondendo = true;
  nlohmann::json aparencia = {{"tema", "dark"}, {"escalaFonte", 1.5}, {"idioma", "pt"}, {"pidPai", 42}};

  PrincipalFalso() {
    soup_server_add_handler(
        servidor, "/janela/conversa",
        +[](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer d) {
          auto* p = static_cast<PrincipalFalso*>(d);
          ++p->pedidos;
          const char* auth = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Authorization");
          p->ultimoAuth = auth ? auth : "";
          if (!p->respondendo) {
            soup_server_message_set_status(m, 503, nullptr);
            return;
          }
          if (p->ultimoAuth != "Bearer " + kToken) {
            soup_server_message_set_status(m, 401, nullptr);
            return;
          }
          nlohmann::json j = {{"aparencia", p->aparencia},
                              {"alvo", {{"contaZerezi", "c1"}, {"caixaId", "caixa-1"}, {"conversaId", "conv-9"}}},
                              {"fechada", p->fechada}};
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
  ~PrincipalFalso() {
    soup_server_disconnect(servidor);
    g_object_unref(servidor);
  }
};

// A window-management plug-in that starts and then refuses everything else,
// as one without a window to manage would.
struct JanelaQueSoInicia {
  JanelaQueSoInicia() {
    auto [n, a] = motor::Mensageiro::par();
    nativo = n;
    zerezi::GerenciadorDeJanelas::instance().usarMensageiro(a);
    canal = std::make_unique<motor::CanalDeMetodo>(nativo, "zerezi/plataforma/gerenciador_de_janelas");
    canal->definirTratador([](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
      if (c.metodo == "garantirIniciado") {
        r.sucesso();
      } else {
        r.erro("sem_janela", "no window");
      }
    });
  }
  motor::Mensageiro nativo;
  std::unique_ptr<motor::CanalDeMetodo> canal;
};

// Runs the start and answers the exit code it asked for (-1: none).
int iniciar(ConfiguracaoJanelaMensagens config, std::string* saidaDeErro = nullptr) {
  static JanelaQueSoInicia janela;
  int codigo = -1;
  DependenciasDaJanelaMensagens deps;
  deps.sair = [&](int c) { codigo = c; };
  testing::internal::CaptureStderr();
  base::rodar(_iniciarJanelaMensagens(nullptr, std::move(config), std::move(deps)));
  const std::string erro = testing::internal::GetCapturedStderr();
  if (saidaDeErro) *saidaDeErro = erro;
  return codigo;
}

} // namespace

TEST(InicioDaJanelaMensagens, NoMainProcessListeningEndsWith70) {
  int portaFechada;
  {
    PrincipalFalso p;
    portaFechada = p.porta;
  }
  std::string erro;
  EXPECT_EQ(iniciar({portaFechada, kToken}, &erro), 70);
  EXPECT_NE(erro.find("Não foi possível abrir a janela de Mensagens."), std::string::npos) << erro;
  EXPECT_TRUE(processo::janelaSecundaria());
}

TEST(InicioDaJanelaMensagens, ARefusedTokenEndsWith70) {
  PrincipalFalso p;
  const std::string outro(64, 'f');
  EXPECT_EQ(iniciar({p.porta, outro}), 70);
  EXPECT_EQ(p.pedidos, 1);
  EXPECT_EQ(p.ultimoAuth, "Bearer " + outro);
}

TEST(InicioDaJanelaMensagens, ALookOutOfRangeEndsWith70) {
  // The main process limits the text scale before sending; the window refuses
  // rather than guesses.
  PrincipalFalso p;
  p.aparencia["escalaFonte"] = 7.0;
  std::string erro;
  EXPECT_EQ(iniciar({p.porta, kToken}, &erro), 70);
  EXPECT_NE(erro.find("Não foi possível abrir a janela de Mensagens."), std::string::npos) << erro;
}

TEST(InicioDaJanelaMensagens, AWindowThatCannotBeProtectedEndsWith70AndDropsTheController) {
  // The controller connects; the window-management plug-in is not there.
  PrincipalFalso p;
  EXPECT_EQ(iniciar({p.porta, kToken}), 70);
  ASSERT_NE(controleDaJanelaMensagens(), nullptr);
  EXPECT_TRUE(controleDaJanelaMensagens()->fechado());
  EXPECT_FALSE(controleDaJanelaMensagens()->conectado());
  ASSERT_NE(fechamentoDaJanelaMensagens(), nullptr);
  EXPECT_FALSE(fechamentoDaJanelaMensagens()->protegido());
  const int pedidos = p.pedidos;
  teste::girar(50ms);
  EXPECT_EQ(p.pedidos, pedidos) << "a dropped controller stops polling";
}

TEST(ControleRemoto, LoadsTheConversationAndFollowsTheMainProcess) {
  PrincipalFalso p;
  auto c = base::rodar(ControleConversaRemoto::conectar({p.porta, kToken}, 20ms));
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->aberto());
  EXPECT_EQ(c->alvo().caixaId, "caixa-1");
  EXPECT_EQ(c->alvo().conversaId, "conv-9");
  EXPECT_EQ(c->aparencia().tema, ModoDoTema::dark);
  EXPECT_DOUBLE_EQ(c->aparencia().escalaFonte, 1.5);
  EXPECT_EQ(c->aparencia().pidPai, 42);
  EXPECT_EQ(c->alvo().contaZerezi, "c1");

  int mudancas = 0;
  c->adicionarOuvinte([&] { ++mudancas; });
  p.fechada = true;
  ASSERT_TRUE(teste::esperarAte([&] { return c->fechado(); }));
  EXPECT_FALSE(c->aberto());

  p.respondendo = false;
  ASSERT_TRUE(teste::esperarAte([&] { return !c->conectado(); }));
  EXPECT_GE(mudancas, 2);

  c->dispose();
  c->dispose();
  EXPECT_TRUE(c->fechado());
}
