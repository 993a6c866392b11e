#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/desktop/push_zerezi.hpp"
#include "app/desktop/vigia_de_tarefas_longas.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/sinal.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/push_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using zerezi::EstadoMissaoLonga;
using zerezi::EventoDeTarefaLonga;
using zerezi::MissaoLonga;
using zerezi::PushZerezi;

const std::string kUuid = "3f2b8c1e-9a4d-4c7b-8e2f-1a2b3c4d5e6f";

MissaoLonga missao(EstadoMissaoLonga estado, std::string conversa = kUuid) {
  MissaoLonga m;
  m.id = "m1";
  m.conversaId = std::move(conversa);
  m.pedido = "  Refatorar o módulo de pagamentos  ";
  m.estado = estado;
  m.ciclo = 3;
  m.proximoPasso = "Rodar os testes de integração";
  return m;
}

TEST(EventoDaTarefaLonga, TellsTheStatesThatNeedThePerson) {
  struct Caso {
    EstadoMissaoLonga estado;
    std::optional<EventoDeTarefaLonga> esperado;
  };
  const std::string link = "zerezi://conversa/" + kUuid + "?aba=longa";
  const Caso casos[] = {
      {EstadoMissaoLonga::pausada, EventoDeTarefaLonga{"Tarefa longa pausada", "Rodar os testes de integração",
                                                       "m1#3#pausada", link}},
      {EstadoMissaoLonga::concluida,
       EventoDeTarefaLonga{"Tarefa longa concluída", "Pagamentos", "m1#3#concluida", link}},
      {EstadoMissaoLonga::limiteAtingido,
       EventoDeTarefaLonga{"Tarefa longa chegou ao limite", "Toque para revisar e decidir se continua.", "m1#3#limite",
                           link}},
      {EstadoMissaoLonga::parada, EventoDeTarefaLonga{"Tarefa longa interrompida", "Rodar os testes de integração",
                                                      "m1#3#parada", link}},
      {EstadoMissaoLonga::ativa, std::nullopt},
      {EstadoMissaoLonga::aguardandoRede, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::push::eventoDaTarefaLonga(EstadoMissaoLonga::aguardandoTarefa, missao(c.estado), "Pagamentos"),
              c.esperado)
        << zerezi::nomeDoEstadoDaMissao(c.estado);
}

TEST(EventoDaTarefaLonga, CutsLongTextsAndFallsBack) {
  auto m = missao(EstadoMissaoLonga::pausada, "conversa-local");
  // The same state twice is no news.
  EXPECT_FALSE(zerezi::push::eventoDaTarefaLonga(EstadoMissaoLonga::pausada, m, ""));

  m.proximoPasso = std::string(141, 'p');
  auto e = zerezi::push::eventoDaTarefaLonga(std::nullopt, m, "");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->texto, std::string(140, 'p') + "…");
  // A conversation id that is not a UUID does not travel in the link.
  EXPECT_EQ(e->link, "zerezi://tarefas?aba=longa");

  // No step: the title, and without a title the request, trimmed and cut.
  m.proximoPasso = "   ";
  e = zerezi::push::eventoDaTarefaLonga(std::nullopt, m, "   ");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->texto, "Refatorar o módulo de pagamentos");
  e = zerezi::push::eventoDaTarefaLonga(std::nullopt, m, std::string(81, 't'));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->texto, std::string(80, 't') + "…");
  e = zerezi::push::eventoDaTarefaLonga(std::nullopt, m, std::string(80, 't'));
  EXPECT_EQ(e->texto, std::string(80, 't'));

  // A UUID of version 0 is not one that travels either.
  EXPECT_FALSE(zerezi::push::_uuidDoAviso("3f2b8c1e-9a4d-0c7b-8e2f-1a2b3c4d5e6f"));
  EXPECT_TRUE(zerezi::push::_uuidDoAviso("3F2B8C1E-9A4D-4C7B-8E2F-1A2B3C4D5E6F"));
}

