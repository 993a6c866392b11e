// The local snapshot a server conversation becomes.
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "app/chat/midias/gravacao_na_biblioteca.hpp"
#include "app/estado/familias/aplicacao_remota.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "tests/app/retrato_remoto/apoio.hpp"
#include "tests/comum/arquivos.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Message;

namespace {

class RetratoRemotoTest : public teste::RetratoTeste {
protected:
  // A local conversation linked to `remoto` at `revisao`, with the given messages.
  Conversation ligada(const std::string& remoto, std::int64_t revisao, std::vector<Message> mensagens = {}) {
    Conversation c(zerezi::NucleoDoEstado::newId(), "ana@x.com", "conta", "modelo-local", "Local", 500, 600);
    c.remoteId = remoto;
    c.revision = revisao;
    c.syncState = "synced";
    for (auto& m : mensagens) m.conversationId = c.id();
    base::rodar(db->replaceConversationSnapshot(c, std::move(mensagens)));
    return c;
  }
  std::string arquivo(const std::string& nome, const std::string& conteudo) {
    const std::string p = raiz_ + "/" + nome;
    std::ofstream(p, std::ios::binary) << conteudo;
    return p;
  }
  static std::vector<std::string> tipos(const Message& m) {
    std::vector<std::string> r;
    for (const auto& p : m.parts) r.push_back(p.type());
    return r;
  }
};

TEST_F(RetratoRemotoTest, NewConversationGetsAFreshIdAndEveryMessageInServerOrder) {
  json lista = json::array({teste::falaDoServidor("m1", "system", "regras", 50),
                            teste::falaDoServidor("m2", "user", "   "),  // carries nothing
                            teste::falaDoServidor("m3", "assistant", "oi", 50),
                            teste::falaDoServidor("m4", "user", "sem hora")});
  lista[2]["parent_id"] = "m1";
  aplicar(teste::conversaDoServidor("srv1", 4, lista, "id-que-nao-existe"));

  auto c = porRemoto("srv1");
  ASSERT_TRUE(c);
  EXPECT_NE(c->id(), "id-que-nao-existe");
  EXPECT_EQ(c->revision, 4);
  EXPECT_EQ(c->syncState, "synced");
  EXPECT_EQ(c->conta, "ana@x.com");
  EXPECT_EQ(c->model, "modelo-padrao");
  EXPECT_EQ(c->providerId, "conta");
  EXPECT_EQ(c->origemRemota, "srv1");
  EXPECT_EQ(c->createdAt, 1000000);

  auto m = falas(c->id());
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].id(), "srv1:m1");
  EXPECT_EQ(m[0].role, "user");
  EXPECT_EQ(m[0].createdAt, 50000);
  EXPECT_EQ(m[1].id(), "srv1:m3");
  EXPECT_EQ(m[1].createdAt, 50002); // the dropped message still counts
  EXPECT_EQ(m[1].parentId, "srv1:m1");
  EXPECT_EQ(m[2].createdAt, 1000003); // no time of its own: the conversation's plus its index
  EXPECT_EQ(m[2].text(), "sem hora");
}

TEST_F(RetratoRemotoTest, ARevisionThisComputerHasWritesNothing) {
  Message antiga("srv1:m1", "", "user", {ContentPart::text("antes")}, 1, 1);
  for (std::int64_t revisaoDoServidor : {5, 3}) {
    auto local = ligada("srv1", 5, {antiga});
    aplicar(teste::conversaDoServidor("srv1", revisaoDoServidor,
                                      json::array({teste::falaDoServidor("m1", "user", "depois")})));
    auto c = base::rodar(db->getConversation(local.id()));
    EXPECT_EQ(c->title, "Local") << revisaoDoServidor;
    EXPECT_EQ(falas(local.id())[0].text(), "antes") << revisaoDoServidor;
    base::rodar(db->deleteConversation(local.id()));
  }
}

