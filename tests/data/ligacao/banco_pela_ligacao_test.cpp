// A reader Db and the main process's Db on one real file, joined by the link.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/banco/db.hpp"
#include "data/banco/sqlite.hpp"
#include "data/ligacao/endpoint_banco_ipc.hpp"
#include "data/ligacao/servidor_banco_ipc.hpp"
#include "data/log_local.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/ligacao/troca_crua.hpp"

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::Conversation;
using zerezi::Db;
using zerezi::Memoria;
using zerezi::Message;

namespace {

Conversation conversa(const std::string& id, const std::string& conta = "") {
  return Conversation(id, conta, "p", "m", "título " + id, 10, 20);
}

Message mensagem(const std::string& id, const std::string& conversa, std::int64_t quando,
                 const std::string& role = "user") {
  return Message(id, conversa, role, {zerezi::ContentPart::text("olá " + id)}, quando, quando);
}

json linhaDe(const Message& m) { return zerezi::linhaParaJson(m.toRow()); }

std::int64_t agoraMs() { return g_get_real_time() / 1000; }

std::string erroDe(base::Tarefa<void> t) {
  try {
    base::rodar(std::move(t));
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

class BancoPelaLigacaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    char* r = g_dir_make_tmp("ligacao-XXXXXX", nullptr);
    ASSERT_NE(r, nullptr);
    raiz_ = r;
    g_free(r);
    g_setenv("XDG_DATA_HOME", raiz_.c_str(), TRUE);
    principal_ = novoDb();
    base::rodar(principal_->upsertConversation(conversa("c1")));
    servidor_ = base::rodar(zerezi::ServidorBancoIpc::iniciar(
        [p = principal_.get()](std::string acao, json dados) { return p->executarIpc(std::move(acao), std::move(dados)); }));
    leitor_ = novoDb();
    leitor_->usarEscritorRemoto(servidor_->endpoint());
  }

  void TearDown() override {
    if (leitor_) base::rodar(leitor_->fechar());
    if (servidor_) base::rodar(servidor_->fechar());
    if (principal_) base::rodar(principal_->fechar());
    teste::girar(20ms);
    base::rodar(zerezi::LogLocal::instance().esvaziar());
    std::error_code ec;
    std::filesystem::remove_all(raiz_, ec);
  }

  static std::unique_ptr<Db> novoDb() {
    auto d = std::make_unique<Db>();
    d->esperasDeNovaTentativa = {0ms, 5ms, 5ms};
    return d;
  }

  // The first column of the first row, read from the file as it is now.
  std::string valor(const std::string& sql) {
    zerezi::sqlite::Conexao c(Db::caminhoDoArquivo(), zerezi::sqlite::Modo::somenteLeitura);
    auto cmd = c.preparar(sql);
    std::string r = !cmd.passo() ? "<nada>" : cmd.nulo(0) ? "<null>" : cmd.texto(0);
    return r;
  }

  std::string pedido(const std::string& acao, const json& dados) const {
    return json{{"token", servidor_->endpoint().token}, {"acao", acao}, {"dados", dados}}.dump() + "\n";
  }
  std::string trocar(const std::string& bytes) {
    return base::rodar(teste::trocaCrua(servidor_->endpoint().porta, bytes));
  }

  std::string raiz_;
  std::unique_ptr<Db> principal_;
  std::unique_ptr<zerezi::ServidorBancoIpc> servidor_;
  std::unique_ptr<Db> leitor_;
};

} // namespace

