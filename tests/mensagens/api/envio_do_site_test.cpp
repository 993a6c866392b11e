// Texts on the bridged website chats, against the fake service and a real
// inbox store: stored before they go, the service's verdict kept, an
// uncertain send asked about again and never repeated by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/api/apoio_api.hpp"

namespace teste_envio_do_site {

// The program never reaches a secret service: an earlier test opening the
// session bus would otherwise send the store's key to the shared keyring.
const bool semBarramento = [] {
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/envio-site-bus", TRUE);
  return true;
}();

using nlohmann::json;
using zerezi::ContaMensageiro;
using zerezi::EnvioSiteChatwoot;
using zerezi::MensagemMsg;

constexpr const char* kContas = R"([
  {"id":"site:cw.2.3","canal":"site","papel":"responder","bridge_chatwoot":true},
  {"id":"site:cw.2.4","canal":"site","papel":"dono","bridge_chatwoot":true},
  {"id":"site:cw.2.6","canal":"site","papel":"ver","bridge_chatwoot":true}])";

ContaMensageiro contaDe(const std::string& id, const std::string& papel = "responder", bool ponte = true) {
  return ContaMensageiro(json{{"id", id}, {"canal", "site"}, {"papel", papel}, {"bridge_chatwoot", ponte}});
}

const std::string kTexto = "/zu/mensagens/conta/site:cw.2.3/conversa/12/texto";

TEST(TextoEnvioSite, ColunaPelaLinguaETextosDeForaPassam) {
  struct Caso {
    const char* idioma;
    const char* texto;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {"pt", "Verificar envio", "Verificar envio"},
      {"en", "Verificar envio", "Check sending status"},
      {"es", "Verificar envio", "Check sending status"},
      {"ja", "Verificar envio", "送信状態を確認"},
      {"fr", "A mensagem não foi enviada.", "The message was not sent."},
      {"ja", "Este canal aceita mensagens de texto.", "このチャネルはテキストメッセージに対応しています。"},
      {"en", "Texto qualquer", "Texto qualquer"},
      {"ja", "Texto qualquer", "Texto qualquer"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::textoEnvioSite(c.texto, c.idioma), c.esperado) << c.idioma << " " << c.texto;
}

TEST(CaixaSiteChatwoot, SoAsTresContasDaPonte) {
  EXPECT_TRUE(zerezi::caixaSiteChatwoot(contaDe("site:cw.2.3")));
  EXPECT_TRUE(zerezi::caixaSiteChatwoot(contaDe("site:cw.2.6")));
  EXPECT_TRUE(zerezi::caixaSiteChatwoot(contaDe("site:cw.2.7")));
  EXPECT_FALSE(zerezi::caixaSiteChatwoot(contaDe("site:cw.2.4")));
  EXPECT_FALSE(zerezi::caixaSiteChatwoot(contaDe("site:cw.2.3", "dono", false)));
  EXPECT_FALSE(zerezi::caixaSiteChatwoot(contaDe("site:cw.2.33")));
  EXPECT_FALSE(zerezi::caixaSiteChatwoot(
      ContaMensageiro(json{{"id", "site:cw.2.3"}, {"canal", "whatsapp"}, {"bridge_chatwoot", true}})));
}

TEST(IdsDaPonte, NumerosEOperacoes) {
  for (const char* bom : {"1", "12", "2147483647", "1000000000"}) EXPECT_TRUE(EnvioSiteChatwoot::numeroValido(bom)) << bom;
  for (const char* ruim : {"", "0", "012", "2147483648", "99999999999", "-1", "1a", " 1"})
    EXPECT_FALSE(EnvioSiteChatwoot::numeroValido(ruim)) << ruim;
  for (int i = 0; i < 50; ++i) {
    const std::string op = EnvioSiteChatwoot::novaOperacao();
    EXPECT_EQ(EnvioSiteChatwoot::operacaoDe("cw-op:" + op), op);
    EXPECT_TRUE(zerezi::BancoMensagens::ehEnvioChatwoot("site:cw.2.3", "cw-op:" + op));
  }
  EXPECT_FALSE(EnvioSiteChatwoot::operacaoDe("cw-op:6F9619FF-8B86-4011-B42D-00C04FC964FF")); // upper case
  EXPECT_FALSE(EnvioSiteChatwoot::operacaoDe("cw-op:6f9619ff-8b86-1011-b42d-00c04fc964ff")); // version 1
  EXPECT_FALSE(EnvioSiteChatwoot::operacaoDe("wamid.1"));
}

class EnvioDoSite : public teste_api::BaseDaApi {
protected:
  void SetUp() override {
    BaseDaApi::SetUp();
    gchar* p = g_dir_make_tmp("envio-site-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    antigo = g_getenv("XDG_DATA_HOME") ? g_getenv("XDG_DATA_HOME") : "";
    g_setenv("XDG_DATA_HOME", pasta.c_str(), TRUE);
    // No secret service: the store's key goes to its side file at once.
    barramento = g_getenv("DBUS_SESSION_BUS_ADDRESS") ? g_getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/envio-site-bus", TRUE);
    // A signed-in account of its own per test: the inbox state keeps the
    // store it opened for an account.
    static int vez = 0;
    conta = "u-site-" + std::to_string(++vez);
    servico.atenderMensagens().contas = kContas;
    carregarContas();
  }
  void TearDown() override {
    zerezi::MensagensEstado::instance().limpar();
    base::rodar(zerezi::BancoMensagens::fechar());
    if (antigo.empty())
      g_unsetenv("XDG_DATA_HOME");
    else
      g_setenv("XDG_DATA_HOME", antigo.c_str(), TRUE);
    if (barramento.empty())
      g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      g_setenv("DBUS_SESSION_BUS_ADDRESS", barramento.c_str(), TRUE);
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
    BaseDaApi::TearDown();
  }
  void carregarContas() { base::rodar(zerezi::MensagensEstado::instance().carregar()); }

  base::Tarefa<MensagemMsg> enviar(std::string texto, std::string conversa = "12", std::string conta = "site:cw.2.3",
                                   std::string aparelho = "ap-1") {
    return EnvioSiteChatwoot::enviarTexto(contaDe(conta), std::move(conversa), std::move(texto), std::move(aparelho));
  }
  std::optional<MensagemMsg> guardada(const std::string& id, const std::string& conta = "site:cw.2.3") {
    auto b = zerezi::BancoMensagens::de(this->conta);
    auto banco = base::rodar(std::move(b));
    auto l = banco->mensagem(conta, id);
    return base::rodar(std::move(l));
  }
  std::vector<MensagemMsg> guardadas(const std::string& conversa = "12") {
    auto b = zerezi::BancoMensagens::de(this->conta);
    auto banco = base::rodar(std::move(b));
    auto l = banco->mensagens("site:cw.2.3", conversa, 50);
    return base::rodar(std::move(l));
  }
  int enviosAoServico() const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == "POST" && p.caminho.ends_with("/texto");
    return n;
  }
  static std::string operacao(const MensagemMsg& m) { return m.id.substr(6); }
  // The inbox state asks for the accounts' metadata on its own time, so
  // requests are looked up by path, not by their place.
  fakes::PedidoAoServico ultimo(const std::string& fim) const {
    for (auto it = servico.pedidos().rbegin(); it != servico.pedidos().rend(); ++it)
      if (it->caminho.ends_with(fim)) return *it;
    ADD_FAILURE() << "no request to " << fim;
    return {};
  }
  int pedidosA(const std::string& fim) const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho.ends_with(fim);
    return n;
  }

  std::string pasta;
  std::string antigo;
  std::string barramento;
};

