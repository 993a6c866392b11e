// Handing SSH connections to the account cloud and taking them back, on a
// real application state against the fake account service: what is sent,
// what is never sent, and the owner stamp the registry keeps.
#include "app/projetos/conexoes_na_nuvem.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;

const std::string kPemDaNuvem = "-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----";

std::vector<PedidoAoServico> pedidosDaNuvemEm(const fakes::ServicoDeConta& s, const std::string& caminho) {
  std::vector<PedidoAoServico> r;
  for (const auto& p : s.pedidos())
    if (p.caminho == caminho) r.push_back(p);
  return r;
}

class ConexoesNaNuvemTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
    servico.responder("GET", "/ssh-nuvem/chave", RespostaDoServico{200, "{}"});
    servico.responder("GET", "/ssh-nuvem/sessoes", RespostaDoServico{200, R"({"data":[]})"});
    GanchosDaNuvem g;
    g.avisar = [this](std::string texto) { avisos.push_back(std::move(texto)); };
    g.confirmarChave = [this](std::string destino,
                              CredencialSshNuvem) -> base::Tarefa<std::optional<ChaveParaANuvem>> {
      destinos.push_back(destino);
      return [](std::optional<ChaveParaANuvem> r) -> base::Tarefa<std::optional<ChaveParaANuvem>> {
        co_return r;
      }(resposta);
    };
    g.abrirSessao = [this](std::string id, std::string titulo) -> base::Tarefa<void> {
      sessoesAbertas.push_back(id + " " + titulo);
      return []() -> base::Tarefa<void> { co_return; }();
    };
    g.conectarDireto = [this](Projeto p) -> base::Tarefa<void> {
      diretos.push_back(p.nome);
      return []() -> base::Tarefa<void> { co_return; }();
    };
    nuvem.emplace(*estado, std::move(g));
  }
  void TearDown() override {
    nuvem.reset();
    Projetos::instance().usar(*store);
    teste::EstadoTeste::TearDown();
  }

  void entrar(const std::string& id = "conta-1") {
    ProviderProfile p("zu");
    p.ziVidu = true;
    p.presetId = "zerezi";
    p.baseUrl = servico.endereco();
    provedoresEMotores(*estado).providers = {p};
    base::rodar(store->writeKey("zu", "chave-conta"));
    ZuAccount conta;
    conta.id = id;
    sincronizacaoDaConta(*estado).conta = conta;
  }
  Projeto ssh(const std::string& nome, const std::string& dono = "") {
    Projeto p;
    p.nome = nome;
    p.onde = OndeMora::ssh;
    p.host = "srv.example";
    p.usuario = "ana";
    p.porta = 2222;
    p.caminho = "/home/ana";
    p.dono = dono.empty() ? Projetos::esteAparelho() : dono;
    base::rodar(Projetos::instance().registrarSemAbrir(p));
    return *Projetos::instance().porNome(nome);
  }
  std::string donoDe(const std::string& nome) { return Projetos::instance().porNome(nome)->dono; }
  void sessoesNoServico(json lista) {
    servico.responder("GET", "/ssh-nuvem/sessoes", RespostaDoServico{200, json{{"data", lista}}.dump()});
  }
  json sessaoDe(const Projeto& p, const std::string& estado = "ligada") {
    return {{"conexao_id", p.referenciaCofreSsh()}, {"host", p.host}, {"usuario", p.usuario},
            {"porta", p.porta}, {"estado", estado}};
  }

  fakes::ServicoDeConta servico;
  std::optional<ConexoesNaNuvem> nuvem;
  std::optional<ChaveParaANuvem> resposta;
  std::vector<std::string> avisos, destinos, sessoesAbertas, diretos;
};

TEST(SessoesDaNuvem, EachSessionIsFoundByItsIdAndByItsEndpoint) {
  const json resposta = {{"data",
                          {{{"conexao_id", " c1 "}, {"host", " SRV.Example "}, {"usuario", "Ana"}, {"porta", 2222}},
                           {{"conexao_id", ""}, {"host", "h2"}, {"usuario", "bia"}},
                           {{"conexao_id", ""}, {"host", ""}, {"usuario", "bia"}},
                           {{"conexao_id", 7}, {"host", "h3"}, {"usuario", ""}},
                           "não é objeto"}}};
  const json s = sessoesDaNuvemPorChave(resposta);
  std::vector<std::string> chaves;
  for (const auto& [k, v] : s.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"7", "c1", "endpoint:Ana@srv.example:2222", "endpoint:bia@h2:22"}));
  EXPECT_EQ(s.at("c1"), s.at("endpoint:Ana@srv.example:2222"));
  EXPECT_EQ(s.at("c1")["conexao_id"], " c1 ");
  EXPECT_TRUE(sessoesDaNuvemPorChave(json{{"data", nullptr}}).empty());
  EXPECT_TRUE(sessoesDaNuvemPorChave(json::array()).empty());
}

