// Messages read by position from the statement come out as the row map's
// reader makes them, for rows of every shape the file can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/data/banco/banco_teste.hpp"

using zerezi::Conversation;
using zerezi::Linha;
using zerezi::Message;

namespace {

// Columns after the identity, one row each; created_at orders them.
const std::vector<std::pair<std::string, std::string>> kLinhasVariadas = {
    {"", ""},
    {"content_json", "'texto solto, sem JSON'"},
    {"content_json", "'{\"type\":\"text\",\"text\":\"objeto, não lista\"}'"},
    {"content_json", "'[1, {\"type\":\"text\",\"text\":\"x\"}]'"},
    {"content_json", "'[]'"},
    {"content_json",
     "'[{\"type\":\"text\",\"text\":\"linha\\nquebrada \\u00e9 \\\"aspas\\\"\"},"
     "{\"type\":\"image\",\"mime\":\"image/png\",\"path\":\"/a.png\",\"sensitive\":true},"
     "{\"type\":\"doc\",\"nome\":\"r.pdf\",\"tamanho\":12.9,\"lido\":true},"
     "{\"type\":\"uso_contexto\",\"tamanho\":300},"
     "{\"type\":\"de_uma_versao_nova\",\"campo\":{\"a\":[1,2]}},"
     "{\"type\":\"response_feedback\",\"text\":\"{\\\"rating\\\":\\\"up\\\"}\"}]'"},
    {"role, status, sync_state, model, reasoning", "'summary', 'streaming', 'synced', 'modelo', 'pensei'"},
    {"parent_id, error, tokens_in, tokens_out", "'m0', 'falhou', 10, 20"},
    {"duracao_ms, compacted", "1500.7, 1"},
    {"duracao_ms, compacted", "-3, 2"},
    {"sources_json, acoes_json, execucao_json", "'não é JSON', '{}', '[1'"},
    {"sources_json, acoes_json, execucao_json",
     "'[{\"title\":\"t\",\"url\":\"https://l\",\"snippet\":\"s\",\"site\":\"site\"}]', "
     "'[{\"ferramenta\":\"rodar_comando\",\"rotulo\":\"Rodei\"}]', "
     "'{\"etapa\":\"concluida\",\"trocas_de_motor\":[]}'"},
    {"sources_json, acoes_json", "'[1]', '[{\"ferramenta\":\"x\"}, 2]'"},
};

} // namespace

class LeituraPorPosicaoTest : public teste::BancoTeste {};

TEST_F(LeituraPorPosicaoTest, MesmaMensagemQueALeituraPeloMapa) {
  base::rodar(db_->upsertConversation(Conversation("c", "", "p", "m", "t", 1, 1)));
  // One more written by the application itself, every field set.
  Message completa("completa", "c", "assistant",
                   {zerezi::ContentPart::text("olá"), zerezi::ContentPart::image("image/png", "/b.png")}, 1000, 1001);
  completa.parentId = "m0";
  completa.error = "e";
  completa.tokensIn = 1;
  completa.duracaoMs = 7;
  completa.compacted = true;
  base::rodar(db_->upsertMessage(completa));

  auto c = abrir(*db_);
  auto peloMapa = base::rodar(c->executar([](zerezi::sqlite::Conexao& k) {
    for (std::size_t i = 0; i < kLinhasVariadas.size(); ++i) {
      const auto& [colunas, valores] = kLinhasVariadas[i];
      const std::string n = std::to_string(i);
      k.executar("INSERT INTO messages (id, conversation_id, role, created_at, updated_at" +
                 (colunas.empty() ? "" : ", " + colunas) + ") VALUES ('v" + n + "', 'c', 'user', " + n + ", " + n +
                 (valores.empty() ? "" : ", " + valores) + ")");
    }
    std::vector<Message> r;
    auto cmd = k.preparar("SELECT * FROM messages WHERE conversation_id = 'c' ORDER BY created_at ASC");
    while (cmd.passo()) {
      Linha l;
      for (int i = 0; i < cmd.colunas(); ++i) l[cmd.nomeDaColuna(i)] = cmd.valor(i);
      r.push_back(Message::fromRow(l));
    }
    return r;
  }));
  ASSERT_EQ(peloMapa.size(), kLinhasVariadas.size() + 1);

  auto porPosicao = base::rodar(db_->listMessages("c"));
  ASSERT_EQ(porPosicao.size(), peloMapa.size());
  for (std::size_t i = 0; i < peloMapa.size(); ++i) {
    EXPECT_EQ(porPosicao[i], peloMapa[i]) << peloMapa[i].id();
    EXPECT_EQ(porPosicao[i].toRow(), peloMapa[i].toRow()) << peloMapa[i].id();
  }
  EXPECT_EQ(porPosicao.back(), completa);
}

