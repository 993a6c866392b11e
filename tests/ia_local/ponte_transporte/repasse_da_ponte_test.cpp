// The relay road end to end through the fake account service: the client's
// requests, the computer's poll loop and the phone's channel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ia_local/ponte_transporte/coletor_de_linhas.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace repasse_teste {

using teste_da_ponte::Coletor;

using fakes::RespostaDoServico;
using fakes::ServicoDeConta;
using nlohmann::json;
using zerezi::CanalDaPonte;
using zerezi::CanalNuvemCelular;
using zerezi::CanalNuvemPc;
using zerezi::EscutaDoPc;
using zerezi::JsonDaPonte;
using zerezi::RepasseDaPonte;
using zerezi::RepasseErro;
using namespace std::chrono_literals;

const std::string kChave = "chave-da-conta";

std::vector<json> corposDe(const ServicoDeConta& s, const std::string& caminho) {
  std::vector<json> r;
  for (const auto& p : s.pedidos())
    if (p.caminho == "/zu/ponte-local" + caminho) r.push_back(json::parse(p.corpo.empty() ? "{}" : p.corpo));
  return r;
}

// Every pause long except the ones a test wants to see.
EscutaDoPc::Tempos temposLongos() {
  EscutaDoPc::Tempos t;
  t.aposErroDeRede = t.aposErroDoRepasse = t.aposRecusa = std::chrono::hours(1);
  t.espera = 0.25;
  return t;
}

// The computer's listener on the fake relay, with the channels it was handed.
struct PcNaPonte {
  std::vector<std::shared_ptr<CanalNuvemPc>> canais;
  std::vector<std::shared_ptr<Coletor>> coletores;
  int mudancas = 0;
  std::unique_ptr<EscutaDoPc> escuta;
  bool laco = false;

  PcNaPonte(const ServicoDeConta& s, EscutaDoPc::Tempos tempos, std::string chave = kChave) {
    escuta = std::make_unique<EscutaDoPc>(
        [this](std::shared_ptr<CanalNuvemPc> c) {
          canais.push_back(c);
          coletores.push_back(Coletor::de(c));
        },
        std::vector<std::string>{"eq1"}, "Mesa", "pc-1", std::make_unique<RepasseDaPonte>(s.endereco(), chave));
    escuta->definirTempos(tempos);
    escuta->aoMudar = [this] { ++mudancas; };
  }
  void iniciar() { base::disparar(rodarLaco(), "test: relay listener"); }
  base::Tarefa<void> rodarLaco() {
    laco = true;
    auto t = escuta->iniciar();
    co_await std::move(t);
    laco = false;
  }
  ~PcNaPonte() {
    if (escuta) base::rodar(escuta->parar());
    teste::esperarAte([this] { return !laco; });
  }
};

std::shared_ptr<RepasseDaPonte> repasse(const ServicoDeConta& s, std::string chave = kChave) {
  return std::make_shared<RepasseDaPonte>(s.endereco(), std::move(chave));
}

CanalNuvemCelular::Tempos temposDoCelular() {
  CanalNuvemCelular::Tempos t;
  t.aposFalha = 10ms;
  t.espera = 5;
  return t;
}

TEST(RepasseDaPonte, MontaOEnderecoEOsCabecalhos) {
  ServicoDeConta servico;
  servico.responder("GET", "/zu/ponte-local/pcs", RespostaDoServico{200, R"({"pcs":[{"pc":"a"}]})"});
  servico.responder("POST", "/zu/ponte-local/pc/sair", RespostaDoServico{200, "{}"});
  RepasseDaPonte r("  " + servico.endereco() + "//  ", "k-1");
  const JsonDaPonte lista = base::rodar(r.pedir("GET", "/pcs"));
  EXPECT_EQ(lista["pcs"][0]["pc"], "a");
  JsonDaPonte corpo = {{"pc", "p\xc3\xa9"}};
  base::rodar(r.pedir("POST", "/pc/sair", corpo));
  ASSERT_EQ(servico.pedidos().size(), 2u);
  for (const auto& p : servico.pedidos()) {
    EXPECT_EQ(p.cabecalho("Authorization").value_or(""), "Bearer k-1");
    EXPECT_EQ(p.cabecalho("Content-Type").value_or(""), "application/json");
  }
  EXPECT_EQ(servico.pedidos()[0].caminho, "/zu/ponte-local/pcs");
  EXPECT_EQ(servico.pedidos()[1].caminho, "/zu/ponte-local/pc/sair");
  EXPECT_EQ(json::parse(servico.pedidos()[1].corpo), json::parse(R"({"pc":"pé"})"));
}

