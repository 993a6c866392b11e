// The shared-chat service's core against the fake account service: the room
// behind a conversation, the live poll of the open room and its waits, loss
// of access, roles, marks as seen, typing, the presence timer and the saved
// links, for one account and for two on one computer.
#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/equipe/chat_sync/apoio_chat_sync.hpp"

namespace teste_chat_sync {
namespace {

using zerezi::CaixaDaEquipe;
using zerezi::ConversaDaCaixa;
using Consulta = std::map<std::string, std::string>;

const Consulta kPrimeira{{"desde", "0"}, {"espera", "0"}, {"limite", "2000"}};

// ---- the room's live state ----

TEST(EstadoDaSala, LeAsPessoasAPresencaEAFilaDaUltimaResposta) {
  zerezi::EstadoDaConversaDeTodos e;
  e.sala = {{"pessoas", json::array({{{"id", "u1"}}, "lixo", 3, {{"id", "u2"}}})}};
  const std::int64_t agora = 1000;
  e.presenca = {
      {{"nome", "Ana"}, {"digitando", true}, {"ate_local_ms", 1500}},
      {{"nome", "Bia"}, {"digitando", true}, {"estado", "gravando"}, {"ate_local_ms", 2000}},
      {{"nome", "Caio"}, {"digitando", true}, {"ate_local_ms", 1000}}, // expired right now
      {{"nome", "Duda"}, {"digitando", false}, {"ate_local_ms", 9000}},
      {{"nome", "Eva"}, {"digitando", "sim"}, {"ate_local_ms", 9000}},
      {{"digitando", true}, {"ate_local_ms", 9000}},
  };
  EXPECT_EQ(e.pessoas(), (std::vector<json>{{{"id", "u1"}}, {{"id", "u2"}}}));
  EXPECT_EQ(e.presencaViva(agora).size(), 3u);
  EXPECT_EQ(e.digitando(agora), (std::vector<std::string>{"Ana", ""}));
  EXPECT_EQ(e.gravando(agora), (std::vector<std::string>{"Bia"}));
  EXPECT_TRUE(e.digitando(9000).empty());

  EXPECT_EQ(e.rodando(), nullptr);
  EXPECT_FALSE(e.iaEscrevendo());
  e.fila = {{{"id", "f1"}, {"estado", "na_fila"}},
            {{"id", "f2"}, {"estado", "rodando"}, {"resposta_id", 77}},
            {{"id", "f3"}, {"estado", "rodando"}, {"resposta_id", "m9"}}};
  ASSERT_NE(e.rodando(), nullptr);
  EXPECT_EQ(e.rodando()->value("id", ""), "f2");
  EXPECT_FALSE(e.iaEscrevendo());
  // A numeric answer id reads as its digits.
  e.respostasEscrevendo = {"77"};
  EXPECT_TRUE(e.iaEscrevendo());
}

// ---- the room behind a local conversation ----

TEST_F(ChatSync, SalaDeUmaConversa) {
  struct Caso {
    const char* nome;
    std::string conversa;
    std::set<std::string> privadas, fins;
    std::vector<json> caixa;
    std::map<std::string, std::string> origens;
    std::optional<std::string> esperada;
  };
  const json ativa = {{"id", "rA"}, {"tipo", "ia"}, {"origem", "c1"}, {"compartilhamento_ativo", true}};
  const json parada = {{"id", "r1"}, {"tipo", "ia"}, {"compartilhamento_ativo", false}};
  const std::vector<Caso> casos = {
      {"só o prefixo", "sala_", {}, {}, {}, {}, std::nullopt},
      {"cópia fora da caixa", "sala_r1", {}, {}, {}, {}, "r1"},
      {"cópia com fim pendente, mesmo privada", "sala_r1", {"r1"}, {"r1"}, {}, {}, "r1"},
      {"cópia privada", "sala_r1", {"r1"}, {}, {}, {}, std::nullopt},
      {"cópia de sala parada na caixa", "sala_r1", {}, {}, {parada}, {}, std::nullopt},
      {"conversa sem vínculo", "c9", {}, {}, {}, {}, std::nullopt},
      {"conversa vinculada", "c1", {}, {}, {}, {{"c1", "r7"}}, "r7"},
      {"conversa vinculada a sala privada", "c1", {"r7"}, {}, {}, {{"c1", "r7"}}, std::nullopt},
      {"a caixa vence o vínculo", "c1", {}, {}, {ativa}, {{"c1", "r7"}}, "rA"},
      {"sala da caixa privada", "c1", {"rA"}, {}, {ativa}, {{"c1", "r7"}}, std::nullopt},
  };
  for (const auto& c : casos) {
    chat->reiniciarParaTeste();
    chat->_privadas() = c.privadas;
    chat->_finsPendentes() = c.fins;
    for (const auto& [id, sala] : c.origens) chat->_vincular(id, sala);
    std::vector<ConversaDaCaixa> naCaixa;
    for (const auto& j : c.caixa) naCaixa.emplace_back(j);
    CaixaDaEquipe::instance().definirConversas(std::move(naCaixa));
    EXPECT_EQ(chat->salaDe(c.conversa), c.esperada) << c.nome;
  }
}

TEST_F(ChatSync, CadaContaTemSuasSalasPrivadasFinsEPapeis) {
  chat->_privadas().insert("r1");
  chat->_finsPendentes().insert("r2");
  chat->_convidadas()["r3"] = true;
  EXPECT_EQ(chat->salaDe("sala_r1"), std::nullopt);

  conta = "u2";
  EXPECT_EQ(chat->salaDe("sala_r1"), "r1");
  EXPECT_TRUE(chat->_finsPendentes().empty());
  EXPECT_TRUE(chat->_convidadas().empty());
  chat->_privadas().insert("r9");

  conta = "u1";
  EXPECT_EQ(chat->salaDe("sala_r1"), std::nullopt);
  EXPECT_EQ(chat->salaDe("sala_r9"), "r9");
  EXPECT_EQ(chat->_finsPendentes(), std::set<std::string>{"r2"});
  EXPECT_TRUE(chat->_convidadas().at("r3"));
}

// ---- roles ----

TEST_F(ChatSync, PapelNaSala) {
  struct Caso {
    const char* nome;
    std::string conta;
    std::optional<bool> antes;
    json sala;
    bool mudou;
    std::optional<bool> depois; // the stored guest flag
  };
  const std::vector<Caso> casos = {
      {"sou_dono false vence o dono", "u1", std::nullopt, {{"sou_dono_conversa", false}, {"dono_conversa", "u1"}}, true,
       true},
      {"sou_dono true", "u1", true, {{"sou_dono_conversa", true}}, true, false},
      {"dono é outra pessoa", "u1", std::nullopt, {{"dono_conversa", "u2"}, {"criada_por", "u1"}}, true, true},
      {"dono numérico igual à conta", "7", std::nullopt, {{"dono_conversa", 7}}, true, false},
      {"sem dono, criada_por decide", "u1", std::nullopt, {{"criada_por", "u1"}}, true, false},
      {"nada diz o papel", "u1", true, {{"nome", "Sala"}}, false, true},
      {"dono vazio", "u1", false, {{"dono_conversa", ""}}, false, false},
      {"o mesmo papel de novo", "u1", true, {{"sou_dono_conversa", false}}, false, true},
      {"sem conta", "", std::nullopt, {{"sou_dono_conversa", false}}, false, std::nullopt},
  };
  for (const auto& c : casos) {
    chat->reiniciarParaTeste();
    conta = c.conta;
    if (c.antes) chat->_convidadas()["r1"] = *c.antes;
    EXPECT_EQ(chat->_registrarPapel("r1", c.sala), c.mudou) << c.nome;
    const auto& papeis = chat->_convidadas();
    const auto it = papeis.find("r1");
    EXPECT_EQ(it == papeis.end() ? std::nullopt : std::optional<bool>(it->second), c.depois) << c.nome;
  }
}

// ---- the live poll ----

TEST_F(ChatSync, OLacoPedeASalaInteiraPrimeiroEDepoisSoOQueMudou) {
  // Later calls are held by the service; this one holds long enough for the test.
  servico.responder("GET", "/zu/equipe/sala/r1", [](const fakes::PedidoAoServico& p) {
    const bool segura = fakes::camposDaConsulta(p.consulta).count("espera") &&
                        fakes::camposDaConsulta(p.consulta).at("espera") == "25";
    return fakes::RespostaDoServico{200, R"({"seq":41})", {}, segura ? 5000ms : 0ms};
  });
  ligar();
  chat->salas["r1"].seq = 41;
  abrir("sala_r1");
  EXPECT_EQ(chat->salaAoVivo, "r1");
  EXPECT_EQ(CaixaDaEquipe::instance().salaAberta, "r1");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r1").size() == 2; }));
  const auto pedidos = pedidosEm("/sala/r1");
  EXPECT_EQ(consulta(pedidos[0]), kPrimeira);
  EXPECT_EQ(consulta(pedidos[1]), (Consulta{{"desde", "41"}, {"espera", "25"}}));
  EXPECT_EQ(pedidos[1].cabecalho("Authorization"), "Bearer chave-1");

  // One request at a time: the held call is the only one.
  teste::girar(100ms);
  EXPECT_EQ(pedidosEm("/sala/r1").size(), 2u);

  // Closing the room ends the poll and frees the inbox's notices for it.
  abrir(std::nullopt);
  EXPECT_EQ(chat->salaAoVivo, std::nullopt);
  EXPECT_EQ(CaixaDaEquipe::instance().salaAberta, std::nullopt);
}

TEST_F(ChatSync, FalhasEsperamDoisQuatroSeisOitoDezEDepoisVinte) {
  // Seven failures, one answer, one more failure; then the service holds.
  int n = 0;
  servico.responder("GET", "/zu/equipe/sala/r1", [&](const fakes::PedidoAoServico&) {
    ++n;
    if (n == 8) return fakes::RespostaDoServico{200, "{}"};
    if (n <= 9) return fakes::RespostaDoServico{n % 2 ? 500u : 503u, R"({"error":{"message":"fora"}})"};
    return fakes::RespostaDoServico{200, "{}", {}, 5000ms};
  });
  ligar();
  abrir("sala_r1");
  ASSERT_TRUE(teste::esperarAte([&] { return n == 10; }));
  using std::chrono::seconds;
  EXPECT_EQ(esperas, (std::vector<std::chrono::milliseconds>{seconds(2), seconds(4), seconds(6), seconds(8),
                                                              seconds(10), seconds(20), seconds(20), seconds(2)}));
  const auto pedidos = pedidosEm("/sala/r1");
  ASSERT_EQ(pedidos.size(), 10u);
  // A first call that failed is asked again as a first call.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(consulta(pedidos[i]), kPrimeira) << i;
  EXPECT_EQ(consulta(pedidos[8]).at("espera"), "25");
  EXPECT_EQ(consulta(pedidos[9]).at("espera"), "25");
}

TEST_F(ChatSync, TrocarDeSalaDescartaARespostaAtrasadaDaAnterior) {
  servico.responder("GET", "/zu/equipe/sala/r1", fakes::RespostaDoServico{200, R"({"seq":5})", {}, 300ms});
  servico.responder("GET", "/zu/equipe/sala/r2", [](const fakes::PedidoAoServico& p) {
    const bool segura = fakes::camposDaConsulta(p.consulta).count("espera") &&
                        fakes::camposDaConsulta(p.consulta).at("espera") == "25";
    return fakes::RespostaDoServico{200, "{}", {}, segura ? 5000ms : 0ms};
  });
  ligar();
  chat->_vincular("cA", "r1");
  chat->_vincular("cB", "r2");

  abrir("cA");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r1").size() == 1; }));
  abrir("cB");
  EXPECT_EQ(CaixaDaEquipe::instance().salaAberta, "r2");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r2").size() == 2; }));
  // The answer of r1 arrives after B was opened: dropped, and r1 asked no more.
  teste::girar(500ms);
  EXPECT_EQ(chat->estadoDeSala("r1"), nullptr);
  EXPECT_EQ(pedidosEm("/sala/r1").size(), 1u);

  abrir("cA");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r1").size() == 2; }));
  EXPECT_EQ(consulta(pedidosEm("/sala/r1")[1]), kPrimeira);
  // Opening the same room again does not start another poll.
  const auto antes = chat->geracaoAoVivo;
  abrir("cA");
  EXPECT_EQ(chat->geracaoAoVivo, antes);
}

TEST_F(ChatSync, ATrocaDeContaEncerraOLaco) {
  servico.responder("GET", "/zu/equipe/sala/r1", fakes::RespostaDoServico{200, "{}", {}, 200ms});
  ligar();
  abrir("sala_r1");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r1").size() == 1; }));
  conta = "u2";
  teste::girar(500ms);
  EXPECT_EQ(pedidosEm("/sala/r1").size(), 1u);
  EXPECT_TRUE(esperas.empty());
}

// ---- loss of access ----

TEST_F(ChatSync, SemAcessoACopiaDoConvidadoSaiEADoDonoFica) {
  struct Caso {
    const char* nome;
    unsigned status;
    std::string aberta;
    bool convidada;
    bool apaga;
  };
  const std::vector<Caso> casos = {
      {"403 do convidado", 403, "sala_r1", true, true},
      {"404 do convidado", 404, "sala_r1", true, true},
      {"403 do dono", 403, "c1", false, false},
  };
  for (const auto& c : casos) {
    chat->reiniciarParaTeste();
    apagadas.clear();
    servico.esquecerPedidos();
    servico.responder("GET", "/zu/equipe/sala/r1",
                      fakes::RespostaDoServico{c.status, R"({"error":{"message":"sem acesso"}})"});
    gravarConversa("sala_r1");
    gravarConversa("c1");
    ligar();
    chat->_vincular("c1", "r1");
    chat->_vincular("c2", "r2");
    chat->_convidadas()["r1"] = c.convidada;
    chat->salas["r1"].seq = 3;
    int avisos = 0;
    const auto ouvinte = chat->adicionarOuvinte([&] { ++avisos; });

    abrir(c.aberta);
    ASSERT_TRUE(teste::esperarAte([&] { return avisos > 0; })) << c.nome;
    EXPECT_EQ(apagadas, c.apaga ? std::vector<std::string>{"sala_r1"} : std::vector<std::string>{}) << c.nome;
    EXPECT_EQ(base::rodar(db->getConversation("c1")).has_value(), true) << c.nome;
    EXPECT_FALSE(chat->origens.count("c1")) << c.nome;
    EXPECT_EQ(chat->origens.at("c2"), "r2") << c.nome;
    EXPECT_EQ(chat->estadoDeSala("r1"), nullptr) << c.nome;
    ASSERT_TRUE(teste::esperarAte([&] { return ajuste("chat_compartilhado_origens") == R"({"c2":"r2"})"; })) << c.nome;
    // The poll ended and is not retried.
    teste::girar(100ms);
    EXPECT_EQ(pedidosEm("/sala/r1").size(), 1u) << c.nome;
    EXPECT_TRUE(esperas.empty()) << c.nome;
    chat->removerOuvinte(ouvinte);
    aberta.reset();
  }
}

TEST_F(ChatSync, SincronizarPedeASalaInteiraEDeixaPassarOutrasFalhas) {
  std::vector<unsigned> status = {500, 403};
  servico.responder("GET", "/zu/equipe/sala/r1", [&](const fakes::PedidoAoServico&) {
    const unsigned s = status.front();
    status.erase(status.begin());
    return fakes::RespostaDoServico{s, R"({"error":{"message":"x"}})"};
  });
  gravarConversa("sala_r1");
  chat->_convidadas()["r1"] = true;
  chat->salas["r1"].seq = 9;

  base::rodar(chat->sincronizar("r1"));
  ASSERT_EQ(pedidosEm("/sala/r1").size(), 1u);
  EXPECT_EQ(consulta(pedidosEm("/sala/r1")[0]), kPrimeira);
  EXPECT_NE(chat->estadoDeSala("r1"), nullptr);
  EXPECT_TRUE(apagadas.empty());

  base::rodar(chat->sincronizar("r1"));
  EXPECT_EQ(apagadas, std::vector<std::string>{"sala_r1"});
  EXPECT_EQ(chat->estadoDeSala("r1"), nullptr);
  EXPECT_FALSE(base::rodar(db->getConversation("sala_r1")).has_value());
}

// ---- marks as seen, typing, replies ----

TEST_F(ChatSync, MarcaComoVistaUmaVezPorOrdemESoComAConversaAberta) {
  servico.responder("POST", "/zu/equipe/sala/r1/vista", fakes::RespostaDoServico{500, "{}"});
  aberta = "sala_r1";
  struct Passo {
    std::string conversa;
    std::int64_t ordem;
  };
  for (const auto& p : std::vector<Passo>{
           {"sala_r1", 12}, {"sala_r1", 12}, {"sala_r1", 11}, {"sala_r1", 0}, {"sala_r2", 40}, {"sala_r1", 13}})
    chat->_marcarVista("r1", p.conversa, p.ordem);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r1/vista").size() == 2; }));
  teste::girar(100ms);
  // Two marks in flight at once may reach the service in either order.
  std::multiset<json> corpos;
  for (const auto& p : pedidosEm("/sala/r1/vista")) corpos.insert(json::parse(p.corpo));
  EXPECT_EQ(corpos, (std::multiset<json>{{{"ordem", 12}}, {{"ordem", 13}}}));
  // The failed marks are not sent again.
  EXPECT_EQ(chat->vistas.at("r1"), 13);
}

TEST_F(ChatSync, DigitandoAvisaNoMaximoACadaTresSegundos) {
  chat->digitando("c-sem-sala");
  chat->digitando("sala_r1");
  agora += 1000;
  chat->digitando("sala_r1");
  // Counted in whole seconds: 2.999 s later is still too soon.
  agora += 1999;
  chat->digitando("sala_r1");
  agora += 1;
  chat->digitando("sala_r1");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r1/presenca").size() == 2; }));
  teste::girar(100ms);
  EXPECT_EQ(pedidosEm("/sala/r1/presenca").size(), 2u);
  EXPECT_EQ(json::parse(pedidosEm("/sala/r1/presenca")[0].corpo), (json{{"digitando", true}}));
}

TEST_F(ChatSync, ResponderAUmaMensagemGuardaOSidComAConta) {
  auto mensagem = [](std::string conversa, std::optional<std::string> sid) {
    zerezi::Message m("m1", std::move(conversa), "user", {zerezi::ContentPart::text("oi")}, 1, 1);
    if (sid) m.definirAutor({{"id", "u2"}, {"sid", *sid}});
    return m;
  };
  int avisos = 0;
  const auto ouvinte = chat->adicionarOuvinte([&] { ++avisos; });
  chat->responderAMensagem(mensagem("sala_r1", std::nullopt));
  chat->responderAMensagem(mensagem("sala_r1", ""));
  chat->responderAMensagem(mensagem("c-sem-sala", "s9"));
  conta.clear();
  chat->responderAMensagem(mensagem("sala_r1", "s9"));
  EXPECT_TRUE(chat->respostasPendentes.empty());
  EXPECT_EQ(avisos, 0);

  conta = "u1";
  chat->responderAMensagem(mensagem("sala_r1", "s9"));
  ASSERT_TRUE(chat->respostasPendentes.count("sala_r1"));
  EXPECT_EQ(chat->respostasPendentes.at("sala_r1").conta, "u1");
  EXPECT_EQ(chat->respostasPendentes.at("sala_r1").sid, "s9");
  EXPECT_EQ(avisos, 1);
  chat->removerOuvinte(ouvinte);
}

TEST_F(ChatSync, RegistrarOrigemLigaAConversaEAcompanhaASala) {
  servico.responder("GET", "/zu/equipe/sala/r1", fakes::RespostaDoServico{200, "{}", {}, 5000ms});
  ligar();
  chat->_privadas().insert("r1");
  chat->_finsPendentes().insert("r1");
  aberta = "c1";
  const auto epoca = chat->_epocaDaSala("r1");
  int avisos = 0;
  const auto ouvinte = chat->adicionarOuvinte([&] { ++avisos; });

  chat->registrarOrigem("c1", "r1");
  EXPECT_EQ(chat->salaDe("c1"), "r1");
  EXPECT_EQ(chat->_epocaDaSala("r1"), epoca + 1);
  EXPECT_TRUE(chat->_privadas().empty());
  EXPECT_TRUE(chat->_finsPendentes().empty());
  EXPECT_EQ(chat->vinculadaEm.at("r1"), agora);
  EXPECT_EQ(chat->salaAoVivo, "r1");
  EXPECT_EQ(avisos, 1);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r1").size() == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] { return ajuste("chat_compartilhado_origens") == R"({"c1":"r1"})"; }));
  chat->removerOuvinte(ouvinte);
}

// ---- the presence timer ----

TEST_F(ChatSync, OTimerDaPresencaVaiAteAPrimeiraExpiracaoEntreUmEQuaseSeisSegundos) {
  struct Caso {
    const char* nome;
    std::vector<std::int64_t> r1, r2; // expiries after now
    std::int64_t esperado;            // ms; 0: no timer
  };
  const std::vector<Caso> casos = {
      {"sem presença viva", {}, {}, 0},
      {"já vencida", {0, -5}, {}, 0},
      {"a mais próxima de todas as salas", {3000, 5000}, {1200}, 1200},
      {"um milissegundo", {1}, {}, 1},
      {"longe demais", {60000}, {}, 6001},
  };
  ligar();
  for (const auto& c : casos) {
    auto presenca = [&](const std::vector<std::int64_t>& ates) {
      std::vector<json> r;
      for (auto ate : ates) r.push_back({{"nome", "Ana"}, {"digitando", true}, {"ate_local_ms", agora + ate}});
      return r;
    };
    chat->salas["r1"].presenca = presenca(c.r1);
    chat->salas["r2"].presenca = presenca(c.r2);
    chat->_agendarExpiracaoDaPresenca();
    if (c.esperado == 0) {
      EXPECT_EQ(chat->timerDaPresenca(), 0u) << c.nome;
      continue;
    }
    ASSERT_NE(chat->timerDaPresenca(), 0u) << c.nome;
    GSource* fonte = g_main_context_find_source_by_id(nullptr, chat->timerDaPresenca());
    ASSERT_NE(fonte, nullptr) << c.nome;
    const std::int64_t emMs = (g_source_get_ready_time(fonte) - g_get_monotonic_time()) / 1000;
    EXPECT_LE(emMs, c.esperado) << c.nome;
    EXPECT_GE(emMs, c.esperado - 250) << c.nome;
  }
}

TEST_F(ChatSync, APresencaQueVenceAvisaEDesligaOTimer) {
  ligar();
  chat->salas["r1"].presenca = {{{"nome", "Ana"}, {"digitando", true}, {"ate_local_ms", agora + 30}}};
  chat->_agendarExpiracaoDaPresenca();
  const auto primeiro = chat->timerDaPresenca();
  ASSERT_NE(primeiro, 0u);
  // A newer schedule replaces the timer rather than adding one.
  chat->_agendarExpiracaoDaPresenca();
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, primeiro), nullptr);
  int avisos = 0;
  const auto ouvinte = chat->adicionarOuvinte([&] { ++avisos; });
  agora += 31;
  ASSERT_TRUE(teste::esperarAte([&] { return avisos == 1; }));
  EXPECT_TRUE(chat->estadoDeSala("r1")->digitando(agora).empty());
  EXPECT_EQ(chat->timerDaPresenca(), 0u);
  teste::girar(100ms);
  EXPECT_EQ(avisos, 1);
  chat->removerOuvinte(ouvinte);