namespace {

// A record as the row the application writes back for it, its JSON columns
// decoded: every field of the record and of each part, in a readable form.
nlohmann::ordered_json descrever(const Message& m) {
  nlohmann::ordered_json d = zerezi::linhaParaJson(m.toRow());
  for (const char* k : {"content_json", "sources_json", "acoes_json", "execucao_json"})
    if (d[k].is_string()) d[k] = nlohmann::ordered_json::parse(d[k].get<std::string>());
  for (const char* k : {"id", "conversation_id", "created_at", "updated_at"}) d.erase(k);
  return d;
}

// A row of every shape the file can hold and the record the reader made of
// it before the reading was made cheaper: the first in full, the others by
// the fields where they differ from it.
struct Gravada {
  const char* colunas;
  const char* valores;
  const char* registro;
};

const Gravada kGravadas[] = {
    {"", "", R"({"acoes_json":null,"compacted":0,"content_json":[],"duracao_ms":null,"error":null,"execucao_json":null,"model":"","parent_id":null,"reasoning":"","role":"user","sources_json":null,"status":"completed","sync_state":"local","tokens_in":null,"tokens_out":null})"},
    {"content_json", "''", R"({"content_json":[{"type":"text","text":"","storage":"local"}]})"},
    {"content_json", "'[]'", R"({})"},
    {"content_json", "'texto solto'", R"({"content_json":[{"type":"text","text":"texto solto","storage":"local"}]})"},
    {"content_json", "'{\"type\":\"text\",\"text\":\"objeto\"}'", R"({"content_json":[{"type":"text","text":"{\"type\":\"text\",\"text\":\"objeto\"}","storage":"local"}]})"},
    {"content_json", "'[{\"type\":\"text\",\"text\":\"x\"}, 3]'", R"({"content_json":[{"type":"text","text":"[{\"type\":\"text\",\"text\":\"x\"}, 3]","storage":"local"}]})"},
    {"content_json",
     "'[{\"type\":\"text\",\"text\":\"esc \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\u20ac fim\"}]'", R"({"content_json":[{"type":"text","text":"esc \" \\ / \b \f \n \r \t é € fim","storage":"local"}]})"},
    {"content_json", "'[{\"type\":\"text\",\"text\":\"par \\ud83d\\ude00 e ação crua\"}]'", R"({"content_json":[{"type":"text","text":"par 😀 e ação crua","storage":"local"}]})"},
    {"content_json", "'[{\"text\":\"b\",\"storage\":\"cloud\",\"type\":\"text\",\"x\":\"y\"}]'", R"({"content_json":[{"type":"text","text":"b","storage":"local"}]})"},
    {"content_json",
     "'[{\"type\":\"text\",\"text\":\"nove\",\"a\":\"1\",\"b\":\"2\",\"c\":\"3\",\"d\":\"4\",\"e\":\"5\",\"f\":\"6\","
     "\"g\":\"7\"}]'",
     R"({"content_json":[{"type":"text","text":"nove","storage":"local"}]})"},
    {"content_json", "'[{\"type\":\"text\",\"text\":\"a\",\"text\":\"b\"}]'", R"({"content_json":[{"type":"text","text":"b","storage":"local"}]})"},
    {"content_json", "'[{\"type\":\"text\"},{\"text\":\"sem tipo\"},{}]'", R"({"content_json":[{"type":"text","text":"","storage":"local"},{"type":"text","text":"sem tipo","storage":"local"},{"type":"text","text":"","storage":"local"}]})"},
    {"content_json", "'[{\"type\":\"text\",\"text\":\"\"},{\"type\":\"text\",\"text\":\"\\u0000\"}]'", R"({"content_json":[{"type":"text","text":"","storage":"local"},{"type":"text","text":"\u0000","storage":"local"}]})"},
    {"content_json", "CAST(X'5B7B2274797065223A2274657874222C2274657874223A22FF227D5D' AS TEXT)", R"({"content_json":[{"type":"text","text":"[{\"type\":\"text\",\"text\":\"\ufffd\"}]","storage":"local"}]})"},
    {"content_json",
     "'[{\"type\":\"image\",\"mime\":\"image/png\",\"path\":\"/a.png\",\"remote_index\":2,\"cloud_id\":\"n1\","
     "\"sensitive\":true,\"fonte\":\"web\",\"nome\":\"a.png\"},{\"type\":\"image\",\"path\":\"/b\",\"cloud_id\":\"n2\"}]'",
     R"({"content_json":[{"type":"image","path":"/a.png","mime":"image/png","remote_index":2,"cloud_id":"n1","sensitive":true,"storage":"cloud","fonte":"web","nome":"a.png"},{"type":"image","path":"/b","mime":"image/jpeg","cloud_id":"n2","storage":"cloud"}]})"},
    {"content_json",
     "'[{\"type\":\"doc\",\"nome\":\"r.pdf\",\"tamanho\":12.9,\"lido\":true,\"motivo\":\"grande\",\"storage\":\"cloud\","
     "\"cloud_id\":\"d\",\"path\":\"/r.pdf\",\"mime\":\"application/pdf\"},{\"type\":\"doc\"}]'",
     R"({"content_json":[{"type":"doc","path":"/r.pdf","mime":"application/pdf","cloud_id":"d","storage":"cloud","nome":"r.pdf","tamanho":12,"lido":true,"motivo":"grande"},{"type":"doc","mime":"application/octet-stream","storage":"local","nome":"documento","tamanho":0,"lido":false}]})"},
    {"content_json",
     "'[{\"type\":\"video_gerado\",\"text\":\"v1\",\"motivo\":\"{\\\"prompt\\\":\\\"mar\\\"}\",\"path\":\"/v.mp4\","
     "\"sensitive\":true},{\"type\":\"video_gerado\",\"motivo\":\"não\"}]'",
     R"({"content_json":[{"type":"video_gerado","text":"v1","path":"/v.mp4","mime":"video/mp4","sensitive":true,"storage":"local","motivo":"{\"prompt\":\"mar\",\"id\":\"v1\"}"},{"type":"video_gerado","text":"","mime":"video/mp4","storage":"local","motivo":"{\"id\":\"\"}"}]})"},
    {"content_json",
     "'[{\"type\":\"media_deleted\",\"remote_index\":4},{\"type\":\"arquivo_remoto\",\"text\":\"t\",\"nome\":\"n\","
     "\"motivo\":\"m\"},{\"type\":\"arquivo_remoto\"}]'",
     R"({"content_json":[{"type":"media_deleted","remote_index":4,"storage":"local"},{"type":"arquivo_remoto","text":"t","storage":"remoto","nome":"n","motivo":"m"},{"type":"arquivo_remoto","text":"","storage":"remoto","nome":"arquivo","motivo":""}]})"},
    {"content_json",
     "'[{\"type\":\"plano\",\"text\":\"p\"},{\"type\":\"mencao\",\"text\":\"m\"},{\"type\":\"plano_aprovado\"},"
     "{\"type\":\"plano_fila\",\"text\":\"f\"},{\"type\":\"resposta_incompleta\",\"text\":\"r\"},"
     "{\"type\":\"recado\",\"text\":\"c\",\"path\":\"/ignorado\"}]'",
     R"({"content_json":[{"type":"plano","text":"p","storage":"local"},{"type":"mencao","text":"m","storage":"local"},{"type":"plano_aprovado","text":"","storage":"local"},{"type":"plano_fila","text":"f","storage":"local"},{"type":"resposta_incompleta","text":"r","storage":"local"},{"type":"recado","text":"c","storage":"local"}]})"},
    {"content_json",
     "'[{\"type\":\"uso_contexto\",\"tamanho\":300},{\"type\":\"response_feedback\",\"text\":"
     "\"{\\\"rating\\\":\\\"down\\\",\\\"reason\\\":\\\" lento \\\"}\"},{\"type\":\"response_feedback\",\"text\":\"up\"},"
     "{\"type\":\"response_feedback\",\"text\":\"{quebrado\"}]'",
     R"({"content_json":[{"type":"uso_contexto","text":"","storage":"local","tamanho":300},{"type":"response_feedback","text":"{\"rating\":\"down\",\"reason\":\"lento\"}","storage":"local"},{"type":"response_feedback","text":"{\"rating\":\"up\"}","storage":"local"},{"type":"response_feedback","text":"{\"rating\":\"up\"}","storage":"local"}]})"},
    {"content_json",
     "'[{\"type\":\"autor\",\"text\":\"{\\\"id\\\":\\\"u\\\",\\\"nome\\\":\\\"Ana\\\"}\"},{\"type\":\"autor\",\"text\":\"x\"},"
     "{\"type\":\"de_uma_versao_nova\",\"campo\":{\"a\":[1,2.5,null]},\"text\":\"t\"}]'",
     R"({"content_json":[{"type":"autor","text":"{\"id\":\"u\",\"nome\":\"Ana\"}","storage":"local"},{"type":"autor","text":"{}","storage":"local"},{"type":"de_uma_versao_nova","campo":{"a":[1,2.5,null]},"text":"t"}]})"},
    {"role, status, sync_state, model, reasoning, parent_id, error, tokens_in, tokens_out, duracao_ms, compacted",
     "'assistant', 'streaming', 'synced', 'modelo', 'pensei', 'm0', 'falhou', 10, 20, 1500.7, 1", R"({"compacted":1,"duracao_ms":1500,"error":"falhou","model":"modelo","parent_id":"m0","reasoning":"pensei","role":"assistant","status":"streaming","sync_state":"synced","tokens_in":10,"tokens_out":20})"},
    {"sources_json, acoes_json, execucao_json",
     "'[{\"title\":\"t\",\"url\":\"https://l\",\"snippet\":\"s\",\"site\":\"site\"}]', "
     "'[{\"ferramenta\":\"rodar_comando\",\"rotulo\":\"Rodei\"}]', "
     "'{\"etapa\":\"concluida\",\"pedido\":\"p\",\"trocas_de_motor\":[]}'",
     R"({"acoes_json":[{"ferramenta":"rodar_comando","rotulo":"Rodei","ok":true}],"execucao_json":{"etapa":"concluida","pedido":"p","criterios":[],"evidencias":[],"pendencias":[],"exige_acao":true,"exige_alteracao":false,"exige_verificacao":false,"atualizada_em":0},"sources_json":[{"title":"t","link":"https://l","snippet":"s"}]})"},
    {"sources_json, acoes_json, execucao_json, duracao_ms, compacted", "'não é JSON', '{}', '[1', -3, 2", R"({"duracao_ms":-3})"},
};

