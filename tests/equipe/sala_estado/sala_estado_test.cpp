// The room page's sync over the stand-in team service: the cursor and full
// lists, the back-off of failed polls, a lost room, the first unread
// message, typing that ends on its own, the seen report, the details request
// and an account switch in the middle of it all.
#include <gtest/gtest.h>

#include "sync/zi_vidu.hpp"
#include "tests/equipe/sala_estado/apoio_sala_estado.hpp"

namespace teste_sala_estado {
namespace {

using Sync = BaseDaSala;

std::map<std::string, std::string> consulta(const fakes::PedidoAoServico& p) {
  return fakes::camposDaConsulta(p.consulta);
}

TEST_F(Sync, TheFirstPollAsksAtOnceAndLaterOnesWaitFromTheCursor) {
  auto& e = abrirPagina();
  ASSERT_TRUE(carregada());
  EXPECT_EQ(zerezi::CaixaDaEquipe::instance().salaAberta, sala);
  ASSERT_TRUE(retida());
  const auto polls = pedidosEm("GET", "/sala/" + sala);
  ASSERT_GE(polls.size(), 2u);
  EXPECT_EQ(consulta(polls[0]), (std::map<std::string, std::string>{{"desde", "0"}, {"espera", "0"}}));
  for (std::size_t i = 1; i < polls.size(); ++i) EXPECT_EQ(consulta(polls[i])["espera"], "20");
  // The held one asks from the cursor of the last answer merged.
  EXPECT_EQ(consulta(polls.back())["desde"], std::to_string(e._seq));
  // The opening note is the room's only message so far.
  ASSERT_EQ(e._mensagens.size(), 1u);

  const json m = equipes.postar(sala, "u2", {{"texto", "Bom dia"}});
  ASSERT_TRUE(teste::esperarAte([&] { return e._mensagens.contains(m["id"].get<std::string>()); }));
  EXPECT_EQ(e._mensagens.at(m["id"]).texto(), "Bom dia");
  EXPECT_EQ(e._mensagens.size(), 2u);
  // What the page holds was reported seen, once.
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto v = equipes.vistas(sala, "u1");
    return !v.empty() && v.back() == m["ordem"].get<std::int64_t>();
  }));
  EXPECT_EQ(equipes.vistas(sala, "u1").size(), 2u);
  // Ana made the room: its settings are hers to change.
  EXPECT_EQ(e._sala.value("pode_configurar", false), true);

  e.fechar();
  EXPECT_FALSE(zerezi::CaixaDaEquipe::instance().salaAberta.has_value());
}

TEST_F(Sync, AnAnswerChangesOnlyWhatItCarries) {
  auto& e = abrirPagina(false);
  e._aplicar({{"sala", {{"id", sala}, {"tipo", "canal"}}},
              {"mensagens", json::array({{{"id", "a"}, {"ordem", 1}}, {{"id", "b"}, {"ordem", 2}, {"cid", "c1"}}})},
              {"seq", 7}});
  e._pendentes["c1"] = zerezi::MensagemDaSala({{"id", "local-c1"}, {"cid", "c1"}});
  e._pendentes["c2"] = zerezi::MensagemDaSala({{"id", "local-c2"}, {"cid", "c2"}});
  ASSERT_EQ(e._seq, 7);

  // No seq keeps the cursor, no list keeps the messages.
  e._aplicar({{"sala", {{"id", sala}}}});
  EXPECT_EQ(e._seq, 7);
  EXPECT_EQ(e._mensagens.size(), 2u);

  // A message without cid takes no pending copy; one with it takes its own.
  e._aplicar({{"mensagens", json::array({{{"id", "c"}, {"ordem", 3}, {"cid", ""}}, {{"id", "d"}, {"ordem", 4}, {"cid", "c2"}}})},
              {"seq", 9}});
  EXPECT_EQ(e._pendentes.size(), 1u);
  EXPECT_TRUE(e._pendentes.contains("c1"));
  EXPECT_EQ(e._mensagens.size(), 4u);

  // A newer copy replaces the older one.
  e._aplicar({{"mensagens", json::array({{{"id", "a"}, {"ordem", 1}, {"texto", "editada"}}})}});
  EXPECT_EQ(e._mensagens.at("a").texto(), "editada");

  // A full list that is empty empties the room.
  e._aplicar({{"mensagens", json::array()}, {"completo", true}});
  EXPECT_TRUE(e._mensagens.empty());
  EXPECT_EQ(e._seq, 9);
}

