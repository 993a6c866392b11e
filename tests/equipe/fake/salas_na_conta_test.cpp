// The stand-in team service's rooms over HTTP: the conversation and its
// change cursor, the long polls held until a change or their time, the AI
// queue's turns in order, the media check by SHA-256, the inbox and the
// room's people.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/equipe/fake/pedidos_ao_servico.hpp"
#include "tests/fakes/equipes_na_conta.hpp"

namespace salas_na_conta_teste {

using nlohmann::json;
using namespace std::chrono_literals;
using pedidos_ao_servico::Resposta;

class SalasNaConta : public ::testing::Test {
protected:
  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes{servico};
  std::string loja, sala;

  void SetUp() override {
    equipes.conta("chave-ana", "u1", "Ana", "ana@x.com", "/zu/equipe/foto/ana.png");
    equipes.conta("chave-bia", "u2", "Bia", "bia@x.com");
    equipes.conta("chave-caio", "u3", "Caio", "caio@x.com");
    equipes.conta("chave-davi", "u4", "Davi", "davi@x.com");
    loja = equipes.criarEquipe("u1", "Loja Centro");
    equipes.membro(loja, "u2");
    equipes.membro(loja, "u3");
    sala = equipes.criarSala(loja, "ia", "Plano de vendas", "u1", {},
                             {{"origem", "conversa-da-ana"}, {"pessoal", true}, {"modelo", "zerezi-pro"}});
  }

  Resposta pedir(const std::string& chave, const std::string& metodo, const std::string& caminho,
                 const std::optional<json>& corpo = std::nullopt) {
    return pedidos_ao_servico::pedir(servico.endereco(), chave, metodo, caminho, corpo);
  }
  std::unique_ptr<pedidos_ao_servico::EmCurso> enviar(const std::string& chave, const std::string& metodo,
                                                      const std::string& caminho,
                                                      const std::optional<json>& corpo = std::nullopt) {
    return pedidos_ao_servico::enviar(servico.endereco(), chave, metodo, caminho, corpo);
  }
  json vista(const std::string& chave, std::int64_t desde = 0, const std::string& resto = {}) {
    return pedir(chave, "GET", "/sala/" + sala + "?desde=" + std::to_string(desde) + "&espera=0" + resto).corpo;
  }
  // A prompt for the room's AI, as the app sends it; answers {id, fila_id, ordem}.
  json pedirIa(const std::string& chave, const std::string& texto) {
    const auto r = pedir(chave, "POST", "/sala/" + sala + "/mensagens",
                         json{{"texto", texto}, {"cid", "local-" + texto}, {"executor", "cliente"}});
    EXPECT_EQ(r.status, 200u) << r.bruto;
    return r.corpo;
  }
  static std::string base64(const std::string& bytes) {
    gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string r = b;
    g_free(b);
    return r;
  }
  static std::string sha256(const std::string& bytes) {
    gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                           bytes.size());
    std::string r = h;
    g_free(h);
    return r;
  }
};

