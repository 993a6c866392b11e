// The model work of a conversation against a real loopback provider and a
// real database: memories, compaction, titles and topics.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cerebro/cerebro.hpp"
#include "core/cerebro/titulo_automatico.hpp"
#include "core/resumo_continuidade/resumo_continuidade.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/memoria.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "tests/data/banco/banco_teste.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "textos/idioma.hpp"

namespace {

using zerezi::Cerebro;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Memoria;
using zerezi::Message;
using zerezi::TituloAutomatico;

const std::string kInstrucao =
    "Extraia fatos DURÁVEIS sobre a pessoa que valham para conversas futuras: nome, profissão, projetos, ferramentas "
    "que usa, preferências de resposta, restrições, pessoas e lugares importantes. Ignore o assunto passageiro da "
    "conversa, perguntas e qualquer coisa que só valha para hoje. Nunca guarde senha, chave, cartão ou documento. "
    "Responda SÓ com um array JSON de strings curtas em português. Se não houver nada novo, responda [].";

Message msg(const std::string& id, const std::string& papel, const std::string& texto, std::int64_t criada,
            const std::string& conversa = "c") {
  return Message(id, conversa, papel, {ContentPart::text(texto)}, criada, criada);
}

fakes::RoteiroDaResposta responde(const std::string& texto) {
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi(texto)}));
}

// The five lists of a summary answer, the objective alone filled.
std::string listasDoResumo(const std::string& objetivo) {
  return nlohmann::json{{"objetivo", {objetivo}},
                        {"feito", nlohmann::json::array()},
                        {"decisoes", nlohmann::json::array()},
                        {"pendencias", nlohmann::json::array()},
                        {"arquivos", nlohmann::json::array()}}
      .dump();
}

// What sqlite3 prints for a query on the file, read from outside the process.
std::string sqlite3(const std::string& caminho, const std::string& sql) {
  const std::string cmd = "sqlite3 -readonly '" + caminho + "' \"" + sql + "\"";
  std::string r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "<popen>";
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r += buf;
  EXPECT_EQ(pclose(p), 0) << cmd;
  return r;
}

class CerebroComModelo : public teste::BancoTeste {
protected:
  void SetUp() override {
    BancoTeste::SetUp();
    store = std::make_unique<zerezi::Store>(std::make_unique<teste::CofreNaMemoria>(cofre));
    base::rodar(store->init(raiz_ + "/configuracoes.json"));
    base::rodar(store->setContaLocal("Eu@Exemplo.com "));
    perfil.baseUrl = provedor.endereco() + "/v1";
    perfil.model = "m";
    provedor.responder("POST", "/v1/chat/completions", [this](const fakes::PedidoAoProvedor&) {
      if (aoPedir) aoPedir();
      return roteiro;
    });
  }
  void TearDown() override {
    base::rodar(store->persistido());
    store.reset();
    BancoTeste::TearDown();
  }

  // The one request the provider got: its system text, its user texts.
  struct Pedido {
    std::string sistema;
    std::vector<std::string> usuario;
    nlohmann::json corpo;
  };
  std::vector<Pedido> pedidos() const {
    std::vector<Pedido> r;
    for (const auto& p : provedor.pedidos()) {
      Pedido x;
      x.corpo = nlohmann::json::parse(p.corpo);
      for (const auto& m : x.corpo["messages"]) {
        if (m["role"] == "system") x.sistema = m["content"];
        if (m["role"] == "user") x.usuario.push_back(m["content"]);
      }
      r.push_back(std::move(x));
    }
    return r;
  }

  void guardarMemoria(const std::string& texto, const std::string& conta, std::int64_t atualizada) {
    Memoria m("m-" + std::to_string(atualizada) + "-" + conta, texto);
    m.conta = conta;
    m.updatedAt = m.createdAt = atualizada;
    base::rodar(db_->upsertMemoria(m));
  }

  std::int64_t extrair(const std::vector<Message>& mensagens) {
    return base::rodar(Cerebro::extrair(*db_, *store, "k", mensagens, "m", "Viagem", perfil));
  }

  std::vector<std::string> textosDe(const std::string& conta) {
    std::vector<std::string> r;
    for (const auto& m : base::rodar(db_->listMemorias(conta))) r.push_back(m.texto);
    std::sort(r.begin(), r.end());
    return r;
  }