TEST_F(Sync, TheFirstUnreadIsCountedBackFromTheEndAmongOthersMessages) {
  // Five candidates around what never counts: own messages, notes and queued ones.
  const json lista = json::array({
      {{"id", "s"}, {"tipo", "sistema"}, {"autor_id", "u2"}},
      {{"id", "m1"}, {"autor_id", "u2"}},
      {{"id", "minha"}, {"autor_id", "u1"}},
      {{"id", "m2"}, {"autor_id", "u2"}},
      {{"id", "fila"}, {"autor_id", "u2"}, {"estado", "na_fila"}},
      {{"id", "m3"}, {"autor_id", "u2"}},
      {{"id", "m4"}, {"autor_id", "u2"}},
      {{"id", "m5"}, {"autor_id", "u2"}},
  });
  const struct {
    json naoLidas;
    json mensagens;
    std::optional<std::string> primeira;
  } casos[] = {
      {3, lista, "m3"},
      {9, lista, "m1"},
      {1, lista, "m5"},
      {0, lista, std::nullopt},
      {json(), lista, std::nullopt},
      {2, json::array({{{"id", "minha"}, {"autor_id", "u1"}}}), std::nullopt},
  };
  for (const auto& c : casos) {
    pagina.reset();
    auto& e = abrirPagina(false);
    json s = {{"id", sala}};
    if (!c.naoLidas.is_null()) s["nao_lidas"] = c.naoLidas;
    e._aplicar({{"sala", s}, {"mensagens", c.mensagens}});
    EXPECT_EQ(e._primeiraNaoLida, c.primeira) << c.naoLidas.dump();
    // Later answers change neither.
    const auto antes = e._naoLidas;
    e._aplicar({{"sala", {{"id", sala}, {"nao_lidas", 1}}}, {"mensagens", json::array({{{"id", "nova"}, {"autor_id", "u2"}}})}});
    EXPECT_EQ(e._primeiraNaoLida, c.primeira);
    EXPECT_EQ(e._naoLidas, antes);
  }
}

TEST_F(Sync, FailedPollsWaitTwoSecondsFiveTimesThenTen) {
  relogio.imediato = true;
  // A refusal is retried like a network failure.
  equipes.falhar("GET", "/sala/" + sala, 403, R"({"error":{"type":"sem_permissao","message":"Sem acesso agora."}})", 7);
  auto& e = abrirPagina();
  ASSERT_TRUE(carregada());
  EXPECT_FALSE(e._erro.has_value());
  EXPECT_FALSE(e._semAcesso);
  using std::chrono::milliseconds;
  const std::vector<milliseconds> esperado = {2000ms, 2000ms, 2000ms, 2000ms, 2000ms, 10000ms, 10000ms};
  EXPECT_EQ(relogio.esperas, esperado);

  // One good answer brings the wait back to 2 s, and the failure text goes.
  ASSERT_TRUE(retida());
  equipes.falhar("GET", "/sala/" + sala, 500, R"({"error":{"type":"x","message":"Caiu."}})", 1);
  relogio.esperas.clear();
  equipes.postar(sala, "u2", {{"texto", "oi"}});
  ASSERT_TRUE(teste::esperarAte([&] { return relogio.esperas.size() == 1; }));
  EXPECT_EQ(relogio.esperas[0], 2000ms);
  ASSERT_TRUE(teste::esperarAte([&] { return e._mensagens.size() == 2 && !e._erro; }));
}

TEST_F(Sync, TheFailureTextStaysUntilAnAnswerIsMerged) {
  equipes.falhar("GET", "/sala/" + sala, 500, R"({"error":{"type":"x","message":"Serviço fora do ar."}})", 1);
  auto& e = abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return e._erro.has_value(); }));
  EXPECT_EQ(*e._erro, "Serviço fora do ar.");
  EXPECT_FALSE(e._carregada);
  relogio.avancar(2000ms);
  ASSERT_TRUE(carregada());
  EXPECT_FALSE(e._erro.has_value());
}