TEST_F(BancoPelaLigacaoTest, OLeitorSalvaNoBancoDoProcessoPrincipal) {
  auto c = conversa("c2", "conta-a");
  c.title = "pela ligação";
  auto m = mensagem("m1", "c2", 30, "assistant");
  m.tokensIn = 12;
  base::rodar(leitor_->upsertConversation(c));
  base::rodar(leitor_->upsertMessage(m));

  auto gravada = base::rodar(principal_->getConversation("c2"));
  ASSERT_TRUE(gravada.has_value());
  EXPECT_EQ(*gravada, c);
  EXPECT_EQ(base::rodar(principal_->listMessages("c2")), std::vector<Message>{m});
  // The reader sees the write as soon as its call returns.
  EXPECT_EQ(base::rodar(leitor_->listMessages("c2")), std::vector<Message>{m});

  base::rodar(leitor_->upsertMemoria(Memoria("mem1", "gosta de chá")));
  EXPECT_EQ(base::rodar(principal_->countMemorias("")), 1);
  base::rodar(leitor_->limparMemorias());
  EXPECT_EQ(base::rodar(principal_->countMemorias("")), 0);

  base::rodar(leitor_->deleteConversation("c2"));
  EXPECT_FALSE(base::rodar(principal_->conversationExists("c2")));
}

TEST_F(BancoPelaLigacaoTest, AsOperacoesDaLigacao) {
  base::rodar(principal_->upsertConversation(conversa("c2")));
  base::rodar(principal_->upsertConversation(conversa("c3", "outra")));
  // One owner-less conversation besides c1 and c2; the count is of conversations.
  base::rodar(principal_->upsertMemoria(Memoria("mem1", "x")));
  EXPECT_EQ(base::rodar(leitor_->adotarSemDono("eu")), 2);
  EXPECT_EQ(valor("SELECT group_concat(conta) FROM conversations ORDER BY id"), "eu,eu,outra");

  base::rodar(leitor_->touchConversation("c1", 1234));
  EXPECT_EQ(valor("SELECT updated_at FROM conversations WHERE id = 'c1'"), "1234");
  const auto antes = agoraMs();
  base::rodar(leitor_->touchConversation("c1"));
  const auto depois = agoraMs();
  const auto tocada = std::stoll(valor("SELECT updated_at FROM conversations WHERE id = 'c1'"));
  EXPECT_GE(tocada, antes);
  EXPECT_LE(tocada, depois);

  // The title changes only while it is still the expected one; nothing else is written.
  const std::string tocadaEm = valor("SELECT updated_at FROM conversations WHERE id = 'c1'");
  const std::string tituloAntes = valor("SELECT title FROM conversations WHERE id = 'c1'");
  base::rodar(leitor_->trocarTituloSeAinda("c1", "outro " + tituloAntes, "Nunca"));
  EXPECT_EQ(valor("SELECT title FROM conversations WHERE id = 'c1'"), tituloAntes);
  base::rodar(leitor_->trocarTituloSeAinda("c1", tituloAntes, "Provisorio"));
  EXPECT_EQ(valor("SELECT title || '|' || updated_at FROM conversations WHERE id = 'c1'"), "Provisorio|" + tocadaEm);

  for (const auto& m : {mensagem("a", "c1", 10), mensagem("s", "c1", 15, "summary"), mensagem("b", "c1", 20, "assistant"),
                        mensagem("c", "c1", 30), mensagem("x", "c2", 10)})
    base::rodar(principal_->upsertMessage(m));
  base::rodar(leitor_->marcarCompactadas("c1", 20));
  EXPECT_EQ(valor("SELECT group_concat(id || '=' || compacted) FROM (SELECT * FROM messages ORDER BY id)"),
            "a=1,b=1,c=0,s=0,x=0");
}