  std::shared_ptr<teste::CofreNaMemoria::Estado> cofre = std::make_shared<teste::CofreNaMemoria::Estado>();
  std::unique_ptr<zerezi::Store> store;
  fakes::ProvedorDeIa provedor;
  zerezi::ProviderProfile perfil{"p"};
  fakes::RoteiroDaResposta roteiro = responde("[]");
  std::function<void()> aoPedir;
};

// ---- memories ----

// Four plain turns: enough to ask.
std::vector<Message> quatroTurnos() {
  return {msg("1", "user", "Moro em Recife", 1), msg("2", "assistant", "Que bom!", 2),
          msg("3", "user", "Uso Linux no trabalho", 3), msg("4", "assistant", "Anotado.", 4)};
}

TEST_F(CerebroComModelo, ExtractionStoresWhatTheAnswerListsWithinItsLimits) {
  struct Caso {
    const char* nome;
    std::vector<Message> mensagens;
    std::string resposta;
    bool pergunta;
    std::vector<std::string> guardadas;
    std::vector<std::string> jaGuardadas = {};
  };
  const std::string longa240(240, 'b');
  const std::string interno = zerezi::blocoDeContextoInterno("Rodou o teste.", "acoes_do_turno");
  std::vector<Message> tresEOutros = {msg("1", "user", "Moro em Recife", 1), msg("2", "assistant", "Ok", 2),
                                      msg("3", "summary", "Resumo anterior", 3), msg("4", "user", interno, 4),
                                      msg("5", "assistant", "  " + interno, 5), msg("6", "user", "Uso Linux", 6)};
  std::vector<std::string> sete;
  for (int i = 1; i <= 7; ++i) sete.push_back("Fato novo número " + std::to_string(i));
  const std::vector<Caso> casos = {
      {"three eligible", {msg("1", "user", "Moro em Recife", 1), msg("2", "assistant", "Ok", 2),
                          msg("3", "user", "Uso Linux", 3)}, "[\"Mora em Recife\"]", false, {}},
      {"summary and internal messages do not count", tresEOutros, "[\"Mora em Recife\"]", false, {}},
      {"a sentence then a list", quatroTurnos(), "Aqui está o que achei: [\"Mora em Recife\"] pronto.", true,
       {"Mora em Recife"}},
      {"a JSON object", quatroTurnos(), "{\"fatos\": \"Mora em Recife\"}", true, {}},
      {"bullets under a heading", quatroTurnos(),
       "Fatos novos:\n- Mora em Recife\n  * Usa Linux no trabalho\n• 12345678",
       true, {"Mora em Recife", "Usa Linux no trabalho"}},
      {"same key as a stored one", quatroTurnos(), "[\"a PESSOA mora,  em recife!\", \"Gosta de café forte\"]", true,
       {"A pessoa mora em Recife.", "Gosta de café forte"}, {"A pessoa mora em Recife."}},
      {"seven new give five", quatroTurnos(), nlohmann::json(sete).dump(), true,
       {sete[0], sete[1], sete[2], sete[3], sete[4]}},
      {"7 and 241 characters", quatroTurnos(),
       nlohmann::json({"1234567", std::string(241, 'a'), longa240, " 12345678 "}).dump(), true,
       {"12345678", longa240}},
      {"a key-looking secret", quatroTurnos(),
       "[\"Usa a chave sk-AbCdEfGhIjKlMnOpQrStUv12 no projeto\", \"Trabalha com Python\"]", true,
       {"Trabalha com Python"}},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Each case has an account of its own.
    const std::string conta = "caso" + std::to_string(++n) + "@x";
    base::rodar(store->setContaLocal(conta));
    for (std::size_t i = 0; i < caso.jaGuardadas.size(); ++i) guardarMemoria(caso.jaGuardadas[i], conta, 10);
    provedor.esquecerPedidos();
    roteiro = responde(caso.resposta);
    const std::int64_t novas = extrair(caso.mensagens);
    EXPECT_EQ(provedor.pedidos().size(), caso.pergunta ? 1u : 0u);
    std::vector<std::string> esperadas = caso.guardadas;
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(textosDe(conta), esperadas);
    EXPECT_EQ(novas, static_cast<std::int64_t>(caso.guardadas.size() - caso.jaGuardadas.size()));
  }
}