TEST_F(Sync, ARoomLostEndsThePollForGood) {
  auto& caixa = zerezi::CaixaDaEquipe::instance();
  auto& e = abrirPagina();
  ASSERT_TRUE(carregada());
  ASSERT_TRUE(retida());
  const auto antes = caixa.geracaoDaEspera();
  const auto mensagens = e._mensagens.size();
  // Ana takes Bia out while Bia's page waits on the room.
  pagina.reset();
  conta = "u2";
  auto& bia = abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return bia._carregada && equipes.esperasRetidas("/sala/" + sala) == 1; }));
  auto& registro = equipes.dadosDaSala(sala);
  registro["todos"] = false;
  registro["membros"] = json::array({"u1"});
  equipes.mudou(sala);
  ASSERT_TRUE(teste::esperarAte([&] { return bia._semAcesso; }));
  EXPECT_GT(caixa.geracaoDaEspera(), antes);
  EXPECT_EQ(bia._mensagens.size(), mensagens);
  EXPECT_FALSE(bia._erro.has_value());
  const auto polls = pedidosEm("GET", "/sala/" + sala).size();
  relogio.avancar(20000ms);
  teste::girar(100ms);
  EXPECT_EQ(pedidosEm("GET", "/sala/" + sala).size(), polls);
}

TEST_F(Sync, ALostRoomDuringTheFirstLoadEndsItToo) {
  equipes.falhar("GET", "/sala/" + sala, 404, R"({"error":{"type":"sala_desconhecida","message":"Conversa não encontrada."}})");
  auto& e = abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return e._semAcesso; }));
  EXPECT_FALSE(e._carregada);
  EXPECT_TRUE(relogio.esperas.empty());
}

TEST_F(Sync, AnAiRoomIsHandedOverOnceAndNothingOfItIsKept) {
  auto& e = abrirPagina(false);
  const json ia = {{"sala", {{"id", sala}, {"tipo", "ia"}}}, {"mensagens", json::array({{{"id", "x"}, {"ordem", 1}}})}, {"seq", 4}};
  e._aplicar(ia);
  e._aplicar(ia);
  EXPECT_EQ(entregues, std::vector<std::string>{sala});
  EXPECT_FALSE(e._ativo);
  EXPECT_TRUE(e._redirecionada);
  EXPECT_TRUE(e._mensagens.empty());
  EXPECT_EQ(e._seq, 0);
  EXPECT_FALSE(e._carregada);
}

TEST_F(Sync, TypingEndsOnItsOwnAfterTheLongestPromisePlusAMoment) {
  auto& e = abrirPagina(false);
  const struct {
    json presenca;
    std::int64_t fimMs;
  } casos[] = {
      {json::array({{{"user_id", "u2"}, {"digitando", true}, {"digitando_por", 2.5}},
                    {{"user_id", "u3"}, {"digitando", true}, {"digitando_por", 4}}}),
       4300},
      {json::array({{{"user_id", "u2"}, {"digitando", true}}}), 6300},
  };
  for (const auto& c : casos) {
    e._aplicar({{"sala", {{"id", sala}}}, {"presenca", c.presenca}});
    relogio.avancar(std::chrono::milliseconds(c.fimMs - 1));
    EXPECT_TRUE(e._presenca[0].value("digitando", false)) << c.fimMs;
    relogio.avancar(1ms);
    for (const auto& p : e._presenca) EXPECT_FALSE(p.value("digitando", true)) << c.fimMs;
  }
  // A merge before the end starts over from the new answer.
  const json dois = json::array({{{"user_id", "u2"}, {"digitando", true}, {"digitando_por", 2}}});
  e._aplicar({{"presenca", dois}});
  relogio.avancar(2000ms);
  e._aplicar({{"presenca", dois}});
  relogio.avancar(2000ms);
  EXPECT_TRUE(e._presenca[0].value("digitando", false));
  relogio.avancar(300ms);
  EXPECT_FALSE(e._presenca[0].value("digitando", true));
}