TEST(VigiaDeTarefasLongas, EmitsOnlyChangesAfterTheFirstLook) {
  std::vector<MissaoLonga> missoes = {missao(EstadoMissaoLonga::pausada)};
  std::vector<EventoDeTarefaLonga> emitidos;
  std::vector<std::string> titulosPedidos;
  zerezi::VigiaDeTarefasLongas vigia([&](EventoDeTarefaLonga e) { emitidos.push_back(std::move(e)); },
                                     [&] { return missoes; },
                                     [&](const std::string& id) {
                                       titulosPedidos.push_back(id);
                                       return std::string("Pagamentos");
                                     });
  vigia.conferir(); // what was so at start is not told
  vigia.conferir(); // nothing changed
  EXPECT_TRUE(emitidos.empty());

  missoes[0].estado = EstadoMissaoLonga::ativa;
  auto nova = missao(EstadoMissaoLonga::ativa);
  nova.id = "m2";
  missoes.push_back(nova);
  auto pausadaNova = missao(EstadoMissaoLonga::pausada);
  pausadaNova.id = "m3"; // first seen already paused: nothing to compare with
  missoes.push_back(pausadaNova);
  vigia.conferir();
  EXPECT_TRUE(emitidos.empty());

  missoes[0].estado = EstadoMissaoLonga::concluida;
  missoes[1].estado = EstadoMissaoLonga::pausada;
  vigia.conferir();
  ASSERT_EQ(emitidos.size(), 2u);
  EXPECT_EQ(emitidos[0].chave, "m1#3#concluida");
  EXPECT_EQ(emitidos[0].texto, "Pagamentos");
  EXPECT_EQ(emitidos[1].chave, "m2#3#pausada");
  EXPECT_EQ(titulosPedidos.back(), kUuid);

  // A mission that disappears and comes back keeps its last state.
  auto m1 = missoes[0];
  missoes.erase(missoes.begin());
  vigia.conferir();
  missoes.push_back(m1);
  vigia.conferir();
  EXPECT_EQ(emitidos.size(), 2u);
}

TEST(IdDoAviso, StaysInTheRangeOfThisDevicesWork) {
  for (const char* chave : {"", "m1#3#concluida", "aprovacao##12#3", "ü€😀"}) {
    const auto id = PushZerezi::idDoAviso(chave);
    EXPECT_GE(id, 4400) << chave;
    EXPECT_LE(id, 4899) << chave;
    EXPECT_EQ(id, PushZerezi::idDoAviso(chave));
  }
  EXPECT_EQ(PushZerezi::hashDaConta("conta-1").size(), 16u);
  EXPECT_EQ(PushZerezi::hashDaConta("abc"), "ba7816bf8f01cfea");
}

