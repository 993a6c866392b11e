// The team state: what one access answer becomes, the permission rule, the
// badges and the active team, and how the state follows the signed-in
// account through sign-outs and switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/estado/apoio_equipe.hpp"

namespace teste_equipe_estado {

using nlohmann::json;
using zerezi::ConviteEquipe;
using zerezi::EquipeApi;
using zerezi::EquipeEstado;
using zerezi::ResumoEquipe;

class EstadoDaEquipe : public teste_equipe::BaseDaEquipe {
protected:
  void SetUp() override {
    BaseDaEquipe::SetUp();
    ligarOEstado();
    atenderAcesso();
  }
  static EquipeEstado& estado() { return EquipeEstado::instance(); }
  void carregar() { base::rodar(estado().carregar()); }
  static std::vector<std::string> ids() {
    std::vector<std::string> r;
    for (const auto& e : estado().equipes()) r.push_back(e.id);
    return r;
  }
};

TEST(ResumoDaEquipe, QuemPodeOQue) {
  struct Caso {
    std::string papel; // empty: no papel in the answer
    json permissoes;
    std::string acao;
    bool pode;
  };
  const std::vector<Caso> casos = {
      {"", json(), "cria_canal", false},
      {"", json(), "cria_grupo", true},
      {"", json(), "compartilha", true},
      {"membro", {{"cria_canal", "todos"}}, "cria_canal", true},
      {"membro", {{"compartilha", "admins"}}, "compartilha", false},
      {"membro", {{"cria_grupo", "ninguem"}}, "cria_grupo", false},
      {"admin", {{"cria_canal", "admins"}}, "cria_canal", true},
      {"dono", {{"cria_canal", "admins"}, {"cria_grupo", "admins"}, {"compartilha", "admins"}}, "compartilha", true},
      {"dono", {{"cria_grupo", "admins"}}, "cria_grupo", true},
  };
  for (const auto& c : casos) {
    json j{{"id", "e1"}};
    if (!c.papel.empty()) j["papel"] = c.papel;
    if (!c.permissoes.is_null()) j["permissoes"] = c.permissoes;
    const ResumoEquipe r = ResumoEquipe::deJson(j);
    EXPECT_EQ(r.pode(c.acao), c.pode) << c.papel << " " << c.acao << " " << c.permissoes.dump();
    EXPECT_EQ(r.souAdmin(), c.papel == "dono" || c.papel == "admin") << c.papel;
  }
}

TEST(ResumoDaEquipe, CamposDoServicoViramTextoENumero) {
  const ResumoEquipe r = ResumoEquipe::deJson(json::parse(R"({
    "id": 12, "nome": "Vendas", "membros": 3.9, "nao_lidas": 4, "online": null,
    "foto": "/zu/equipe/12/logo?v=1", "cor": "#FF8800", "descricao": "Time",
    "permissoes": {"cria_canal": "todos", "cria_grupo": true, "compartilha": null}})"));
  EXPECT_EQ(r.id, "12");
  EXPECT_EQ(r.nome, "Vendas");
  EXPECT_EQ(r.papel, "membro");
  EXPECT_EQ(r.membros, 3);
  EXPECT_EQ(r.naoLidas, 4);
  EXPECT_EQ(r.online, 0);
  EXPECT_EQ(r.foto, "/zu/equipe/12/logo?v=1");
  EXPECT_EQ(r.cor, "#FF8800");
  EXPECT_EQ(r.descricao, "Time");
  EXPECT_EQ(r.permissoes.at("cria_canal"), "todos");
  EXPECT_EQ(r.permissoes.at("cria_grupo"), "true");
  EXPECT_EQ(r.permissoes.at("compartilha"), "");

  const ResumoEquipe vazio = ResumoEquipe::deJson(json::object());
  EXPECT_EQ(vazio.id, "");
  EXPECT_EQ(vazio.membros, 0);
  EXPECT_TRUE(vazio.permissoes.empty());

  const ConviteEquipe c =
      ConviteEquipe::deJson(json{{"id", 7}, {"equipe_nome", "Vendas"}, {"convidado_por", "Ana"}, {"token", "tk"}});
  EXPECT_EQ(c.id, "7");
  EXPECT_EQ(c.equipeNome, "Vendas");
  EXPECT_EQ(c.convidadoPor, "Ana");
  EXPECT_EQ(c.token, "tk");

  for (const char* ruim : {R"({"membros": "3"})", R"({"permissoes": ["cria_canal"]})", R"({"nao_lidas": {}})"}) {
    EXPECT_THROW(ResumoEquipe::deJson(json::parse(ruim)), std::exception) << ruim;
  }
}

TEST_F(EstadoDaEquipe, ORespostaDoAcessoViraOEstado) {
  acessoPorChave["chave-1"] = R"({
    "visivel": "true",
    "equipes": [{"id": "e1", "nao_lidas": 3}, "não é equipe", {"id": "e2", "nao_lidas": 4}, null],
    "convites": [{"id": "c1", "token": "t1"}, 5, {"id": "c2", "token": "t2"}]})";
  carregar();
  EXPECT_FALSE(estado().visivel());
  EXPECT_EQ(ids(), (std::vector<std::string>{"e1", "e2"}));
  ASSERT_EQ(estado().convites().size(), 2u);
  EXPECT_EQ(estado().convites()[1].token, "t2");
  EXPECT_EQ(estado().naoLidas(), 9);
  EXPECT_EQ(avisosDoEstado, 1);
  EXPECT_EQ(servico.pedidos().back().cabecalho("Authorization"), "Bearer chave-1");

  acessoPorChave["chave-1"] = R"({"visivel": true})";
  carregar();
  EXPECT_TRUE(estado().visivel());
  EXPECT_TRUE(estado().equipes().empty());
  EXPECT_EQ(estado().naoLidas(), 0);
}