TEST_F(Sync, TheSeenReportOnlyMovesForward) {
  auto& e = abrirPagina(false);
  const auto vistas = [&] { return corposEm("POST", "/sala/" + sala + "/vista"); };
  e._aplicar({{"mensagens", json::array({{{"id", "a"}, {"ordem", 3}}, {{"id", "b"}, {"ordem", 5}}})}});
  ASSERT_TRUE(teste::esperarAte([&] { return vistas().size() == 1; }));
  EXPECT_EQ(vistas()[0], (json{{"ordem", 5}}));
  e._aplicar({{"mensagens", json::array({{{"id", "a"}, {"ordem", 3}, {"texto", "mudou"}}})}});
  teste::girar(100ms);
  EXPECT_EQ(vistas().size(), 1u);
  EXPECT_EQ(e._ordemVista, 5);
}

TEST_F(Sync, ADetailsRequestLastsEightSeconds) {
  const struct {
    std::chrono::milliseconds antes;
    bool abre;
  } casos[] = {{7000ms, true}, {9000ms, false}};
  for (const auto& c : casos) {
    pagina.reset();
    teste::esvaziar(100ms);
    zerezi::SalaPage::pedirDados(sala);
    relogio.agora += c.antes.count();
    auto& e = abrirPagina();
    // The request is taken by the page whether or not it is still fresh.
    EXPECT_FALSE(zerezi::SalaPage::pedidoDeDados().valor().has_value());
    EXPECT_EQ(e._abrirDadosAoCarregar, c.abre);
    e._largura = 900;
    ASSERT_TRUE(carregada());
    EXPECT_EQ(e._painelAberto, c.abre) << c.antes.count();
    EXPECT_FALSE(e._abrirDadosAoCarregar);
  }
}

TEST_F(Sync, ADetailsRequestForAnOpenRoomOpensThePanelOrTheProfile) {
  auto& e = abrirPagina();
  ASSERT_TRUE(carregada());
  // Another room's request is left for its own page.
  zerezi::SalaPage::pedirDados("outra");
  EXPECT_EQ(zerezi::SalaPage::pedidoDeDados().valor(), "outra");
  EXPECT_FALSE(e._painelAberto);

  e._largura = 860;
  zerezi::SalaPage::pedirDados(sala);
  EXPECT_TRUE(e._painelAberto);
  EXPECT_FALSE(zerezi::SalaPage::pedidoDeDados().valor().has_value());

  // Narrow: the profile over the page; leaving from it closes the page.
  e._painelAberto = false;
  e._largura = 859;
  respostaDoPerfil = "saiu";
  zerezi::SalaPage::pedirDados(sala);
  ASSERT_TRUE(teste::esperarAte([&] { return fechamentos == 1; }));
  ASSERT_EQ(perfis.size(), 1u);
  EXPECT_EQ(perfis[0].value("id", ""), sala);
  EXPECT_FALSE(e._painelAberto);
  // Unmeasured, the window's width decides.
  e._largura = 0;
  larguraDaJanela = 1000;
  EXPECT_TRUE(e._cabePainel());
}

TEST_F(Sync, APageOfItsOwnPopsItsRouteWhenThePersonLeaves) {
  auto& e = abrirPagina(true, false);
  ASSERT_TRUE(carregada());
  e._largura = 500;
  respostaDoPerfil = "saiu";
  e._mostrarDados();
  ASSERT_TRUE(teste::esperarAte([&] { return saidasDaRota == 1; }));
  EXPECT_EQ(fechamentos, 0);
}