TEST_F(EnvioDoSite, RecusasAntesDeGuardarOuEnviar) {
  struct Caso {
    const char* nome;
    std::string conta, conversa, texto, aparelho;
  };
  const std::vector<Caso> casos = {
      {"conversation 0", "site:cw.2.3", "0", "oi", "ap-1"},
      {"leading zero", "site:cw.2.3", "012", "oi", "ap-1"},
      {"above 2^31-1", "site:cw.2.3", "2147483648", "oi", "ap-1"},
      {"not a number", "site:cw.2.3", "v1a2", "oi", "ap-1"},
      {"blank text", "site:cw.2.3", "12", " \n\t ", "ap-1"},
      {"NUL inside", "site:cw.2.3", "12", std::string("o\0i", 3), "ap-1"},
      {"2001 code points", "site:cw.2.3", "12", [] {
         std::string s;
         for (int i = 0; i < 2001; ++i) s += "😀";
         return s;
       }(), "ap-1"},
      {"no device id", "site:cw.2.3", "12", "oi", ""},
      {"viewer role", "site:cw.2.6", "12", "oi", "ap-1"},
      {"not a bridge account", "site:cw.2.4", "12", "oi", "ap-1"},
      {"not connected", "site:cw.2.7", "12", "oi", "ap-1"},
  };
  for (const auto& c : casos) {
    auto t = enviar(c.texto, c.conversa, c.conta, c.aparelho);
    EXPECT_EQ(textoDaFalha(std::move(t)), "A mensagem não foi enviada.") << c.nome;
  }
  EXPECT_EQ(enviosAoServico(), 0);
  EXPECT_TRUE(guardadas().empty());
}