  // Before the service started, nothing is scheduled.
  chat->reiniciarParaTeste();
  chat->salas["r1"].presenca = {{{"nome", "Ana"}, {"digitando", true}, {"ate_local_ms", agora + 3000}}};
  chat->_agendarExpiracaoDaPresenca();
  EXPECT_EQ(chat->timerDaPresenca(), 0u);
}

// ---- start, saved links ----

TEST_F(ChatSync, LigarRestauraOsVinculosESegueAConversaAberta) {
  servico.responder("GET", "/zu/equipe/sala/r1", fakes::RespostaDoServico{200, "{}", {}, 5000ms});
  base::rodar(store->setTextoDoChatCompartilhado("chat_compartilhado_origens", R"({"c1":"r1"})"));
  aberta = "c1";
  chat->salas["r1"].marcadorFeito = true;
  chat->salas["r1"].naoLidas = 4;
  chat->salas["r1"].primeiraNaoLida = "m3";
  const auto ouvintesDaCaixa = CaixaDaEquipe::instance().quantidadeDeOuvintes();

  ligar();
  EXPECT_TRUE(chat->ligado());
  EXPECT_EQ(chat->salaAoVivo, "r1");
  // The unread marker is worked out again for the new poll.
  EXPECT_FALSE(chat->salas["r1"].marcadorFeito);
  EXPECT_EQ(chat->salas["r1"].naoLidas, 0);
  EXPECT_EQ(chat->salas["r1"].primeiraNaoLida, std::nullopt);
  EXPECT_EQ(app.quantidadeDeOuvintes(), 1u);
  EXPECT_EQ(CaixaDaEquipe::instance().quantidadeDeOuvintes(), ouvintesDaCaixa + 1);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/sala/r1").size() == 1; }));

  // Started once only.
  ligar();
  EXPECT_EQ(app.quantidadeDeOuvintes(), 1u);

  // Back to the start: listeners gone, no poll, no timer.
  chat->reiniciarParaTeste();
  EXPECT_FALSE(chat->ligado());
  EXPECT_EQ(app.quantidadeDeOuvintes(), 0u);
  EXPECT_EQ(CaixaDaEquipe::instance().quantidadeDeOuvintes(), ouvintesDaCaixa);
  EXPECT_EQ(CaixaDaEquipe::instance().salaAberta, std::nullopt);
  EXPECT_TRUE(chat->origens.empty());
  EXPECT_EQ(chat->salaAoVivo, std::nullopt);
}

