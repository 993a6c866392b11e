// The wait for a connection completed in the browser, on a clock the test
// moves: each pause and each poll's answer advance it, so three minutes of
// polling take no time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/habilidades/catalogo_habilidades.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_acompanhar_conexao {

using nlohmann::json;
using namespace std::chrono_literals;

struct Marca {
  std::string provedor, texto;
  bool erro, avisar;
  bool operator==(const Marca&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Marca& m) {
  return o << "{" << m.provedor << ", " << m.texto << ", erro " << m.erro << ", avisar " << m.avisar << "}";
}

enum class Tipo { resposta, falha, leituraQuebrada, marcaQuebrada };

struct Passo {
  Tipo tipo;
  std::string estado = "pending";
  std::int64_t duracaoMs = 0; // how long the poll takes to answer
};

Passo P(std::int64_t duracao = 0) { return {Tipo::resposta, "pending", duracao}; }
Passo R(std::string estado) { return {Tipo::resposta, std::move(estado)}; }
const Passo F{Tipo::falha};
const Passo I{Tipo::leituraQuebrada};
const Passo M{Tipo::marcaQuebrada, "success"};

// The moved clock, the scripted polls and everything the wait did.
struct Cena {
  std::int64_t inicio = 5'000'000; // any start: the wait is relative to it
  std::int64_t agora = inicio;
  std::vector<Passo> passos;
  std::vector<std::int64_t> consultas; // when each poll went out, from the start
  std::vector<Marca> marcas;
  bool quebrarProximaMarca = false;

  static base::Tarefa<void> pausar(Cena* c, std::chrono::milliseconds d) {
    c->agora += d.count();
    co_return;
  }
  static base::Tarefa<json> consultar(Cena* c) {
    const std::size_t n = c->consultas.size();
    c->consultas.push_back(c->agora - c->inicio);
    const Passo p = n < c->passos.size() ? c->passos[n] : P();
    c->agora += p.duracaoMs;
    if (p.tipo == Tipo::falha) throw std::runtime_error("O servidor demorou demais para responder.");
    if (p.tipo == Tipo::marcaQuebrada) c->quebrarProximaMarca = true;
    co_return json{{"estado", p.estado}, {"quebrar", p.tipo == Tipo::leituraQuebrada}};
  }