TEST_F(Sync, AnAccountSwitchMidRequestDropsEveryEffect) {
  auto& e = abrirPagina();
  ASSERT_TRUE(carregada());
  ASSERT_TRUE(retida());
  // A send whose answer comes late.
  servico.responder("POST", "/zu/equipe/sala/" + sala + "/mensagens",
                    fakes::RespostaDoServico{200, R"({"id":"m-tarde"})", {}, 400ms});
  e._texto = "até já";
  e.disparar(e._enviar(), "enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("POST", "/sala/" + sala + "/mensagens").size() == 1; }));
  const auto mensagens = e._mensagens.size();
  const auto seq = e._seq;

  conta = "u2";
  ++geracao;
  equipes.postar(sala, "u1", {{"texto", "chegou depois"}});
  teste::girar(800ms);
  EXPECT_EQ(e._mensagens.size(), mensagens);
  EXPECT_EQ(e._seq, seq);
  EXPECT_FALSE(e._erro.has_value());
  ASSERT_EQ(e._pendentes.size(), 1u);
  EXPECT_EQ(e._pendentes.begin()->second.estado(), "enviando");
  EXPECT_TRUE(avisos.empty());
  // And no further poll goes out for the former account's room.
  const auto polls = pedidosEm("GET", "/sala/" + sala).size();
  teste::girar(300ms);
  EXPECT_EQ(pedidosEm("GET", "/sala/" + sala).size(), polls);
}

TEST_F(Sync, ReloadingAnswersTheMergedRoomOrNone) {
  auto& e = abrirPagina(false);
  e.ganchos().pessoa = [] { return std::pair<std::string, std::string>{"u1", "Ana"}; };
  auto sala1 = base::rodar(e._recarregarSala());
  ASSERT_TRUE(sala1.has_value());
  EXPECT_EQ(sala1->value("id", ""), sala);
  EXPECT_EQ(consulta(pedidosEm("GET", "/sala/" + sala).back()), (std::map<std::string, std::string>{{"desde", "0"}, {"espera", "0"}}));
  EXPECT_TRUE(e._carregada);
  equipes.falhar("GET", "/sala/" + sala, 500, "{}");
  EXPECT_FALSE(base::rodar(e._recarregarSala()).has_value());
  EXPECT_FALSE(e._erro.has_value());
}

TEST_F(Sync, TheMembersAndTheCredentialArriveOnce) {
  auto& e = abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return e._membros.size() == 2 && e._credencial.has_value(); }));
  EXPECT_EQ(e._credencial->chave, "chave-1");
}

TEST_F(Sync, MediaSkipDeletedAndQueuedMessages) {
  auto& e = abrirPagina(false);
  e._aplicar({{"mensagens", json::array({
                                {{"id", "a"}, {"ordem", 2}, {"anexos", json::array({{{"id", "x"}, {"nome", "b.png"}, {"tipo", "image/png"}}})}},
                                {{"id", "b"}, {"ordem", 1}, {"texto", "veja https://exemplo.com/a"}},
                                {{"id", "c"}, {"ordem", 3}, {"apagada", true}, {"texto", "https://exemplo.com/apagada"}},
                                {{"id", "d"}, {"ordem", 4}, {"estado", "na_fila"}, {"texto", "https://exemplo.com/fila"}},
                            })}});
  e._pendentes["p"] = zerezi::MensagemDaSala(json{{"texto", "https://exemplo.com/pendente"}});
  const auto m = e._midias();
  EXPECT_EQ(m.imagens.size(), 1u);
  ASSERT_EQ(m.links.size(), 1u);
  EXPECT_EQ(m.links[0], "https://exemplo.com/a");
}

TEST_F(Sync, ClosingStopsTypingAndRestartsTheInbox) {
  auto& caixa = zerezi::CaixaDaEquipe::instance();
  auto& e = abrirPagina();
  ASSERT_TRUE(carregada());
  e._digitando("oi");
  ASSERT_TRUE(teste::esperarAte([&] { return corposEm("POST", "/sala/" + sala + "/presenca").size() == 1; }));
  const auto antes = caixa.geracaoDaEspera();
  pagina.reset();
  EXPECT_GT(caixa.geracaoDaEspera(), antes);
  ASSERT_TRUE(teste::esperarAte([&] { return corposEm("POST", "/sala/" + sala + "/presenca").size() == 2; }));
  EXPECT_EQ(corposEm("POST", "/sala/" + sala + "/presenca")[1], (json{{"digitando", false}, {"estado", "digitando"}}));
}

} // namespace
} // namespace teste_sala_estado