TEST_F(EnvioDoSite, ConfirmadaFicaEnviadaNoBancoENoRetorno) {
  std::string longo;
  for (int i = 0; i < 2000; ++i) longo += "😀"; // one code point each
  auto t = EnvioSiteChatwoot::enviarTexto(contaDe("site:cw.2.3"), "2147483647", longo, "ap-1", true, "cw-op:x",
                                          "agente-1");
  const MensagemMsg m = base::rodar(std::move(t));
  EXPECT_EQ(m.status, "sent");
  EXPECT_TRUE(m.erro.empty());
  ASSERT_TRUE(EnvioSiteChatwoot::operacaoDe(m.id));
  EXPECT_EQ(m.porId, conta);
  EXPECT_EQ(m.porNome, "Ana");
  EXPECT_EQ(m.autorTipo, "humano");
  EXPECT_EQ(m.texto, longo);

  const auto p = ultimo("/texto");
  EXPECT_EQ(p.caminho, "/zu/mensagens/conta/site:cw.2.3/conversa/2147483647/texto");
  EXPECT_EQ(json::parse(p.corpo), json({{"operacao_id", operacao(m)},
                                        {"texto", longo},
                                        {"aparelho", "ap-1"},
                                        {"bridge_chatwoot_v1", true},
                                        {"responde_a", "cw-op:x"},
                                        {"pela_ia", true},
                                        {"sugestao", "agente-1"}}));
  const auto noBanco = guardada(m.id);
  ASSERT_TRUE(noBanco);
  EXPECT_EQ(noBanco->status, "sent");
  EXPECT_EQ(noBanco->texto, longo);
}

TEST_F(EnvioDoSite, RecusadaFicaFalha) {
  servico.atenderMensagens().estadoDaPonte = "recusada";
  auto t = enviar("oi");
  const MensagemMsg m = base::rodar(std::move(t));
  EXPECT_EQ(m.status, "failed");
  EXPECT_EQ(m.erro, "A mensagem não foi enviada.");
  EXPECT_EQ(guardada(m.id)->status, "failed");
}

TEST_F(EnvioDoSite, IncertaEsperaAPessoaEAConsultaNuncaReenvia) {
  servico.atenderMensagens().estadoDaPonte = "incerta";
  auto t = enviar("oi");
  const MensagemMsg m = base::rodar(std::move(t));
  EXPECT_EQ(m.status, "uncertain");
  EXPECT_EQ(m.erro, "Envio ainda não confirmado. Verifique o estado antes de enviar novamente.");
  EXPECT_EQ(guardada(m.id)->status, "uncertain");

  // Still pending at the service: still uncertain, asked by its id.
  servico.mudarOperacaoNaPonte(operacao(m), "em_envio");
  auto c1 = EnvioSiteChatwoot::consultar(contaDe("site:cw.2.3"), m, "ap-1");
  EXPECT_EQ(base::rodar(std::move(c1)).status, "uncertain");
  const auto q = ultimo("/operacao/" + operacao(m));
  EXPECT_EQ(q.metodo, "GET");
  EXPECT_EQ(q.caminho, "/zu/mensagens/conta/site:cw.2.3/conversa/12/operacao/" + operacao(m));
  EXPECT_EQ(fakes::camposDaConsulta(q.consulta), (std::map<std::string, std::string>{{"aparelho", "ap-1"},
                                                                                     {"bridge_chatwoot_v1", "1"}}));

  servico.mudarOperacaoNaPonte(operacao(m), "confirmada");
  auto c2 = EnvioSiteChatwoot::consultar(contaDe("site:cw.2.3"), m, "ap-1");
  const MensagemMsg confirmada = base::rodar(std::move(c2));
  EXPECT_EQ(confirmada.status, "sent");
  EXPECT_TRUE(confirmada.erro.empty());
  EXPECT_EQ(guardada(m.id)->status, "sent");

  // Settled: answered from the store, without a request.
  const int antes = pedidosA("/operacao/" + operacao(m));
  auto c3 = EnvioSiteChatwoot::consultar(contaDe("site:cw.2.3"), m, "ap-1");
  EXPECT_EQ(base::rodar(std::move(c3)).status, "sent");
  EXPECT_EQ(pedidosA("/operacao/" + operacao(m)), antes);
  EXPECT_EQ(servico.enviosDaOperacao(operacao(m)), 1) << "the text went out once";
  EXPECT_EQ(enviosAoServico(), 1);
}