TEST_F(RetratoRemotoTest, TheTwinsSettingsAndEachMessagesLocalMetadataSurvive) {
  Message l1("srv1:m1", "", "user", {ContentPart::text("pergunta"), ContentPart::metadado("passo 1", "plano"),
                                     ContentPart::metadado("na fila", "plano_fila")},
             1, 1);
  Message l2("outro-id", "", "assistant", {ContentPart::text("resposta"), ContentPart::metadado("plano local", "plano")},
             2, 2);
  l2.reasoning = "pensei";
  l2.tokensIn = 11;
  l2.compacted = true;
  auto local = ligada("srv1", 1, {l1, l2});
  local.systemPrompt = "seja breve";
  local.thinking = "high";
  local.projeto = "site";
  base::rodar(db->upsertConversation(local));

  json lista = json::array({teste::falaDoServidor("m1", "user", "pergunta"),
                            teste::falaDoServidor("m2", "assistant", "resposta nova")});
  lista[1]["metadata_parts"] = json::array({{{"type", "plano"}, {"text", "o plano do servidor"}}});
  aplicar(teste::conversaDoServidor("srv1", 2, lista));

  auto c = *base::rodar(db->getConversation(local.id()));
  EXPECT_EQ(c.systemPrompt, "seja breve");
  EXPECT_EQ(c.thinking, "high");
  EXPECT_EQ(c.model, "modelo-local");
  EXPECT_TRUE(c.codigo); // a project without ZU mode
  auto m = falas(local.id());
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(tipos(m[0]), (std::vector<std::string>{"text", "plano", "plano_fila"}));
  // Matched by position and role: its own plan wins, the local metadata fills the rest.
  EXPECT_EQ(tipos(m[1]), (std::vector<std::string>{"text", "plano"}));
  EXPECT_EQ(m[1].parts[1].text(), "o plano do servidor");
  EXPECT_EQ(m[1].reasoning, "pensei");
  EXPECT_EQ(m[1].tokensIn, 11);
  EXPECT_TRUE(m[1].compacted);
}

TEST_F(RetratoRemotoTest, LocalPartsNotUploadedAndLocalVideosAreKeptWithoutDownloads) {
  const std::string foto = arquivo("foto.png", "png-bytes");
  const std::string nuvem = arquivo("ja-aqui.pdf", "pdf");
  ContentPart::Campos doc;
  doc.type = "doc";
  doc.path = nuvem;
  doc.cloudId = "0123456789abcdef0123456789abcdef";
  doc.storage = "cloud";
  doc.sensitive = true;
  doc.remoteIndex = 1;
  Message l1("srv1:m1", "", "user",
             {ContentPart::text("veja"), ContentPart::image("image/png", foto, std::nullopt, std::nullopt, std::nullopt, 0),
              ContentPart::videoGerado({{"id", "v1"}}), ContentPart(doc)},
             1, 1);
  auto local = ligada("srv1", 1, {l1});

  json fala = teste::falaDoServidor("m1", "user", "veja\n[imagem]");
  fala["files"] = json::array({{{"id", *doc.cloudId}, {"name", "ja-aqui.pdf"}, {"index", 1}, {"size", 3}}});
  aplicar(teste::conversaDoServidor("srv1", 2, json::array({fala})));

  EXPECT_TRUE(downloads().empty());
  auto m = falas(local.id());
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text(), "veja");
  ASSERT_EQ(tipos(m[0]), (std::vector<std::string>{"text", "video_gerado", "image", "doc"}));
  EXPECT_EQ(m[0].parts[2].path(), foto);
  EXPECT_EQ(m[0].parts[3].path(), nuvem);
  EXPECT_TRUE(m[0].parts[3].sensitive()); // marked here, not on the server
}