TEST_F(ConexoesNaNuvemTest, HandingOverSendsTheKeyOnlyAfterTheConfirmationAndStampsTheCloudAsOwner) {
  entrar();
  const Projeto p = ssh("api");
  struct Caso {
    const char* nome;
    std::optional<ChaveParaANuvem> confirmada;
    unsigned status;
    std::string dono;
    std::string aviso;
  };
  const std::vector<Caso> casos = {
      {"cancelou", std::nullopt, 200, Projetos::esteAparelho(), ""},
      {"o serviço recusou", ChaveParaANuvem{kPemDaNuvem, ""}, 500, Projetos::esteAparelho(),
       "Não foi possível conectar. Revise a configuração."},
      {"confirmou", ChaveParaANuvem{kPemDaNuvem, "frase"}, 200, "zerezi", "Pronto: a nuvem segura esta conexão."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servico.esquecerPedidos();
    avisos.clear();
    destinos.clear();
    resposta = c.confirmada;
    servico.responder("POST", "/ssh-nuvem/ligar", RespostaDoServico{c.status, "{}"});
    base::rodar(nuvem->porNaNuvem(*Projetos::instance().porNome("api")));
    EXPECT_EQ(destinos, (std::vector<std::string>{"ana@srv.example:2222"}));
    const auto ligar = pedidosDaNuvemEm(servico, "/ssh-nuvem/ligar");
    if (!c.confirmada) {
      EXPECT_TRUE(ligar.empty());
    } else {
      ASSERT_EQ(ligar.size(), 1u);
      EXPECT_EQ(json::parse(ligar[0].corpo)["conexao_id"], p.referenciaCofreSsh());
      EXPECT_EQ(json::parse(ligar[0].corpo)["chave_pem"], kPemDaNuvem);
    }
    EXPECT_EQ(donoDe("api"), c.dono);
    EXPECT_EQ(avisos, c.aviso.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.aviso});
  }
}

TEST_F(ConexoesNaNuvemTest, SignedOutOrAStaleRecordAsksNothingAndSendsNothing) {
  ssh("api");
  resposta = ChaveParaANuvem{kPemDaNuvem, ""};
  base::rodar(nuvem->porNaNuvem(*Projetos::instance().porNome("api")));
  EXPECT_EQ(avisos, (std::vector<std::string>{"Entre na sua conta para o Zerezi poder segurar a conexão."}));
  EXPECT_TRUE(destinos.empty());

  entrar();
  avisos.clear();
  Projeto velho = *Projetos::instance().porNome("api");
  velho.caminho = "/outro";
  base::rodar(nuvem->porNaNuvem(velho));
  EXPECT_EQ(avisos, (std::vector<std::string>{"A conta mudou durante a conexão. Conecte novamente."}));
  EXPECT_TRUE(destinos.empty());
  EXPECT_TRUE(pedidosDaNuvemEm(servico, "/ssh-nuvem/ligar").empty());
}

TEST_F(ConexoesNaNuvemTest, ASessionClaimingTheSameIdForAnotherHostBlocksTheCloud) {
  entrar();
  const Projeto p = ssh("api", "zerezi");
  json outra = sessaoDe(p);
  outra["host"] = "intruso.example";
  sessoesNoServico(json::array({outra}));
  base::rodar(nuvem->olhar());
  EXPECT_EQ(nuvem->sessaoDe(p), nullptr);
  EXPECT_FALSE(nuvem->liberada(p));
  EXPECT_EQ(avisos, (std::vector<std::string>{"A referência desta conexão é ambígua. O acesso pela nuvem foi bloqueado."}));
  EXPECT_FALSE(base::rodar(nuvem->tirarDaNuvem(p)));
  EXPECT_TRUE(pedidosDaNuvemEm(servico, "/ssh-nuvem/desligar").empty());
}

TEST_F(ConexoesNaNuvemTest, TakingBackReleasesTheHeldSessionAndStampsThisDevice) {
  entrar();
  const Projeto p = ssh("api", "zerezi");
  // Not in the last refresh: one refresh finds it.
  sessoesNoServico(json::array({sessaoDe(p)}));
  servico.responder("POST", "/ssh-nuvem/desligar", RespostaDoServico{200, "{}"});
  EXPECT_TRUE(base::rodar(nuvem->tirarDaNuvem(p)));
  const auto desligar = pedidosDaNuvemEm(servico, "/ssh-nuvem/desligar");
  ASSERT_EQ(desligar.size(), 1u);
  EXPECT_EQ(json::parse(desligar[0].corpo), (json{{"conexao_id", p.referenciaCofreSsh()}}));
  EXPECT_EQ(donoDe("api"), Projetos::esteAparelho());
  EXPECT_EQ(avisos, (std::vector<std::string>{"A conexão voltou a ser deste aparelho, e a chave saiu do servidor."}));
}