TEST_F(BancoPelaLigacaoTest, RespostasExatasEOQueFicaNoBanco) {
  auto semColuna = linhaDe(mensagem("m9", "c1", 5));
  semColuna["apagar"] = 1;
  auto foraDeOrdem = linhaDe(mensagem("m9", "c1", 5));
  foraDeOrdem["id) VALUES ('z'); DROP TABLE messages; --"] = "x";
  auto conversaRuim = zerezi::linhaParaJson(conversa("c9").toRow());
  conversaRuim["senha"] = "x";
  auto c1 = zerezi::linhaParaJson(conversa("c1").toRow());
  struct Caso {
    std::string acao;
    json dados;
    std::string resposta;
  };
  const std::vector<Caso> casos = {
      {"nao_existe", json::object(), R"({"ok":false,"erro":"Operacao SQLite IPC desconhecida: nao_existe"})"},
      {"upsert_message", {{"row", semColuna}}, R"({"ok":false,"erro":"Coluna desconhecida em messages: apagar"})"},
      {"upsert_message",
       {{"row", foraDeOrdem}},
       R"({"ok":false,"erro":"Coluna desconhecida em messages: id) VALUES ('z'); DROP TABLE messages; --"})"},
      {"replace_messages",
       {{"conversation_id", "c1"}, {"messages", {semColuna}}},
       R"({"ok":false,"erro":"Coluna desconhecida em messages: apagar"})"},
      {"upsert_conversation", {{"row", conversaRuim}}, R"({"ok":false,"erro":"Coluna desconhecida em conversations: senha"})"},
      {"upsert_memoria",
       {{"row", {{"id", "k"}, {"texto", "t"}, {"role", "x"}}}},
       R"({"ok":false,"erro":"Coluna desconhecida em memories: role"})"},
      {"upsert_message", json::object(), R"({"ok":false,"erro":"Campo row ausente."})"},
      {"upsert_message", {{"row", 5}}, R"({"ok":false,"erro":"Campo row precisa ser um objeto."})"},
      {"delete_conversation", {{"id", {1}}}, R"({"ok":false,"erro":"Campo id precisa ser texto."})"},
      {"delete_from", {{"conversation_id", "c1"}, {"created_at", "0"}},
       R"({"ok":false,"erro":"Campo created_at precisa ser um número."})"},
      {"juntar_conversas", {{"row", c1}, {"sai", "c1"}}, R"({"ok":false,"erro":"Uma conversa não se junta com ela mesma"})"},
      {"adotar_sem_dono", {{"conta", "eu"}}, R"({"ok":true,"resultado":1})"},
  };
  base::rodar(principal_->upsertMessage(mensagem("m1", "c1", 1)));
  for (const auto& c : casos) EXPECT_EQ(trocar(pedido(c.acao, c.dados)), c.resposta + "\n") << c.acao << " " << c.dados;
  // Only the last request changed anything.
  EXPECT_EQ(valor("SELECT group_concat(id) FROM messages"), "m1");
  EXPECT_EQ(valor("SELECT group_concat(id || ':' || conta) FROM conversations"), "c1:eu");

  // No `dados` at all: the action takes none.
  const std::string semDados =
      "{\"token\":\"" + servidor_->endpoint().token + "\",\"acao\":\"delete_all_conversations\"}\n";
  EXPECT_EQ(trocar(semDados), "{\"ok\":true,\"resultado\":null}\n");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM conversations"), "0");
}

TEST_F(BancoPelaLigacaoTest, UmTokenErradoNaoMudaNada) {
  std::string token = servidor_->endpoint().token;
  token[40] = token[40] == 'a' ? 'b' : 'a';
  EXPECT_EQ(trocar(json{{"token", token}, {"acao", "delete_all_conversations"}}.dump() + "\n"),
            "{\"ok\":false,\"erro\":\"nao autorizado\"}\n");

  auto intruso = novoDb();
  intruso->usarEscritorRemoto(zerezi::EndpointBancoIpc{servidor_->endpoint().porta, token});
  EXPECT_EQ(erroDe(intruso->upsertConversation(conversa("c2"))),
            "Escritor principal recusou upsert_conversation: nao autorizado");
  base::rodar(intruso->fechar());

  EXPECT_EQ(valor("SELECT group_concat(id) FROM conversations"), "c1");
}