TEST_F(ChatSync, OsVinculosVoltamDepoisDeReiniciarNaOrdemEmQueForamFeitos) {
  chat->_vincular("z", "r1");
  chat->_vincular("a", "r2");
  chat->cortes["r1"] = 7;
  chat->_privadas() = {"r3"};
  chat->_finsPendentes() = {"r4"};
  chat->_convidadas() = {{"r1", false}, {"r5", true}};
  conta = "u2";
  chat->_privadas() = {"r8"};
  conta = "u1";
  base::rodar(chat->_guardar());
  EXPECT_EQ(ajuste("chat_compartilhado_origens"), R"({"z":"r1","a":"r2"})");
  EXPECT_EQ(ajuste("chat_compartilhado_papeis"), R"({"u1":{"r1":false,"r5":true}})");

  zerezi::ChatCompartilhado outro;
  ligarGanchos(outro);
  base::rodar(outro._restaurarVinculos());
  EXPECT_EQ(outro.ordemDasOrigens, (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(outro.origens, chat->origens);
  EXPECT_EQ(outro.cortes, chat->cortes);
  EXPECT_EQ(outro.privadasPorConta, chat->privadasPorConta);
  EXPECT_EQ(outro.finsPendentesPorConta, chat->finsPendentesPorConta);
  EXPECT_EQ(outro.convidadasPorConta, chat->convidadasPorConta);
}

TEST_F(ChatSync, GravacoesSeguidasChegamNaOrdemComOEstadoDeCadaChamada) {
  chat->_vincular("c1", "r1");
  auto primeira = chat->_guardar();
  chat->_vincular("c2", "r2");
  auto segunda = chat->_guardar();
  chat->_desvincular("c1");
  // The last save is awaited; the earlier ones run without being awaited.
  base::rodar(chat->_guardar());
  EXPECT_EQ(ajuste("chat_compartilhado_origens"), R"({"c2":"r2"})");
  base::rodar(std::move(primeira));
  base::rodar(std::move(segunda));
  EXPECT_EQ(ajuste("chat_compartilhado_origens"), R"({"c2":"r2"})");
}

TEST_F(ChatSync, UmAjusteMalFormadoParaARestauracaoAli) {
  struct Caso {
    const char* nome;
    std::map<std::string, std::string> ajustes;
    std::map<std::string, std::string> origens;
    std::map<std::string, std::set<std::string>> privadas, fins;
    std::map<std::string, std::map<std::string, bool>> papeis;
    std::map<std::string, std::int64_t> cortes;
  };
  const std::vector<Caso> casos = {
      {"nada guardado", {}, {}, {}, {}, {}, {}},
      {"vínculos ilegíveis", {{"origens", "{não"}, {"privadas", R"({"u1":["r1"]})"}}, {}, {}, {}, {}, {}},
      {"vínculo que não é texto",
       {{"origens", R"({"c1":"r1","c2":3})"}, {"privadas", R"({"u1":["r1"]})"}},
       {},
       {},
       {},
       {},
       {}},
      {"privadas que não são objeto",
       {{"origens", R"({"c1":"r1"})"}, {"privadas", "[1]"}, {"cortes", R"({"r1":2})"}},
       {{"c1", "r1"}},
       {},
       {},
       {},
       {}},
      {"entradas toleradas",
       {{"privadas", R"({"u1":["r1",5,true],"u2":"r2"})"},
        {"fins_pendentes", R"({"u1":[]})"},
        {"papeis", R"({"u1":{"r1":true,"r2":"sim"},"u2":[true]})"},
        {"cortes", R"({"r1":4})"}},
       {},
       {{"u1", {"r1", "5", "true"}}},
       {{"u1", {}}},
       {{"u1", {{"r1", true}}}},
       {{"r1", 4}}},
      {"corte que não é inteiro",
       {{"papeis", R"({"u1":{"r1":false}})"}, {"cortes", R"({"r1":"4"})"}},
       {},
       {},
       {},
       {{"u1", {{"r1", false}}}},
       {}},
  };
  const char* chaves[] = {"origens", "cortes", "privadas", "fins_pendentes", "papeis"};
  for (const auto& c : casos) {
    for (const char* chave : chaves) {
      auto it = c.ajustes.find(chave);
      base::rodar(store->setTextoDoChatCompartilhado(std::string("chat_compartilhado_") + chave,
                                                     it == c.ajustes.end() ? "{}" : it->second));
    }
    zerezi::ChatCompartilhado lido;
    ligarGanchos(lido);
    base::rodar(lido._restaurarVinculos());
    EXPECT_EQ(lido.origens, c.origens) << c.nome;
    EXPECT_EQ(lido.privadasPorConta, c.privadas) << c.nome;
    EXPECT_EQ(lido.finsPendentesPorConta, c.fins) << c.nome;
    EXPECT_EQ(lido.convidadasPorConta, c.papeis) << c.nome;
    EXPECT_EQ(lido.cortes, c.cortes) << c.nome;
  }
}

} // namespace
} // namespace teste_chat_sync