TEST_F(RetratoRemotoTest, AMessageTheServerHasNoMediaForKeepsItsLocalImagesAndDocuments) {
  const std::string a = arquivo("a.png", "a");
  ContentPart::Campos naNuvem;
  naNuvem.type = "image";
  naNuvem.path = a;
  naNuvem.cloudId = "0123456789abcdef0123456789abcdef";
  naNuvem.storage = "cloud";
  naNuvem.remoteIndex = 0;
  auto local = ligada("srv1", 1, {Message("srv1:m1", "", "user", {ContentPart::text("x"), ContentPart(naNuvem)}, 1, 1)});
  aplicar(teste::conversaDoServidor("srv1", 2, json::array({teste::falaDoServidor("m1", "user", "x")})));
  EXPECT_EQ(tipos(falas(local.id())[0]), (std::vector<std::string>{"text", "image"}));
}

TEST_F(RetratoRemotoTest, CloudFilesAreDownloadedOnceAndReadOrLeftOut) {
  const std::string idTexto = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  const std::string idFoto = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
  const std::string idFalha = "cccccccccccccccccccccccccccccccc";
  servico.responder("GET", "/zu/library/files/" + idTexto, fakes::RespostaDoServico{200, "linha um"});
  servico.responder("GET", "/zu/library/files/" + idFoto, fakes::RespostaDoServico{200, "heic-bytes"});
  servico.responder("GET", "/zu/library/files/" + idFalha, fakes::RespostaDoServico{500, R"({"error":"x"})"});
  json fala = teste::falaDoServidor("m1", "user", "anexos");
  fala["files"] = json::array({
      {{"id", idTexto}, {"name", "nota.txt"}, {"mime", "text/plain"}, {"index", 0}, {"size", 8}},
      {{"id", idFoto}, {"name", "foto.heic"}, {"type", "image"}, {"index", 1}, {"sensitive", true}},
      {{"id", idFalha}, {"name", "perdido.txt"}, {"index", 2}},
  });
  aplicar(teste::conversaDoServidor("srv1", 1, json::array({fala})));

  auto c = porRemoto("srv1");
  ASSERT_TRUE(c);
  auto m = falas(c->id());
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(tipos(m[0]), (std::vector<std::string>{"text", "doc", "doc"}));
  const ContentPart& nota = m[0].parts[1];
  EXPECT_TRUE(nota.lido());
  EXPECT_EQ(nota.cloudId(), idTexto);
  EXPECT_EQ(nota.storage(), "cloud");
  std::ifstream txt(*nota.path() + ".txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(txt), {}), "linha um");
  const ContentPart& heic = m[0].parts[2]; // an image kind outside the five is a document
  EXPECT_EQ(heic.nome(), "foto.heic");
  EXPECT_TRUE(heic.sensitive());
  EXPECT_FALSE(heic.lido());
  bool registrouFalha = false;
  for (const auto& l : linhas()) registrouFalha |= l.rfind("[biblioteca] nao materializei " + idFalha + ": ", 0) == 0;
  EXPECT_TRUE(registrouFalha);

  // Written again at a newer revision: the cloud copy on disk is used.
  servico.esquecerPedidos();
  aplicar(teste::conversaDoServidor("srv1", 2, json::array({fala})));
  for (const auto& p : downloads()) EXPECT_EQ(p.caminho, "/zu/library/files/" + idFalha);
}

TEST_F(RetratoRemotoTest, ACloudImageIsTakenFromTheLocalCopyWithItsHashNeverFromOneOfItsSize) {
  // Two generated images of four bytes each; the server holds a copy of the first.
  fs::create_directories(raiz_ + "/imagens/geradas");
  const std::string a = arquivo("imagens/geradas/a.png", "AAAA");
  const std::string c = arquivo("imagens/geradas/c.png", "CCCC");
  auto gerada = [](const std::string& caminho, std::int64_t posicao) {
    return ContentPart::image("image/png", caminho, std::nullopt, std::nullopt, std::nullopt, posicao);
  };
  Message l1("srv1:m1", "", "assistant", {ContentPart::text("fotos"), gerada(a, 0), gerada(c, 1)}, 1, 1);
  auto local = ligada("srv1", 1, {l1});
  struct Caso {
    std::string id;
    std::string soma;
    const char* baixado; // none: the local copy served
  } casos[] = {
      {std::string(32, 'a'), zerezi::biblioteca::sha256Hex("AAAA"), nullptr},
      // Same size as the second local image, other content.
      {std::string(32, 'b'), zerezi::biblioteca::sha256Hex("BBBB"), "BBBB"},
      // No hash from the service: the size alone is no proof.
      {std::string(32, 'd'), "", "DDDD"},
  };
  json fala = teste::falaDoServidor("m1", "assistant", "fotos");
  fala["files"] = json::array();
  std::int64_t indice = 2;
  for (const auto& caso : casos) {
    if (caso.baixado)
      servico.responder("GET", "/zu/library/files/" + caso.id, fakes::RespostaDoServico{200, caso.baixado});
    json f = {{"id", caso.id}, {"name", "foto.png"}, {"mime", "image/png"}, {"type", "image"}, {"index", indice++},
              {"size", 4}};
    if (!caso.soma.empty()) f["sha256"] = caso.soma;
    fala["files"].push_back(f);
  }

  // Written twice: neither the first build nor the next fetches the copy it has.
  for (std::int64_t revisao : {2, 3}) {
    SCOPED_TRACE(revisao);
    servico.esquecerPedidos();
    aplicar(teste::conversaDoServidor("srv1", revisao, json::array({fala})));
    std::vector<std::string> baixados;
    for (const auto& p : downloads()) baixados.push_back(p.caminho);
    if (revisao == 2) {
      EXPECT_EQ(baixados, (std::vector<std::string>{"/zu/library/files/" + casos[1].id,
                                                    "/zu/library/files/" + casos[2].id}));
    } else {
      EXPECT_TRUE(baixados.empty());
    }
    const auto m = falas(local.id());
    ASSERT_EQ(m.size(), 1u);
    std::map<std::string, std::string> conteudoPorNuvem;
    for (const auto& p : m[0].parts) {
      if (p.type() == "image" && p.cloudId()) conteudoPorNuvem[*p.cloudId()] = teste::lerArquivo(*p.path());
    }
    EXPECT_EQ(conteudoPorNuvem, (std::map<std::string, std::string>{
                                    {casos[0].id, "AAAA"}, {casos[1].id, "BBBB"}, {casos[2].id, "DDDD"}}));
  }
}

TEST_F(RetratoRemotoTest, InlineImagesAreStoredOnceByContentWithTheirSensitiveMark) {
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>("\x89PNG fake"), 9);
  const std::string endereco = std::string("data:image/png;base64,") + b64;
  g_free(b64);
  json fala = teste::falaDoServidor("m1", "assistant", "[imagem]\nsegue ![x](https://cdn.x/i.png)");
  fala["images"] = json::array({{{"url", endereco}, {"index", 3}, {"sensitive", true}},
                                {{"url", "data:image/png;base64,%%%"}, {"index", 4}}});
  json outra = fala;
  outra["id"] = "m2";
  aplicar(teste::conversaDoServidor("srv1", 1, json::array({fala, outra})));

  auto m = falas(porRemoto("srv1")->id());
  ASSERT_EQ(m.size(), 2u);
  ASSERT_EQ(tipos(m[0]), (std::vector<std::string>{"text", "image"}));
  EXPECT_EQ(m[0].text(), "segue ![x](https://cdn.x/i.png)");
  EXPECT_TRUE(m[0].parts[1].sensitive());
  EXPECT_EQ(m[0].parts[1].remoteIndex(), 3);
  EXPECT_EQ(m[0].parts[1].path(), m[1].parts[1].path());
  EXPECT_EQ(fs::path(*m[0].parts[1].path()).parent_path().filename(), "remotas");
}

