#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "app/estado/nucleo/processo.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "data/preferencias/store.hpp"
#include "inicio/janela_mensagens.hpp"
#include "motor/canal.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/janela/pai_de_teste.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

const std::string kToken = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

using teste_janela::PaiDeTeste;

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
    PaiDeTeste p;
    portaFechada = p.servidor->configuracao().porta;
  }
  std::string erro;
  EXPECT_EQ(iniciar({portaFechada, kToken}, &erro), 70);
  EXPECT_NE(erro.find("Não foi possível abrir a janela de Mensagens."), std::string::npos) << erro;
  EXPECT_TRUE(processo::janelaSecundaria());
}

TEST(InicioDaJanelaMensagens, ARefusedKeyOrLookEndsWith70) {
  {
    PaiDeTeste p;
    EXPECT_EQ(iniciar({p.servidor->configuracao().porta, std::string(64, 'f')}), 70);
    EXPECT_TRUE(p.recebidos.empty());
  }
  {
    // The main process limits the text scale before sending; the window
    // refuses rather than guesses.
    PaiDeTeste p;
    p.aparencia["escalaFonte"] = 7.0;
    std::string erro;
    EXPECT_EQ(iniciar(p.config(), &erro), 70);
    EXPECT_NE(erro.find("Não foi possível abrir a janela de Mensagens."), std::string::npos) << erro;
  }
}

TEST(InicioDaJanelaMensagens, AWindowThatCannotBeProtectedEndsWith70AndDropsTheController) {
  // The controller connects; the window-management plug-in is not there.
  PaiDeTeste p;
  p.adicionar("m1", 100);
  EXPECT_EQ(iniciar(p.config()), 70);
  ASSERT_NE(controleDaJanelaMensagens(), nullptr);
  EXPECT_FALSE(controleDaJanelaMensagens()->atual());
  ASSERT_NE(fechamentoDaJanelaMensagens(), nullptr);
  EXPECT_FALSE(fechamentoDaJanelaMensagens()->protegido());
  const auto pedidos = p.recebidos.size();
  teste::girar(50ms);
  EXPECT_EQ(p.recebidos.size(), pedidos) << "a dropped controller stops polling";
}