TEST_F(ConexoesNaNuvemTest, ATakeBackThatFailsKeepsTheCloudOwnerAndSaysSoUnlessQuiet) {
  entrar();
  const Projeto p = ssh("api", "zerezi");
  struct Caso {
    const char* nome;
    bool comSessao;
    unsigned status;
    bool calado;
    std::size_t sessoesPedidas;
    std::size_t desligamentos;
  };
  const std::vector<Caso> casos = {
      {"sem sessão, avisando", false, 200, false, 1, 0},
      {"sem sessão, calado", false, 200, true, 1, 0},
      {"o serviço falhou, avisando", true, 500, false, 1, 1},
      {"o serviço falhou, calado", true, 500, true, 1, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    entrar(std::string("conta-") + c.nome);
    nuvem->contaMudou();
    servico.esquecerPedidos();
    avisos.clear();
    sessoesNoServico(c.comSessao ? json::array({sessaoDe(p)}) : json::array());
    servico.responder("POST", "/ssh-nuvem/desligar", RespostaDoServico{c.status, "{}"});
    EXPECT_FALSE(base::rodar(nuvem->tirarDaNuvem(p, c.calado)));
    EXPECT_EQ(pedidosDaNuvemEm(servico, "/ssh-nuvem/sessoes").size(), c.sessoesPedidas);
    EXPECT_EQ(pedidosDaNuvemEm(servico, "/ssh-nuvem/desligar").size(), c.desligamentos);
    EXPECT_EQ(donoDe("api"), "zerezi");
    EXPECT_EQ(avisos, c.calado ? std::vector<std::string>{}
                               : std::vector<std::string>{"Não foi possível conectar. Revise a configuração."});
  }
}

TEST_F(ConexoesNaNuvemTest, AttachingOpensTheHeldSessionOrFallsBackToADirectConnection) {
  const Projeto p = ssh("api", "zerezi");
  // No account service: a plain SSH connection.
  base::rodar(nuvem->anexar(p, sessaoDe(p)));
  EXPECT_EQ(diretos, (std::vector<std::string>{"api"}));
  EXPECT_TRUE(sessoesAbertas.empty());

  entrar();
  json errada = sessaoDe(p);
  errada["usuario"] = "ANA";
  base::rodar(nuvem->anexar(p, errada));
  EXPECT_TRUE(sessoesAbertas.empty());
  EXPECT_EQ(avisos, (std::vector<std::string>{"Não foi possível conectar. Revise a configuração."}));

  base::rodar(nuvem->anexar(p, sessaoDe(p)));
  EXPECT_EQ(sessoesAbertas, (std::vector<std::string>{p.referenciaCofreSsh() + " ana@srv.example"}));
  EXPECT_EQ(diretos.size(), 1u);
}

TEST_F(ConexoesNaNuvemTest, AnAccountChangeDropsTheSessionsAndALateAnswerForTheOldAccount) {
  entrar();
  const Projeto p = ssh("api", "zerezi");
  sessoesNoServico(json::array({sessaoDe(p)}));
  base::rodar(nuvem->olhar());
  ASSERT_NE(nuvem->sessaoDe(p), nullptr);

  entrar("conta-2");
  EXPECT_TRUE(nuvem->contaMudou());
  EXPECT_TRUE(nuvem->sessoes()->empty());
  EXPECT_FALSE(nuvem->contaMudou());

  // An answer that arrives after the account changed is not shown.
  servico.responder("GET", "/ssh-nuvem/sessoes",
                    RespostaDoServico{200, json{{"data", json::array({sessaoDe(p)})}}.dump(), {},
                                      std::chrono::milliseconds(100)});
  base::EscopoDeTarefas escopo;
  bool fim = false;
  escopo.disparar([](ConexoesNaNuvem& n, bool& f) -> base::Tarefa<void> {
    co_await n.olhar();
    f = true;
  }(*nuvem, fim), "olhar");
  EXPECT_TRUE(nuvem->carregando());
  entrar("conta-3");
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  EXPECT_TRUE(nuvem->sessoes()->empty());
  EXPECT_FALSE(nuvem->carregando());
}

} // namespace
} // namespace zerezi