TEST(RepasseDaPonte, RespostasViramObjetoOuErro) {
  struct Caso {
    const char* nome;
    unsigned status;
    std::string corpo;
    std::optional<json> objeto; // success
    int statusDoErro = 0;
    std::string tipo, mensagem;
  };
  const std::vector<Caso> casos = {
      {"objeto", 200, R"({"itens":[1]})", json{{"itens", {1}}}},
      {"não objeto conta como vazio", 200, "[1,2]", json::object()},
      {"não JSON conta como vazio", 204, "", json::object()},
      {"UTF-8 inválido conta como vazio", 200, "{\"a\":\"\xff\"}", json::object()},
      {"erro com tipo e mensagem", 409, R"({"error":{"type":"pc_offline","message":"longe"}})", {}, 409, "pc_offline",
       "longe"},
      {"erro sem corpo", 502, "bad gateway", {}, 502, "", ""},
      {"erro que não é objeto", 500, R"({"error":"quebrou"})", {}, 500, "", ""},
      {"campos escritos como texto", 403, R"({"error":{"type":7,"message":{"x":1}}})", {}, 403, "7", R"({"x":1})"},
  };
  ServicoDeConta servico;
  RepasseDaPonte r(servico.endereco(), kChave);
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    servico.responder("POST", "/zu/ponte-local/x", RespostaDoServico{caso.status, caso.corpo});
    JsonDaPonte corpo = JsonDaPonte::object();
    if (caso.objeto) {
      const JsonDaPonte obtido = base::rodar(r.pedir("POST", "/x", corpo));
      EXPECT_EQ(json::parse(obtido.dump()), *caso.objeto);
      continue;
    }
    try {
      base::rodar(r.pedir("POST", "/x", corpo));
      ADD_FAILURE() << "no error";
    } catch (const RepasseErro& e) {
      EXPECT_EQ(e.status(), caso.statusDoErro);
      EXPECT_EQ(e.tipo(), caso.tipo);
      EXPECT_EQ(e.mensagem(), caso.mensagem);
      EXPECT_EQ(e.pcOffline(), caso.tipo == "pc_offline");
    }
  }
}

TEST(RepasseDaPonte, OPrazoVencidoFalhaSemSerErroDoRepasse) {
  ServicoDeConta servico;
  servico.responder("POST", "/zu/ponte-local/pc/esperar", RespostaDoServico{200, "{}", {}, 5000ms});
  RepasseDaPonte r(servico.endereco(), kChave);
  bool doPrazo = false;
  try {
    base::rodar(r.pedir("POST", "/pc/esperar", JsonDaPonte::object(), 150ms));
  } catch (const RepasseErro&) {
  } catch (const std::exception&) {
    doPrazo = true;
  }
  EXPECT_TRUE(doPrazo);
}