TEST_F(RetratoRemotoTest, ServerVideosComeInOnceAndDeletedMediaTakeTheirPlace) {
  const std::string idVideo = "dddddddddddddddddddddddddddddddd";
  auto local = ligada("srv1", 1,
                      {Message("srv1:m1", "", "assistant", {ContentPart::videoGerado({{"id", idVideo}})}, 1, 1)});
  json fala = teste::falaDoServidor("m1", "assistant", "pronto");
  fala["files"] = json::array({{{"id", "f1"}, {"index", 0}, {"video", {{"id", idVideo}}}},
                               {{"id", "f2"}, {"index", 1}, {"video", {{"id", std::string(32, 'e')}}}}});
  fala["deleted_media"] = json::array({1});
  aplicar(teste::conversaDoServidor("srv1", 2, json::array({fala})));
  auto m = falas(local.id());
  ASSERT_EQ(tipos(m[0]), (std::vector<std::string>{"text", "video_gerado", "media_deleted"}));
  EXPECT_EQ(m[0].parts[1].text(), idVideo);
}

TEST_F(RetratoRemotoTest, WhatHappensWhileTheSnapshotIsBuiltWins) {
  const std::string idArquivo = "ffffffffffffffffffffffffffffffff";
  struct Caso {
    const char* nome;
    std::function<void(const Conversation&)> entretanto;
  };
  const std::vector<Caso> casos = {
      {"apagada", [this](const Conversation&) {
         base::disparar(store->setConversasApagadas({{"r:srv1", 1}}), "lapide");
       }},
      {"ocupada", [this](const Conversation& c) { motorDeTurnos(*estado)._preparando.insert(c.id()); }},
      {"mais nova", [this](const Conversation& c) {
         Conversation nova = c;
         nova.revision = 9;
         base::disparar(db->upsertConversation(nova), "revisao");
       }},
  };
  for (const auto& caso : casos) {
    auto local = ligada("srv1", 1, {Message("srv1:m1", "", "user", {ContentPart::text("antes")}, 1, 1)});
    servico.responder("GET", "/zu/library/files/" + idArquivo, [&, local](const fakes::PedidoAoServico&) {
      caso.entretanto(local);
      return fakes::RespostaDoServico{200, "texto", {}, std::chrono::milliseconds(50)};
    });
    json fala = teste::falaDoServidor("m1", "user", "depois");
    fala["files"] = json::array({{{"id", idArquivo}, {"name", "a.txt"}, {"index", 0}}});
    aplicar(teste::conversaDoServidor("srv1", 2, json::array({fala})));
    EXPECT_EQ(falas(local.id())[0].text(), "antes") << caso.nome;
    motorDeTurnos(*estado)._preparando.clear();
    base::rodar(store->setConversasApagadas({}));
    base::rodar(db->deleteConversation(local.id()));
  }
}

