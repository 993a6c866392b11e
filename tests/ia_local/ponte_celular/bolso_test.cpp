#include <gtest/gtest.h>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_proxy.hpp"
#include "tests/comum/cliente_cru.hpp"
#include "tests/ia_local/ponte_celular/pc_de_teste.hpp"

namespace {

using teste_ponte::CofreNaMemoria;
using teste_ponte::PcDeTeste;
using zerezi::JsonDaPonte;

struct RespostaDoBolso {
  int status = 0;
  std::string corpo;
  std::string cabecalhos;
};

// curl on a worker thread, so the loop serves while it waits.
RespostaDoBolso curlNoBolso(std::vector<std::string> args) {
  return base::rodar([](std::vector<std::string> a) -> base::Tarefa<RespostaDoBolso> {
    auto trabalho = base::emTrabalhador([a] {
      std::vector<std::string> argv = {"curl", "-s", "-N", "-D", "/dev/stderr", "-o", "-", "-w", "\n%{http_code}"};
      argv.insert(argv.end(), a.begin(), a.end());
      std::vector<char*> c;
      for (auto& s : argv) c.push_back(s.data());
      c.push_back(nullptr);
      gchar* saida = nullptr;
      gchar* erro = nullptr;
      gint estado = 0;
      g_spawn_sync(nullptr, c.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &saida, &erro, &estado, nullptr);
      RespostaDoBolso r;
      std::string s = saida ? saida : "";
      r.cabecalhos = erro ? erro : "";
      g_free(saida);
      g_free(erro);
      const auto fim = s.rfind('\n');
      if (fim != std::string::npos) {
        r.status = std::atoi(s.c_str() + fim + 1);
        r.corpo = s.substr(0, fim);
      }
      return r;
    });
    co_return co_await std::move(trabalho);
  }(std::move(args)));
}

class Bolso : public ::testing::Test {
protected:
  void SetUp() override {
    ponte = std::make_unique<zerezi::PonteDoCelular>(std::make_unique<CofreNaMemoria>(&guardado));
    bolso = std::make_unique<zerezi::ServidorDeBolso>(*ponte);
    base::rodar(bolso->ligar());
    ASSERT_TRUE(bolso->porta());
  }
  std::string url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(*bolso->porta()) + caminho;
  }
  std::string autorizacao() const { return "authorization: Bearer " + bolso->chave(); }
  // A paired computer known only from its stored record (no key, so unreachable).
  void guardarPcSemChave(const std::string& id) {
    zerezi::PcPareado p;
    p.pc = id;
    p.nome = "Sala";
    p.pub = std::string(32, 'k');
    p.ap = "aaaaaaaaaaaaaaaa";
    guardado["ponte-pc-lista@sem-conta"] = JsonDaPonte::array({p.toJson()}).dump();
    base::rodar(ponte->carregar());
  }

  std::map<std::string, std::string> guardado;
  std::unique_ptr<zerezi::PonteDoCelular> ponte;
  std::unique_ptr<zerezi::ServidorDeBolso> bolso;
};

TEST_F(Bolso, ChaveFormatoELigarDuasVezes) {
  EXPECT_TRUE(bolso->chave().starts_with("ponte-"));
  EXPECT_EQ(bolso->chave().size(), 38u);
  const auto porta = bolso->porta();
  base::rodar(bolso->ligar());
  EXPECT_EQ(bolso->porta(), porta);
  // Another server on the same bridge cannot take the same port and takes another.
  zerezi::ServidorDeBolso segundo(*ponte);
  base::rodar(segundo.ligar());
  ASSERT_TRUE(segundo.porta());
  EXPECT_NE(*segundo.porta(), *porta);
  EXPECT_NE(segundo.chave(), bolso->chave());
  bolso->desligar();
  EXPECT_FALSE(bolso->porta());
}

