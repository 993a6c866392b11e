#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "sync/primitivas_cripto.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ia_local/ponte_celular/pc_de_teste.hpp"

namespace {

using teste_ponte::CofreNaMemoria;
using teste_ponte::PcDeTeste;
using zerezi::EstadoDoPc;
using zerezi::JsonDaPonte;
using zerezi::PonteDoCelular;

class PonteCelular : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(teste_ponte::ponteCompleta()); }
  std::unique_ptr<PonteDoCelular> novaPonte(std::optional<std::string> conta = {}) {
    return std::make_unique<PonteDoCelular>(
        std::make_unique<CofreNaMemoria>(&guardado, [conta] { return conta; }));
  }
  zerezi::PcPareado parear(PonteDoCelular& p) { return base::rodar(p.parear(pc.convite())); }

  std::map<std::string, std::string> guardado;
  PcDeTeste pc;
};

TEST_F(PonteCelular, PareiaGuardaPorContaEConectaPelaCasa) {
  auto ponte = novaPonte(std::string("conta-9"));
  const auto r = parear(*ponte);
  EXPECT_EQ(r.pc, pc.pc);
  EXPECT_EQ(r.nome, "Estúdio");
  EXPECT_EQ(r.pub, pc.par.publica);
  EXPECT_EQ(r.ap.size(), 16u);
  EXPECT_EQ(r.e, std::vector<std::string>{pc.endereco()});
  EXPECT_FALSE(r.nuvem);
  EXPECT_EQ(pc.nomeDoAparelho(), "linux");
  ASSERT_TRUE(guardado.count("ponte-pc-chave:" + pc.pc + "@conta-9"));
  ASSERT_TRUE(guardado.count("ponte-pc-lista@conta-9"));
  const auto lista = JsonDaPonte::parse(guardado["ponte-pc-lista@conta-9"]);
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["ap"], r.ap);
  EXPECT_EQ(lista[0]["pub"], zerezi::primitivas::b64(pc.par.publica));
  EXPECT_EQ(ponte->estadoDe(pc.pc), EstadoDoPc::procurando);
  EXPECT_EQ(ponte->modeloDe(pc.pc), "");

  // Two callers at once share one attempt and one connection.
  auto [a, b] = base::rodar([&]() -> base::Tarefa<std::pair<std::shared_ptr<zerezi::ConexaoComPc>,
                                                             std::shared_ptr<zerezi::ConexaoComPc>>> {
    auto t1 = ponte->conectar(pc.pc);
    auto t2 = ponte->conectar(pc.pc);
    auto c1 = co_await std::move(t1);
    auto c2 = co_await std::move(t2);
    co_return std::make_pair(c1, c2);
  }());
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(pc.conexoes(), 2); // the pairing, then one hello
  EXPECT_EQ(ponte->estadoDe(pc.pc), EstadoDoPc::casa);
  EXPECT_EQ(ponte->modeloDe(pc.pc), "qwen-teste");
  EXPECT_EQ(ponte->motorDe(pc.pc), "ligado");
  EXPECT_EQ(a->via(), "casa");

  // A fresh report brings the computer's addresses.
  base::rodar(ponte->atualizarEstados());
  EXPECT_EQ(ponte->pc(pc.pc)->e, (std::vector<std::string>{pc.endereco(), "192.168.7.20:47815"}));

  // A new bridge of the same account reads the list back; another account sees nothing.
  auto depois = novaPonte(std::string("conta-9"));
  base::rodar(depois->carregar());
  ASSERT_EQ(depois->pcs().size(), 1u);
  EXPECT_EQ(depois->pcs()[0].pub, pc.par.publica);
  EXPECT_EQ(depois->pcs()[0].ap, r.ap);
  auto outra = novaPonte(std::string("conta-2"));
  base::rodar(outra->carregar());
  EXPECT_TRUE(outra->pcs().empty());
}

TEST_F(PonteCelular, PareandoDeNovoFicaUmRegistroComAEscolhaDaNuvem) {
  auto ponte = novaPonte();
  const auto primeiro = parear(*ponte);
  base::rodar(ponte->definirNuvemSeSumir(pc.pc, true));
  const auto segundo = parear(*ponte);
  ASSERT_EQ(ponte->pcs().size(), 1u);
  EXPECT_TRUE(ponte->pcs()[0].nuvem);
  EXPECT_NE(segundo.ap, primeiro.ap);

  base::rodar(ponte->esquecer(pc.pc));
  EXPECT_TRUE(ponte->pcs().empty());
  EXPECT_FALSE(guardado.count("ponte-pc-chave:" + pc.pc + "@sem-conta"));
  EXPECT_EQ(guardado["ponte-pc-lista@sem-conta"], "[]");
}