TEST_F(CerebroComModelo, ExtractionAsksOnceWithTheLastTwelveTurnsAndStoresLocalRecords) {
  std::vector<Message> mensagens;
  for (int i = 0; i < 13; ++i)
    mensagens.push_back(msg(std::to_string(i), i % 2 ? "assistant" : "user", "t" + std::to_string(i), i));
  // Neither counts toward the twelve.
  mensagens.insert(mensagens.begin() + 5, msg("s", "summary", "Resumo", 5));
  mensagens.insert(mensagens.begin() + 8,
                   msg("x", "tool", zerezi::blocoDeContextoInterno("nota", "memoria_projeto"), 7));
  roteiro = responde("[\"Mora em Recife há dez anos\"]");
  EXPECT_EQ(extrair(mensagens), 1);

  const auto p = pedidos();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].sistema, kInstrucao); // no memories yet: the instruction alone
  ASSERT_EQ(p[0].usuario.size(), 1u);
  EXPECT_EQ(p[0].usuario[0], "Assistente: t1\nUsuário: t2\nAssistente: t3\nUsuário: t4\nAssistente: t5\n"
                             "Usuário: t6\nAssistente: t7\nUsuário: t8\nAssistente: t9\nUsuário: t10\n"
                             "Assistente: t11\nUsuário: t12");
  EXPECT_DOUBLE_EQ(p[0].corpo.value("temperature", 0.0), 0.2);
  EXPECT_FALSE(p[0].corpo.contains("tools"));
  EXPECT_FALSE(p[0].corpo.contains("web_search"));

  const auto guardadas = base::rodar(db_->listMemorias("eu@exemplo.com"));
  ASSERT_EQ(guardadas.size(), 1u);
  const Memoria& m = guardadas[0];
  EXPECT_EQ(m.texto, "Mora em Recife há dez anos");
  EXPECT_EQ(m.origem, "Viagem");
  EXPECT_TRUE(m.ativa);
  EXPECT_TRUE(m.automatica);
  EXPECT_EQ(m.syncState, "local");
  EXPECT_EQ(m.remoteRevision, 0);
  EXPECT_GT(m.createdAt, 0);
  EXPECT_TRUE(g_uuid_string_is_valid(m.id().c_str()));
  EXPECT_EQ(m.id()[14], '4');
}

TEST_F(CerebroComModelo, ThePromptListsFortyFactsButEveryStoredKeyBlocksARepeat) {
  for (int i = 1; i <= 45; ++i) guardarMemoria("Fato guardado " + std::to_string(i), "eu@exemplo.com", i);
  // The oldest, left out of the prompt, still counts as known.
  roteiro = responde("[\"fato guardado 1\", \"Fato guardado 45!\", \"Fato de agora\"]");
  EXPECT_EQ(extrair(quatroTurnos()), 1);
  const auto p = pedidos();
  ASSERT_EQ(p.size(), 1u);
  std::string lista;
  for (int i = 45; i > 5; --i) lista += (i == 45 ? "- " : "\n- ") + std::string("Fato guardado ") + std::to_string(i);
  EXPECT_EQ(p[0].sistema, kInstrucao + "\n\nJá está guardado (não repita):\n" + lista);
}

TEST_F(CerebroComModelo, MemoryOffAsksNothingAndAFailedQuestionReachesTheCaller) {
  base::rodar(store->preferencias().gravar("memoria_ativa", false));
  EXPECT_EQ(extrair(quatroTurnos()), 0);
  EXPECT_TRUE(provedor.pedidos().empty());

  base::rodar(store->preferencias().gravar("memoria_ativa", true));
  roteiro = fakes::RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})");
  EXPECT_THROW(extrair(quatroTurnos()), std::exception);
  EXPECT_TRUE(textosDe("eu@exemplo.com").empty());
}

TEST(LeituraDaLista, AJsonListElseBulletLines) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> casos = {
      {"Aqui: [\"A\", 3, \" B \", \"  \"] fim", {"A", "3", " B "}},
      {"[]", {}},
      {"{\"a\": [\"x\"]}", {"x"}}, // the brackets inside are a list
      {"{\"a\": 1}", {}},
      {"Fatos:\n - Mora em Recife\n* Curto!!\n•   Usa Linux no trabalho:\nTexto solto e longo",
       {"Mora em Recife", "Texto solto e longo"}},
  };
  for (const auto& [resposta, itens] : casos) EXPECT_EQ(Cerebro::_lerLista(resposta), itens) << resposta;
}

// ---- compaction ----