TEST_F(Bolso, RecusasNaCabecaSemLerOCorpo) {
  guardarPcSemChave("pc-sala");
  const int porta = *bolso->porta();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(porta) + "\r\n";
  const std::string chave = "Authorization: Bearer " + bolso->chave();
  constexpr std::size_t kGrande = std::size_t(300) << 20;
  teste::EnvioGrande grande;
  teste::comLaco([&] {
    grande = teste::enviarCorpoGrande(
        porta, "POST /pc-sala/v1/chat/completions HTTP/1.1\r\n" + host + "Content-Length: " + std::to_string(kGrande) + "\r\n\r\n",
        kGrande);
  });
  EXPECT_TRUE(grande.respondeuAntesDoCorpo);
  EXPECT_EQ(grande.status, 401);
  EXPECT_LT(grande.enviados, kGrande);
  EXPECT_LT(grande.crescimentoKb, 64 * 1024);

  struct Caso {
    const char* nome;
    std::string cabecalhos;
    int status;
  };
  const std::vector<Caso> casos = {
      {"chave com espaço no fim", host + chave + " \r\n", 401},
      {"página de outro site", host + chave + "\r\nOrigin: https://mal.exemplo\r\n", 403},
      {"nome de outro lugar", "Host: mal.exemplo:" + std::to_string(porta) + "\r\n" + chave + "\r\n", 403},
      {"Host repetido", host + host + chave + "\r\n", 400},
  };
  std::vector<int> obtidos(casos.size());
  teste::comLaco([&] {
    for (std::size_t i = 0; i < casos.size(); ++i) {
      teste::ClienteCru c(porta);
      c.enviar("GET /pc-sala/v1/models HTTP/1.1\r\n" + casos[i].cabecalhos + "\r\n");
      obtidos[i] = teste::statusDe(c.resposta());
    }
  });
  for (std::size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(obtidos[i], casos[i].status) << casos[i].nome;
}

TEST_F(Bolso, PortasDeEntrada) {
  guardarPcSemChave("pc-sala");
  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    int status;
    const char* tipo;
    const char* mensagem;
  };
  const std::string k = autorizacao();
  const std::vector<Caso> casos = {
      {"sem chave", {url("/pc-sala/v1/models")}, 401, "invalid_api_key", "invalid key"},
      {"chave errada",
       {"-H", "authorization: Bearer " + bolso->chave().substr(0, 37) + (bolso->chave().back() == 'A' ? "B" : "A"), url("/pc-sala/v1/models")},
       401,
       "invalid_api_key",
       "invalid key"},
      {"chave com sobra", {"-H", k + "x", url("/pc-sala/v1/models")}, 401, "invalid_api_key", "invalid key"},
      {"dois segmentos", {"-H", k, url("/pc-sala/v1")}, 404, "not_found", "not found"},
      {"sem v1", {"-H", k, url("/pc-sala/v2/models")}, 404, "not_found", "not found"},
      {"PC desconhecido", {"-H", k, url("/outro/v1/models")}, 404, "pc_desconhecido", "PC não pareado"},
      {"rota desconhecida", {"-H", k, url("/pc-sala/v1/embeddings")}, 404, "not_found", "not found"},
      {"json inválido",
       {"-H", k, "--data-binary", "[1,2]", url("/pc-sala/v1/chat/completions")},
       400,
       "bad_request",
       "invalid json"},
      {"utf-8 inválido",
       {"-H", k, "--data-binary", "{\"a\":\"\xff\"}", url("/pc-sala/v1/chat/completions")},
       400,
       "bad_request",
       "invalid json"},
      {"PC fora do ar",
       {"-H", k, "--data-binary", "{\"model\":\"x\"}", url("/pc-sala/v1/chat/completions")},
       503,
       "pc_offline",
       "Seu PC (Sala) não respondeu: ele pode estar dormindo, desligado ou com a IA local desligada."},
      {"modelos fora do ar",
       {"-H", k, url("/pc-sala/v1/models")},
       503,
       "pc_offline",
       "Seu PC (Sala) não respondeu: ele pode estar dormindo, desligado ou com a IA local desligada."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto r = curlNoBolso(c.args);
    EXPECT_EQ(r.status, c.status);
    const auto j = JsonDaPonte::parse(r.corpo, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.corpo;
    EXPECT_EQ(j["error"]["type"], c.tipo);
    EXPECT_EQ(j["error"]["message"], c.mensagem);
    EXPECT_NE(r.cabecalhos.find("application/json; charset=utf-8"), std::string::npos);
  }
}

TEST(BolsoComPc, ModelosEChatEmFluxoPeloPc) {
  ASSERT_TRUE(teste_ponte::ponteCompleta());
  PcDeTeste pc;
  pc.pedacos = 200;
  std::map<std::string, std::string> guardado;
  zerezi::PonteDoCelular ponte(std::make_unique<CofreNaMemoria>(&guardado));
  base::rodar(ponte.parear(pc.convite()));
  zerezi::ServidorDeBolso bolso(ponte);
  base::rodar(bolso.ligar());
  const std::string base = "http://127.0.0.1:" + std::to_string(*bolso.porta()) + "/" + pc.pc + "/v1";
  const std::string k = "authorization: Bearer " + bolso.chave();

  const auto modelos = curlNoBolso({"-H", k, base + "/models"});
  EXPECT_EQ(modelos.status, 200);
  const auto lista = JsonDaPonte::parse(modelos.corpo, nullptr, false);
  ASSERT_TRUE(lista.is_object()) << modelos.corpo;
  EXPECT_EQ(lista["data"][0]["id"], "qwen-teste");
  EXPECT_EQ(lista["data"][0]["owned_by"], "pc");

  const auto chat = curlNoBolso({"-H", k, "--data-binary", "{\"model\":\"qwen-teste\",\"stream\":true}",
                          base + "/chat/completions"});
  EXPECT_EQ(chat.status, 200);
  EXPECT_NE(chat.cabecalhos.find("text/event-stream; charset=utf-8"), std::string::npos);
  EXPECT_NE(chat.cabecalhos.find("no-cache"), std::string::npos);
  std::string esperado;
  for (int i = 0; i < 200; ++i) esperado += "data: {\"i\":" + std::to_string(i) + "}\n\n";
  EXPECT_EQ(chat.corpo, esperado);

  // The computer's refusals before any answer become the client's errors.
  struct Caso {
    std::string tipo;
    int st;
    std::string mensagem;
  };
  const std::vector<Caso> erros = {
      {"limite", 429, "Muitos pedidos ao mesmo tempo para o PC. Tente de novo em instantes."},
      {"motor_desligado", 503, "A IA local do seu PC (Estúdio) está desligada. Ligue em IA local no computador."},
      {"motor", 502, "O PC não conseguiu responder agora."},
  };
  for (const auto& e : erros) {
    SCOPED_TRACE(e.tipo);
    pc.erroNoChat = std::make_pair(e.tipo, e.st);
    const auto r = curlNoBolso({"-H", k, "--data-binary", "{\"model\":\"x\"}", base + "/chat/completions"});
    EXPECT_EQ(r.status, e.st);
    const auto j = JsonDaPonte::parse(r.corpo, nullptr, false);
    EXPECT_EQ(j["error"]["type"], e.tipo);
    EXPECT_EQ(j["error"]["message"], e.mensagem);
  }
  pc.erroNoChat.reset();

  // Cut after the pieces: the stream simply ends, with no error object.
  pc.cairAposPedacos = true;
  pc.pedacos = 2;
  const auto cortado = curlNoBolso({"-H", k, "--data-binary", "{\"model\":\"x\"}", base + "/chat/completions"});
  EXPECT_EQ(cortado.status, 200);
  EXPECT_EQ(cortado.corpo, "data: {\"i\":0}\n\ndata: {\"i\":1}\n\n");
}

TEST(BolsoComPc, ErrosDoPcViramRespostasDoCliente) {
  EXPECT_EQ(zerezi::ServidorDeBolso::textoOffline("Sala", "motor"),
            "A IA local do seu PC (Sala) está desligada. Ligue em IA local no computador.");
  EXPECT_EQ(zerezi::ServidorDeBolso::textoOffline("Sala", "revogado"),
            "O acesso deste celular foi revogado no PC (Sala). Pareie de novo em Ajustes › IA do meu PC.");
  EXPECT_EQ(zerezi::ServidorDeBolso::textoOffline("Sala", "procurando"),
            "Seu PC (Sala) não respondeu: ele pode estar dormindo, desligado ou com a IA local desligada.");
}

} // namespace