TEST_F(SalasNaConta, TheRoomAnswersItsMembersFromTheFirstMessageAndThenOnlyWhatChanged) {
  const json inteira = vista("chave-bia", 0, "&limite=2000");
  EXPECT_EQ(inteira["completo"], true);
  ASSERT_EQ(inteira["mensagens"].size(), 1u);
  EXPECT_EQ(inteira["mensagens"][0]["tipo"], "sistema");
  const json& s = inteira["sala"];
  EXPECT_EQ(s["tipo"], "ia");
  EXPECT_EQ(s["origem"], "conversa-da-ana");
  EXPECT_EQ(s["sou_dono_conversa"], false);
  EXPECT_EQ(s["dono_conversa"], "u1");
  EXPECT_EQ(s["equipe_nome"], "Loja Centro");
  EXPECT_EQ(s["pessoas"].size(), 3u);
  EXPECT_EQ(vista("chave-ana")["sala"]["sou_dono_conversa"], true);
  const std::int64_t seq = inteira["seq"];

  const auto r = pedir("chave-bia", "POST", "/sala/" + sala + "/mensagens", json{{"texto", "Oi"}, {"cid", "c1"}});
  ASSERT_EQ(r.status, 200u);
  EXPECT_EQ(r.corpo["ordem"], 2);
  EXPECT_FALSE(r.corpo.contains("fila_id"));
  equipes.postar(sala, "u3", {{"texto", "Olá"}});

  const json depois = vista("chave-ana", seq);
  EXPECT_EQ(depois["completo"], false);
  ASSERT_EQ(depois["mensagens"].size(), 2u);
  EXPECT_EQ(depois["mensagens"][0]["autor_nome"], "Bia");
  EXPECT_EQ(depois["mensagens"][0]["cid"], "c1");
  EXPECT_EQ(depois["mensagens"][1]["texto"], "Olá");
  // A message the test changes comes again, alone.
  equipes.mensagensDaSala(sala)[1]["apagada"] = true;
  equipes.mudou(sala);
  const json apagada = vista("chave-ana", depois["seq"]);
  ASSERT_EQ(apagada["mensagens"].size(), 1u);
  EXPECT_EQ(apagada["mensagens"][0]["apagada"], true);

  const json uma = vista("chave-ana", 0, "&limite=1");
  EXPECT_EQ(uma["mensagens"].size(), 1u);
  EXPECT_EQ(uma["completo"], false);

  EXPECT_EQ(pedir("chave-davi", "GET", "/sala/" + sala).status, 404u);
  EXPECT_EQ(pedir("", "GET", "/sala/" + sala).status, 401u);
  EXPECT_EQ(pedir("chave-ana", "GET", "/sala/" + std::string(32, '0')).status, 404u);
  EXPECT_EQ(pedir("chave-bia", "POST", "/sala/" + sala + "/mensagens", json{{"texto", " "}}).status, 400u);
}

TEST_F(SalasNaConta, HeldPollsAnswerOnAChangeOnTheirTimeAndLetGoOfAClientThatLeft) {
  const std::int64_t seq = vista("chave-bia")["seq"];
  const std::string depois = "/sala/" + sala + "?desde=" + std::to_string(seq) + "&espera=25";

  auto mensagem = enviar("chave-bia", "GET", depois);
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.esperasRetidas("/sala/" + sala) == 1; }));
  auto caixa = enviar("chave-bia", "GET", "/caixa?desde=" + std::to_string(pedir("chave-bia", "GET", "/caixa?desde=0&espera=0").corpo["seq"].get<std::int64_t>()) + "&espera=25");
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.esperasRetidas("/caixa") == 1; }));
  teste::girar(100ms);
  EXPECT_FALSE(mensagem->pronto());
  EXPECT_FALSE(caixa->pronto());

  equipes.postar(sala, "u1", {{"texto", "Novidade"}});
  const Resposta& r = mensagem->resposta();
  ASSERT_EQ(r.status, 200u);
  ASSERT_EQ(r.corpo["mensagens"].size(), 1u);
  EXPECT_EQ(r.corpo["mensagens"][0]["texto"], "Novidade");
  EXPECT_GT(r.corpo["seq"].get<std::int64_t>(), seq);
  EXPECT_EQ(caixa->resposta().corpo["conversas"][0]["ultima"]["texto"], "Novidade");

  // Nothing new: the hold passes (25 s scaled to 0.25 s) and answers the same cursor, empty.
  equipes.escalaDasEsperas(0.01);
  const std::int64_t agora = r.corpo["seq"];
  auto vazia = enviar("chave-bia", "GET", "/sala/" + sala + "?desde=" + std::to_string(agora) + "&espera=25");
  const Resposta& v = vazia->resposta(3000ms);
  ASSERT_EQ(v.status, 200u);
  EXPECT_EQ(v.corpo["seq"], agora);
  EXPECT_TRUE(v.corpo["mensagens"].empty());

  equipes.escalaDasEsperas(1);
  auto largada = enviar("chave-bia", "GET", "/sala/" + sala + "?desde=" + std::to_string(agora) + "&espera=25");
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.esperasRetidas("/sala/") == 1; }));
  largada->desistir();
  EXPECT_TRUE(teste::esperarAte([&] { return equipes.esperasRetidas("/sala/") == 0; }));
  // The first call of a poll and a one-shot sync are never held.
  auto primeira = enviar("chave-bia", "GET", "/sala/" + sala + "?desde=0&espera=25");
  EXPECT_EQ(primeira->resposta(2000ms).status, 200u);
  // A test that holds the route itself still gets the room's answer when it lets go.
  servico.reterRespostas("GET", "/zu/equipe/sala/" + sala);
  auto retida = enviar("chave-bia", "GET", "/sala/" + sala + "?desde=0&espera=0");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_FALSE(retida->pronto());
  servico.soltarRespostas();
  EXPECT_EQ(retida->resposta().corpo["sala"]["id"], sala);
}