TEST_F(BancoPelaLigacaoTest, NumerosETextosDosCamposSaoConvertidos) {
  // A real where the column is an integer is truncated before the row is
  // decoded; the message reader would refuse it otherwise.
  auto comReais = linhaDe(mensagem("m1", "c1", 0));
  comReais["tokens_in"] = 12.9;
  comReais["tokens_out"] = -3.7;
  comReais["created_at"] = 1500.99;
  comReais["compacted"] = 1.0;
  EXPECT_EQ(trocar(pedido("upsert_message", {{"row", comReais}})), "{\"ok\":true,\"resultado\":null}\n");
  EXPECT_EQ(valor("SELECT tokens_in || ',' || tokens_out || ',' || created_at || ',' || compacted || ',' || "
                  "typeof(tokens_in) FROM messages WHERE id = 'm1'"),
            "12,-3,1500,1,integer");

  // A real column keeps its fraction.
  auto temperada = zerezi::linhaParaJson(conversa("c2").toRow());
  temperada["temperature"] = 0.7;
  temperada["updated_at"] = 99.5;
  EXPECT_EQ(trocar(pedido("upsert_conversation", {{"row", temperada}})), "{\"ok\":true,\"resultado\":null}\n");
  EXPECT_EQ(valor("SELECT temperature || ',' || updated_at FROM conversations WHERE id = 'c2'"), "0.7,99");

  // Numbers in the fields of `dados`: integers truncated, texts in decimal form.
  base::rodar(principal_->upsertMessage(mensagem("42", "c1", 1400)));
  base::rodar(principal_->upsertMessage(mensagem("m3", "c1", 1499)));
  EXPECT_EQ(trocar(pedido("delete_message", {{"id", 42}})), "{\"ok\":true,\"resultado\":null}\n");
  EXPECT_EQ(trocar(pedido("delete_from", {{"conversation_id", "c1"}, {"created_at", 1499.8}})),
            "{\"ok\":true,\"resultado\":null}\n");
  EXPECT_EQ(valor("SELECT group_concat(id) FROM messages"), "<null>");
}

TEST_F(BancoPelaLigacaoTest, ListasDeMensagensPulamOQueNaoEObjeto) {
  base::rodar(principal_->upsertMessage(mensagem("velha", "c1", 1)));
  const json lista = {3, linhaDe(mensagem("n1", "c1", 10)), "x", linhaDe(mensagem("n2", "c1", 20)), nullptr};
  base::rodar(leitor_->replaceMessages("c1", {}));
  EXPECT_EQ(valor("SELECT COUNT(*) FROM messages"), "0");
  EXPECT_EQ(trocar(pedido("replace_messages", {{"conversation_id", "c1"}, {"messages", lista}})),
            "{\"ok\":true,\"resultado\":null}\n");
  EXPECT_EQ(valor("SELECT group_concat(id) FROM (SELECT id FROM messages ORDER BY created_at)"), "n1,n2");
}

TEST_F(BancoPelaLigacaoTest, PapeisDeLeitorEEscritorNaoSeTrocam) {
  try {
    base::rodar(leitor_->executarIpc("delete_all_conversations", json::object()));
    ADD_FAILURE() << "um leitor serviu a ligação";
  } catch (const zerezi::ErroDoBanco& e) {
    EXPECT_STREQ(e.what(), "Uma janela leitora nao pode virar escritora IPC.");
  }
  // The main process's database is already open.
  try {
    principal_->usarEscritorRemoto(servidor_->endpoint());
    ADD_FAILURE() << "o escritor virou leitor depois de aberto";
  } catch (const zerezi::ErroDoBanco& e) {
    EXPECT_STREQ(e.what(), "O escritor IPC precisa ser definido antes do banco.");
  }
  EXPECT_FALSE(principal_->leitor());
  EXPECT_EQ(valor("SELECT group_concat(id) FROM conversations"), "c1");
}