// What the service hands on is checked before anything of it shows.
TEST(AvisoDoServico, OnlyAKnownKindWithTextShowsAndOnlyADestinationTravelsAsLink) {
  using zerezi::push::lerAvisoDoServico;
  const nlohmann::json bom = {{"tipo", "tarefa"}, {"titulo", "  Tarefa longa concluída "}, {"texto", "Pagamentos"},
                              {"link", "zerezi://conversa/" + kUuid + "?aba=longa"}, {"chave", "m1#3#concluida"},
                              {"aparelho_id", "a1"}};
  auto com = [&](const char* campo, nlohmann::json valor) {
    auto j = bom;
    j[campo] = std::move(valor);
    return j;
  };
  auto sem = [&](const char* campo) {
    auto j = bom;
    j.erase(campo);
    return j;
  };
  struct Caso {
    const char* nome;
    nlohmann::json dados;
    bool mostra;
    std::string titulo, link, chave;
  };
  const std::string link = bom["link"];
  const Caso casos[] = {
      {"whole", bom, true, "Tarefa longa concluída", link, "m1#3#concluida"},
      {"inbox kind", com("tipo", "whatsapp"), true, "Tarefa longa concluída", link, "m1#3#concluida"},
      {"unknown kind", com("tipo", "propaganda"), false, "", "", ""},
      {"no kind", sem("tipo"), false, "", "", ""},
      {"blank text", com("texto", "   "), false, "", "", ""},
      {"text not a text", com("texto", 7), false, "", "", ""},
      {"no object", nlohmann::json::array({bom}), false, "", "", ""},
      {"web link", com("link", "https://exemplo.com/x"), true, "Tarefa longa concluída", "", "m1#3#concluida"},
      {"odd link", com("link", "zerezi://conversa/../../etc"), true, "Tarefa longa concluída", "", "m1#3#concluida"},
      {"no title", sem("titulo"), true, "Zerezi", link, "m1#3#concluida"},
      {"long title", com("titulo", std::string(81, 't')), true, std::string(80, 't') + "…", link, "m1#3#concluida"},
      {"no key", sem("chave"), true, "Tarefa longa concluída", link, "Tarefa longa concluída#Pagamentos"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto a = lerAvisoDoServico(c.dados);
    ASSERT_EQ(a.has_value(), c.mostra);
    if (!a) continue;
    EXPECT_EQ(a->titulo, c.titulo);
    EXPECT_EQ(a->link, c.link);
    EXPECT_EQ(a->chave, c.chave);
  }
  const auto longo = lerAvisoDoServico(com("texto", std::string(300, 'x')));
  ASSERT_TRUE(longo);
  EXPECT_EQ(longo->texto, std::string(240, 'x') + "…");
}

class PushNoServico : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    auto& p = PushZerezi::instance();
    p._reiniciar();
    adicionarProvedorDaConta(servico.endereco(), fakes::PushNaConta::kChave);
    entrarComo("conta-1", "Ana", "ana@example.com");
    zerezi::push::ligarPushAoEstado(*estado);
    nucleo().emPrimeiroPlano = false;
  }
  void TearDown() override {
    auto& p = PushZerezi::instance();
    p._reiniciar();
    EstadoTeste::TearDown();
    // The state that goes away takes its wiring with it.
    EXPECT_FALSE(p.requisitar);
    EXPECT_FALSE(p.contaAtual);
    EXPECT_FALSE(p.idDoAparelho);
    EXPECT_FALSE(p.emPrimeiroPlano);
    EXPECT_FALSE(p.store);
  }
  zerezi::NucleoDoEstado& nucleo() { return *estado; }

  void avisar(const std::string& chave = "m1#3#concluida") {
    base::rodar(PushZerezi::instance().avisarDoAparelho(chave, "zerezi://conversa/" + kUuid + "?aba=longa",
                                                        "Pagamentos", "Tarefa longa concluída"));
  }
  std::vector<fakes::PedidoAoServico> pedidosDePush() const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho.starts_with("/zu/push/")) r.push_back(p);
    return r;
  }

  fakes::ServicoDeConta servico;
  fakes::PushNaConta push{servico, PushZerezi::hashDaConta("conta-1")};
};

TEST_F(PushNoServico, SendsTheNoticeToTheOtherDevicesOfTheConfirmedAccount) {
  auto& p = PushZerezi::instance();
  EXPECT_FALSE(p.contaConfirmadaDosAvisos());
  p.abrirSessao();
  ASSERT_EQ(p.contaConfirmadaDosAvisos(), PushZerezi::hashDaConta("conta-1"));
  const auto contador = p.contadorDaSessao();
  p.abrirSessao(); // the same account: nothing changes
  EXPECT_EQ(p.contadorDaSessao(), contador);

  avisar();
  ASSERT_TRUE(teste::esperarAte([&] { return !push.eventos().empty(); }));
  const auto pedidos = pedidosDePush();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].metodo, "POST");
  EXPECT_EQ(pedidos[0].caminho, "/zu/push/evento");
  EXPECT_EQ(pedidos[0].cabecalho("Authorization"), std::string("Bearer ") + fakes::PushNaConta::kChave);
  const auto corpo = push.eventos()[0];
  EXPECT_EQ(corpo["tipo"], "tarefa");
  EXPECT_EQ(corpo["chave"], "m1#3#concluida");
  EXPECT_EQ(corpo["titulo"], "Tarefa longa concluída");
  EXPECT_EQ(corpo["texto"], "Pagamentos");
  EXPECT_EQ(corpo["link"], "zerezi://conversa/" + kUuid + "?aba=longa");
  ASSERT_TRUE(corpo["aparelho_id"].is_string());
  EXPECT_FALSE(corpo["aparelho_id"].get<std::string>().empty());
  EXPECT_TRUE(push.recusas().empty());
}