TEST_F(SalasNaConta, EachPromptTakesItsTurnInOrderOnItsAskersComputer) {
  const json deAna = pedirIa("chave-ana", "resuma");
  const json deBia = pedirIa("chave-bia", "traduza");
  ASSERT_TRUE(deAna.contains("fila_id"));
  const std::string filaAna = deAna["fila_id"], filaBia = deBia["fila_id"];
  EXPECT_EQ(deAna["estado"], "na_fila");

  json fila = vista("chave-caio")["fila"];
  ASSERT_EQ(fila.size(), 2u);
  EXPECT_EQ(fila[1]["posicao"], 2);
  EXPECT_EQ(fila[1]["autor_id"], "u2");

  // Only the asker takes her own turn.
  EXPECT_EQ(pedir("chave-bia", "POST", "/fila/" + filaAna + "/vez", json{{"espera", 20}}).status, 403u);
  EXPECT_EQ(pedir("chave-davi", "POST", "/fila/" + filaAna + "/vez", json{{"espera", 20}}).status, 404u);

  auto vezDaBia = enviar("chave-bia", "POST", "/fila/" + filaBia + "/vez", json{{"espera", 20}});
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.esperasRetidas("/fila/") == 1; }));
  const auto vezDaAna = pedir("chave-ana", "POST", "/fila/" + filaAna + "/vez", json{{"espera", 20}});
  ASSERT_EQ(vezDaAna.corpo["vez"], true) << vezDaAna.bruto;
  const std::string respostaAna = vezDaAna.corpo["resposta_id"];
  EXPECT_EQ(equipes.itemDaFila(filaAna)->estado, "rodando");
  EXPECT_FALSE(vezDaBia->pronto());

  ASSERT_EQ(pedir("chave-ana", "POST", "/fila/" + filaAna + "/pulso", json{{"texto", "Em resumo"}}).status, 200u);
  const json naSala = vista("chave-bia")["mensagens"];
  const json escrevendo = naSala.back();
  EXPECT_EQ(escrevendo["id"], respostaAna);
  EXPECT_EQ(escrevendo["tipo"], "ia");
  EXPECT_EQ(escrevendo["estado"], "escrevendo");
  EXPECT_EQ(escrevendo["texto"], "Em resumo");
  EXPECT_EQ(pedir("chave-bia", "POST", "/fila/" + filaAna + "/pulso", json::object()).status, 403u);
  EXPECT_EQ(pedir("chave-bia", "POST", "/fila/" + filaBia + "/pulso", json::object()).status, 409u);

  const json fim = {{"texto", "Em resumo: vendas subiram."}, {"extra", {{"modelo", "zerezi-pro"}}}, {"tokens", 42}};
  ASSERT_EQ(pedir("chave-ana", "POST", "/fila/" + filaAna + "/fim", fim).status, 200u);
  // A retried end changes nothing.
  EXPECT_EQ(pedir("chave-ana", "POST", "/fila/" + filaAna + "/fim", fim).status, 200u);
  EXPECT_EQ(equipes.itemDaFila(filaAna)->estado, "feito");
  EXPECT_EQ(equipes.itemDaFila(filaAna)->fim["tokens"], 42);

  const Resposta& bia = vezDaBia->resposta();
  ASSERT_EQ(bia.corpo["vez"], true) << bia.bruto;
  const json pronta = vista("chave-caio")["mensagens"];
  bool achou = false;
  for (const auto& m : pronta)
    if (m["id"] == respostaAna) {
      achou = true;
      EXPECT_EQ(m["estado"], "ok");
      EXPECT_EQ(m["texto"], "Em resumo: vendas subiram.");
      EXPECT_EQ(m["extra"]["modelo"], "zerezi-pro");
    }
  EXPECT_TRUE(achou);

  // A refused quota puts the prompt back as refused and takes the answer away.
  ASSERT_EQ(pedir("chave-bia", "POST", "/fila/" + filaBia + "/fim", json{{"texto", ""}, {"sem_cota", true}}).status,
            200u);
  EXPECT_EQ(equipes.itemDaFila(filaBia)->estado, "recusado");
  const json vistaDaAna = vista("chave-ana");
  for (const auto& m : vistaDaAna["mensagens"]) {
    if (m["id"] == deBia["id"]) {
      EXPECT_EQ(m["estado"], "recusado");
    }
    if (m["id"] == bia.corpo["resposta_id"]) {
      EXPECT_EQ(m["apagada"], true);
    }
  }
  const auto depois = pedir("chave-bia", "POST", "/fila/" + filaBia + "/vez", json{{"espera", 20}});
  EXPECT_EQ(depois.corpo["vez"], false);
  EXPECT_EQ(depois.corpo["estado"], "recusado");
}