TEST(EscutaDoPc, EntregaOsElementosDaEsperaPorCanal) {
  ServicoDeConta servico;
  int esperas = 0;
  servico.responder("POST", "/zu/ponte-local/pc/esperar", [&](const fakes::PedidoAoServico&) {
    if (esperas++ > 0) return RespostaDoServico{200, R"({"itens":[]})", {}, 30ms};
    return RespostaDoServico{200, R"({"itens":[
      {"c":"","d":"sem canal"},
      {"c":"ap:1","fim":true},
      "não é objeto",
      {"c":"ap:2","d":"l1"},
      {"c":"ap:2","d":""},
      {"c":"ap:3","d":"outro"},
      {"c":"ap:2","d":"l2"},
      {"c":"ap:2","fim":true},
      {"c":"ap:2","d":"de novo"}]})"};
  });
  servico.responder("POST", "/zu/ponte-local/pc/sair", RespostaDoServico{200, "{}"});
  {
    PcNaPonte pc(servico, temposLongos());
    pc.iniciar();
    ASSERT_TRUE(teste::esperarAte([&] { return esperas >= 2; }));
    ASSERT_EQ(pc.canais.size(), 4u);
    std::vector<std::string> nomes;
    for (const auto& c : pc.canais) nomes.push_back(c->nome());
    EXPECT_EQ(nomes, (std::vector<std::string>{"ap:1", "ap:2", "ap:3", "ap:2"}));
    ASSERT_TRUE(teste::esperarAte([&] { return pc.coletores[0]->terminou && pc.coletores[1]->terminou; }));
    EXPECT_TRUE(pc.canais[0]->fechado());
    EXPECT_TRUE(pc.coletores[0]->linhas.empty());
    EXPECT_EQ(pc.coletores[1]->linhas, (std::vector<std::string>{"l1", "l2"}));
    // A line after the end opens a new channel of the same id.
    ASSERT_TRUE(teste::esperarAte([&] { return pc.coletores[3]->linhas.size() == 1; }));
    EXPECT_EQ(pc.coletores[3]->linhas[0], "de novo");
    EXPECT_FALSE(pc.canais[3]->fechado());
    EXPECT_EQ(pc.canais[2]->via(), "nuvem");
    EXPECT_TRUE(pc.escuta->conectado());
    const auto primeira = corposDe(servico, "/pc/esperar").front();
    EXPECT_EQ(primeira["pc"], "pc-1");
    EXPECT_EQ(primeira["nome"], "Mesa");
    EXPECT_EQ(primeira["equipes"], json::array({"eq1"}));
    // A closed channel sends nothing.
    pc.canais[0]->enviar("perdida");
  }
  EXPECT_TRUE(corposDe(servico, "/pc/enviar").empty());
  EXPECT_EQ(corposDe(servico, "/pc/sair").size(), 1u);
}

TEST(EscutaDoPc, APausaDependeDoErro) {
  struct Caso {
    const char* nome;
    unsigned status;
    std::chrono::milliseconds EscutaDoPc::Tempos::*pausa;
  };
  const std::vector<Caso> casos = {
      {"401 espera mais", 401, &EscutaDoPc::Tempos::aposRecusa},
      {"403 espera mais", 403, &EscutaDoPc::Tempos::aposRecusa},
      {"outro erro do repasse", 500, &EscutaDoPc::Tempos::aposErroDoRepasse},
      {"erro de rede", 0, &EscutaDoPc::Tempos::aposErroDeRede},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ServicoDeConta servico;
    servico.atenderPonte();
    servico.falharNaPonte(caso.status, "falha", 2, "/pc/esperar");
    EscutaDoPc::Tempos t = temposLongos();
    t.*caso.pausa = 20ms;
    PcNaPonte pc(servico, t);
    pc.iniciar();
    // Only the pause this error calls for lets the polls go on.
    ASSERT_TRUE(teste::esperarAte([&] { return corposDe(servico, "/pc/esperar").size() >= 4; }, 10s));
    EXPECT_TRUE(pc.escuta->conectado());
    EXPECT_EQ(pc.mudancas, 1);
    std::vector<double> esperas;
    for (const auto& c : corposDe(servico, "/pc/esperar")) esperas.push_back(c["espera"].get<double>());
    EXPECT_EQ(std::vector<double>(esperas.begin(), esperas.begin() + 4), (std::vector<double>{0.1, 0.1, 0.1, 0.25}));
  }
}

TEST(EscutaDoPc, ConectadoAcompanhaAsEsperas) {
  ServicoDeConta servico;
  servico.atenderPonte();
  EscutaDoPc::Tempos t = temposLongos();
  t.aposErroDoRepasse = 20ms;
  PcNaPonte pc(servico, t);
  pc.iniciar();
  ASSERT_TRUE(teste::esperarAte([&] { return pc.escuta->conectado(); }));
  EXPECT_TRUE(servico.pcNaPonte("pc-1"));
  servico.falharNaPonte(503, "indisponivel", 1, "/pc/esperar");
  ASSERT_TRUE(teste::esperarAte([&] { return pc.mudancas >= 3; }, 10s));
  EXPECT_TRUE(pc.escuta->conectado());
  EXPECT_EQ(pc.mudancas, 3);
  base::rodar(pc.escuta->parar());
  EXPECT_FALSE(pc.escuta->conectado());
  EXPECT_EQ(pc.mudancas, 3); // stopping is the owner's doing, not news
  ASSERT_TRUE(teste::esperarAte([&] { return !pc.laco; }));
  EXPECT_FALSE(servico.pcNaPonte("pc-1"));
}

