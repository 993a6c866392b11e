#include <gtest/gtest.h>

#include <optional>

#include "tests/comum/laco.hpp"
#include "base/tarefa.hpp"
#include "motor/canal.hpp"

using motor::CanalDeMetodo;
using motor::Resposta;
using motor::Valor;

namespace {

struct Par : ::testing::Test {
  std::pair<motor::Mensageiro, motor::Mensageiro> par = motor::Mensageiro::par();
  motor::Mensageiro& nativo = par.first;
  motor::Mensageiro& app = par.second;

  std::optional<Resposta> chamar(const std::string& canal, const std::string& metodo, Valor arg) {
    std::optional<Resposta> r;
    CanalDeMetodo c(app, canal);
    c.invocar(metodo, std::move(arg), [&](Resposta x) { r = std::move(x); });
    teste::esperarAte([&] { return r.has_value(); });
    return r;
  }
};

} // namespace

TEST_F(Par, EachKindOfAnswerReachesTheCaller) {
  CanalDeMetodo servidor(nativo, "teste/eco");
  servidor.definirTratador([](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.metodo == "eco") r.sucesso(c.argumento);
    else if (c.metodo == "falha") r.erro("codigo_x", "Some message", Valor(1));
    else r.naoImplementado();
  });

  auto eco = chamar("teste/eco", "eco", Valor(motor::Mapa{{"k", Valor(1.5)}}));
  ASSERT_TRUE(eco);
  EXPECT_EQ(eco->tipo, Resposta::Tipo::sucesso);
  EXPECT_EQ(eco->valor, Valor(motor::Mapa{{"k", Valor(1.5)}}));

  auto falha = chamar("teste/eco", "falha", Valor());
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->tipo, Resposta::Tipo::erro);
  EXPECT_EQ(falha->codigo, "codigo_x");
  EXPECT_EQ(falha->mensagem, "Some message");

  auto outro = chamar("teste/eco", "outro", Valor());
  ASSERT_TRUE(outro);
  EXPECT_EQ(outro->tipo, Resposta::Tipo::naoImplementado);
}

TEST_F(Par, NoHandlerAndDroppedAnswersReadAsNotImplemented) {
  auto semTratador = chamar("teste/ninguem", "x", Valor());
  ASSERT_TRUE(semTratador);
  EXPECT_EQ(semTratador->tipo, Resposta::Tipo::naoImplementado);

  CanalDeMetodo servidor(nativo, "teste/esquece");
  servidor.definirTratador([](motor::ChamadaDeMetodo, motor::RespostaPendente) {});
  auto esquecida = chamar("teste/esquece", "x", Valor());
  ASSERT_TRUE(esquecida);
  EXPECT_EQ(esquecida->tipo, Resposta::Tipo::naoImplementado);
}

TEST_F(Par, DeliveryIsNeverInsideTheCallerAndValuesAreCopies) {
  bool chamado = false;
  motor::Bytes recebido;
  CanalDeMetodo servidor(nativo, "teste/copia");
  servidor.definirTratador([&](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    chamado = true;
    recebido = c.argumento.bytes();
    r.sucesso();
  });
  Valor arg(motor::Bytes{1, 2, 3});
  CanalDeMetodo cliente(app, "teste/copia");
  cliente.invocar("x", arg);
  arg.bytes()[0] = 9;
  EXPECT_FALSE(chamado);
  ASSERT_TRUE(teste::esperarAte([&] { return chamado; }));
  EXPECT_EQ(recebido, (motor::Bytes{1, 2, 3}));
}

TEST_F(Par, AnAnswerMayComeLaterAndFromEitherSide) {
  std::optional<motor::RespostaPendente> guardada;
  CanalDeMetodo noApp(app, "teste/volta");
  noApp.definirTratador([&](motor::ChamadaDeMetodo, motor::RespostaPendente r) { guardada = std::move(r); });

  std::optional<Resposta> r;
  CanalDeMetodo doNativo(nativo, "teste/volta");
  doNativo.invocar("abrir", Valor(7), [&](Resposta x) { r = x; });
  ASSERT_TRUE(teste::esperarAte([&] { return guardada.has_value(); }));
  teste::girar(std::chrono::milliseconds(20));
  EXPECT_FALSE(r);
  guardada->sucesso(Valor("tarde"));
  ASSERT_TRUE(teste::esperarAte([&] { return r.has_value(); }));
  EXPECT_EQ(r->valor, Valor("tarde"));
}

TEST_F(Par, AGoneChannelHearsNothingAndRemovesItsHandler) {
  bool ouviu = false;
  {
    CanalDeMetodo servidor(nativo, "teste/some");
    servidor.definirTratador([](motor::ChamadaDeMetodo, motor::RespostaPendente r) { r.sucesso(); });
    auto cliente = std::make_unique<CanalDeMetodo>(app, "teste/some");
    cliente->invocar("x", Valor(), [&](Resposta) { ouviu = true; });
    cliente.reset();
    teste::girar(std::chrono::milliseconds(30));
    EXPECT_FALSE(ouviu);
  }
  EXPECT_FALSE(nativo.temTratador("teste/some"));
}

TEST_F(Par, ATaskAwaitsTheAnswerAndADestroyedOneIsNeverResumed) {
  std::optional<motor::RespostaPendente> guardada;
  CanalDeMetodo servidor(nativo, "teste/tarefa");
  servidor.definirTratador([&](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.metodo == "eco") r.sucesso(c.argumento);
    else guardada = std::move(r);
  });
  CanalDeMetodo cliente(app, "teste/tarefa");

  auto eco = [&]() -> base::Tarefa<Valor> {
    Resposta r = co_await cliente.chamar("eco", Valor("oi"));
    co_return r.valor;
  };
  EXPECT_EQ(base::rodar(eco()), Valor("oi"));

  bool retomada = false;
  auto segura = [&]() -> base::Tarefa<> {
    co_await cliente.chamar("segura", Valor());
    retomada = true;
  };
  {
    base::EscopoDeTarefas escopo;
    escopo.disparar(segura(), "espera que morre");
    ASSERT_TRUE(teste::esperarAte([&] { return guardada.has_value(); }));
  }
  guardada->sucesso();
  teste::girar(std::chrono::milliseconds(30));
  EXPECT_FALSE(retomada);
}