TEST(PrecisaCompactar, TheProvidersChoiceTheSettingAndTheThresholds) {
  std::vector<Message> oito;
  for (int i = 0; i < 8; ++i)
    oito.push_back(msg(std::to_string(i), i % 2 ? "assistant" : "user", std::string(34, 'a'), i));
  // 8 × 10 tokens.
  std::vector<Message> seteVivas = oito;
  seteVivas[0].compacted = true;
  std::vector<Message> comResumo = seteVivas;
  comResumo.push_back(msg("r", "summary", std::string(3400, 'r'), 9));
  struct Caso {
    const char* nome;
    const std::vector<Message>* mensagens;
    std::optional<bool> forcar;
    bool autoCompact;
    std::int64_t janela, limite, usados;
    bool sim;
  };
  const std::vector<Caso> casos = {
      {"above the threshold", &oito, std::nullopt, true, 0, 79, 0, true},
      {"at the threshold", &oito, std::nullopt, true, 0, 80, 0, false},
      {"setting off", &oito, std::nullopt, false, 0, 79, 0, false},
      {"provider yes beats the setting", &oito, true, false, 0, 79, 0, true},
      {"provider no beats everything", &oito, false, true, 10000, 1, 9000, false},
      {"seven live rows", &seteVivas, true, true, 10000, 1, 9000, false},
      {"a summary is not a live row", &comResumo, true, true, 10000, 1, 9000, false},
      {"0.85 of the window", &oito, std::nullopt, true, 10000, 100000, 8500, true},
      {"just under it, the estimate decides", &oito, std::nullopt, true, 10000, 100000, 8499, false},
      {"just under it, above the threshold", &oito, std::nullopt, true, 10000, 79, 8499, true},
      {"no window known", &oito, std::nullopt, true, 0, 100000, 1000000, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Cerebro::precisaCompactar(*c.mensagens, c.janela, c.forcar, c.limite, c.usados, c.autoCompact), c.sim)
        << c.nome;
}

class Compactar : public CerebroComModelo {
protected:
  // A stored conversation of `conta` with `n` turns 10 ms apart.
  Conversation conversaCom(int n, const std::string& conta = "eu@exemplo.com") {
    Conversation c("c", conta, "p", "m", "Conversa", 1, 1);
    base::rodar(db_->upsertConversation(c));
    for (int i = 0; i < n; ++i) {
      mensagens.push_back(msg("m" + std::to_string(i), i % 2 ? "assistant" : "user", "#" + std::to_string(i) + " texto",
                              100 + i * 10));
      base::rodar(db_->upsertMessage(mensagens.back()));
    }
    return c;
  }
  std::optional<Message> compactar(const Conversation& c) {
    return base::rodar(Cerebro::compactar(*db_, *store, "k", c, mensagens, "m", perfil));
  }
  std::string resumoDoArquivo() {
    return sqlite3(caminho(), "SELECT id, compacted FROM messages WHERE role = 'summary' OR compacted = 1 ORDER BY id");
  }
  std::vector<Message> mensagens;
};

TEST_F(Compactar, EightTurnsSummariseTheFirstTwoOneMillisecondAfterTheSecond) {
  const auto c = conversaCom(8);
  roteiro = responde(listasDoResumo("Falamos de viagens."));
  const auto resumo = compactar(c);
  ASSERT_TRUE(resumo);
  const auto p = pedidos();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].sistema, zerezi::ResumoContinuidade::instrucao(zerezi::Idioma::atual()));
  EXPECT_NE(p[0].usuario[0].find("#1 texto"), std::string::npos);
  EXPECT_EQ(p[0].usuario[0].find("#2 texto"), std::string::npos);
  EXPECT_EQ(p[0].usuario[0].find("PREVIOUS SUMMARY"), std::string::npos);

  const auto rows = base::rodar(db_->listMessages("c"));
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[2].id(), resumo->id());
  EXPECT_EQ(rows[2].role, "summary");
  EXPECT_EQ(rows[2].createdAt, 111);
  EXPECT_EQ(rows[2].model, "m");
  EXPECT_EQ(rows[2].status, "completed");
  EXPECT_EQ(rows[2].text(),
            zerezi::ResumoContinuidade::formatar(listasDoResumo("Falamos de viagens."), zerezi::Idioma::atual()));
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].compacted, i < 2) << i;
  // The caller's own rows say so too, without a reload.
  for (std::size_t i = 0; i < mensagens.size(); ++i) EXPECT_EQ(mensagens[i].compacted, i < 2) << i;
}