TEST(PonteNuvem, LinhasNosDoisSentidosEOFim) {
  ServicoDeConta servico;
  servico.atenderPonte();
  PcNaPonte pc(servico, temposLongos());
  pc.iniciar();
  ASSERT_TRUE(teste::esperarAte([&] { return pc.escuta->conectado(); }));

  auto celular = std::make_shared<CanalNuvemCelular>(repasse(servico), "pc-1", "ap:abcdefghijklmnop", temposDoCelular());
  auto noCelular = Coletor::de(celular);
  for (int i = 0; i < 200; ++i) celular->enviar("c" + std::to_string(i));
  base::rodar(celular->primeiraEntrega());
  ASSERT_TRUE(teste::esperarAte([&] { return !pc.coletores.empty() && pc.coletores[0]->linhas.size() == 200; }, 10s));
  ASSERT_EQ(pc.canais.size(), 1u);
  EXPECT_EQ(pc.canais[0]->nome(), "ap:abcdefghijklmnop");
  EXPECT_EQ(pc.coletores[0]->linhas[0], "c0");
  EXPECT_EQ(pc.coletores[0]->linhas[199], "c199");
  // Lines queued while a batch is in flight go together in the next one.
  EXPECT_LE(corposDe(servico, "/ap/enviar").size(), 2u);

  for (int i = 0; i < 200; ++i) pc.canais[0]->enviar("p" + std::to_string(i) + std::string(5000, 'z'));
  ASSERT_TRUE(teste::esperarAte([&] { return noCelular->linhas.size() == 200; }, 10s));
  EXPECT_EQ(noCelular->linhas[0], "p0" + std::string(5000, 'z'));
  EXPECT_EQ(noCelular->linhas[199], "p199" + std::string(5000, 'z'));
  EXPECT_LE(corposDe(servico, "/pc/enviar").size(), 2u);
  EXPECT_EQ(celular->nome(), "ap:abcdefghijklmnop");
  EXPECT_FALSE(celular->primeiroErro());

  // The phone closing ends the computer's channel.
  base::rodar(celular->fechar());
  base::rodar(celular->fechar());
  ASSERT_TRUE(teste::esperarAte([&] { return pc.coletores[0]->terminou && noCelular->terminou; }, 10s));
  EXPECT_TRUE(pc.canais[0]->fechado());
  EXPECT_EQ(corposDe(servico, "/ap/fechar").size(), 1u);
  EXPECT_TRUE(pc.escuta->conectado());
}

TEST(PonteNuvem, OPcQueSaiFechaOCanalDoCelular) {
  ServicoDeConta servico;
  servico.atenderPonte();
  PcNaPonte pc(servico, temposLongos());
  pc.iniciar();
  ASSERT_TRUE(teste::esperarAte([&] { return pc.escuta->conectado(); }));
  auto celular = std::make_shared<CanalNuvemCelular>(repasse(servico), "pc-1", "ap:1", temposDoCelular());
  auto noCelular = Coletor::de(celular);
  celular->enviar("ola");
  ASSERT_TRUE(teste::esperarAte([&] { return pc.canais.size() == 1 && servico.esperasNaPonte("/ap/esperar") == 1; }));
  base::rodar(pc.escuta->parar());
  EXPECT_TRUE(pc.canais[0]->fechado());
  EXPECT_EQ(corposDe(servico, "/pc/sair").size(), 1u);
  ASSERT_TRUE(teste::esperarAte([&] { return noCelular->terminou; }));
  EXPECT_TRUE(celular->fechado());
  EXPECT_FALSE(celular->primeiroErro());
  ASSERT_TRUE(teste::esperarAte([&] { return !pc.laco; }));
}