TEST_F(EstadoDaEquipe, UmaRecargaQueFalhaGuardaOQueHavia) {
  acessoPorChave["chave-1"] = R"({"visivel": true, "equipes": [{"id": "e1"}], "convites": [{"id": "c1"}]})";
  carregar();
  ASSERT_EQ(avisosDoEstado, 1);

  // The fields are assigned in order: those before the failing one keep
  // their new values, the rest stay as they were.
  struct Caso {
    const char* nome;
    std::string corpo;
    bool visivelDepois;
    std::vector<std::string> equipesDepois;
    unsigned status = 200;
  };
  const std::vector<std::string> antes{"e1"};
  const std::vector<Caso> casos = {
      {"membros em texto", R"({"visivel": false, "equipes": [{"id": "e9", "membros": "3"}]})", false, antes},
      {"permissoes que não são objeto", R"({"visivel": true, "equipes": [{"id": "e9", "permissoes": []}]})", true,
       antes},
      {"equipes que não são lista", R"({"visivel": false, "equipes": {"id": "e9"}})", false, antes},
      {"convites que não são lista", R"({"visivel": true, "equipes": [{"id": "e9"}], "convites": "c"})", true, {"e9"}},
      {"erro do serviço", R"({"error": {"message": "fora do ar"}})", true, antes, 503},
  };
  for (const auto& c : casos) {
    servico.responder("GET", teste_equipe::kAcesso, fakes::RespostaDoServico{c.status, c.corpo});
    carregar();
    EXPECT_EQ(estado().visivel(), c.visivelDepois) << c.nome;
    EXPECT_EQ(ids(), c.equipesDepois) << c.nome;
    ASSERT_EQ(estado().convites().size(), 1u) << c.nome;
    EXPECT_EQ(estado().convites()[0].id, "c1") << c.nome;
    EXPECT_EQ(avisosDoEstado, 1) << c.nome << ": a failed refresh tells no view";
    // Put the good state back for the next case.
    atenderAcesso();
    carregar();
    avisosDoEstado = 1;
  }
}

