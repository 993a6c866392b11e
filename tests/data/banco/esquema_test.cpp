// The file a main process creates or upgrades.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "tests/data/banco/banco_teste.hpp"

using zerezi::sqlite::Conexao;
using zerezi::sqlite::Modo;

namespace {

// The schema as written down for version 15.
constexpr const char* kDdlAtual = R"(
CREATE TABLE conversations (id TEXT PRIMARY KEY, remote_id TEXT, title TEXT NOT NULL DEFAULT '',
  provider_id TEXT NOT NULL DEFAULT '', model TEXT NOT NULL DEFAULT '', system_prompt TEXT NOT NULL DEFAULT '',
  temperature REAL, revision INTEGER NOT NULL DEFAULT 0, pinned INTEGER NOT NULL DEFAULT 0,
  sync_state TEXT NOT NULL DEFAULT 'local', thinking TEXT NOT NULL DEFAULT 'auto', web INTEGER NOT NULL DEFAULT 0,
  web_mode TEXT NOT NULL DEFAULT 'auto', vision INTEGER NOT NULL DEFAULT 1, zu INTEGER NOT NULL DEFAULT 0,
  codigo INTEGER NOT NULL DEFAULT 0, titulada_ia INTEGER NOT NULL DEFAULT 0, projeto TEXT NOT NULL DEFAULT '',
  conta TEXT NOT NULL DEFAULT '', sincroniza INTEGER NOT NULL DEFAULT 1, segundo_plano INTEGER NOT NULL DEFAULT 0,
  origem TEXT NOT NULL DEFAULT '', origem_remota TEXT NOT NULL DEFAULT '', conversa_pai_id TEXT NOT NULL DEFAULT '',
  estado_segundo_plano TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL,
  tem_mensagens INTEGER NOT NULL DEFAULT 0);
CREATE TABLE messages (id TEXT PRIMARY KEY, conversation_id TEXT NOT NULL, parent_id TEXT, role TEXT NOT NULL,
  content_json TEXT NOT NULL DEFAULT '[]', reasoning TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'completed',
  model TEXT NOT NULL DEFAULT '', error TEXT, tokens_in INTEGER, tokens_out INTEGER, sources_json TEXT,
  acoes_json TEXT, execucao_json TEXT, compacted INTEGER NOT NULL DEFAULT 0, duracao_ms INTEGER,
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, sync_state TEXT NOT NULL DEFAULT 'local',
  FOREIGN KEY (conversation_id) REFERENCES conversations(id) ON DELETE CASCADE);
CREATE INDEX idx_msg_conv ON messages(conversation_id, created_at);
CREATE UNIQUE INDEX idx_conv_remote ON conversations(remote_id) WHERE remote_id IS NOT NULL;
CREATE INDEX idx_conv_ordem ON conversations(pinned, updated_at);
CREATE INDEX idx_conv_projeto ON conversations(projeto, conta);
CREATE INDEX idx_conv_contagem ON conversations(conta, projeto, tem_mensagens, segundo_plano, conversa_pai_id, origem);
CREATE INDEX idx_msg_transmitindo ON messages(conversation_id) WHERE status = 'streaming';
CREATE TABLE IF NOT EXISTS memories (id TEXT PRIMARY KEY, texto TEXT NOT NULL, remote_id TEXT,
  origem TEXT NOT NULL DEFAULT '', ativa INTEGER NOT NULL DEFAULT 1, automatica INTEGER NOT NULL DEFAULT 1,
  remote_revision INTEGER NOT NULL DEFAULT 0, sync_state TEXT NOT NULL DEFAULT 'local', conta TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
)";

// name -> (type, notnull, default, pk)
using Colunas = std::map<std::string, std::tuple<std::string, int, std::string, int>>;

Colunas colunas(Conexao& c, const std::string& tabela) {
  Colunas r;
  auto cmd = c.preparar("PRAGMA table_info(" + tabela + ")");
  while (cmd.passo()) r[cmd.texto(1)] = {cmd.texto(2), int(cmd.inteiro(3)), cmd.texto(4), int(cmd.inteiro(5))};
  return r;
}

std::vector<std::string> ordemDasColunas(Conexao& c, const std::string& tabela) {
  std::vector<std::string> r;
  auto cmd = c.preparar("PRAGMA table_info(" + tabela + ")");
  while (cmd.passo()) r.push_back(cmd.texto(1));
  return r;
}

std::map<std::string, std::string> indices(Conexao& c) {
  std::map<std::string, std::string> r;
  auto cmd = c.preparar("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
  while (cmd.passo()) r[cmd.texto(0)] = cmd.texto(1);
  return r;
}

std::string fks(Conexao& c) {
  auto cmd = c.preparar("PRAGMA foreign_key_list(messages)");
  std::string r;
  while (cmd.passo()) r += cmd.texto(2) + "." + cmd.texto(4) + " <- " + cmd.texto(3) + " " + cmd.texto(6) + ";";
  return r;
}

Conexao referencia() {
  Conexao c(":memory:", Modo::criar);
  c.executar(kDdlAtual);
  return c;
}

// The version at which each column joined its table; a file at version v
// has the columns whose version is at most v. `origem` and `tem_mensagens`
// of conversations were never added by an upgrade, so old files lack them
// until the repair.
const std::map<std::string, int> kDesdeConversas = {
    {"thinking", 2},       {"web", 2},       {"vision", 2},         {"zu", 4},
    {"codigo", 4},         {"titulada_ia", 6}, {"projeto", 8},       {"conta", 10},
    {"sincroniza", 10},    {"segundo_plano", 13}, {"conversa_pai_id", 13}, {"estado_segundo_plano", 13},
    {"web_mode", 14},      {"origem_remota", 15}, {"origem", 99}, {"tem_mensagens", 99}};
const std::map<std::string, int> kDesdeMensagens = {
    {"sources_json", 2}, {"compacted", 3}, {"acoes_json", 7}, {"duracao_ms", 9}, {"execucao_json", 11}};
const std::map<std::string, int> kDesdeMemorias = {{"remote_id", 5}, {"remote_revision", 12}, {"sync_state", 12}};

// The CREATE TABLE of `tabela` as a file at version v had it.
std::string ddlAntiga(Conexao& ref, const std::string& tabela, const std::map<std::string, int>& desde, int v) {
  std::string corpo;
  auto cmd = ref.preparar("PRAGMA table_info(" + tabela + ")");
  while (cmd.passo()) {
    std::string nome = cmd.texto(1);
    if (auto it = desde.find(nome); it != desde.end() && it->second > v) continue;
    if (!corpo.empty()) corpo += ", ";
    corpo += nome + " " + cmd.texto(2);
    if (cmd.inteiro(5)) corpo += " PRIMARY KEY";
    if (cmd.inteiro(3)) corpo += " NOT NULL";
    if (!cmd.nulo(4)) corpo += " DEFAULT " + cmd.texto(4);
  }
  return "CREATE TABLE " + tabela + " (" + corpo + ")";
}

void criarArquivoAntigo(const std::string& caminho, int v) {
  auto ref = referencia();
  Conexao c(caminho, Modo::criar);
  c.executar(ddlAntiga(ref, "conversations", kDesdeConversas, v));
  c.executar(ddlAntiga(ref, "messages", kDesdeMensagens, v));
  if (v >= 3) c.executar(ddlAntiga(ref, "memories", kDesdeMemorias, v));
  c.executar("INSERT INTO conversations (id, created_at, updated_at) VALUES ('c1', 10, 20)");
  c.executar("INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) VALUES "
             "('m1', 'c1', 'user', '[\"oi\"]', 10, 20)");
  c.executar("PRAGMA user_version = " + std::to_string(v));
}

} // namespace

class EsquemaTest : public teste::BancoTeste {};

TEST_F(EsquemaTest, ArquivoNovoTemOEsquemaDaVersao16EmWal) {
  abrir(*db_);
  auto ref = referencia();
  Conexao c(caminho(), Modo::somenteLeitura);
  for (const char* t : {"conversations", "messages", "memories"}) {
    EXPECT_EQ(ordemDasColunas(c, t), ordemDasColunas(ref, t)) << t;
    EXPECT_EQ(colunas(c, t), colunas(ref, t)) << t;
  }
  EXPECT_EQ(indices(c), indices(ref));
  EXPECT_EQ(fks(c), fks(ref));
  EXPECT_EQ(fks(c), "conversations.id <- conversation_id CASCADE;");
  EXPECT_EQ(c.primeiroInteiro("PRAGMA user_version"), 16);
  EXPECT_EQ(c.primeiroTexto("PRAGMA journal_mode"), "wal");
  EXPECT_TRUE(std::filesystem::exists(caminho() + "-wal"));
}

TEST_F(EsquemaTest, ArquivosAntigosGanhamTodasAsColunasEGuardamAsLinhas) {
  auto ref = referencia();
  for (int v = 1; v <= 14; ++v) {
    SCOPED_TRACE("versão " + std::to_string(v));
    std::filesystem::remove(caminho());
    criarArquivoAntigo(caminho(), v);
    auto d = novoDb();
    ASSERT_EQ(erroAoAbrir(*d), "");
    base::rodar(d->fechar());

    Conexao c(caminho(), Modo::somenteLeitura);
    EXPECT_EQ(c.primeiroInteiro("PRAGMA user_version"), 16);
    for (const char* t : {"conversations", "messages"}) EXPECT_EQ(colunas(c, t), colunas(ref, t)) << t;
    EXPECT_EQ(colunas(c, "memories"), colunas(ref, "memories"));
    EXPECT_EQ(c.primeiroTexto("SELECT web_mode || vision || conta || origem FROM conversations WHERE id = 'c1'"),
              "auto1");
    EXPECT_EQ(c.primeiroInteiro("SELECT updated_at FROM messages WHERE id = 'm1'"), 20);
    EXPECT_EQ(c.primeiroInteiro("SELECT tem_mensagens FROM conversations WHERE id = 'c1'"), 1);
  }
}

TEST_F(EsquemaTest, Versao13LevaWebLigadaParaWebModeOn) {
  criarArquivoAntigo(caminho(), 13);
  {
    Conexao c(caminho(), Modo::leituraEEscrita);
    c.executar("UPDATE conversations SET web = 1 WHERE id = 'c1';"
               "INSERT INTO conversations (id, web, created_at, updated_at) VALUES ('c2', 0, 1, 1)");
  }
  abrir(*db_);
  Conexao c(caminho(), Modo::somenteLeitura);
  EXPECT_EQ(c.primeiroTexto("SELECT group_concat(id || '=' || web_mode, ',') FROM (SELECT * FROM conversations ORDER BY id)"),
            "c1=on,c2=auto");
}

TEST_F(EsquemaTest, VersaoFuturaSoRecebeAsColunasQueFaltamEVolta16) {
  {
    auto ref = referencia();
    Conexao c(caminho(), Modo::criar);
    c.executar(ddlAntiga(ref, "conversations", {{"origem", 99}}, 15));
    c.executar(ddlAntiga(ref, "messages", {}, 15));
    c.executar("CREATE TABLE futura (x INTEGER); PRAGMA user_version = 20");
  }
  abrir(*db_);
  Conexao c(caminho(), Modo::somenteLeitura);
  EXPECT_EQ(c.primeiroInteiro("PRAGMA user_version"), 16);
  EXPECT_EQ(colunas(c, "conversations").count("origem"), 1u);
  EXPECT_EQ(c.primeiroInteiro("SELECT COUNT(*) FROM sqlite_master WHERE name = 'futura'"), 1);
  // Nothing creates tables in a newer file; the repair skips what is absent.
  EXPECT_EQ(c.primeiroInteiro("SELECT COUNT(*) FROM sqlite_master WHERE name = 'memories'"), 0);
}

TEST_F(EsquemaTest, ColunaQueOUpgradeAdicionariaJaPresenteNaoEErro) {
  {
    auto ref = referencia();
    Conexao c(caminho(), Modo::criar);
    // A version-9 file that already has the columns of versions 10 and 13.
    c.executar(ddlAntiga(ref, "conversations", {{"web_mode", 14}, {"origem_remota", 15}}, 9));
    c.executar(ddlAntiga(ref, "messages", kDesdeMensagens, 9));
    c.executar("PRAGMA user_version = 9");
  }
  EXPECT_EQ(erroAoAbrir(*db_), "");
  Conexao c(caminho(), Modo::somenteLeitura);
  auto ref = referencia();
  EXPECT_EQ(colunas(c, "conversations"), colunas(ref, "conversations"));
}

TEST_F(EsquemaTest, FalhaNoUpgradeDeixaOArquivoNaVersaoAntiga) {
  {
    Conexao c(caminho(), Modo::criar);
    // `conversations` is a view here: ALTER TABLE fails inside the upgrade.
    c.executar("CREATE TABLE base (id TEXT); CREATE VIEW conversations AS SELECT id FROM base;"
               "CREATE TABLE messages (id TEXT PRIMARY KEY); PRAGMA user_version = 7");
  }
  EXPECT_NE(erroAoAbrir(*db_), "");
  EXPECT_EQ(teste::contar(caminho(), "PRAGMA user_version"), 7);
  EXPECT_EQ(teste::contar(caminho(), "SELECT COUNT(*) FROM pragma_table_info('messages')"), 1);
}