TEST_F(Compactar, SevenTurnsOrAnotherAccountsConversationAskNothing) {
  const auto sete = conversaCom(7);
  EXPECT_FALSE(compactar(sete));
  mensagens.clear();
  base::rodar(db_->deleteConversation("c"));
  const auto alheia = conversaCom(12, "b@exemplo.com");
  EXPECT_FALSE(compactar(alheia));
  EXPECT_TRUE(provedor.pedidos().empty());
  EXPECT_EQ(resumoDoArquivo(), "");
}

TEST_F(Compactar, AnEarlierSummaryIsPassedOnAndCompactedRowsAreLeftOut) {
  auto c = conversaCom(10);
  // The first two were compacted into that summary before.
  for (int i = 0; i < 2; ++i) mensagens[static_cast<std::size_t>(i)].compacted = true;
  mensagens.push_back(msg("antes", "summary", "Resumo de antes", 111));
  roteiro = responde(listasDoResumo("Tudo junto."));
  ASSERT_TRUE(compactar(c));
  const auto p = pedidos();
  ASSERT_EQ(p.size(), 1u);
  const std::string& pedido = p[0].usuario[0];
  EXPECT_EQ(pedido.rfind("PREVIOUS SUMMARY:\nResumo de antes\nCONVERSATION:\n", 0), 0u) << pedido;
  EXPECT_EQ(pedido.find("#1 texto"), std::string::npos);
  EXPECT_NE(pedido.find("#2 texto"), std::string::npos);
  EXPECT_NE(pedido.find("#3 texto"), std::string::npos);
  EXPECT_EQ(pedido.find("#4 texto"), std::string::npos);
}

TEST_F(Compactar, AnAccountSwitchWhileTheModelAnswersWritesNothing) {
  struct Caso {
    const char* nome;
    std::function<void()> troca;
  };
  const std::vector<Caso> casos = {
      {"another account", [this] { base::disparar(store->setContaLocal("outra@exemplo.com"), "troca"); }},
      // Out and back in: the same account, a new generation.
      {"out and back", [this] {
         base::disparar(store->setContaLocal(""), "saída");
         base::disparar(store->setContaLocal("eu@exemplo.com"), "volta");
       }},
  };
  const auto c = conversaCom(8);
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    base::rodar(store->setContaLocal("eu@exemplo.com"));
    provedor.esquecerPedidos();
    aoPedir = caso.troca;
    roteiro = responde(listasDoResumo("Resumo que chegou tarde."));
    EXPECT_FALSE(compactar(c));
    EXPECT_EQ(provedor.pedidos().size(), 1u);
    EXPECT_EQ(resumoDoArquivo(), "");
    EXPECT_EQ(sqlite3(caminho(), "SELECT count(*) FROM messages WHERE conversation_id = 'c'"), "8\n");
    for (const auto& m : mensagens) EXPECT_FALSE(m.compacted) << m.id();
  }
}

TEST_F(Compactar, AnEditMeanwhileRefusesTheWholeCompaction) {
  const auto c = conversaCom(8);
  aoPedir = [this] {
    Message editada = mensagens[1];
    editada.updatedAt += 5;
    base::disparar(db_->upsertMessage(editada), "edição");
  };
  roteiro = responde(listasDoResumo("Resumo."));
  EXPECT_THROW(compactar(c), std::exception);
  EXPECT_EQ(resumoDoArquivo(), "");
  for (const auto& m : mensagens) EXPECT_FALSE(m.compacted) << m.id();
}

// ---- titles and topics ----

TEST(TituloLimpo, TheFirstLineWithoutQuotesLabelOrFinalPeriod) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"Viagem ao litoral", "Viagem ao litoral"},
      {"\n  Plano de estudos  \nSegunda linha\nTerceira", "Plano de estudos"},
      {"\"Receita de bolo.\"", "Receita de bolo"},
      {"“Aspas curvas”...", "Aspas curvas"},
      {"`*- Marcas em volta *`", "Marcas em volta"},
      {"Título: Viagem ao litoral", "Viagem ao litoral"},
      {"TITULO - Mudança de casa", "Mudança de casa"},
      {"title:Orçamento", "Orçamento"},
      {"Subtítulo: fica", "Subtítulo: fica"},
      {std::string(59, 'a') + " fim que passa", std::string(59, 'a') + "..."},
      {std::string(70, 'a'), std::string(60, 'a') + "..."},
      {std::string(60, 'a'), std::string(60, 'a')},
      {"   ", ""},
  };
  for (const auto& [bruto, titulo] : casos) EXPECT_EQ(TituloAutomatico::_limparTitulo(bruto), titulo) << bruto;
}