TEST_F(SalasNaConta, APausedOrHeldLineAnswersItsPlaceAndMovesOnWhenLetGo) {
  equipes.escalaDasEsperas(0.01);
  const std::string primeiro = pedirIa("chave-ana", "um")["fila_id"];
  const std::string segundo = pedirIa("chave-bia", "dois")["fila_id"];

  equipes.pausar(primeiro, true);
  const auto pausada = pedir("chave-ana", "POST", "/fila/" + primeiro + "/vez", json{{"espera", 20}});
  EXPECT_EQ(pausada.corpo["vez"], false);
  EXPECT_EQ(pausada.corpo["estado"], "pausada");
  EXPECT_EQ(pausada.corpo["posicao"], 1);
  // A paused prompt keeps its place and lets the next one go.
  const auto segue = pedir("chave-bia", "POST", "/fila/" + segundo + "/vez", json{{"espera", 20}});
  EXPECT_EQ(segue.corpo["vez"], true) << segue.bruto;
  ASSERT_EQ(pedir("chave-bia", "POST", "/fila/" + segundo + "/fim", json{{"texto", "feito"}}).status, 200u);

  equipes.pausar(primeiro, false);
  equipes.segurarVez(sala, true);
  // Held: the wait passes (20 s scaled) with the place, not the turn.
  const auto esperou = pedir("chave-ana", "POST", "/fila/" + primeiro + "/vez", json{{"espera", 20}});
  EXPECT_EQ(esperou.corpo["vez"], false);
  EXPECT_EQ(esperou.corpo["estado"], "na_fila");
  EXPECT_EQ(esperou.corpo["posicao"], 1);
  equipes.escalaDasEsperas(1);
  auto vez = enviar("chave-ana", "POST", "/fila/" + primeiro + "/vez", json{{"espera", 20}});
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.esperasRetidas("/fila/" + primeiro) == 1; }));
  equipes.segurarVez(sala, false);
  EXPECT_EQ(vez->resposta(2000ms).corpo["vez"], true);
}

TEST_F(SalasNaConta, MediaAreKeptOnlyWhenTheirSha256MatchesTheBytes) {
  const std::string fila = pedirIa("chave-ana", "desenhe")["fila_id"];
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "corpo de teste";
  const std::string caminho = "/fila/" + fila + "/midia";
  // Before the turn there is no answer to publish for.
  EXPECT_EQ(pedir("chave-ana", "POST", caminho, json{{"base64", base64(png)}, {"sha256", sha256(png)}}).status, 409u);
  ASSERT_EQ(pedir("chave-ana", "POST", "/fila/" + fila + "/vez", json{{"espera", 20}}).corpo["vez"], true);

  struct Caso {
    const char* nome;
    json corpo;
    unsigned status;
  };
  const Caso casos[] = {
      {"bytes e hash conferem", {{"base64", base64(png)}, {"sha256", sha256(png)}, {"tipo", "image/png"},
                                 {"nome", "grafico.png"}, {"sensivel", false}}, 200},
      {"hash de outros bytes", {{"base64", base64(png)}, {"sha256", sha256("outro")}, {"tipo", "image/png"}}, 400},
      {"sem hash", {{"base64", base64(png)}, {"tipo", "image/png"}}, 400},
      {"base64 quebrado", {{"base64", "não é base64!"}, {"sha256", sha256(png)}}, 400},
      {"vazio", {{"base64", ""}, {"sha256", sha256("")}}, 400},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto r = pedir("chave-ana", "POST", caminho, c.corpo);
    EXPECT_EQ(r.status, c.status) << r.bruto;
    if (c.status == 200) {
      EXPECT_EQ(r.corpo["fonte"], "/zu/equipe/sala/" + sala + "/anexo?id=" + sha256(png));
    }
  }
  EXPECT_EQ(equipes.midiasRecusadas(), 4);
  ASSERT_EQ(equipes.midiasRecebidas().size(), 1u);
  EXPECT_EQ(equipes.midiasRecebidas().at(sha256(png)).nome, "grafico.png");
  EXPECT_EQ(pedir("chave-bia", "POST", caminho, casos[0].corpo).status, 403u);

  // Every member reads it back with its type; others cannot.
  const auto anexo = pedir("chave-bia", "GET", "/sala/" + sala + "/anexo?id=" + sha256(png));
  EXPECT_EQ(anexo.status, 200u);
  EXPECT_EQ(anexo.bruto, png);
  EXPECT_EQ(anexo.tipo, "image/png");
  EXPECT_EQ(pedir("chave-davi", "GET", "/sala/" + sala + "/anexo?id=" + sha256(png)).status, 404u);
  EXPECT_EQ(pedir("chave-bia", "GET", "/sala/" + sala + "/anexo?id=" + sha256("x")).status, 404u);

  // A person's attachment is kept by its content id too.
  const auto comAnexo = pedir("chave-bia", "POST", "/sala/" + sala + "/mensagens",
                              json{{"texto", ""}, {"anexos", {{{"base64", base64("notas")}, {"nome", "n.txt"},
                                                                {"tipo", "text/plain"}}}}});
  ASSERT_EQ(comAnexo.status, 200u);
  EXPECT_EQ(comAnexo.corpo["anexos"][0]["id"], sha256("notas"));
  EXPECT_EQ(pedir("chave-ana", "GET", "/sala/" + sala + "/anexo?id=" + sha256("notas")).bruto, "notas");
}

