#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/sqlite.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/comum/estado_teste.hpp"

using zerezi::Message;

namespace {

struct Recuperar : teste::EstadoTeste {
  Message mensagem(const std::string& id, const std::string& role, const std::string& status, std::int64_t em) {
    Message m(id, conversa, role, {}, em, em);
    m.status = status;
    return m;
  }
  std::string conversa;
};

} // namespace

TEST_F(Recuperar, MarksStreamingAnswersInterruptedAndSavesThem) {
  conversa = gravarConversa("Tarefa", 1000).id();
  auto exec = zerezi::ExecucaoDaTarefa::fromJson(
      R"({"etapa":"executando","diario":[{"id":"a","rotulo":"Editando","estado":"iniciada"}]})");
  ASSERT_TRUE(exec);
  Message viva = mensagem("m1", "assistant", "streaming", 100);
  viva.execucao = exec;
  for (Message m : {viva, mensagem("m2", "assistant", "completed", 200), mensagem("m3", "user", "queued", 300),
                    mensagem("m4", "assistant", "streaming", 400)})
    base::rodar(db->upsertMessage(m));

  const auto antes = zerezi::NucleoDoEstado::nowMs();
  base::rodar(trabalhoEmSegundoPlano(*estado).recuperarExecucoesInterrompidas());
  reabrir();

  auto lidas = base::rodar(db->listMessages(conversa));
  ASSERT_EQ(lidas.size(), 4u);
  std::map<std::string, Message> porId;
  for (auto& m : lidas) porId.emplace(m.id(), m);
  for (const char* id : {"m1", "m4"}) {
    const Message& m = porId.at(id);
    EXPECT_EQ(m.status, "blocked") << id;
    EXPECT_EQ(m.error, "execucao_interrompida: o aplicativo fechou antes da confirmação final") << id;
    EXPECT_GE(m.updatedAt, antes) << id;
  }
  ASSERT_TRUE(porId.at("m1").execucao);
  auto j = porId.at("m1").execucao->toJson();
  EXPECT_EQ(j["etapa"], "interrompida");
  EXPECT_EQ(j["diario"][0]["estado"], "incerta");
  EXPECT_EQ(j["retomada_disponivel"], true);
  EXPECT_EQ(porId.at("m2").status, "completed");
  EXPECT_EQ(porId.at("m3").status, "queued");
  EXPECT_TRUE(base::rodar(db->listMessagesEmAndamento()).empty());
}

// An answer cut off by a crash is left "streaming" in the file, out of the
// search's trigram index; the start-up settles it and the index takes it,
// so its words are found from the index, not only from the streaming rows.
TEST_F(Recuperar, AnAnswerCutOffByACrashIsIndexedAtStartUp) {
  const auto jardim = gravarConversa("Jardim", 1000);
  conversa = jardim.id();
  base::rodar(db->upsertMessage(mensagem("p", "user", "completed", 100)));
  Message cortada = mensagem("r", "assistant", "streaming", 200);
  cortada.parts = {zerezi::ContentPart::text("Plante o girassol ao sol")};
  base::rodar(db->upsertMessage(cortada));
  const std::string arquivo = db->caminhoDoArquivo();
  auto noIndice = [&] {
    zerezi::sqlite::Conexao c(arquivo, zerezi::sqlite::Modo::somenteLeitura);
    return c.primeiroInteiro("SELECT COUNT(*) FROM busca_mensagens WHERE texto LIKE '%girassol%'");
  };
  reabrir();
  EXPECT_EQ(noIndice(), 0);

  base::rodar(trabalhoEmSegundoPlano(*estado).recuperarExecucoesInterrompidas());
  EXPECT_EQ(noIndice(), 1);
  zerezi::FiltroDeConversas f;
  f.conta = jardim.conta;
  f.query = "girassol";
  auto achadas = base::rodar(db->listConversations(f));
  ASSERT_EQ(achadas.size(), 1u);
  EXPECT_EQ(achadas[0].id(), conversa);
}

TEST_F(Recuperar, NothingInProgressChangesNothing) {
  conversa = gravarConversa("Tarefa", 1000).id();
  base::rodar(db->upsertMessage(mensagem("m2", "assistant", "completed", 200)));
  base::rodar(trabalhoEmSegundoPlano(*estado).recuperarExecucoesInterrompidas());
  auto lidas = base::rodar(db->listMessages(conversa));
  ASSERT_EQ(lidas.size(), 1u);
  EXPECT_EQ(lidas[0].updatedAt, 200);
}