  zerezi::RelogioDaConexao relogio() {
    return {.agoraMs = [this] { return agora; },
            .esperar = [this](std::chrono::milliseconds d) { return pausar(this, d); }};
  }
  zerezi::MarcarConexao marcar() {
    return [this](const std::string& provedor, const std::string& texto, bool erro, bool avisar) {
      if (quebrarProximaMarca) {
        quebrarProximaMarca = false;
        throw std::runtime_error("a página sumiu");
      }
      marcas.push_back({provedor, texto, erro, avisar});
    };
  }
  bool acompanhar(std::chrono::seconds limite) {
    zerezi::InterpretarConexao interpretar = [](const json& r) {
      if (r.at("quebrar").get<bool>()) throw std::runtime_error("resposta estranha");
      return r.at("estado").get<std::string>();
    };
    zerezi::ConsultarConexao consultar = [this] { return Cena::consultar(this); };
    return base::rodar(zerezi::acompanharConexao(interpretar, consultar, marcar(), "GitHub", limite, relogio()));
  }
};

const Marca kAguardando{"GitHub", "Aguardando confirmação", false, false};

TEST(AcompanharConexao, PollsEveryTwoSecondsAfterTheLastAnswerUntilAnEnd) {
  struct Caso {
    const char* oque;
    std::chrono::seconds limite;
    std::vector<Passo> passos;
    bool conectou;
    std::size_t nConsultas;
    std::int64_t ultimaConsulta;
    Marca fim;
  };
  const Marca sucesso{"GitHub", "Conectado com sucesso", false, true};
  const Marca caiu{"GitHub", "Conexão caiu; não consegui conferir", true, true};
  const Marca prazo{"GitHub", "Não conectou; tente novamente", true, true};
  const Caso casos[] = {
      {"success at the third poll", 180s, {P(), P(), R("success")}, true, 3, 6000, sucesso},
      {"an error without a reason", 180s, {P(), R("error:")}, false, 2, 4000, {"GitHub", "Não conectou", true, true}},
      {"an error with a reason", 180s, {R("error:  acesso negado \n")}, false, 1, 2000,
       {"GitHub", "acesso negado", true, true}},
      {"an answer resets the failures", 180s, {F, F, P(), F, F, F}, false, 6, 12000, caiu},
      {"an answer that cannot be read counts one", 180s, {F, F, I, F, F}, false, 5, 10000, caiu},
      {"a mark that fails counts one", 180s, {F, F, M, F, F}, false, 5, 10000, caiu},
      {"slow failures still end at three", 180s, {F, {Tipo::falha, "", 20000}, F}, false, 3, 26000, caiu},
      {"the deadline", 180s, {}, false, 90, 180000, prazo},
      {"a pause begun just before the deadline ends in a poll", 180s, {P(177999)}, false, 2, 181999, prazo},
      {"no pause begins at the deadline", 180s, {P(178000)}, false, 1, 2000, prazo},
      {"the longer limit", 900s, {}, false, 450, 900000, prazo},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    Cena cena;
    cena.passos = c.passos;
    EXPECT_EQ(cena.acompanhar(c.limite), c.conectou);
    const std::vector<Marca> marcas{kAguardando, c.fim};
    EXPECT_EQ(cena.marcas, marcas);
    ASSERT_EQ(cena.consultas.size(), c.nConsultas);
    EXPECT_EQ(cena.consultas.front(), 2000);
    EXPECT_EQ(cena.consultas.back(), c.ultimaConsulta);
    // One poll at a time, each 2 s after the previous one answered.
    for (std::size_t i = 1; i < cena.consultas.size(); ++i) {
      const std::int64_t duracao = i - 1 < c.passos.size() ? c.passos[i - 1].duracaoMs : 0;
      ASSERT_EQ(cena.consultas[i], cena.consultas[i - 1] + duracao + 2000) << "poll " << i;
    }
  }
}

TEST(AcompanharConexao, ACancelledTaskIsNotTakenForAFailedPoll) {
  for (const bool naPausa : {false, true}) {
    SCOPED_TRACE(naPausa ? "in the pause" : "in the poll");
    Cena cena;
    zerezi::RelogioDaConexao relogio = cena.relogio();
    if (naPausa)
      relogio.esperar = [](std::chrono::milliseconds) -> base::Tarefa<void> {
        throw base::TarefaCancelada();
        co_return;
      };
    zerezi::InterpretarConexao interpretar = [](const json&) { return std::string("pending"); };
    zerezi::ConsultarConexao consultar = []() -> base::Tarefa<json> {
      throw base::TarefaCancelada();
      co_return json();
    };
    EXPECT_THROW(base::rodar(zerezi::acompanharConexao(interpretar, consultar, cena.marcar(), "Google", 180s, relogio)),
                 base::TarefaCancelada);
    ASSERT_EQ(cena.marcas.size(), 1u);
    EXPECT_EQ(cena.marcas[0].texto, "Aguardando confirmação");
  }
}

TEST(AcompanharConexao, FollowsTheAccountServiceUntilGitHubIsConnected) {
  fakes::ServicoDeConta servico;
  servico.atenderHabilidades(json::array({{{"id", "github"}, {"grupo", "GitHub"}, {"tipo", "conectar"}}}));
  servico.atenderConexoes();
  const zerezi::ZiVidu cliente(servico.endereco(), "chave-da-conta");

  Cena cena;
  zerezi::InterpretarConexao interpretar = [](const json& r) {
    return r.value("conectado", false) ? std::string("success") : std::string("pending");
  };
  zerezi::ConsultarConexao consultar = [&cena, estado = cliente.githubEstadoLigado()] {
    cena.consultas.push_back(cena.agora - cena.inicio);
    return estado();
  };
  const bool conectou =
      base::rodar(zerezi::acompanharConexao(interpretar, consultar, cena.marcar(), "GitHub", 180s, cena.relogio()));
  EXPECT_TRUE(conectou);
  EXPECT_EQ(servico.conexoesDaConta().consultas["github"], 3);
  EXPECT_EQ(cena.consultas, (std::vector<std::int64_t>{2000, 4000, 6000}));
  const std::vector<Marca> marcas{kAguardando, {"GitHub", "Conectado com sucesso", false, true}};
  EXPECT_EQ(cena.marcas, marcas);
  EXPECT_TRUE(servico.habilidadesNaConta()[0].value("conectado", false));
}

} // namespace teste_acompanhar_conexao