TEST_F(SalasNaConta, TheInboxListsHerRoomsWithTheirLastMessageAndUnreadCounts) {
  const std::string canal = equipes.criarSala(loja, "canal", "geral", "u1");
  const std::string direta = equipes.criarSala(loja, "direta", "", "u1", {"u2"});
  equipes.postar(canal, "u2", {{"texto", "**Bom** dia"}});
  equipes.postar(direta, "u2", {{"texto", "Oi, Ana"}});
  equipes.postar(direta, "u1", {{"texto", "Oi!"}});
  equipes.silenciar(canal, "u1", true);
  equipes.fotoPublica("ana.png", "bytes-da-foto");

  const json caixa = pedir("chave-ana", "GET", "/caixa?desde=0&espera=0").corpo;
  ASSERT_EQ(caixa["conversas"].size(), 3u);
  json porId = json::object();
  for (const auto& c : caixa["conversas"]) porId[c["id"].get<std::string>()] = c;
  const json& d = porId[direta];
  EXPECT_EQ(d["tipo"], "direta");
  EXPECT_EQ(d["nome"], "Bia");
  EXPECT_EQ(d["nao_lidas"], 1);
  EXPECT_EQ(d["ultima"]["texto"], "Oi!");
  EXPECT_EQ(d["ultima"]["minha"], true);
  const json& c = porId[canal];
  EXPECT_EQ(c["silenciada"], true);
  EXPECT_EQ(c["ultima"]["autor"], "Bia");
  EXPECT_EQ(c["ultima"]["autor_id"], "u2");
  EXPECT_EQ(c["ultima"]["minha"], false);
  const json& ia = porId[sala];
  EXPECT_EQ(ia["compartilhamento_ativo"], true);
  EXPECT_EQ(ia["origem"], "conversa-da-ana");
  EXPECT_EQ(ia["sou_dono_conversa"], true);
  EXPECT_EQ(ia["equipe_nome"], "Loja Centro");
  EXPECT_EQ(ia["pessoas"][0]["foto"], "/zu/equipe/foto/ana.png");
  // The muted channel's message counts in it, not in the total.
  EXPECT_EQ(caixa["nao_lidas"], 1);
  EXPECT_EQ(pedir("chave-bia", "GET", "/zu/equipe/foto/ana.png").status, 404u);
  const auto foto = pedir("chave-bia", "GET", "/foto/ana.png");
  EXPECT_EQ(foto.bruto, "bytes-da-foto");
  EXPECT_EQ(foto.tipo, "image/png");

  // Caio is not in the direct conversation; a read mark clears Ana's count.
  EXPECT_EQ(pedir("chave-caio", "GET", "/caixa").corpo["conversas"].size(), 2u);
  ASSERT_EQ(pedir("chave-ana", "POST", "/sala/" + direta + "/vista", json{{"ordem", 3}}).status, 200u);
  EXPECT_EQ(equipes.vistas(direta, "u1"), std::vector<std::int64_t>{3});
  const json caixaDaAna = pedir("chave-ana", "GET", "/caixa").corpo;
  for (const auto& x : caixaDaAna["conversas"])
    if (x["id"] == direta) {
      EXPECT_EQ(x["nao_lidas"], 0);
    }
  const json lida = pedir("chave-ana", "GET", "/sala/" + direta).corpo;
  EXPECT_EQ(lida["leituras"]["u1"]["vista"], 3);
  EXPECT_EQ(lida["vistas"]["u1"], 3);
}

