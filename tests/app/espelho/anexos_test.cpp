// The person's attachments uploaded as the account's cloud files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/espelho_da_conta.hpp"
#include "base/fluxo.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/espelho/apoio_espelho.hpp"

namespace {

using nlohmann::json;
using zerezi::ContentPart;

class AnexosTest : public teste::ComEspelho {};

TEST_F(AnexosTest, OnlyFilesTheAccountKeepsAreSent) {
  auto c = gravarRemota("c", "srv-1", 2);
  ContentPart::Campos naNuvem;
  naNuvem.type = "image";
  naNuvem.path = arquivo("ja.png", 3);
  naNuvem.storage = "cloud";
  naNuvem.cloudId = "nuvem-1";
  mensagem(c, "user",
           {ContentPart::text("oi"), doc(arquivo("vazio.pdf", 0), "vazio.pdf"),
            doc(arquivo("grande.pdf", 20971521), "grande.pdf"), doc(arquivo("exato.pdf", 20971520), "exato.pdf"),
            doc(arquivo("setup.exe", 4), "setup.exe"), doc(arquivo("notes", 4), "notes"),
            doc(arquivo("site.tar.gz", 4), "site.tar.gz"), ContentPart(naNuvem),
            doc(raiz_ + "/sumiu.pdf", "sumiu.pdf"), imagem(arquivo("foto.png", 5)),
            doc(arquivo("sem-nome.csv", 2), "")});
  servico.responder("PUT", "/zu/conversations/srv-1/files", responde(200, {{"uploaded", json::array()}}));
  base::rodar(espelhoDaConta(*estado)._subirAnexosRecentes(cliente(), c, "srv-1"));

  auto envios = pedidosA("PUT", "/zu/conversations/srv-1/files");
  ASSERT_EQ(envios.size(), 1u);
  auto corpo = json::parse(envios[0]->corpo);
  std::vector<std::pair<std::string, int>> enviados;
  for (const auto& f : corpo["files"]) enviados.emplace_back(f["name"], f["client_index"]);
  EXPECT_EQ(enviados, (std::vector<std::pair<std::string, int>>{{"exato.pdf", 3}, {"foto.png", 9}, {"sem-nome.csv", 10}}));
  EXPECT_EQ(corpo["files"][1]["mime"], "image/png");
  EXPECT_EQ(corpo["files"][1]["base64"], "eHh4eHg=");
  EXPECT_EQ(corpo["target_role"], "user");
  EXPECT_FALSE(corpo.contains("message_id"));
}

TEST_F(AnexosTest, AnsweredEntriesBecomeCloudPartsKeepingTheirSensitiveMark) {
  auto c = gravarRemota("c", "srv-1", 2);
  auto m = mensagem(c, "user",
                    {ContentPart::text("veja"), doc(arquivo("contrato.pdf", 10), "contrato.pdf", true),
                     imagem(arquivo("rosto.png", 10), true), doc(arquivo("b.txt", 3), "b.txt"),
                     doc(arquivo("c.txt", 3), "c.txt")});
  servico.responder("PUT", "/zu/conversations/srv-1/files",
                    responde(200, {{"uploaded",
                                    {{{"client_index", 1}, {"id", "f-doc"}, {"index", 0}, {"size", 99}},
                                     {{"client_index", 2}, {"id", "f-img"}, {"index", 1}},
                                     // Without client_index: the third entry sent.
                                     {{"id", "f-b"}, {"index", 2}},
                                     {{"client_index", 4}, {"id", ""}},
                                     {{"client_index", 40}, {"id", "fora"}},
                                     "não é objeto"}},
                                   {"conversation", {{"revision", 7}}}}));
  base::rodar(espelhoDaConta(*estado)._subirAnexosRecentes(cliente(), c, "srv-1", m, "msg-remota"));

  auto corpo = json::parse(pedidosA("PUT", "/zu/conversations/srv-1/files")[0]->corpo);
  EXPECT_EQ(corpo["message_id"], "msg-remota");
  EXPECT_EQ(corpo["files"][0].value("sensitive", false), true);
  EXPECT_FALSE(corpo["files"][2].contains("sensitive"));

  auto partes = mensagensDe(c)[0].parts;
  ASSERT_EQ(partes.size(), 5u);
  EXPECT_EQ(partes[1].type(), "doc");
  EXPECT_EQ(partes[1].cloudId(), "f-doc");
  EXPECT_EQ(partes[1].storage(), "cloud");
  EXPECT_EQ(partes[1].nome(), "contrato.pdf");
  EXPECT_EQ(partes[1].tamanho(), 99);
  EXPECT_TRUE(partes[1].sensitive()) << "a document keeps its sensitive mark in the cloud";
  EXPECT_EQ(partes[2].cloudId(), "f-img");
  EXPECT_EQ(partes[2].remoteIndex(), 1);
  EXPECT_TRUE(partes[2].sensitive());
  EXPECT_EQ(partes[3].cloudId(), "f-b");
  EXPECT_FALSE(partes[3].sensitive());
  EXPECT_FALSE(partes[4].naNuvem()) << "an answer without an id leaves the part local";
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->revision, 7);
}

