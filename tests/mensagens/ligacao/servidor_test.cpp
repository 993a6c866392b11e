// The parent's link server spoken to with curl on loopback.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glib.h>

#include "base/processo.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "mensagens/ligacao/servidor_janela_mensagens.hpp"
#include "tests/comum/cliente_cru.hpp"

namespace zerezi {
namespace {

using J = JsonJanela;

struct Http {
  int status = 0;
  J corpo;
};

class ServidorJanelaTest : public ::testing::Test {
protected:
  void SetUp() override {
    servidor = ServidorJanelaMensagens::abrir(
        [this] { return valido; }, [] { return false; },
        [this](ComandoJanelaMensagens c, J a) { return executar(c, std::move(a)); },
        [this] { return std::chrono::steady_clock::now() + avanco; });
  }

  base::Tarefa<J> executar(ComandoJanelaMensagens c, J a) {
    executados.push_back(std::string(nomeDe(c)) + a.dump());
    if (portao && !portao->disparado()) co_await portao->esperar();
    if (c == ComandoJanelaMensagens::resumir) co_return J(std::string(1'100'000, 'r'));
    if (c == ComandoJanelaMensagens::fixar) throw ComandoJanelaMensagensRecusado(CodigoJanelaMensagens::conflito);
    co_return J{{"feito", nomeDe(c)}};
  }

  std::string url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(servidor->configuracao().porta) + caminho;
  }

  Http pedir(const std::string& caminho, std::vector<std::string> extra = {}, const std::string& metodo = "GET",
             const std::string& corpo = "", bool comToken = true) {
    std::vector<std::string> a = {"curl", "-s", "-o", "-", "-w", "\n%{http_code}", "-X", metodo};
    if (comToken) {
      a.push_back("-H");
      a.push_back("Authorization: Bearer " + servidor->configuracao().token);
    }
    for (auto& e : extra) a.push_back(std::move(e));
    if (!corpo.empty()) {
      a.push_back("--data-binary");
      a.push_back(corpo);
    }
    a.push_back(url(caminho));
    auto curl = base::executarProcesso(a);
    const std::string s = base::rodar(std::move(curl)).saida;
    const auto fim = s.rfind('\n');
    Http r;
    r.status = std::stoi(s.substr(fim + 1));
    if (fim > 0) r.corpo = J::parse(s.substr(0, fim), nullptr, false);
    return r;
  }

  Http comando(std::int64_t seq, const std::string& nome, const J& args = J::object()) {
    J p{{"versao", 1}, {"seq", seq}, {"comando", nome}, {"argumentos", args}};
    return pedir("/comando", {"-H", "Content-Type: application/json"}, "POST", p.dump());
  }

  // The loop runs while curl does; let the pump reach a result too.
  void girar() {
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  }

  Http resultadoFinal(std::int64_t seq) {
    Http r;
    for (int i = 0; i < 200; ++i) {
      r = pedir("/resultado/" + std::to_string(seq));
      if (r.status != 202) return r;
      girar();
    }
    return r;
  }

  bool valido = true;
  std::chrono::seconds avanco{0};
  std::unique_ptr<base::Sinal> portao;
  std::vector<std::string> executados;
  std::shared_ptr<ServidorJanelaMensagens> servidor;
};

TEST_F(ServidorJanelaTest, RunsACommandAndKeepsItsResult) {
  EXPECT_EQ(servidor->configuracao().token.size(), 64u);
  const auto admitido = comando(7, "ler", {{"limite", 5}});
  EXPECT_EQ(admitido.status, 202);
  EXPECT_EQ(admitido.corpo["estado"], "emCurso");
  EXPECT_EQ(admitido.corpo["seq"], 7);
  const auto r = resultadoFinal(7);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.corpo["dados"]["feito"], "ler");
  // A repeat with the same content runs nothing and gets the result.
  EXPECT_EQ(comando(7, "ler", {{"limite", 5}}).status, 200);
  EXPECT_EQ(executados.size(), 1u);
  // The same number with other content is a conflict.
  const auto conflito = comando(7, "ler", {{"limite", 6}});
  EXPECT_EQ(conflito.status, 409);
  EXPECT_EQ(conflito.corpo["codigo"], "conflito");
  // A lower number never seen is gone; a higher one never admitted is out of sequence.
  EXPECT_EQ(pedir("/resultado/3").status, 410);
  const auto alem = pedir("/resultado/8");
  EXPECT_EQ(alem.status, 400);
  EXPECT_EQ(alem.corpo["codigo"], "sequencia");
  EXPECT_EQ(alem.corpo["seq"], 8);
  // After the retention the result is gone.
  avanco = std::chrono::seconds(121);
  const auto velho = pedir("/resultado/7");
  EXPECT_EQ(velho.status, 410);
  EXPECT_EQ(velho.corpo["codigo"], "consumida");
  // One command admitted and one finished.
  EXPECT_EQ(pedir("/pulso").corpo["dados"]["revisao"], 2);
}

