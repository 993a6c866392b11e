#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "data/banco/db.hpp"
#include "data/banco/sqlite.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace {

using namespace std::chrono_literals;
using fakes::RoteiroDaResposta;
using zerezi::Message;

class Cadencia : public teste::TurnosTeste {
protected:
  const Message* viva(const std::string& id) { return estado->respostaVivaDe(id); }
};

std::vector<std::string> marcasDeIncompleta(const Message& m) {
  std::vector<std::string> r;
  for (const auto& p : m.parts)
    if (p.type() == "resposta_incompleta") r.push_back(p.text().value_or(""));
  return r;
}

TEST_F(Cadencia, ABurstOfDeltasMakesOneRepaintPer60msAndOneWritePer250ms) {
  auto c = abrir();
  std::vector<std::string> deltas;
  std::string inteiro;
  for (int i = 0; i < 100; ++i) {
    deltas.push_back("d" + std::to_string(i) + " ");
    inteiro += deltas.back();
  }
  auto roteiro = resposta(deltas, false);
  // One chunk: all hundred deltas reach the listener in one go.
  std::string junto;
  for (auto& p : roteiro.pedacos) junto += p.bytes;
  roteiro.pedacos = {{junto, 0ms}};
  provedor.responder("POST", "/v1/chat/completions", roteiro);

  int avisos = 0;
  const auto ouvinte = estado->adicionarOuvinte([&] { ++avisos; });
  // The state outlives this test's frame: the counter leaves with the frame.
  struct Retirar {
    zerezi::AppState& e;
    base::Ouvivel::Id id;
    ~Retirar() { e.removerOuvinte(id); }
  } retirar{*estado, ouvinte};
  base::rodar(estado->send("Conte", {}, {.aguardarConclusao = false}));
  auto& sessao = *estado->sessoes[c.id()];
  ASSERT_TRUE(teste::esperarAte([&] { return sessao.resposta == inteiro; }));
  const std::string aparado = inteiro.substr(0, inteiro.size() - 1);
  teste::girar(50ms);
  const int antes = avisos;
  const auto escritasAntes = sessao.escritas;

  relogio.avancar(59ms);
  EXPECT_EQ(avisos, antes) << "no repaint before 60 ms";
  relogio.avancar(1ms);
  EXPECT_EQ(avisos, antes + 1) << "one repaint for the burst";
  EXPECT_EQ(viva(c.id())->text(), aparado) << "the repaint brings the parts up to date";
  relogio.avancar(120ms);
  EXPECT_EQ(avisos, antes + 1) << "nothing new to paint";

  relogio.avancar(69ms);
  teste::girar(50ms);
  EXPECT_EQ(sessao.escritas, escritasAntes) << "no partial write before 250 ms";
  relogio.avancar(1ms);
  ASSERT_TRUE(teste::esperarAte([&] { return sessao.escritas == escritasAntes + 1; }));
  teste::girar(50ms);
  EXPECT_EQ(sessao.escritas, escritasAntes + 1) << "one write for the burst";
  const Message gravada = linhas(c.id()).back();
  EXPECT_EQ(gravada.status, "streaming");
  EXPECT_EQ(gravada.text(), aparado);
}

TEST_F(Cadencia, ThePartialWriteAfterASlowOneWaits250msFromWhenItLanded) {
  auto c = abrir();
  fakes::RoteiroDaResposta r;
  r.pedacos = {{fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("um ")}, false)[0], 0ms},
               {fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("dois ")}, false)[0], 150ms}};
  r.parar = true;
  provedor.responder("POST", "/v1/chat/completions", r);
  base::rodar(estado->send("Conte", {}, {.aguardarConclusao = false}));
  auto& sessao = *estado->sessoes[c.id()];
  ASSERT_TRUE(teste::esperarAte([&] { return sessao.resposta == "um "; }));
  teste::girar(20ms);
  const auto antes = sessao.escritas;

  // Another writer holds the database: the first partial write waits on it.
  zerezi::sqlite::Conexao outro(zerezi::Db::caminhoDoArquivo(), zerezi::sqlite::Modo::leituraEEscrita);
  outro.executar("BEGIN IMMEDIATE");
  relogio.avancar(250ms);
  ASSERT_TRUE(teste::esperarAte([&] { return sessao.resposta == "um dois "; }));
  relogio.avancar(250ms);
  teste::girar(50ms);
  EXPECT_EQ(sessao.escritas, antes) << "the held write has not landed";
  outro.executar("COMMIT");

  ASSERT_TRUE(teste::esperarAte([&] { return sessao.escritas == antes + 1; }));
  teste::girar(100ms);
  EXPECT_EQ(sessao.escritas, antes + 1) << "no second write lands right behind the slow one";
  relogio.avancar(249ms);
  teste::girar(50ms);
  EXPECT_EQ(sessao.escritas, antes + 1) << "nor before 250 ms from its landing";
  relogio.avancar(1ms);
  ASSERT_TRUE(teste::esperarAte([&] { return sessao.escritas == antes + 2; }));
  EXPECT_EQ(linhas(c.id()).back().text(), "um dois");
}