TEST(CanalNuvemCelular, UmErroDoRepasseFechaOCanalEFicaGuardado) {
  struct Caso {
    const char* nome;
    std::string chave;
    bool pcOnline;
    int status;
    std::string tipo;
  };
  const std::vector<Caso> casos = {
      {"computador fora do repasse", kChave, false, 409, "pc_offline"},
      {"chave desconhecida", "outra", true, 401, "unauthorized"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ServicoDeConta servico;
    servico.atenderPonte();
    std::unique_ptr<PcNaPonte> pc;
    if (caso.pcOnline) {
      pc = std::make_unique<PcNaPonte>(servico, temposLongos());
      pc->iniciar();
      ASSERT_TRUE(teste::esperarAte([&] { return pc->escuta->conectado(); }));
    }
    auto celular = std::make_shared<CanalNuvemCelular>(repasse(servico, caso.chave), "pc-1", "ap:1", temposDoCelular());
    auto noCelular = Coletor::de(celular);
    celular->enviar("ola");
    celular->enviar("mais");
    base::rodar(celular->primeiraEntrega());
    ASSERT_TRUE(teste::esperarAte([&] { return noCelular->terminou; }));
    EXPECT_TRUE(celular->fechado());
    ASSERT_TRUE(celular->primeiroErro());
    EXPECT_EQ(celular->primeiroErro()->status(), caso.status);
    EXPECT_EQ(celular->primeiroErro()->tipo(), caso.tipo);
    EXPECT_EQ(celular->primeiroErro()->pcOffline(), caso.tipo == "pc_offline");
    teste::girar(50ms);
    EXPECT_TRUE(corposDe(servico, "/ap/esperar").empty());
    celular->enviar("depois");
    teste::girar(20ms);
    EXPECT_EQ(corposDe(servico, "/ap/enviar").size(), 1u);
  }
}

TEST(CanalNuvemCelular, FechadoAntesDeEnviarNuncaEspera) {
  ServicoDeConta servico;
  servico.atenderPonte();
  auto celular = std::make_shared<CanalNuvemCelular>(repasse(servico), "pc-1", "ap:1", temposDoCelular());
  auto noCelular = Coletor::de(celular);
  teste::girar(30ms);
  base::rodar(celular->fechar());
  base::rodar(celular->primeiraEntrega());
  ASSERT_TRUE(teste::esperarAte([&] { return noCelular->terminou; }));
  ASSERT_TRUE(teste::esperarAte([&] { return corposDe(servico, "/ap/fechar").size() == 1; }));
  EXPECT_TRUE(corposDe(servico, "/ap/esperar").empty());
  EXPECT_TRUE(corposDe(servico, "/ap/enviar").empty());
}

TEST(CanalNuvemCelular, TresFalhasDeRedeSeguidasNaEsperaFecham) {
  ServicoDeConta servico;
  servico.atenderPonte();
  PcNaPonte pc(servico, temposLongos());
  pc.iniciar();
  ASSERT_TRUE(teste::esperarAte([&] { return pc.escuta->conectado(); }));
  auto celular = std::make_shared<CanalNuvemCelular>(repasse(servico), "pc-1", "ap:1", temposDoCelular());
  auto noCelular = Coletor::de(celular);
  celular->enviar("ola");
  auto esperando = [&] { return servico.esperasNaPonte("/ap/esperar") == 1; };
  ASSERT_TRUE(teste::esperarAte([&] { return pc.canais.size() == 1 && esperando(); }));

  // Two in a row, twice, with a success between: the count starts over.
  for (const std::string linha : {"a", "b"}) {
    servico.falharNaPonte(0, "", 2, "/ap/esperar");
    pc.canais[0]->enviar(linha);
    ASSERT_TRUE(teste::esperarAte([&] { return !noCelular->linhas.empty() && noCelular->linhas.back() == linha && esperando(); }));
    EXPECT_FALSE(celular->fechado());
  }
  servico.falharNaPonte(0, "", 3, "/ap/esperar");
  pc.canais[0]->enviar("c");
  ASSERT_TRUE(teste::esperarAte([&] { return noCelular->terminou; }));
  EXPECT_EQ(noCelular->linhas, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(celular->fechado());
  EXPECT_FALSE(celular->primeiroErro());
  // The computer hears of the end.
  ASSERT_TRUE(teste::esperarAte([&] { return pc.coletores[0]->terminou; }));
}

} // namespace repasse_teste
