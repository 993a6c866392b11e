// A prompt of a shared AI chat in the room's queue: its wait for the turn,
// the answer made here with pulses and an end report, and what the local
// conversation keeps afterwards, each case on a clock the test moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include <glib.h>

#include "data/registros/web_source.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/chat_vez/apoio_vez.hpp"

namespace teste_vez {
namespace {

fakes::RespostaDoServico naFila(double posicao) {
  return {200, json{{"vez", false}, {"estado", "na_fila"}, {"posicao", posicao}}.dump()};
}
fakes::RespostaDoServico pausada(int posicao) {
  return {200, json{{"vez", false}, {"estado", "pausada"}, {"posicao", posicao}}.dump()};
}
fakes::RespostaDoServico vez(const std::string& resposta) {
  return {200, json{{"vez", true}, {"resposta_id", resposta}}.dump()};
}
fakes::RespostaDoServico falha(unsigned status) {
  return {status, R"({"error":{"type":"erro","message":"indisponível"}})"};
}

const json kExtra = {{"modelo", "zerezi-1"}};
const char* const kNaoRespondi = "Não consegui responder este pedido agora.";

struct CasoDaVez {
  const char* nome;
  std::vector<fakes::RespostaDoServico> vezes; // /vez in order; then 404
  Roteiro roteiro = {};
  int falhasDoFim = 0;
  bool saiNaEspera = false; // signs out during the service's first wait
  bool reinicio = false;    // the prompt was already queued before a restart
  // What must have happened.
  std::vector<std::int64_t> esperas = {};
  std::vector<std::int64_t> posicoes = {};
  int pedidosDaVez = 1;
  int outrasVezes = 0; // turn requests of the person's other prompts
  int sincronizacoes = 0;
  int fins = 0;
  json fim = nullptr; // the last end's body
  std::string statusDoPedido = "queued";
  bool respostaEntregue = false;
};

TEST_F(VezNaSala, OPedidoEsperaAVezERespondeNaSala) {
  const std::vector<CasoDaVez> casos = {
      {.nome = "a posição fica guardada, cortada, até a sala dizer que o pedido sumiu",
       .vezes = {naFila(3), naFila(2.7), falha(404)},
       .posicoes = {3, 2},
       .pedidosDaVez = 3},
      {.nome = "na fila sem posição é a posição 0",
       .vezes = {{200, R"({"vez":false,"estado":"na_fila"})"}},
       .posicoes = {0},
       .pedidosDaVez = 2},
      {.nome = "pausada pergunta de novo depois de 10 s",
       .vezes = {pausada(1), naFila(1), falha(403)},
       .esperas = {10000},
       .posicoes = {1},
       .pedidosDaVez = 3},
      {.nome = "fora da fila: uma sincronização e nada mais",
       .vezes = {naFila(1), {200, R"({"vez":false,"estado":"recusado"})"}},
       .posicoes = {1},
       .pedidosDaVez = 2,
       .sincronizacoes = 1},
      {.nome = "falhas esperam 2, 4, 6, 8, 10 e então 15 s",
       .vezes = {falha(500), falha(502), {500, "nada"}, falha(500), falha(500), falha(500), falha(500), falha(403)},
       .esperas = {2000, 4000, 6000, 8000, 10000, 15000, 15000},
       .pedidosDaVez = 8},
      {.nome = "uma resposta na fila entre falhas recomeça a conta",
       .vezes = {falha(500), falha(500), naFila(4), falha(500), falha(404)},
       .esperas = {2000, 4000, 2000},
       .posicoes = {4},
       .pedidosDaVez = 5},
      {.nome = "a conta muda durante a espera: nada mais se pede",
       .vezes = {falha(500), naFila(1)},
       .saiNaEspera = true,
       .esperas = {2000},
       .pedidosDaVez = 1},
      {.nome = "403 na vez termina calado", .vezes = {falha(403)}},
      // A reply of the wrong shape is read leniently: no throw leaves the prompt waiting with no retry.
      {.nome = "vez nula não é a vez: a posição fica",
       .vezes = {{200, R"({"vez":null,"estado":"na_fila","posicao":2})"}, falha(404)},
       .posicoes = {2},
       .pedidosDaVez = 2},
      {.nome = "vez em texto não é a vez",
       .vezes = {{200, R"({"vez":"true","estado":"pausada","posicao":1})"}, falha(404)},
       .esperas = {10000},
       .posicoes = {1},
       .pedidosDaVez = 2},
      {.nome = "posição em texto é a posição 0, e uma enorme fica no limite",
       .vezes = {{200, R"({"vez":false,"estado":"na_fila","posicao":"3"})"},
                 {200, R"({"vez":false,"estado":"na_fila","posicao":1e300})"}, falha(404)},
       .posicoes = {0, std::numeric_limits<std::int64_t>::max()},
       .pedidosDaVez = 3},
      {.nome = "uma resposta que não é objeto: uma sincronização e nada mais",
       .vezes = {{200, "[true]"}},
       .sincronizacoes = 1},
      {.nome = "a vez chega: a resposta vai à sala e fica aqui como entregue",
       .vezes = {naFila(1), vez("r-sala")},
       .roteiro = {.passos = {{1000, "Bra"}, {1000, "Brasília."}}, .texto = "Brasília.", .tokens = 12},
       .posicoes = {1},
       .pedidosDaVez = 2,
       .sincronizacoes = 1,
       .fins = 1,
       .fim = {{"texto", "Brasília."}, {"extra", kExtra}, {"tokens", 12}},
       .statusDoPedido = "completed",
       .respostaEntregue = true},
      {.nome = "o fim é tentado seis vezes e a resposta fica entregue",
       .vezes = {vez("r-sala")},
       .roteiro = {.texto = "ok"},
       .falhasDoFim = 6,
       .esperas = {2000, 5000, 8000, 11000, 14000, 17000},
       .sincronizacoes = 1,
       .fins = 6,
       .fim = {{"texto", "ok"}, {"extra", kExtra}, {"tokens", 0}},
       .statusDoPedido = "completed",
       .respostaEntregue = true},
      {.nome = "uma falha sem texto leva o erro de sempre",
       .vezes = {vez("r-sala")},
       .roteiro = {.status = "failed"},
       .sincronizacoes = 1,
       .fins = 1,
       .fim = {{"texto", ""}, {"extra", kExtra}, {"tokens", 0}, {"erro", kNaoRespondi}},
       .statusDoPedido = "completed",
       .respostaEntregue = true},
      {.nome = "uma falha leva o próprio erro, aparado",
       .vezes = {vez("r-sala")},
       .roteiro = {.status = "failed", .erro = "  o modelo recusou \n"},
       .sincronizacoes = 1,
       .fins = 1,
       .fim = {{"texto", ""}, {"extra", kExtra}, {"tokens", 0}, {"erro", "o modelo recusou"}},
       .statusDoPedido = "completed",
       .respostaEntregue = true},
      {.nome = "cancelada com parte do texto vai como texto",
       .vezes = {vez("r-sala")},
       .roteiro = {.status = "cancelled", .texto = "meia resp"},
       .sincronizacoes = 1,
       .fins = 1,
       .fim = {{"texto", "meia resp"}, {"extra", kExtra}, {"tokens", 0}},
       .statusDoPedido = "completed",
       .respostaEntregue = true},
      {.nome = "cancelada sem texto diz que foi interrompida",
       .vezes = {vez("r-sala")},
       .roteiro = {.status = "cancelled"},
       .sincronizacoes = 1,
       .fins = 1,
       .fim = {{"texto", ""}, {"extra", kExtra}, {"tokens", 0}, {"erro", "Resposta interrompida."}},
       .statusDoPedido = "completed",
       .respostaEntregue = true},
      {.nome = "completa sem texto vai vazia e sem erro",
       .vezes = {vez("r-sala")},
       .roteiro = {},
       .sincronizacoes = 1,
       .fins = 1,
       .fim = {{"texto", ""}, {"extra", kExtra}, {"tokens", 0}},
       .statusDoPedido = "completed",
       .respostaEntregue = true},
      {.nome = "o turno que cai fecha sem resposta",
       .vezes = {vez("r-sala")},
       .roteiro = {.lanca = true},
       .sincronizacoes = 1,
       .fins = 1,
       .fim = {{"texto", ""}, {"extra", json::object()}, {"tokens", 0}, {"erro", kNaoRespondi}},
       .statusDoPedido = "completed"},
      {.nome = "a conta recusada devolve o pedido à fila e apaga a resposta daqui",
       .vezes = {vez("r-sala")},
       .roteiro = {.status = "failed", .texto = "começo", .erro = "daily_limit_reached: Você usou o limite de hoje."},
       .sincronizacoes = 1,
       .fins = 1,
       .fim = {{"texto", ""},
               {"sem_cota", true},
               {"extra", kExtra},
               {"tokens", 0},
               {"erro", "daily_limit_reached: Você usou o limite de hoje."}},
       .statusDoPedido = "queued"},
      {.nome = "quem sai da conta no meio da resposta não manda o fim",
       .vezes = {vez("r-sala")},
       .roteiro = {.passos = {{1500, "parcial"}}, .texto = "tudo", .saiDaConta = true},
       .statusDoPedido = "completed"},
      {.nome = "depois de reiniciar, o pedido na fila volta a esperar a vez",
       .vezes = {naFila(2), falha(404)},
       .reinicio = true,
       .posicoes = {2},
       .pedidosDaVez = 2,
       .outrasVezes = 1},
  };

  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    conta = "u-ana";
    vezes.assign(caso.vezes.begin(), caso.vezes.end());
    itemDoRoteiro.clear();
    falhasDoFim = caso.falhasDoFim;
    roteiro = caso.roteiro;
    vezesPedidas.clear();
    pulsos.clear();
    fins.clear();
    posicoesVistas.clear();
    relogio.esperas.clear();
    servico.esquecerPedidos();
    // The room's sync stays held, so the local copy is read as this device left it.
    servico.reterRespostas("GET", caminhoDaSala());
    relogio.aoEsperar = [&](std::int64_t) {
      if (caso.saiNaEspera) conta.clear();
    };

    std::string filaId;
    Message pedido = novoPedido("qual é a capital?");
    if (caso.reinicio) {
      // Back after a restart: the prompt that never reached the room goes
      // again, the one in the queue waits again, another member's is hers.
      filaId = "f-antes";
      pedido = novoPedido("e a maior cidade?", {{"sid", "m-antes"}, {"fid", filaId}});
      novoPedido("e o rio?", {{"id", "u-bia"}, {"fid", "f-bia"}});
      comecar(chat._retomarMeusPedidos(sala));
    } else {
      comecar(chat.levarAFila(conversa, pedido));
    }
    const auto vezesNoTotal = static_cast<std::size_t>(caso.pedidosDaVez + caso.outrasVezes);
    ASSERT_TRUE(relogio.rodarAte([&] {
      return servico.respostasRetidas() > 0 ||
             (terminou() && chat.esperandoVez.empty() && vezesPedidas.size() >= vezesNoTotal);
    }));
    // Nothing more goes out once the case has ended.
    relogio.rodarAte([] { return false; }, std::chrono::milliseconds(150));

    if (filaId.empty()) {
      const auto p = guardada(pedido.id());
      ASSERT_TRUE(p && p->autor());
      filaId = p->autor()->fid();
      EXPECT_FALSE(p->autor()->sid().empty());
      EXPECT_EQ(p->autor()->id(), "u-ana");
    }
    EXPECT_EQ(std::count(vezesPedidas.begin(), vezesPedidas.end(), filaId), caso.pedidosDaVez);
    EXPECT_EQ(vezesPedidas.size(), vezesNoTotal);
    EXPECT_EQ(std::count(vezesPedidas.begin(), vezesPedidas.end(), "f-bia"), 0);
    EXPECT_EQ(pedidosA("POST", caminhoDaSala("/mensagens")), 1);
    EXPECT_EQ(relogio.esperas, caso.esperas);
    EXPECT_EQ(posicoesVistas, caso.posicoes);
    EXPECT_TRUE(chat.posicoes.empty());
    EXPECT_EQ(servico.respostasRetidas(), caso.sincronizacoes);
    EXPECT_EQ(static_cast<int>(fins.size()), caso.fins);
    if (!caso.fim.is_null() && !fins.empty()) {
      EXPECT_EQ(fins.back(), caso.fim);
    }

    const auto depois = guardada(pedido.id());
    ASSERT_TRUE(depois);
    EXPECT_EQ(depois->status, caso.statusDoPedido);
    std::optional<Message> resposta;
    for (auto& m : mensagens())
      if (m.role == "assistant") resposta = m;
    if (caso.respostaEntregue) {
      ASSERT_TRUE(resposta && resposta->autor());
      EXPECT_EQ(resposta->autor()->sid(), "r-sala");
      EXPECT_TRUE(resposta->autor()->mapa().value("ia", false));
    } else if (caso.fim.contains("sem_cota")) {
      EXPECT_FALSE(resposta) << "a resposta recusada ficou";
    }

    // An answer's id stays out of the room's apply until its closing sync is through.
    servico.soltarRespostas();
    EXPECT_TRUE(teste::esperarAte([&] { return chat.respondendo.empty(); }));
    tarefas.reset();
    chat.esperandoVez.clear();
    for (auto& m : mensagens()) base::rodar(db->deleteMessage(m.id()));
    viva.reset();
  }
}

// An answer that stays the same still tells the room it is alive, and the
// changes go out as they come.
TEST_F(VezNaSala, OsPulsosSaoPorMudancaOuPorVidaACada15s) {
  vezes = {vez("r-sala")};
  roteiro = {.passos = {{1000, "Olá"}, {40000, "Olá"}}, .texto = "Olá, sala.", .tokens = 3};
  servico.reterRespostas("GET", caminhoDaSala());
  const Message pedido = novoPedido("diga oi");
  const std::int64_t inicio = relogio.agora;
  comecar(chat.levarAFila(conversa, pedido));
  ASSERT_TRUE(relogio.rodarAte([&] { return servico.respostasRetidas() > 0; }));

  ASSERT_GE(pulsos.size(), 3u);
  // The first pulse says the answer began; "Olá" follows once it shows.
  EXPECT_EQ(pulsos[0].second, (json{{"texto", ""}, {"extra", json::object()}}));
  std::vector<json> corpos;
  std::vector<std::int64_t> vazios;
  for (const auto& [quando, corpo] : pulsos) {
    corpos.push_back(corpo);
    if (corpo.empty()) vazios.push_back(quando - inicio);
  }
  EXPECT_NE(std::find(corpos.begin(), corpos.end(), json{{"texto", "Olá"}, {"extra", kExtra}}), corpos.end());
  // Two keep-alives in the 40 s of silence, about 15 s apart, and no more.
  ASSERT_EQ(vazios.size(), 2u);
  EXPECT_NEAR(static_cast<double>(vazios[1] - vazios[0]), 15000.0, 1400.0);
  EXPECT_EQ(pulsos.size(), 4u);
  ASSERT_EQ(fins.size(), 1u);
  EXPECT_EQ(fins[0], (json{{"texto", "Olá, sala."}, {"extra", kExtra}, {"tokens", 3}}));
}

TEST_F(VezNaSala, OPedidoLevaOAlvoDaRespostaEAsFalhasFicamNaMensagem) {
  struct Caso {
    const char* nome;
    fakes::RespostaDoServico resposta;
    bool semChave = false;
    bool alvo = false;
    // What must have happened.
    std::string status;
    std::string erro;
    bool esperaAVez = false;
  };
  const std::vector<Caso> casos = {
      {"com um alvo pendente, o pedido o leva e o alvo sai", {200, R"({"id":"m9","fila_id":"f9"})"}, false, true,
       "queued", "", true},
      {"sem fila_id, nenhuma espera começa", {200, R"({"id":"m9"})"}, false, false, "queued", "", false},
      {"a sala recusa com a sua mensagem",
       {403, R"({"error":{"type":"sem_permissao","message":"Você não participa mais desta sala."}})"}, false, false,
       "failed", "Você não participa mais desta sala.", false},
      {"sem a chave da conta é sem conexão", {200, "{}"}, true, false, "failed",
       "Sem conexão com a conversa compartilhada. Tente de novo.", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    vezes.clear();
    vezesPedidas.clear();
    recarregadas.clear();
    avisosDoApp = 0;
    servico.esquecerPedidos();
    zerezi::EquipeApi::esquecer();
    chaves["u-ana"] = caso.semChave ? "" : "chave-ana";
    json corpoRecebido;
    servico.responder("POST", caminhoDaSala("/mensagens"), [&](const fakes::PedidoAoServico& p) {
      corpoRecebido = json::parse(p.corpo);
      return caso.resposta;
    });
    if (caso.alvo) chat.respostasPendentes[conversa.id()] = {"u-ana", "m-alvo"};

    const Message pedido = novoPedido("respondendo a você");
    comecar(chat.levarAFila(conversa, pedido));
    ASSERT_TRUE(relogio.rodarAte([&] { return terminou(); }));

    const auto m = guardada(pedido.id());
    ASSERT_TRUE(m && m->autor());
    EXPECT_EQ(m->status, caso.status);
    EXPECT_EQ(m->error.value_or(""), caso.erro);
    EXPECT_EQ(vezesPedidas.size(), caso.esperaAVez ? 1u : 0u);
    if (caso.status == "failed") {
      EXPECT_EQ(recarregadas, std::vector<std::string>{conversa.id()});
      EXPECT_GT(avisosDoApp, 0);
      continue;
    }
    EXPECT_EQ(corpoRecebido.value("texto", ""), "respondendo a você");
    EXPECT_EQ(corpoRecebido.value("cid", ""), pedido.id());
    EXPECT_EQ(corpoRecebido.value("executor", ""), "cliente");
    EXPECT_EQ(m->autor()->sid(), "m9");
    EXPECT_EQ(m->autor()->fid(), caso.esperaAVez ? "f9" : "");
    EXPECT_EQ(m->autor()->nome(), "Ana");
    if (caso.alvo) {
      EXPECT_EQ(corpoRecebido.value("responde_a", ""), "m-alvo");
      EXPECT_EQ(m->autor()->mapa().value("responde_a", ""), "m-alvo");
      EXPECT_EQ(chat.respostaPendente(conversa.id()), "");
    } else {
      EXPECT_FALSE(corpoRecebido.contains("responde_a"));
    }
  }
}

// The owner's settings reach the room before a prompt, only when they differ.
TEST_F(VezNaSala, OsAjustesDoDonoVaoASalaQuandoMudam) {
  struct Caso {
    const char* nome;
    json sala;
    std::string provedor;
    std::string modelo;
    bool codigo;
    json esperado; // the PATCH body, null for none
  };
  const json ajustes = {{"mcps", json::array()}, {"web", "auto"}, {"thinking", ""}};
  const std::vector<Caso> casos = {
      {"o dono na nuvem", {{"sou_dono_conversa", true}, {"modo", "chat"}}, "conta-zerezi", " zerezi-2 ", false,
       {{"modo", "chat"}, {"ajustes", ajustes}, {"modelo", "zerezi-2"}, {"onde", "nuvem"}}},
      {"quem criou, no computador, em código", {{"criada_por", "u-ana"}, {"sou_host", true}}, "zerezi-local", "qwen",
       true, {{"modo", "code"}, {"ajustes", ajustes}, {"modelo", "qwen"}, {"onde", "pc"}}},
      {"local sem ser o anfitrião não diz onde", {{"sou_dono_conversa", true}, {"sou_host", false}}, "zerezi-local",
       "qwen", false, {{"modo", "chat"}, {"ajustes", ajustes}, {"modelo", "qwen"}}},
      {"outro provedor não leva modelo", {{"sou_dono_conversa", true}}, "p1", "gpt", false,
       {{"modo", "chat"}, {"ajustes", ajustes}}},
      {"iguais não mudam nada",
       {{"sou_dono_conversa", true}, {"modo", "chat"}, {"ajustes", ajustes}, {"modelo", "zerezi-2"}, {"onde", "nuvem"}},
       "conta-zerezi", "zerezi-2", false, nullptr},
      {"quem não é dono não mexe", {{"criada_por", "u-bia"}, {"modo", "code"}}, "conta-zerezi", "zerezi-2", false,
       nullptr},
      // Fields of another kind read as their default.
      {"dono nulo não é dono", {{"sou_dono_conversa", nullptr}, {"modo", "code"}}, "conta-zerezi", "zerezi-2", false,
       nullptr},
      {"dono em texto não é dono", {{"sou_dono_conversa", "true"}, {"modo", "code"}}, "conta-zerezi", "zerezi-2",
       false, nullptr},
      {"anfitrião nulo conta como anfitrião", {{"sou_dono_conversa", true}, {"sou_host", nullptr}}, "zerezi-local",
       "qwen", false, {{"modo", "chat"}, {"ajustes", ajustes}, {"modelo", "qwen"}, {"onde", "pc"}}},
      {"anfitrião em número conta como anfitrião", {{"sou_dono_conversa", true}, {"sou_host", 0}}, "zerezi-local",
       "qwen", false, {{"modo", "chat"}, {"ajustes", ajustes}, {"modelo", "qwen"}, {"onde", "pc"}}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    json recebido;
    servico.responder("PATCH", caminhoDaSala(), [&](const fakes::PedidoAoServico& p) {
      recebido = json::parse(p.corpo);
      return fakes::RespostaDoServico{200, json{{"id", sala}, {"modo", "mudou"}}.dump()};
    });
    chat.salas[sala].sala = caso.sala;
    Conversation c = conversa;
    c.providerId = caso.provedor;
    c.model = caso.modelo;
    c.codigo = caso.codigo;
    base::rodar(chat._levarAjustesDoDono(c, sala));
    EXPECT_EQ(recebido, caso.esperado);
    // What the room answered is the room's map from then on.
    EXPECT_EQ(chat.salas[sala].sala.value("modo", ""), caso.esperado.is_null() ? caso.sala.value("modo", "") : "mudou");
  }
}

TEST_F(VezNaSala, OsAnexosVaoInteirosAte4MiB) {
  const std::string pasta = pastaDoApp() + "/anexos";
  std::filesystem::create_directories(pasta);
  auto escrever = [&](const std::string& nome, std::size_t tamanho) {
    std::string bytes(tamanho, '\0');
    for (std::size_t i = 0; i < tamanho; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    std::ofstream(pasta + "/" + nome, std::ios::binary) << bytes;
    return bytes;
  };
  const std::string noTeto = escrever("teto.png", 4194304);
  escrever("grande.png", 4194305);
  const std::string doc = escrever("notas.txt", 10);
  Message m("p-anexos", conversa.id(), "user",
            {ContentPart::text("veja"), ContentPart::image("image/png", pasta + "/teto.png", {}, {}, "foto.png"),
             ContentPart::image("image/png", pasta + "/grande.png"),
             ContentPart::image("image/png", pasta + "/sumiu.png"),
             ContentPart(ContentPart::Campos{.type = "doc", .path = pasta + "/notas.txt"})},
            1, 1);

  const json anexos = base::rodar(chat._anexosDoPedido(m));
  ASSERT_EQ(anexos.size(), 2u);
  auto bytesDe = [](const json& a) {
    gsize n = 0;
    guchar* b = g_base64_decode(a.at("base64").get<std::string>().c_str(), &n);
    std::string r(reinterpret_cast<const char*>(b), n);
    g_free(b);
    return r;
  };
  EXPECT_EQ(anexos[0].value("nome", ""), "foto.png");
  EXPECT_EQ(anexos[0].value("tipo", ""), "image/png");
  EXPECT_EQ(bytesDe(anexos[0]), noTeto);
  EXPECT_EQ(anexos[1].value("nome", ""), "notas.txt");
  EXPECT_EQ(anexos[1].value("tipo", ""), "application/octet-stream");
  EXPECT_EQ(bytesDe(anexos[1]), doc);
}

TEST_F(VezNaSala, OExtraLevaOModeloEAs20PrimeirasFontes) {
  Message m("r-1", conversa.id(), "assistant", {ContentPart::text("pronto")}, 1, 1);
  m.model = "zerezi-1";
  for (int i = 0; i < 25; ++i) {
    m.sources.push_back(zerezi::WebSource::fromJson(
        {{"title", "fonte " + std::to_string(i)}, {"link", "https://exemplo.com/" + std::to_string(i)}, {"snippet", ""}}));
  }
  const auto extra = base::rodar(chat._extraDa(m, sala, nullptr));
  EXPECT_EQ(extra.value("modelo", ""), "zerezi-1");
  ASSERT_EQ(extra["fontes"].size(), 20u);
  EXPECT_EQ(extra["fontes"][19]["link"], "https://exemplo.com/19");
  EXPECT_FALSE(extra.contains("acoes"));
  // Nothing to tell: an empty map.
  EXPECT_EQ(base::rodar(chat._extraDa(Message("r-2", conversa.id(), "assistant", {}, 1, 1), sala, nullptr)),
            nlohmann::ordered_json::object());
}

} // namespace
} // namespace teste_vez