TEST_F(EstadoDaEquipe, AEquipeAtiva) {
  acessoPorChave["chave-1"] = R"({"equipes": [{"id": "e1"}, {"id": "e2"}]})";
  // The kept choice names a team this account no longer has: the first one
  // is active, and the choice is not rewritten.
  preferencia = "sumida";
  carregar();
  EXPECT_EQ(estado().equipeAtivaId(), "sumida");
  ASSERT_TRUE(estado().ativa());
  EXPECT_EQ(estado().ativa()->id, "e1");
  EXPECT_TRUE(gravadas.empty());

  // A choice shows at once and is kept; a failure to keep it changes nothing.
  avisosDoEstado = 0;
  gravarFalha = true;
  base::rodar(estado().escolher("e2"));
  EXPECT_EQ(estado().ativa()->id, "e2");
  EXPECT_EQ(avisosDoEstado, 1);
  EXPECT_EQ(gravadas, std::vector<std::string>{"e2"});
  gravarFalha = false;

  // The choice in memory wins over the preference on the next load.
  preferencia = "e1";
  carregar();
  EXPECT_EQ(estado().ativa()->id, "e2");

  estado().definirEquipes({});
  EXPECT_EQ(estado().ativa(), nullptr);
}

TEST_F(EstadoDaEquipe, SairDaContaEsvaziaEVoltarCarregaDeNovo) {
  acessoPorChave["chave-1"] = R"({"visivel": true, "equipes": [{"id": "e1", "nao_lidas": 2}],
                                  "convites": [{"id": "c1"}]})";
  estado().ligar();
  ASSERT_TRUE(teste::esperarAte([&] { return !estado().equipes().empty(); }));
  EXPECT_EQ(pedidosDeAcesso(), 1);
  ASSERT_TRUE(EquipeApi::credencialEmCache());
  // A second start and notifications of other changes do nothing.
  estado().ligar();
  app.notifyListeners();
  teste::esvaziar();
  EXPECT_EQ(pedidosDeAcesso(), 1);

  avisosDoEstado = 0;
  conta.clear();
  app.notifyListeners();
  app.notifyListeners();
  EXPECT_FALSE(estado().visivel());
  EXPECT_TRUE(estado().equipes().empty());
  EXPECT_TRUE(estado().convites().empty());
  EXPECT_EQ(estado().naoLidas(), 0);
  EXPECT_EQ(avisosDoEstado, 1);
  // The key and connection went with the account.
  EXPECT_FALSE(EquipeApi::credencialEmCache());
  // Signed out, a refresh does nothing.
  carregar();
  EXPECT_EQ(pedidosDeAcesso(), 1);

  conta = "u1";
  app.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return !estado().equipes().empty(); }));
  EXPECT_EQ(pedidosDeAcesso(), 2);
}

TEST_F(EstadoDaEquipe, TrocarDeContaMostraAsEquipesDaNovaSoQuandoChegam) {
  acessoPorChave["chave-1"] = R"({"equipes": [{"id": "de-u1"}]})";
  acessoPorChave["chave-2"] = R"({"equipes": [{"id": "de-u2"}]})";
  estado().ligar();
  ASSERT_TRUE(teste::esperarAte([&] { return ids() == std::vector<std::string>{"de-u1"}; }));

  servico.reterRespostas("GET", teste_equipe::kAcesso);
  conta = "u2";
  app.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  // Until the new account's answer arrives, the old lists stay.
  EXPECT_EQ(ids(), std::vector<std::string>{"de-u1"});
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return ids() == std::vector<std::string>{"de-u2"}; }));
}

TEST_F(EstadoDaEquipe, ARespostaDaContaAnteriorNaoChegaDepoisDaTroca) {
  // The first account's answer is slow and lands after the second's.
  acessoPorChave["chave-1"] = R"({"equipes": [{"id": "de-u1"}]})";
  atrasoPorChave["chave-1"] = std::chrono::milliseconds(400);
  acessoPorChave["chave-2"] = R"({"equipes": [{"id": "de-u2"}]})";
  estado().ligar();
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDeAcesso() == 1; }));
  conta = "u2";
  app.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return ids() == std::vector<std::string>{"de-u2"}; }));
  teste::girar(std::chrono::milliseconds(700));
  EXPECT_EQ(ids(), std::vector<std::string>{"de-u2"});
}

} // namespace teste_equipe_estado