TEST_F(Cadencia, SilenceEndsTheStreamByWhatHadArrived) {
  struct Caso {
    const char* nome;
    std::string corpo; // SSE events sent, then silence
    std::chrono::milliseconds antesDoFim;
    std::chrono::milliseconds ate;
    std::string status;
    std::string texto;
    std::string erro; // a piece of it; empty: none
    std::vector<std::string> incompleta;
  };
  const std::string texto = fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("Tudo dito.")}, false)[0];
  const std::string raciocinio =
      fakes::formato::sseOpenAi({R"({"choices":[{"index":0,"delta":{"reasoning_content":"pensando"}}]})"}, false)[0];
  const std::vector<Caso> casos = {
      {"text then silence: the stall guard keeps it",
       texto,
       44'999ms,
       1ms,
       "completed",
       "Tudo dito.",
       "",
       {"silencio"}},
      {"reasoning only: the silence limit fails it",
       raciocinio,
       119'999ms,
       1ms,
       "failed",
       "",
       "A conexão parou de responder",
       {}},
  };
  for (const auto& caso : casos) {
    auto c = gravarConversa("Nova conversa", 1000);
    RoteiroDaResposta r;
    r.pedacos = {{caso.corpo, 0ms}};
    r.parar = true;
    provedor.responder("POST", "/v1/chat/completions", r);
    base::rodar(estado->sendEm(c.id(), "Pergunta"));
    auto& sessao = *estado->sessoes[c.id()];
    ASSERT_TRUE(teste::esperarAte([&] { return !sessao.resposta.empty() || !sessao.raciocinio.empty(); })) << caso.nome;

    relogio.avancar(caso.antesDoFim);
    teste::girar(50ms);
    EXPECT_TRUE(estado->conversaGerando(c.id())) << caso.nome << ": still waiting";
    relogio.avancar(caso.ate);
    ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()); })) << caso.nome;

    const Message m = linhas(c.id()).back();
    EXPECT_EQ(m.status, caso.status) << caso.nome;
    EXPECT_EQ(m.text(), caso.texto) << caso.nome;
    if (caso.erro.empty()) {
      EXPECT_FALSE(m.error) << caso.nome;
    } else {
      ASSERT_TRUE(m.error) << caso.nome;
      EXPECT_NE(m.error->find(caso.erro), std::string::npos) << caso.nome << ": " << *m.error;
    }
    EXPECT_EQ(marcasDeIncompleta(m), caso.incompleta) << caso.nome;
    EXPECT_TRUE(teste::esperarAte([&] { return provedor.emAndamento() == 0; })) << caso.nome << ": stream closed";
  }
}

TEST_F(Cadencia, AProcessKilledMidStreamLeavesItsLastSaveAndTheNextStartMarksIt) {
  auto c = gravarConversa("Nova conversa", 1000);
  RoteiroDaResposta r;
  r.pedacos = {{fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("Até aqui chegou.")}, false)[0], 0ms}};
  r.parar = true;
  provedor.responder("POST", "/v1/chat/completions", r);
  // One writer per database: this state lets go of it while the child runs.
  estado.reset();
  base::rodar(db->fechar());

  const std::string marca = raiz_ + "/gravou";
  const auto fim = teste::turnoFilhoAteAMarca({raiz_, c.id(), provedor.endereco() + "/v1", marca});
  ASSERT_TRUE(fim.gravou);
  ASSERT_TRUE(fim.morto);

  reabrir();
  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].text(), "Pergunta");
  EXPECT_EQ(ms[1].status, "streaming");
  EXPECT_EQ(ms[1].text(), "Até aqui chegou.");

  base::rodar(estado->boot());
  const Message depois = linhas(c.id()).back();
  EXPECT_EQ(depois.status, "blocked");
  ASSERT_TRUE(depois.error);
  EXPECT_EQ(depois.error->rfind("execucao_interrompida", 0), 0u) << *depois.error;
  EXPECT_EQ(depois.text(), "Até aqui chegou.");
}

} // namespace
