// Sending from the room page over the stand-in team service: the body, the
// pending copy replaced by the service's, a failed send sent again under its
// cid, the typing notices, forwarding, room settings, who read a message and
// the reasons of a report.
#include <gtest/gtest.h>

#include "tests/equipe/sala_estado/apoio_sala_estado.hpp"
#include "textos/idioma.hpp"

namespace teste_sala_estado {
namespace {

using Envio = BaseDaSala;

TEST_F(Envio, ThePendingCopyGivesWayToTheServicesOwn) {
  auto& e = abrirPagina();
  ASSERT_TRUE(carregada());
  ASSERT_TRUE(retida());
  e._texto = "  Olá @Bia  ";
  e._mencoes = {"u2"};
  e.disparar(e._enviar(), "enviar");
  // At once, before the service answers: a pending copy and an empty box.
  ASSERT_EQ(e._pendentes.size(), 1u);
  const zerezi::MensagemDaSala copia = e._pendentes.begin()->second;
  const std::string cid = copia.cid();
  EXPECT_EQ(copia.dados().value("id", ""), "local-" + cid);
  EXPECT_EQ(copia.estado(), "enviando");
  EXPECT_TRUE(copia.local());
  EXPECT_EQ(copia.texto(), "Olá @Bia");
  EXPECT_EQ(copia.dados().value("responde_a", json()), "");
  EXPECT_EQ(copia.dados().value("autor_id", ""), "u1");
  EXPECT_TRUE(e._texto.empty());
  EXPECT_TRUE(e._mencoes.empty());

  ASSERT_TRUE(teste::esperarAte([&] { return e._pendentes.empty(); }));
  const auto corpos = corposEm("POST", "/sala/" + sala + "/mensagens");
  ASSERT_EQ(corpos.size(), 1u);
  EXPECT_EQ(corpos[0], (json{{"texto", "Olá @Bia"}, {"mencoes", {"u2"}}, {"anexos", json::array()}, {"cid", cid}}));
  bool achou = false;
  for (const auto& [id, m] : e._mensagens)
    if (m.cid() == cid) {
      achou = true;
      EXPECT_FALSE(m.local());
      EXPECT_EQ(m.dados().value("mencoes", json()), json({"u2"}));
    }
  EXPECT_TRUE(achou);
  // Sending announces no typing.
  EXPECT_TRUE(pedidosEm("POST", "/sala/" + sala + "/presenca").empty());
}

TEST_F(Envio, WhatGoesOutWithTheMessage) {
  auto& e = abrirPagina(false);
  // Blank text alone sends nothing and keeps the field.
  e._texto = "   ";
  base::rodar(e._enviar());
  EXPECT_EQ(e._texto, "   ");
  EXPECT_TRUE(e._pendentes.empty());

  // Attachments go alone; the pending copy keeps only their names and types.
  e._texto = "";
  e._anexos = {{{"nome", "a.txt"}, {"tipo", "text/plain"}, {"base64", "b2k="}}};
  e._respondeA = "m-1";
  servico.responder("POST", "/zu/equipe/sala/" + sala + "/mensagens",
                    fakes::RespostaDoServico{200, "{}", {}, 300ms});
  e.disparar(e._enviar(), "enviar");
  ASSERT_EQ(e._pendentes.size(), 1u);
  const auto& copia = e._pendentes.begin()->second;
  EXPECT_EQ(copia.dados()["anexos"], (json::array({{{"nome", "a.txt"}, {"tipo", "text/plain"}}})));
  EXPECT_EQ(copia.respondeA(), "m-1");
  EXPECT_TRUE(e._anexos.empty());
  EXPECT_FALSE(e._respondeA.has_value());
  ASSERT_TRUE(teste::esperarAte([&] { return e._pendentes.begin()->second.estado() == "enviado"; }));
  const json corpo = corposEm("POST", "/sala/" + sala + "/mensagens").at(0);
  EXPECT_EQ(corpo["texto"], "");
  EXPECT_EQ(corpo["anexos"][0]["base64"], "b2k=");
  EXPECT_EQ(corpo["responde_a"], "m-1");
  // Answered without an id, the copy keeps its local one.
  const auto& enviada = e._pendentes.begin()->second;
  EXPECT_EQ(enviada.id(), "local-" + enviada.cid());
  EXPECT_FALSE(enviada.dados().contains("_corpo"));
}

TEST_F(Envio, AFailedMessageIsSentAgainUnderItsOwnCid) {
  auto& e = abrirPagina();
  ASSERT_TRUE(carregada());
  equipes.falhar("POST", "/sala/" + sala + "/mensagens", 500, R"({"error":{"type":"x","message":"Não foi agora."}})", 2);
  e._texto = "de novo";
  base::rodar(e._enviar());
  ASSERT_EQ(e._pendentes.size(), 1u);
  const std::string cid = e._pendentes.begin()->first;
  EXPECT_EQ(e._pendentes.at(cid).estado(), "falhou");
  EXPECT_EQ(avisos, std::vector<std::string>{"Não foi agora."});
  const json corpo = e._pendentes.at(cid).dados()["_corpo"];
  EXPECT_EQ(corpo["cid"], cid);

  // A second failure puts it back with the same body.
  base::rodar(e._reenviar(e._pendentes.at(cid)));
  EXPECT_EQ(e._pendentes.at(cid).estado(), "falhou");
  EXPECT_EQ(e._pendentes.at(cid).dados()["_corpo"], corpo);

  auto reenvio = e._reenviar(e._pendentes.at(cid));
  e.disparar(std::move(reenvio), "reenviar");
  EXPECT_EQ(e._pendentes.at(cid).estado(), "enviando");
  ASSERT_TRUE(teste::esperarAte([&] { return !e._pendentes.contains(cid); }));
  const auto corpos = corposEm("POST", "/sala/" + sala + "/mensagens");
  ASSERT_EQ(corpos.size(), 3u);
  for (const auto& c : corpos) EXPECT_EQ(c, corpo);
  // A message without a kept body is not sent again.
  base::rodar(e._reenviar(zerezi::MensagemDaSala(json{{"cid", "c-x"}})));
  EXPECT_EQ(corposEm("POST", "/sala/" + sala + "/mensagens").size(), 3u);
}

TEST_F(Envio, TypingIsAnnouncedAtMostEveryThreeSeconds) {
  auto& e = abrirPagina(false);
  std::vector<std::pair<std::int64_t, bool>> enviados; // (second, digitando)
  std::size_t vistos = 0;
  const std::int64_t inicio = relogio.agora;
  // A notice posted now reaches the service before time moves on.
  const auto recolher = [&] {
    teste::esperarAte([&] { return corposEm("POST", "/sala/" + sala + "/presenca").size() > vistos; }, 300ms);
    const auto corpos = corposEm("POST", "/sala/" + sala + "/presenca");
    for (; vistos < corpos.size(); ++vistos)
      enviados.push_back({(relogio.agora - inicio) / 1000, corpos[vistos]["digitando"].get<bool>()});
  };
  std::string texto;
  for (int s = 0; s < 10; ++s) {
    texto += "a";
    e._digitando(texto);
    recolher();
    relogio.avancar(1000ms);
    recolher();
  }
  // The last key at 9 s; the stop goes 4 s later.
  relogio.avancar(2999ms);
  recolher();
  relogio.avancar(1ms);
  recolher();
  const std::vector<std::pair<std::int64_t, bool>> esperado = {{0, true}, {4, true}, {8, true}, {13, false}};
  EXPECT_EQ(enviados, esperado);
  EXPECT_EQ(corposEm("POST", "/sala/" + sala + "/presenca")[0], (json{{"digitando", true}, {"estado", "digitando"}}));

  // Emptying the field says so at once.
  e._digitando("b");
  recolher();
  e._digitando("");
  recolher();
  ASSERT_EQ(enviados.size(), 6u);
  EXPECT_EQ(enviados[4].second, true);
  EXPECT_EQ(enviados[5], (std::pair<std::int64_t, bool>{13, false}));
  // While a voice note records, the notice says so.
  e._gravando = true;
  e._avisarDigitando(true);
  ASSERT_TRUE(teste::esperarAte([&] { return corposEm("POST", "/sala/" + sala + "/presenca").size() == 7; }));
  EXPECT_EQ(corposEm("POST", "/sala/" + sala + "/presenca")[6], (json{{"digitando", true}, {"estado", "gravando"}}));
}

TEST_F(Envio, ClientIdsNeverRepeat) {
  const std::string a = zerezi::EstadoDaSala::_novoCid(36);
  const std::string b = zerezi::EstadoDaSala::_novoCid(36);
  EXPECT_TRUE(a.starts_with("c10"));
  EXPECT_NE(a, b);
  EXPECT_EQ(zerezi::EstadoDaSala::_novoCid(0).substr(0, 2), "c0");
}

TEST_F(Envio, ForwardingOffersTheTeamsOtherRoomsOnly) {
  const std::string grupo = equipes.criarSala(equipe, "grupo", "vendas", "u1", {"u2"});
  equipes.criarSala(equipe, "ia", "Chat da Ana", "u1");
  auto& e = abrirPagina(false);
  std::vector<json> oferecidas;
  e.ganchos().escolherSala = [&](std::vector<json> salas) -> base::Tarefa<std::optional<std::string>> {
    oferecidas = salas;
    co_return grupo;
  };
  const json m = equipes.postar(sala, "u2", {{"texto", "encaminhe"}});
  base::rodar(e._encaminhar(zerezi::MensagemDaSala(m)));
  ASSERT_EQ(oferecidas.size(), 1u);
  EXPECT_EQ(oferecidas[0]["id"], grupo);
  const auto corpos = corposEm("POST", "/mensagem/" + m["id"].get<std::string>() + "/encaminhar");
  ASSERT_EQ(corpos.size(), 1u);
  EXPECT_EQ(corpos[0]["destino"], grupo);
  EXPECT_EQ(corpos[0]["cid"], "f_" + std::to_string(relogio.agora * 1000));

  // The account changing while the panel is open sends nothing.
  e.ganchos().escolherSala = [&](std::vector<json>) -> base::Tarefa<std::optional<std::string>> {
    conta = "u2";
    co_return grupo;
  };
  base::rodar(e._encaminhar(zerezi::MensagemDaSala(m)));
  EXPECT_EQ(corposEm("POST", "/mensagem/" + m["id"].get<std::string>() + "/encaminhar").size(), 1u);
}

TEST_F(Envio, ResumingAPausedRoomGoesToTheServiceAndAFailureIsShown) {
  auto& e = abrirPagina(false);
  equipes.dadosDaSala(sala)["pausada"] = "cota";
  base::rodar(e._configurar({{"onde", "nuvem"}, {"retomar", true}}));
  EXPECT_EQ(equipes.dadosDaSala(sala)["pausada"], "");
  EXPECT_TRUE(avisos.empty());
  conta = "u2";
  base::rodar(e._configurar({{"onde", "nuvem"}}));
  ASSERT_EQ(avisos.size(), 1u);
}

TEST_F(Envio, WhoReadAndReceivedAMessage) {
  auto& e = abrirPagina(false);
  e._sala = {{"membros", {"u1", "ia", "u2", "u3", "u4", "u5"}},
             {"pessoas", json::array({{{"id", "u2"}, {"nome", "Bia"}, {"foto", "/f/bia.png"}}})}};
  e._membros = {{{"user_id", "u3"}, {"nome", "Caio"}, {"foto", "/f/caio.png"}}};
  e._leituras = {{"u2", {{"vista", 4}, {"vista_em", 100}, {"entregue", 5}, {"entregue_em", 90}}},
                 {"u3", {{"vista", 6}, {"vista_em", 200}, {"entregue", 6}, {"entregue_em", 150}}},
                 {"u4", {{"vista_em", 300}, {"entregue", 5}}}};
  const auto linhas = e._linhasDeLeitura(zerezi::MensagemDaSala({{"ordem", 5}, {"texto", "x"}}));
  const struct {
    std::string id, nome, foto;
    std::int64_t lidaEm, entregueEm;
  } esperado[] = {
      {"u2", "Bia", "/f/bia.png", 0, 90},
      {"u3", "Caio", "", 200, 150},
      {"u4", "Alguém", "", 0, 0},
      {"u5", "Alguém", "", 0, 0},
  };
  ASSERT_EQ(linhas.size(), std::size(esperado));
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    EXPECT_EQ(linhas[i].id, esperado[i].id);
    EXPECT_EQ(linhas[i].nome, esperado[i].nome);
    EXPECT_EQ(linhas[i].foto, esperado[i].foto);
    EXPECT_EQ(linhas[i].lidaEm, esperado[i].lidaEm) << linhas[i].id;
    EXPECT_EQ(linhas[i].entregueEm, esperado[i].entregueEm) << linhas[i].id;
  }
  std::string texto;
  e.ganchos().mostrarLidoPor = [&](std::vector<zerezi::LeituraDaSala> l, std::string t) -> base::Tarefa<void> {
    texto = t + ":" + std::to_string(l.size());
    co_return;
  };
  base::rodar(e._informacoes(zerezi::MensagemDaSala({{"ordem", 5}, {"texto", "x"}})));
  EXPECT_EQ(texto, "x:4");
}

TEST_F(Envio, TheReasonOfAReportIsInThePersonsLanguage) {
  auto& e = abrirPagina(false);
  std::vector<std::string> oferecidos;
  std::string titulo;
  e.ganchos().escolherMotivo = [&](std::string t, std::vector<std::string> m) -> base::Tarefa<std::optional<std::string>> {
    titulo = t;
    oferecidos = m;
    co_return m.back();
  };
  zerezi::Idioma::aplicar("en");
  const auto motivo = base::rodar(e._pedirMotivo());
  const std::string outro = zerezi::t("Outro motivo");
  zerezi::Idioma::aplicar("pt");
  EXPECT_EQ(titulo, "Why are you reporting this?");
  ASSERT_EQ(oferecidos.size(), 4u);
  EXPECT_EQ(oferecidos[0], "Offensive or abusive");
  EXPECT_EQ(motivo, outro);
  EXPECT_NE(outro, "Outro motivo");
}

TEST_F(Envio, TheHeaderNameFlipsTheSidePanelOrOpensTheProfile) {
  auto& e = abrirPagina(false);
  e._sala = {{"id", sala}};
  e._largura = 1000;
  e._abrirPerfil();
  EXPECT_TRUE(e._painelAberto);
  e._abrirPerfil();
  EXPECT_FALSE(e._painelAberto);
  e._largura = 700;
  e._abrirPerfil();
  ASSERT_TRUE(teste::esperarAte([&] { return perfis.size() == 1; }));
  EXPECT_FALSE(e._painelAberto);
}

} // namespace
} // namespace teste_sala_estado