TEST_F(ServidorJanelaTest, RefusesWhatIsNotTheWindow) {
  const std::string token = servidor->configuracao().token;
  std::string quase = token;
  quase.back() = quase.back() == 'a' ? 'b' : 'a';
  const std::string porta = std::to_string(servidor->configuracao().porta);
  struct Caso {
    std::string caminho;
    std::vector<std::string> extra;
    std::string metodo;
    bool comToken;
    int status;
    const char* codigo;
  };
  const std::vector<Caso> casos = {
      {"/pulso", {}, "GET", false, 403, "autorizacao"},
      {"/pulso", {"-H", "Authorization: Bearer " + quase}, "GET", false, 403, "autorizacao"},
      {"/pulso", {"-H", "Authorization: Bearer " + token.substr(1)}, "GET", false, 403, "autorizacao"},
      {"/pulso", {"-H", "Authorization: Bearer " + token, "-H", "Authorization: Bearer " + token}, "GET", false, 403,
       "autorizacao"},
      {"/pulso", {"-H", "Origin: http://127.0.0.1"}, "GET", true, 403, "origem"},
      {"/pulso", {"-H", "Sec-Fetch-Mode: cors"}, "GET", true, 403, "origem"},
      {"/pulso", {"-H", "Referer: http://x/"}, "GET", true, 403, "origem"},
      {"/pulso", {"-H", "Host: localhost:" + porta}, "GET", true, 404, "rota"},
      {"/comando/", {}, "POST", true, 404, "rota"},
      {"/resultado/01", {}, "GET", true, 404, "rota"},
      {"/pulso?x=1", {}, "GET", true, 404, "rota"},
      {"/comando", {}, "GET", true, 405, "metodo"},
      {"/pulso", {}, "POST", true, 405, "metodo"},
      {"/comando", {"-H", "Content-Type: text/plain", "--data-binary", "{}"}, "POST", true, 400, "protocolo"},
      {"/pulso", {"--data-binary", "x"}, "GET", true, 400, "protocolo"},
      {"/comando", {"-H", "Content-Type: application/json", "--data-binary", "{\"versao\":1}"}, "POST", true, 400,
       "protocolo"},
  };
  for (const auto& c : casos) {
    const auto r = pedir(c.caminho, c.extra, c.metodo, "", c.comToken);
    EXPECT_EQ(r.status, c.status) << c.caminho << " " << (c.extra.empty() ? "" : c.extra.back());
    EXPECT_EQ(r.corpo.value("codigo", ""), c.codigo) << c.caminho;
    EXPECT_EQ(r.corpo.value("estado", ""), "rejeitada");
  }
  // Without a Host line the HTTP layer itself refuses the request.
  const auto semHost = pedir("/comando", {"-H", "Host:", "-H", "Content-Type: application/json"}, "POST",
                             R"({"versao":1,"seq":1,"comando":"abrir","argumentos":{}})");
  EXPECT_TRUE(semHost.status == 400 || semHost.status == 404) << semHost.status;
  EXPECT_TRUE(executados.empty());
  const auto pulso = pedir("/pulso");
  EXPECT_EQ(pulso.status, 200);
  EXPECT_EQ(pulso.corpo["dados"]["valida"], true);
}

TEST_F(ServidorJanelaTest, RefusedOnTheHeadWithTheBodyUnread) {
  const int porta = servidor->configuracao().porta;
  const std::string host = "Host: 127.0.0.1:" + std::to_string(porta) + "\r\n";
  constexpr std::size_t kGrande = std::size_t(300) << 20;
  teste::EnvioGrande grande;
  teste::comLaco([&] {
    grande = teste::enviarCorpoGrande(porta,
                                      "POST /comando HTTP/1.1\r\n" + host +
                                          "Content-Type: application/json\r\nContent-Length: " +
                                          std::to_string(kGrande) + "\r\n\r\n",
                                      kGrande);
  });
  EXPECT_TRUE(grande.respondeuAntesDoCorpo);
  EXPECT_EQ(grande.status, 403);
  EXPECT_LT(grande.enviados, kGrande);
  EXPECT_LT(grande.crescimentoKb, 64 * 1024);
  // The key as sent, a space after it included.
  std::optional<std::string> espaco;
  teste::comLaco([&] {
    teste::ClienteCru c(porta);
    c.enviar("GET /pulso HTTP/1.1\r\n" + host + "Authorization: Bearer " + servidor->configuracao().token + " \r\n\r\n");
    espaco = c.resposta();
  });
  EXPECT_EQ(teste::statusDe(espaco), 403);
  EXPECT_NE(espaco.value_or("").find("autorizacao"), std::string::npos);
  EXPECT_TRUE(executados.empty());
}