TEST_F(RetratoRemotoTest, ABusyConversationIsLeftAloneWithALogLine) {
  auto local = ligada("srv1", 1, {Message("srv1:m1", "", "user", {ContentPart::text("antes")}, 1, 1)});
  motorDeTurnos(*estado)._preparando.insert(local.id());
  aplicar(teste::conversaDoServidor("srv1", 2, json::array({teste::falaDoServidor("m1", "user", "depois")})));
  EXPECT_EQ(falas(local.id())[0].text(), "antes");
  EXPECT_TRUE(registrou("[sync] srv1 respondendo agora; retrato adiado"));
}

TEST_F(RetratoRemotoTest, APlanApprovedHereKeepsItsTurnAndWhatCameAfter) {
  Message pedido("srv1:m1", "", "user", {ContentPart::text("faça")}, 1000, 1000);
  Message aprovacao("local-2", "", "user", {ContentPart::metadado("plano A", "plano_aprovado")}, 2000, 2000);
  Message execucao("local-3", "", "assistant", {ContentPart::text("feito")}, 3000, 3000);
  auto local = ligada("srv1", 1, {pedido, aprovacao, execucao});
  aplicar(teste::conversaDoServidor("srv1", 2, json::array({teste::falaDoServidor("m1", "user", "faça", 1)})));
  auto m = falas(local.id());
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].id(), "local-2");
  EXPECT_EQ(m[2].id(), "local-3");

  // Once the server knows the plan, the local turn is not kept beside it.
  json fala = teste::falaDoServidor("m1", "user", "faça", 1);
  fala["metadata_parts"] = json::array({{{"type", "plano_aprovado"}, {"text", "plano A"}}});
  aplicar(teste::conversaDoServidor("srv1", 3, json::array({fala})));
  EXPECT_EQ(falas(local.id()).size(), 1u);
}