TEST_F(PushNoServico, SendsNothingInFrontOrWithoutAConfirmedSession) {
  auto& p = PushZerezi::instance();
  // No session opened: the request is refused before it leaves.
  avisar();
  EXPECT_THROW(base::rodar(zerezi::push::requisitarPushDaConta(*estado, "POST", "evento", nlohmann::json::object())),
               std::runtime_error);

  p.abrirSessao();
  nucleo().emPrimeiroPlano = true;
  avisar();

  nucleo().emPrimeiroPlano = false;
  p.encerrarSessaoLocal();
  EXPECT_FALSE(p.contaConfirmadaDosAvisos());
  avisar();

  // A session of another account is not confirmed for the one signed in now.
  p.abrirSessao();
  entrarComo("conta-2", "Bia", "bia@example.com");
  EXPECT_FALSE(p.contaConfirmadaDosAvisos());
  avisar();
  teste::esvaziar();
  EXPECT_TRUE(pedidosDePush().empty());
}

TEST_F(PushNoServico, DropsTheRequestWhenTheSessionEndsWhileTheDeviceIdIsRead) {
  auto& p = PushZerezi::instance();
  p.abrirSessao();
  auto liberar = std::make_shared<base::Sinal>();
  bool pediu = false;
  p.idDoAparelho = [&, liberar]() -> base::Tarefa<std::optional<std::string>> {
    pediu = true;
    co_await liberar->esperar();
    co_return std::string("aparelho-1");
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(p.avisarDoAparelho("k", "", "texto", "titulo"), "aviso");
  ASSERT_TRUE(teste::esperarAte([&] { return pediu; }));
  // Signing out while the id is read.
  base::rodar(p.desregistrar());
  liberar->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return escopo.emAndamento() == 0; }));
  EXPECT_TRUE(pedidosDePush().empty());
}

TEST_F(PushNoServico, AReceivedNoticeShowsUnlessItIsThisDevicesOwnOrTheSessionIsGone) {
  auto& p = PushZerezi::instance();
  std::vector<zerezi::AvisoDoServico> mostrados;
  p.mostrarRecebido = [&](zerezi::AvisoDoServico a) -> base::Tarefa<void> {
    mostrados.push_back(std::move(a));
    co_return;
  };
  auto pedido = p.idDoAparelho();
  const std::string meu = base::rodar(std::move(pedido)).value_or("");
  ASSERT_FALSE(meu.empty());
  auto aviso = [](const std::string& aparelho) {
    return nlohmann::json{{"tipo", "tarefa"}, {"titulo", "Tarefa longa pausada"}, {"texto", "Rodar os testes"},
                          {"chave", "m9#1#pausada"}, {"aparelho_id", aparelho}};
  };
  base::rodar(p.receberDoServico(aviso("outro")));
  EXPECT_TRUE(mostrados.empty()) << "no session opened yet";

  p.abrirSessao();
  base::rodar(p.receberDoServico(aviso("outro")));
  base::rodar(p.receberDoServico(aviso("")));
  base::rodar(p.receberDoServico(aviso(meu)));
  ASSERT_EQ(mostrados.size(), 2u) << "this device's own notice comes back and is not shown twice";
  EXPECT_EQ(mostrados[0].aparelhoId, "outro");

  p.encerrarSessaoLocal();
  base::rodar(p.receberDoServico(aviso("outro")));
  EXPECT_EQ(mostrados.size(), 2u);
  p.mostrarRecebido = nullptr;
}

TEST_F(PushNoServico, TheRegistrationChainRunsInOrderAndAsksNothing) {
  auto& p = PushZerezi::instance();
  p.abrirSessao();
  auto a = p.registrar();
  auto b = p.registrar(true);
  base::rodar(std::move(b));
  base::rodar(std::move(a));
  teste::esvaziar();
  EXPECT_TRUE(pedidosDePush().empty());
  EXPECT_TRUE(p.ligado(zerezi::TipoDeAviso::whatsapp));
}

} // namespace
