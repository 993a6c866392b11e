// The rail's hint of the local AI, over real engine processes: what it names
// in each state, and what it leaves out.
#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "textos/idioma.hpp"

namespace dica_do_estado_teste {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zerezi::t;

int conversar(const std::string& url, const std::string& chave) {
  base::ObjetoG<SoupSession> s(soup_session_new_with_options("timeout", 5, nullptr));
  base::ObjetoG<SoupMessage> m(soup_message_new("POST", (url + "/chat/completions").c_str()));
  const std::string a = "Bearer " + chave;
  soup_message_headers_replace(soup_message_get_request_headers(m.get()), "Authorization", a.c_str());
  const std::string corpo = R"({"model":"local-teste","messages":[{"role":"user","content":"oi"}]})";
  GBytes* b = g_bytes_new(corpo.data(), corpo.size());
  soup_message_set_request_body_from_bytes(m.get(), "application/json", b);
  g_bytes_unref(b);
  if (GBytes* lido = soup_session_send_and_read(s.get(), m.get(), nullptr, nullptr)) g_bytes_unref(lido);
  return static_cast<int>(soup_message_get_status(m.get()));
}

struct DicaDoEstado : ::testing::Test {
  fs::path pasta;
  std::string executavel;
  std::unique_ptr<zerezi::IaLocal> ia;
  zerezi::PedidoDoMotor pedido;

  void SetUp() override {
    pasta = fs::temp_directory_path() /
            ("dica-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    pedido.caminhoDoModelo = (pasta / "modelo.gguf").string();
    pedido.apelido = "qwen-teste";
    teste::escreverArquivo(pedido.caminhoDoModelo, "GGUF");
  }
  void TearDown() override {
    if (ia) base::rodar(ia->motor().desligar(true));
    ia.reset();
    fs::remove_all(pasta);
  }
  void criar(const std::string& programa) {
    executavel = programa;
    ia = std::make_unique<zerezi::IaLocal>();
    ia->fabricaDoMotor = [this] {
      zerezi::MotorLocal::Opcoes o;
      o.executavelForcado = executavel;
      o.pastaDeTrabalho = (pasta / "trabalho").string();
      o.passoDaCarga = 50ms;
      o.prazoDeCarga = 15s;
      o.portaPreferida = 0;
      return std::make_unique<zerezi::MotorLocal>(o);
    };
  }
  std::string dica(std::initializer_list<std::string> partes) {
    std::string r;
    for (const auto& p : partes) r += (r.empty() ? "" : " · ") + p;
    return r;
  }
};

TEST_F(DicaDoEstado, OffNamesOnlyTheLocalAiAndItsStateEvenWithAnOldRequest) {
  criar(fakes::caminhoDoLlamaServer());
  EXPECT_EQ(zerezi::dicaDoEstado(*ia), dica({t("IA local"), t("Desligada")}));

  base::rodar(ia->motor().ligar(pedido));
  ASSERT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::ligado);
  ASSERT_EQ(conversar(ia->motor().baseUrl(), ia->motor().chave()), 200);
  ASSERT_TRUE(teste::esperarAte([&] { return ia->motor().tokensPorSegundo().has_value(); }));
  const std::string velocidade = zerezi::velocidadeLegivel(*ia->motor().tokensPorSegundo());
  EXPECT_EQ(zerezi::dicaDoEstado(*ia), dica({t("IA local"), t("Ligada"), "qwen-teste", velocidade}));

  // A quiet stop keeps the request and the speed; neither shows while off.
  base::rodar(ia->motor().desligar(true));
  ASSERT_TRUE(ia->motor().pedido());
  ASSERT_TRUE(ia->motor().tokensPorSegundo());
  EXPECT_EQ(zerezi::dicaDoEstado(*ia), dica({t("IA local"), t("Desligada")}));
  // Switched on but not running yet: the model, without the old speed.
  ia->config().ativo = true;
  EXPECT_EQ(zerezi::dicaDoEstado(*ia), dica({t("IA local"), t("Carregando o modelo…"), "qwen-teste"}));
}

TEST_F(DicaDoEstado, AnEngineThatFailedNamesTheModelAndTheError) {
  criar((pasta / "sem-motor").string());
  EXPECT_ANY_THROW(base::rodar(ia->motor().ligar(pedido)));
  ASSERT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::erro);
  const std::string erro = ia->motor().erro();
  ASSERT_FALSE(erro.empty());
  EXPECT_EQ(zerezi::dicaDoEstado(*ia), dica({t("IA local"), t("Parada com erro"), "qwen-teste", erro}));
}

} // namespace dica_do_estado_teste