// Answers that do not say clearly what happened leave the send uncertain.
TEST_F(EnvioDoSite, RespostasMalFormadasFicamIncertas) {
  using Ajuste = std::function<void(json&)>;
  struct Caso {
    const char* nome;
    Ajuste ajuste;
  };
  const std::vector<Caso> casos = {
      {"delivered is not the confirmed status", [](json& r) { r["mensagem"]["status"] = "delivered"; }},
      {"message number 0", [](json& r) { r["operacao"]["mensagem_id"] = "cw.2.3.12.0"; }},
      {"message number with a leading zero", [](json& r) { r["operacao"]["mensagem_id"] = "cw.2.3.12.07"; }},
      {"another conversation's prefix", [](json& r) { r["operacao"]["mensagem_id"] = "cw.2.3.13.7"; }},
      {"another operation", [](json& r) { r["operacao"]["id"] = "00000000-0000-4000-8000-000000000000"; }},
      {"not ok", [](json& r) { r["ok"] = false; }},
      {"a refusal that carries a message",
       [](json& r) {
         r["operacao"]["estado"] = "recusada";
         r["operacao"]["mensagem_id"] = nullptr;
       }},
      {"an unknown state", [](json& r) { r["operacao"]["estado"] = "talvez"; }},
      {"a message of another side", [](json& r) { r["mensagem"]["minha"] = false; }},
  };
  for (const auto& c : casos) {
    servico.responder("POST", kTexto, [&c](const fakes::PedidoAoServico& p) {
      const std::string op = json::parse(p.corpo)["operacao_id"];
      json r = {{"ok", true},
                {"operacao", {{"id", op}, {"estado", "confirmada"}, {"mensagem_id", "cw.2.3.12.7"}}},
                {"mensagem",
                 {{"id", "cw-op:" + op}, {"conta", "site:cw.2.3"}, {"conversa", "12"}, {"minha", true},
                  {"status", "sent"}}}};
      c.ajuste(r);
      return fakes::RespostaDoServico{200, r.dump()};
    });
    auto t = enviar("oi");
    const MensagemMsg m = base::rodar(std::move(t));
    EXPECT_EQ(m.status, "uncertain") << c.nome;
    EXPECT_EQ(guardada(m.id)->status, "uncertain") << c.nome;
  }
}

TEST_F(EnvioDoSite, FalhaDoServicoFicaIncertaETrocaDeContaNaoMexeNoBanco) {
  servico.falharNasMensagens(503, R"({"error":{"message":"fora"}})", 1, "/texto");
  auto t = enviar("oi");
  const MensagemMsg m = base::rodar(std::move(t));
  EXPECT_EQ(m.status, "uncertain");
  EXPECT_EQ(guardada(m.id)->status, "uncertain");

  // Another account signs in while the answer is on its way: the guard's
  // own error, and the stored copy stays as it was.
  servico.reterRespostas("POST", kTexto);
  std::exception_ptr falha;
  bool fim = false;
  auto trabalho = [&]() -> base::Tarefa<void> {
    try {
      auto e = enviar("de novo");
      co_await std::move(e);
    } catch (...) {
      falha = std::current_exception();
    }
    fim = true;
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(trabalho(), "envio retido");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  const std::string op = json::parse(ultimo("/texto").corpo)["operacao_id"];
  const std::string minha = conta;
  conta = minha + "-outra";
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  ASSERT_TRUE(falha);
  EXPECT_THROW(std::rethrow_exception(falha), zerezi::ContaMudou);
  conta = minha;
  EXPECT_EQ(guardada("cw-op:" + op)->status, "sending");
}

TEST_F(EnvioDoSite, PapelPerdidoDuranteOEnvioPedeVerificacao) {
  servico.reterRespostas("POST", kTexto);
  std::exception_ptr falha;
  bool fim = false;
  auto trabalho = [&]() -> base::Tarefa<void> {
    try {
      auto e = enviar("oi");
      co_await std::move(e);
    } catch (...) {
      falha = std::current_exception();
    }
    fim = true;
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(trabalho(), "envio retido");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  servico.atenderMensagens().contas =
      R"([{"id":"site:cw.2.3","canal":"site","papel":"ver","bridge_chatwoot":true}])";
  carregarContas();
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  ASSERT_TRUE(falha);
  EXPECT_THROW(std::rethrow_exception(falha), zerezi::IntencaoSiteJaGuardada);
  EXPECT_EQ(zerezi::textoDoErroDeMensagens(falha),
            "Envio ainda não confirmado. Verifique o estado antes de enviar novamente.");
  EXPECT_EQ(enviosAoServico(), 1);
}

TEST_F(EnvioDoSite, OCanalDoSiteLevaOTextoPelaPonte) {
  auto t = zerezi::PedidosDeCanal::enviarTexto(contaDe("site:cw.2.3"), "12", "oi", "ap-1", {true, false, "", ""});
  const MensagemMsg m = base::rodar(std::move(t));
  EXPECT_EQ(m.status, "sent");
  const json corpo = json::parse(ultimo("/texto").corpo);
  EXPECT_EQ(corpo["operacao_id"], operacao(m));
  EXPECT_FALSE(corpo.contains("tag")) << "a human-agent tag does not apply on the bridge";
}

} // namespace teste_envio_do_site