// Text of every kind of character, long enough to cross buffer sizes.
std::string textoLongo() {
  std::string t;
  for (int i = 0; t.size() < 100000; ++i)
    t += "linha " + std::to_string(i) + " com \"aspas\", barra \\ e ação\t€\n";
  return t;
}

} // namespace

TEST_F(LeituraPorPosicaoTest, RegistroLidoIgualAoDeAntesEmCadaFormaDeLinha) {
  base::rodar(db_->upsertConversation(Conversation("c", "", "p", "m", "t", 1, 1)));
  const std::string longo = textoLongo();
  const std::string conteudoLongo = nlohmann::json::array({{{"type", "text"}, {"text", longo}}}).dump();
  const std::string conteudoLongoMisto =
      nlohmann::json::array({{{"type", "text"}, {"text", longo}}, {{"type", "image"}, {"path", "/l.png"}}}).dump();
  auto c = abrir(*db_);
  base::rodar(c->executar([&](zerezi::sqlite::Conexao& k) {
    for (std::size_t i = 0; i < std::size(kGravadas); ++i) {
      const auto& g = kGravadas[i];
      const std::string n = std::to_string(i);
      const bool comPapel = std::string_view(g.colunas).starts_with("role");
      const std::string colunas = (comPapel ? "" : ", role") + std::string(*g.colunas ? ", " : "") + g.colunas;
      const std::string valores = (comPapel ? "" : ", 'user'") + std::string(*g.valores ? ", " : "") + g.valores;
      k.executar("INSERT INTO messages (id, conversation_id, created_at, updated_at" + colunas + ") VALUES ('g" + n +
                 "', 'c', " + n + ", " + n + valores + ")");
    }
    auto longa = k.preparar("INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) "
                            "VALUES (?, 'c', 'user', ?, ?, 0)");
    longa.ligar(1, "longa").ligar(2, conteudoLongo).ligar(3, std::int64_t(1000)).executar();
    longa.reiniciar();
    longa.ligar(1, "longa_mista").ligar(2, conteudoLongoMisto).ligar(3, std::int64_t(1001)).executar();
  }));

  // Twice: the second read runs the statement kept from the first.
  for (int vez = 0; vez < 2; ++vez) {
    auto lidas = base::rodar(db_->listMessages("c"));
    ASSERT_EQ(lidas.size(), std::size(kGravadas) + 2);
    const nlohmann::ordered_json primeira = descrever(lidas[0]);
    for (std::size_t i = 0; i < std::size(kGravadas); ++i) {
      nlohmann::ordered_json esperado = i == 0 ? nlohmann::ordered_json::object() : primeira;
      esperado.update(nlohmann::ordered_json::parse(kGravadas[i].registro));
      EXPECT_EQ(descrever(lidas[i]), esperado) << kGravadas[i].valores;
    }
    const auto& l = lidas[std::size(kGravadas)];
    ASSERT_EQ(l.parts.size(), 1u);
    EXPECT_EQ(l.parts[0], zerezi::ContentPart::text(longo));
    EXPECT_EQ(l.text(), longo.substr(0, longo.size() - 1));
    const auto& m = lidas.back();
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[0].text(), longo);
    EXPECT_EQ(m.parts[1].path(), "/l.png");
  }
}