TEST_F(PonteCelular, FalhasDoPareamento) {
  struct Caso {
    const char* nome;
    std::function<std::string(PcDeTeste&)> preparar;
    std::function<void(std::exception_ptr)> conferir;
  };
  const std::vector<Caso> casos = {
      {"convite usado",
       [](PcDeTeste& p) {
         p.recusarPareamento = "convite";
         return p.convite();
       },
       [](std::exception_ptr e) {
         try {
           std::rethrow_exception(e);
         } catch (const zerezi::PonteRecusada& r) {
           EXPECT_EQ(r.motivo(), "convite");
           EXPECT_STREQ(r.what(), "ponte recusada: convite");
         }
       }},
      {"convite vencido", [](PcDeTeste& p) { return p.convite(zerezi::ponte::agoraMs() - 1000); },
       [](std::exception_ptr e) {
         try {
           std::rethrow_exception(e);
         } catch (const zerezi::ConviteInvalido& c) {
           EXPECT_EQ(c.motivo(), "vencido");
         }
       }},
      {"ninguém no endereço",
       [](PcDeTeste& p) {
         zerezi::ConviteDaPonte c = zerezi::ConviteDaPonte::ler(p.convite());
         c.e = {"127.0.0.1:1", "sem-dois-pontos", ":5"};
         return c.paraQr();
       },
       [](std::exception_ptr e) {
         try {
           std::rethrow_exception(e);
         } catch (const zerezi::PonteSemRede& s) {
           EXPECT_STREQ(s.what(), "pc_offline");
         }
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PcDeTeste outro;
    auto ponte = novaPonte();
    const std::string convite = caso.preparar(outro);
    std::exception_ptr erro;
    try {
      base::rodar(ponte->parear(convite));
    } catch (...) {
      erro = std::current_exception();
    }
    ASSERT_TRUE(erro);
    caso.conferir(erro);
    EXPECT_TRUE(ponte->pcs().empty());
    EXPECT_TRUE(guardado.empty());
  }
}

std::vector<JsonDaPonte> lerTudoDoChat(base::Fluxo<JsonDaPonte> fluxo) {
  return base::rodar([](base::Fluxo<JsonDaPonte> f) -> base::Tarefa<std::vector<JsonDaPonte>> {
    std::vector<JsonDaPonte> r;
    while (auto m = co_await f.proximo()) r.push_back(std::move(*m));
    co_return r;
  }(std::move(fluxo)));
}

TEST_F(PonteCelular, ChatChegaPedacoAPedacoEQuedaAcabaComPcOffline) {
  pc.pedacos = 40;
  auto ponte = novaPonte();
  parear(*ponte);
  auto c = base::rodar(ponte->conectar(pc.pc));
  ASSERT_TRUE(c);
  JsonDaPonte corpo{{"model", "x"}, {"stream", true}};
  const auto msgs = lerTudoDoChat(c->chat(corpo));
  ASSERT_EQ(msgs.size(), 41u);
  std::string junto;
  for (std::size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(msgs[i]["op"], "sse");
    junto += msgs[i]["x"].get<std::string>();
  }
  EXPECT_EQ(msgs[40]["op"], "fim");
  EXPECT_NE(junto.find("{\"i\":39}"), std::string::npos);
  EXPECT_LT(junto.find("{\"i\":3}"), junto.find("{\"i\":4}"));
  EXPECT_TRUE(pc.idsCancelados().empty()); // nothing to cancel after "fim"

  // The computer goes mid-answer: the stream ends with the offline error.
  pc.cairAposPedacos = true;
  const auto cortado = lerTudoDoChat(c->chat(corpo));
  ASSERT_FALSE(cortado.empty());
  EXPECT_EQ(cortado.back()["op"], "erro");
  EXPECT_EQ(cortado.back()["tipo"], "pc_offline");
  EXPECT_EQ(cortado.back()["st"], 503);
  EXPECT_FALSE(c->aberta());
  // A chat on a dropped connection gets the same answer at once.
  const auto depois = lerTudoDoChat(c->chat(corpo));
  ASSERT_EQ(depois.size(), 1u);
  EXPECT_EQ(depois[0]["tipo"], "pc_offline");
  EXPECT_THROW(base::rodar(c->estado()), zerezi::PonteSemRede);

  // The bridge forgot it; the next call opens a new one.
  pc.cairAposPedacos = false;
  auto nova = base::rodar(ponte->conectar(pc.pc));
  ASSERT_TRUE(nova);
  EXPECT_NE(nova, c);
}

TEST_F(PonteCelular, LargarOFluxoCancelaNoPc) {
  pc.segurarChat = true;
  auto ponte = novaPonte();
  parear(*ponte);
  auto c = base::rodar(ponte->conectar(pc.pc));
  ASSERT_TRUE(c);
  {
    auto fluxo = c->chat(JsonDaPonte{{"model", "x"}});
    auto primeiro = base::rodar([](base::Fluxo<JsonDaPonte>& f) -> base::Tarefa<std::optional<JsonDaPonte>> {
      co_return co_await f.proximo();
    }(fluxo));
    ASSERT_TRUE(primeiro);
    EXPECT_EQ((*primeiro)["op"], "sse");
  }
  ASSERT_TRUE(pc.esperarCancelamento());
  const auto ids = pc.idsCancelados();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_TRUE(ids[0].ends_with("-1")) << ids[0];
}

TEST_F(PonteCelular, PcQueRevogouFicaRevogadoSemTentarORepasse) {
  auto ponte = novaPonte();
  parear(*ponte);
  pc.recusarOla = "revogado";
  bool repasseProcurado = false;
  zerezi::definirFonteDaCredencial([&]() -> base::Tarefa<std::optional<zerezi::CredencialDaConta>> {
    repasseProcurado = true;
    co_return std::nullopt;
  });
  auto c = base::rodar(ponte->conectar(pc.pc));
  zerezi::definirFonteDaCredencial({});
  EXPECT_FALSE(c);
  EXPECT_EQ(ponte->estadoDe(pc.pc), EstadoDoPc::revogado);
  EXPECT_FALSE(repasseProcurado);
}

TEST_F(PonteCelular, SemCaminhoFicaOffline) {
  auto ponte = novaPonte();
  parear(*ponte);
  // The computer moved away: its recorded address answers no more.
  auto registro = *ponte->pc(pc.pc);
  registro.e = {"127.0.0.1:1"};
  guardado["ponte-pc-lista@sem-conta"] = JsonDaPonte::array({registro.toJson()}).dump();
  base::rodar(ponte->carregar());
  auto c = base::rodar(ponte->conectar(pc.pc));
  EXPECT_FALSE(c);
  EXPECT_EQ(ponte->estadoDe(pc.pc), EstadoDoPc::offline);
}

// The home road fails; the relay says the computer is online, then refuses
// the first batch: pairing explains the silence with the relay's reason.
TEST_F(PonteCelular, RepasseSilenciosoExplicadoPeloPrimeiroErro) {
  fakes::ServicoDeConta servico;
  servico.atenderPonte({"chave-da-conta"});
  zerezi::RepasseDaPonte doPc(servico.endereco(), "chave-da-conta");
  JsonDaPonte espera{{"pc", pc.pc}, {"nome", "PC do teste"}, {"equipes", JsonDaPonte::array()}, {"espera", 0}};
  base::rodar(doPc.pedir("POST", "/pc/esperar", espera));
  ASSERT_TRUE(servico.pcNaPonte(pc.pc));
  servico.falharNaPonte(409, "pc_offline", 1, "/ap/enviar");
  const std::string base = servico.endereco();
  zerezi::definirFonteDaCredencial([base]() -> base::Tarefa<std::optional<zerezi::CredencialDaConta>> {
    co_return zerezi::CredencialDaConta{base, "chave-da-conta"};
  });
  zerezi::ConviteDaPonte c = zerezi::ConviteDaPonte::ler(pc.convite());
  c.e = {"127.0.0.1:1"};
  auto ponte = novaPonte();
  std::exception_ptr erro;
  try {
    base::rodar(ponte->parear(c.paraQr()));
  } catch (...) {
    erro = std::current_exception();
  }
  zerezi::definirFonteDaCredencial({});
  ASSERT_TRUE(erro);
  try {
    std::rethrow_exception(erro);
  } catch (const zerezi::PonteSemRede& e) {
    EXPECT_STREQ(e.what(), "pc_offline");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected: " << e.what();
  }
  // It did go through the relay: the lookup, then the pairing line on an "ap:" channel.
  bool perguntouPcs = false;
  std::string canal;
  for (const auto& p : servico.pedidos()) {
    if (p.caminho.ends_with("/pcs")) perguntouPcs = true;
    if (p.caminho.ends_with("/ap/enviar")) canal = JsonDaPonte::parse(p.corpo, nullptr, false).value("c", "");
  }
  EXPECT_TRUE(perguntouPcs);
  EXPECT_TRUE(canal.starts_with("ap:")) << canal;
  EXPECT_EQ(canal.size(), 19u);
}

} // namespace