TEST_F(CerebroComModelo, ATitleAsksWithTheFirstExchangeAndNeverFails) {
  struct Caso {
    const char* nome;
    std::string pergunta, resposta;
    fakes::RoteiroDaResposta roteiro;
    bool pergunta_;
    std::string titulo;
  };
  const std::vector<Caso> casos = {
      {"under 12 characters", " Oi ", "Olá!", responde("Saudação"), false, ""},
      {"a question", "Como planejo uma viagem?", "Com calma.", responde("\"Planejar viagem.\"\nmais"), true,
       "Planejar viagem"},
      {"a failing model", "Como planejo uma viagem?", "Com calma.",
       fakes::RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})"), true, ""},
      {"a long exchange", std::string(1000, 'p'), std::string(1000, 'r'), responde("Longa"), true, "Longa"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    provedor.esquecerPedidos();
    roteiro = caso.roteiro;
    EXPECT_EQ(base::rodar(TituloAutomatico::titularConversa("k", "m", caso.pergunta, perfil, caso.resposta)),
              caso.titulo);
    const auto p = pedidos();
    ASSERT_EQ(p.size(), caso.pergunta_ ? 1u : 0u);
    if (p.empty()) continue;
    EXPECT_EQ(p[0].sistema, "Você nomeia conversas. Responda SOMENTE com o título, sem aspas, sem ponto final, sem "
                            "prefixo. No máximo 6 palavras, no idioma da conversa. O título diz o assunto, não é um "
                            "resumo.");
    const std::string material = caso.pergunta + "\n\n" + caso.resposta;
    EXPECT_EQ(p[0].usuario.at(0), material.substr(0, 1200));
  }
}

TEST_F(CerebroComModelo, TopicsAskWithTheRecentTranscript) {
  const std::string sistema =
      "Resuma a conversa em topicos curtos, um por linha, comecando com \"• \". No maximo 6 topicos. Diga o que foi "
      "TRATADO e o que ficou DECIDIDO, nao repita a conversa. Responda no idioma da conversa, sem titulo e sem "
      "comentario seu.";
  roteiro = responde("  • Viagem\n• Orçamento  ");
  // "Pessoa: " + 31 is 39 characters: too little.
  const std::vector<Message> curta = {msg("1", "user", std::string(31, 'a'), 1)};
  EXPECT_EQ(base::rodar(TituloAutomatico::emTopicos("k", curta, "m", perfil)), "");
  EXPECT_TRUE(provedor.pedidos().empty());

  const std::vector<Message> conversa = {msg("1", "user", std::string(2000, 'p'), 1), msg("2", "assistant", "  ", 2),
                                         msg("3", "assistant", "Resposta curta", 3)};
  EXPECT_EQ(base::rodar(TituloAutomatico::emTopicos("k", conversa, "m", perfil)), "• Viagem\n• Orçamento");
  auto p = pedidos();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].sistema, sistema);
  EXPECT_EQ(p[0].usuario.at(0), "Pessoa: " + std::string(900, 'p') + "\nIA: Resposta curta");

  // Past 9,000 characters the oldest part goes: 12 lines of 909, the first
  // 1,907 characters dropped.
  std::vector<Message> longa;
  for (int i = 0; i < 12; ++i) {
    char marca[8];
    std::snprintf(marca, sizeof marca, "M%02d", i);
    longa.push_back(msg(std::to_string(i), "user", marca + std::string(897, 'x'), i));
  }
  provedor.esquecerPedidos();
  base::rodar(TituloAutomatico::emTopicos("k", longa, "m", perfil));
  p = pedidos();
  ASSERT_EQ(p.size(), 1u);
  const std::string& enviado = p[0].usuario.at(0);
  EXPECT_EQ(enviado.size(), 9000u);
  EXPECT_EQ(enviado.find("M02"), std::string::npos);
  EXPECT_EQ(enviado.find("\nPessoa: M03"), 819u);
  EXPECT_TRUE(enviado.ends_with("\nPessoa: M11" + std::string(897, 'x')));
}

} // namespace