TEST_F(AnexosTest, NothingToSendMakesNoRequestAndARevisionOfZeroIsNotStored) {
  auto c = gravarRemota("c", "srv-1", 2);
  mensagem(c, "user", {doc(arquivo("a.pdf", 3), "a.pdf")});
  mensagem(c, "assistant", {ContentPart::text("ok")});
  mensagem(c, "user", {ContentPart::text("só texto")});
  base::rodar(espelhoDaConta(*estado)._subirAnexosRecentes(cliente(), c, "srv-1"));
  EXPECT_TRUE(servico.pedidos().empty()) << "only the last user message is looked at";

  auto m = mensagem(c, "user", {doc(arquivo("d.pdf", 3), "d.pdf")});
  servico.responder("PUT", "/zu/conversations/srv-1/files",
                    responde(200, {{"uploaded", {{{"id", "f"}}}}, {"conversation", {{"revision", 0}}}}));
  base::rodar(espelhoDaConta(*estado)._subirAnexosRecentes(cliente(), c, "srv-1", m));
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->revision, 2);
}

TEST_F(AnexosTest, AFailedUploadLeavesThePartsLocal) {
  auto c = gravarRemota("c", "srv-1", 2);
  auto m = mensagem(c, "user", {doc(arquivo("a.pdf", 3), "a.pdf")});
  servico.responder("PUT", "/zu/conversations/srv-1/files", responde(500, {{"error", {{"message", "fora"}}}}));
  EXPECT_NO_THROW(base::rodar(espelhoDaConta(*estado)._subirAnexosRecentes(cliente(), c, "srv-1")));
  auto depois = mensagensDe(c)[0];
  EXPECT_FALSE(depois.parts[0].naNuvem());
  EXPECT_EQ(depois.updatedAt, m.updatedAt);
}

TEST_F(AnexosTest, LegacyCompanionAttachmentsGoThroughTheInboxCredential) {
  auto c = gravarRemota("c", "srv-1", 2);
  auto m = mensagem(c, "user", {doc(arquivo("a.pdf", 3), "a.pdf")});
  servico.responder("PUT", "/zu/conversations/srv-1/files", responde(200, {{"uploaded", json::array()}}));
  auto& api = zerezi::MensagensApi::instance();
  api.usar({});
  base::rodar(espelhoDaConta(*estado).subirAnexosLegadosDaDazudir(c, "srv-1", m));
  EXPECT_TRUE(servico.pedidos().empty()) << "no account context";

  const std::string endereco = servico.endereco();
  api.usar([endereco]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
    co_return zerezi::MensagensApi::Credencial{endereco, "chave-1"};
  });
  base::rodar(espelhoDaConta(*estado).subirAnexosLegadosDaDazudir(c, "srv-1", m));
  api.usar({});
  auto envios = pedidosA("PUT", "/zu/conversations/srv-1/files");
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(json::parse(envios[0]->corpo)["message_id"], m.id());
}

} // namespace
