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