TEST_F(SalasNaConta, TheOwnerChangesTheRoomsSettingsAndPeople) {
  const auto ajuste = pedir("chave-ana", "PATCH", "/sala/" + sala,
                            json{{"modo", "code"}, {"ajustes", {{"web", "auto"}}}, {"modelo", "m2"}, {"onde", "pc"}});
  ASSERT_EQ(ajuste.status, 200u) << ajuste.bruto;
  EXPECT_EQ(ajuste.corpo["modo"], "code");
  EXPECT_EQ(ajuste.corpo["onde"], "pc");
  EXPECT_EQ(pedir("chave-bia", "PATCH", "/sala/" + sala, json{{"modo", "chat"}}).status, 403u);
  EXPECT_EQ(pedir("chave-ana", "PATCH", "/sala/" + sala, json{{"cor", "x"}}).status, 400u);

  struct Caso {
    const char* nome;
    const char* chave;
    json corpo;
    unsigned status;
    std::vector<std::string> pessoas; // after it, when it succeeded
  };
  const Caso casos[] = {
      {"a equipe toda sai", "chave-ana", {{"tirar", json::array()}}, 200, {"u1"}},
      {"entram duas", "chave-ana", {{"entrar", {"u2", "u3"}}}, 200, {"u1", "u2", "u3"}},
      {"quem não é da equipe", "chave-ana", {{"entrar", {"u4"}}}, 400, {}},
      {"tira uma", "chave-ana", {{"tirar", {"u3"}}}, 200, {"u1", "u2"}},
      {"troca", "chave-ana", {{"trocar", {{"de", "u2"}, {"para", "u3"}}}}, 200, {"u1", "u3"}},
      {"outra pessoa não manda", "chave-caio", {{"entrar", {"u2"}}}, 403, {}},
      {"a equipe toda volta", "chave-ana", {{"todos", true}}, 200, {"u1", "u2", "u3"}},
      {"passa a conversa", "chave-ana", {{"dono", "u2"}}, 200, {"u1", "u2", "u3"}},
      {"mudança desconhecida", "chave-bia", {{"cor", 1}}, 400, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto r = pedir(c.chave, "POST", "/sala/" + sala + "/pessoas", c.corpo);
    ASSERT_EQ(r.status, c.status) << r.bruto;
    if (c.status != 200) continue;
    std::vector<std::string> ids;
    for (const auto& p : r.corpo["pessoas"]) ids.push_back(p["id"]);
    EXPECT_EQ(ids, c.pessoas);
  }
  EXPECT_EQ(vista("chave-bia")["sala"]["sou_dono_conversa"], true);
  const auto saiu = pedir("chave-caio", "POST", "/sala/" + sala + "/pessoas", json{{"tirar", {"u3"}}});
  EXPECT_EQ(saiu.corpo, json({{"saiu", true}}));
  EXPECT_EQ(pedir("chave-caio", "GET", "/sala/" + sala).status, 404u);

  // Stopping the sharing is the owner's; the room stays readable as it ended.
  EXPECT_EQ(pedir("chave-ana", "POST", "/sala/" + sala + "/tirar", json::object()).status, 403u);
  ASSERT_EQ(pedir("chave-bia", "POST", "/sala/" + sala + "/tirar", json::object()).status, 200u);
  EXPECT_EQ(vista("chave-ana")["sala"]["compartilhamento_ativo"], false);
  EXPECT_EQ(pedir("chave-ana", "POST", "/sala/" + sala + "/mensagens", json{{"texto", "e?"}, {"executor", "cliente"}})
                .status,
            409u);
}

} // namespace salas_na_conta_teste