TEST_F(BancoPelaLigacaoTest, CompactacaoEMemoriasPeloLeitor) {
  base::rodar(principal_->upsertMessage(mensagem("a", "c1", 10)));
  auto b = mensagem("b", "c1", 20, "assistant");
  base::rodar(principal_->upsertMessage(b));
  auto resumo = mensagem("r", "c1", 25, "summary");
  // The revision of b is its updated_at; a stale one would refuse the whole compaction.
  EXPECT_NE(erroDe(leitor_->salvarCompactacao("", {"a", "b"}, resumo, {{"b", 19}})).find("O histórico mudou"),
            std::string::npos);
  EXPECT_EQ(valor("SELECT group_concat(id || '=' || compacted) FROM (SELECT * FROM messages ORDER BY id)"), "a=0,b=0");
  base::rodar(leitor_->salvarCompactacao("", {"a", "b"}, resumo, {{"b", 20}}));
  EXPECT_EQ(valor("SELECT group_concat(id || '=' || compacted) FROM (SELECT * FROM messages ORDER BY id)"),
            "a=1,b=1,r=0");

  for (const char* id : {"k1", "k2"}) {
    Memoria m(id, std::string("texto ") + id);
    m.conta = "velha";
    base::rodar(principal_->upsertMemoria(m));
  }
  EXPECT_EQ(base::rodar(leitor_->transferirMemorias("velha", "nova")), 2);
  EXPECT_EQ(base::rodar(principal_->countMemorias("nova")), 2);
  base::rodar(leitor_->deleteMemoria("k1"));
  EXPECT_EQ(base::rodar(principal_->countMemorias("nova")), 1);
}

TEST_F(BancoPelaLigacaoTest, RetratoEJuncaoPeloLeitor) {
  base::rodar(principal_->upsertMessage(mensagem("velha", "c1", 1)));
  auto c1 = conversa("c1");
  c1.title = "retrato";
  base::rodar(leitor_->replaceConversationSnapshot(c1, {mensagem("n1", "c1", 5), mensagem("n2", "c1", 6)}));
  EXPECT_EQ(valor("SELECT title FROM conversations WHERE id = 'c1'"), "retrato");
  EXPECT_EQ(valor("SELECT group_concat(id) FROM (SELECT id FROM messages ORDER BY created_at)"), "n1,n2");

  base::rodar(principal_->upsertConversation(conversa("c2")));
  base::rodar(principal_->upsertMessage(mensagem("d1", "c2", 3)));
  base::rodar(leitor_->juntarConversas(c1, "c2", {mensagem("n1", "c1", 5), mensagem("d1", "c1", 3)}));
  EXPECT_EQ(valor("SELECT group_concat(id) FROM conversations"), "c1");
  EXPECT_EQ(valor("SELECT group_concat(id || '@' || conversation_id) FROM (SELECT * FROM messages ORDER BY created_at)"),
            "d1@c1,n1@c1");

  base::rodar(leitor_->deleteFrom("c1", 5));
  EXPECT_EQ(valor("SELECT group_concat(id) FROM messages"), "d1");
}

TEST_F(BancoPelaLigacaoTest, DoisLeitoresEscrevendoAoMesmoTempo) {
  auto outro = novoDb();
  outro->usarEscritorRemoto(servidor_->endpoint());
  int prontas = 0;
  std::vector<std::string> falhas;
  auto escrever = [](Db* d, Message m, int* ok, std::vector<std::string>* erros) -> base::Tarefa<void> {
    try {
      auto t = d->upsertMessage(std::move(m));
      co_await std::move(t);
      ++*ok;
    } catch (const std::exception& e) {
      erros->push_back(e.what());
    }
  };
  for (int i = 0; i < 5; ++i) {
    base::disparar(escrever(leitor_.get(), mensagem("l" + std::to_string(i), "c1", i), &prontas, &falhas), "leitor 1");
    base::disparar(escrever(outro.get(), mensagem("o" + std::to_string(i), "c1", i), &prontas, &falhas), "leitor 2");
  }
  ASSERT_TRUE(teste::esperarAte([&] { return prontas + int(falhas.size()) == 10; }, 10000ms));
  EXPECT_TRUE(falhas.empty()) << falhas.front();
  EXPECT_EQ(valor("SELECT COUNT(*) FROM messages"), "10");
  base::rodar(outro->fechar());
}