TEST_F(ServidorJanelaTest, BodiesAboveTheLimit) {
  const std::string arquivo = std::string(g_get_tmp_dir()) + "/zerezi_ligacao_grande.json";
  {
    std::ofstream f(arquivo, std::ios::binary);
    f << "{\"a\":\"" << std::string(262'145, 'x') << "\"}";
  }
  const auto declarado = pedir("/comando", {"-H", "Content-Type: application/json", "--data-binary", "@" + arquivo}, "POST");
  EXPECT_EQ(declarado.status, 413);
  EXPECT_EQ(declarado.corpo.value("codigo", ""), "tamanho");
  const auto emPedacos = pedir("/comando",
                               {"-H", "Content-Type: application/json", "-H", "Transfer-Encoding: chunked",
                                "--data-binary", "@" + arquivo},
                               "POST");
  EXPECT_EQ(emPedacos.status, 413);
  EXPECT_EQ(emPedacos.corpo.value("codigo", ""), "tamanho");
  std::remove(arquivo.c_str());
}

TEST_F(ServidorJanelaTest, FullQueueAndOutcomes) {
  portao = std::make_unique<base::Sinal>();
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(comando(s, "abrir").status, 202) << s;
  const auto cheia = comando(5, "abrir");
  EXPECT_EQ(cheia.status, 409);
  EXPECT_EQ(cheia.corpo["codigo"], "filaCheia");
  // Held as refused while the entry is kept.
  EXPECT_EQ(pedir("/resultado/5").corpo["codigo"], "filaCheia");
  EXPECT_TRUE(servidor->emAtividade());
  portao->disparar();
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(resultadoFinal(s).status, 200);
  EXPECT_EQ(executados.size(), 4u);

  const auto recusa = (comando(6, "fixar", {{"mensagemId", "m"}}), resultadoFinal(6));
  EXPECT_EQ(recusa.status, 409);
  EXPECT_EQ(recusa.corpo["codigo"], "conflito");
  const auto grande = (comando(7, "resumir"), resultadoFinal(7));
  EXPECT_EQ(grande.status, 504);
  EXPECT_EQ(grande.corpo["codigo"], "respostaGrande");
}

TEST_F(ServidorJanelaTest, AQueuedCommandPastItsLimitNeverRuns) {
  portao = std::make_unique<base::Sinal>();
  EXPECT_EQ(comando(1, "abrir").status, 202);
  EXPECT_EQ(comando(2, "fechar").status, 202);
  avanco = std::chrono::seconds(8);
  portao->disparar();
  EXPECT_EQ(resultadoFinal(1).status, 200);
  const auto atrasado = resultadoFinal(2);
  EXPECT_EQ(atrasado.status, 409);
  EXPECT_EQ(atrasado.corpo["codigo"], "prazo");
  EXPECT_EQ(executados.size(), 1u);
}

TEST_F(ServidorJanelaTest, LosingValidityEndsEverything) {
  portao = std::make_unique<base::Sinal>();
  EXPECT_EQ(comando(1, "abrir").status, 202);
  EXPECT_EQ(comando(2, "fechar").status, 202);
  valido = false;
  const auto r = pedir("/pulso");
  EXPECT_EQ(r.status, 0); // dropped, no answer
  portao->disparar();
  girar();
  EXPECT_TRUE(servidor->revogado());
  EXPECT_EQ(executados.size(), 1u); // the second never started
  EXPECT_FALSE(servidor->emAtividade());
  // The listener is closed.
  EXPECT_EQ(pedir("/pulso").status, 0);
}

TEST(ServidorJanela, RefusesToOpenForAnInvalidWindow) {
  try {
    ServidorJanelaMensagens::abrir([] { return false; }, [] { return false; },
                                   [](ComandoJanelaMensagens, J) -> base::Tarefa<J> { co_return nullptr; });
    FAIL();
  } catch (const ErroProtocoloJanelaMensagens& e) {
    EXPECT_EQ(e.codigo(), CodigoJanelaMensagens::sessaoRevogada);
  }
  EXPECT_TRUE(iguaisEmTempoConstante("abc", "abc"));
  EXPECT_FALSE(iguaisEmTempoConstante("abc", "abd"));
  EXPECT_FALSE(iguaisEmTempoConstante("abc", "ab"));
}

} // namespace
} // namespace zerezi