// The server carries no rating: a snapshot rebuilt from it keeps the one
// given here, and adds none where there was none.
TEST_F(RetratoRemotoTest, ARatingGivenHereSurvivesTheRebuild) {
  Message pergunta("srv1:m1", "", "user", {ContentPart::text("pergunta")}, 1000, 1000);
  Message boa("srv1:m2", "", "assistant", {ContentPart::text("boa"), ContentPart::responseFeedback("up")}, 2000, 2000);
  Message ruim("srv1:m3", "", "assistant",
               {ContentPart::text("ruim"), ContentPart::responseFeedback("down", "looped")}, 3000, 3000);
  Message sem("srv1:m4", "", "assistant", {ContentPart::text("sem nota")}, 4000, 4000);
  auto local = ligada("srv1", 1, {pergunta, boa, ruim, sem});
  aplicar(teste::conversaDoServidor("srv1", 2,
                                    json::array({teste::falaDoServidor("m1", "user", "pergunta", 1),
                                                 teste::falaDoServidor("m2", "assistant", "boa", 2),
                                                 teste::falaDoServidor("m3", "assistant", "ruim, revista", 3),
                                                 teste::falaDoServidor("m4", "assistant", "sem nota", 4)})));
  const auto m = falas(local.id());
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[2].text(), "ruim, revista") << "the server's text still wins";
  struct Caso {
    std::size_t i;
    std::string nota;
    std::string motivo;
  };
  for (const auto& caso : std::vector<Caso>{{1, "up", ""}, {2, "down", "looped"}, {3, "", ""}}) {
    EXPECT_EQ(m[caso.i].avaliacaoResposta(), caso.nota) << m[caso.i].id();
    EXPECT_EQ(m[caso.i].motivoAvaliacaoResposta(), caso.motivo) << m[caso.i].id();
    const auto t = tipos(m[caso.i]);
    EXPECT_LE(std::count(t.begin(), t.end(), "response_feedback"), 1) << m[caso.i].id();
  }
}

TEST_F(RetratoRemotoTest, ACompanionConversationKeepsItsIdAndItsLocalReports) {
  const std::string id = "dazudir-lia";
  auto& motor = zerezi::DazudirsEstado::instance();
  zerezi::DazudirsEstado::Ganchos ganchos;
  ganchos.contaAtual = [] { return std::string("conta-da-lia"); };
  motor.usar(std::move(ganchos));
  zerezi::Dazudir lia;
  lia.id = "lia";
  lia.nome = "Lia";
  motor.dazudirs = {lia};
  aplicar(teste::conversaDoServidor("srv1", 1, json::array({teste::falaDoServidor("m1", "user", "oi", 5)}), id));
  auto c = porRemoto("srv1");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id(), id);
  EXPECT_EQ(c->origem, "dazudir");
  // The companion's engine records the conversation the sync brought.
  EXPECT_EQ(motor.conversaDe("lia"), std::optional<std::string>(id));

  base::rodar(db->upsertMessage(Message("dazudir-relatorio-1", id, "assistant", {ContentPart::text("rel")}, 7000, 7000)));
  aplicar(teste::conversaDoServidor("srv1", 2, json::array({teste::falaDoServidor("m1", "user", "oi", 5)}), id));
  auto m = falas(id);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].id(), "dazudir-relatorio-1");
  motor._limpar();
  motor.usar({});
}

} // namespace
