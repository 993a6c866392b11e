// Library files on the account's cloud, against the fake account service.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/midias_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

using fakes::RespostaDoServico;
using nlohmann::json;

class ZiViduMidiasTest : public ::testing::Test {
protected:
  fakes::ServicoDeConta servico;
  ZiVidu conta{servico.endereco(), "chave"};
};

TEST_F(ZiViduMidiasTest, AttachFilesSendsTheFilesTheRoleAndTheRevision) {
  servico.responder("PUT", "/zu/conversations/s 1/files", RespostaDoServico{200, R"({"uploaded":[{"id":"n1","index":2}]})"});
  json arquivos = json::array({{{"name", "a.png"}, {"mime", "image/png"}, {"base64", "QQ=="}}});
  auto r = base::rodar(conta.attachFiles("s 1", arquivos, "m9", "user", 7));
  EXPECT_EQ(r["uploaded"][0]["id"], "n1");
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& p = servico.pedidos()[0];
  EXPECT_EQ(p.cabecalho("If-Match"), "7");
  EXPECT_EQ(json::parse(p.corpo), json({{"files", arquivos}, {"message_id", "m9"}, {"target_role", "user"}}));

  servico.esquecerPedidos();
  base::rodar(conta.attachFiles("s 1", arquivos, "", "assistant"));
  const auto& sem = servico.pedidos().at(0);
  EXPECT_FALSE(sem.cabecalho("If-Match"));
  EXPECT_FALSE(json::parse(sem.corpo).contains("message_id"));
}

TEST_F(ZiViduMidiasTest, DeleteMediaSendsItemsAndRaisesTheStatus) {
  servico.responder("DELETE", "/zu/conversations/s/media", RespostaDoServico{200, "{}"});
  json itens = json::array({{{"message_id", "m"}, {"index", 0}}});
  base::rodar(conta.deleteMedia("s", itens, 3));
  const auto& p = servico.pedidos().at(0);
  EXPECT_EQ(p.metodo, "DELETE");
  EXPECT_EQ(p.cabecalho("If-Match"), "3");
  EXPECT_EQ(json::parse(p.corpo), json({{"items", itens}}));

  servico.responder("DELETE", "/zu/conversations/s/media", RespostaDoServico{409, R"({"error":"conflict"})"});
  try {
    base::rodar(conta.deleteMedia("s", itens, 3));
    ADD_FAILURE() << "no failure";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), std::optional<int>(409));
  }
}

class NuvemDaBibliotecaTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    ProviderProfile p("zu");
    p.ziVidu = true;
    p.baseUrl = servico.endereco();
    provedoresEMotores(*estado).providers.push_back(p);
  }

  Conversation conversa(std::optional<std::string> remoto = "srv", std::int64_t revisao = 5) {
    Conversation c(NucleoDoEstado::newId(), "", "", "", "t", 1, 1);
    c.remoteId = remoto;
    c.revision = revisao;
    c.sincroniza = true;
    base::rodar(db->upsertConversation(c));
    return c;
  }
  Message mensagem(const Conversation& c, const std::string& id, std::vector<ContentPart> partes) {
    Message m(id, c.id(), "user", std::move(partes), 10, 10);
    base::rodar(db->upsertMessage(m));
    return m;
  }
  std::vector<ItemDaBiblioteca> itens() { return base::rodar(db->listarImagensDaBiblioteca("", std::nullopt, 100)).itens; }
  std::string arquivo(const std::string& nome, std::size_t bytes) {
    auto p = fs::path(raiz_) / nome;
    std::ofstream f(p, std::ios::binary);
    std::string bloco(1 << 20, 'z');
    while (bytes > 0) {
      auto n = std::min(bytes, bloco.size());
      f.write(bloco.data(), static_cast<std::streamsize>(n));
      bytes -= n;
    }
    return p.string();
  }

  fakes::ServicoDeConta servico;
};

TEST_F(NuvemDaBibliotecaTest, DeletionAsksTheServiceFirstWithServerIds) {
  auto c = conversa();
  mensagem(c, "srv:m1", {ContentPart::image("image/png", "/a.png", std::nullopt, std::nullopt, std::nullopt, 4)});
  servico.responder("DELETE", "/zu/conversations/srv/media", RespostaDoServico{200, "{}"});
  ASSERT_TRUE(base::rodar(midiasDaBiblioteca(*estado).excluirMidiasDaBiblioteca(itens())));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(servico.pedidos()[0].cabecalho("If-Match"), "5");
  EXPECT_EQ(json::parse(servico.pedidos()[0].corpo), json({{"items", {{{"message_id", "m1"}, {"index", 4}}}}}));
  EXPECT_TRUE(itens().empty());
}

TEST_F(NuvemDaBibliotecaTest, AGoneServerCopyStillDeletesHereAndARefusalDeletesNothing) {
  auto c = conversa();
  mensagem(c, "local-id", {ContentPart::image("image/png", "/a.png")});
  servico.responder("DELETE", "/zu/conversations/srv/media", RespostaDoServico{500, R"({"error":"quebrou"})"});
  EXPECT_FALSE(base::rodar(midiasDaBiblioteca(*estado).excluirMidiasDaBiblioteca(itens())));
  ASSERT_TRUE(nucleo(*estado).erro);
  EXPECT_TRUE(nucleo(*estado).erro->starts_with("Não apaguei a mídia: a conta não confirmou. "))
      << *nucleo(*estado).erro;
  EXPECT_EQ(itens().size(), 1u);
  EXPECT_EQ(json::parse(servico.pedidos().at(0).corpo)["items"][0]["message_id"], "local-id");

  servico.responder("DELETE", "/zu/conversations/srv/media", RespostaDoServico{410, R"({"error":"gone"})"});
  EXPECT_TRUE(base::rodar(midiasDaBiblioteca(*estado).excluirMidiasDaBiblioteca(itens())));
  EXPECT_TRUE(itens().empty());
}

TEST_F(NuvemDaBibliotecaTest, UploadRespectsTheSizeLimitAndRecordsTheCloudCopy) {
  auto c = conversa();
  const auto justo = arquivo("justo.pdf", 20971520);
  const auto grande = arquivo("grande.pdf", 20971521);
  const auto programa = arquivo("programa.sh", 10);
  ContentPart::Campos d;
  d.type = "doc";
  d.mime = "application/pdf";
  d.path = grande;
  d.nome = "grande.pdf";
  mensagem(c, "m-grande", {ContentPart(d)});
  d.path = programa;
  d.nome = "programa.sh";
  mensagem(c, "m-programa", {ContentPart(d)});
  d.path = justo;
  d.nome = "justo.pdf";
  d.sensitive = true;
  mensagem(c, "local-sem-prefixo", {ContentPart(d)});

  servico.responder("PUT", "/zu/conversations/srv/files", RespostaDoServico{200, R"({"uploaded":[{"id":77,"index":3}]})"});
  for (const auto& it : itens()) {
    bool ok = base::rodar(midiasDaBiblioteca(*estado).adicionarArquivoNaNuvem(it));
    if (it.nome == "justo.pdf") {
      EXPECT_TRUE(ok) << nucleo(*estado).erro.value_or("");
    } else {
      EXPECT_FALSE(ok) << it.nome;
      EXPECT_EQ(nucleo(*estado).erro,
                std::optional<std::string>("O arquivo local não existe ou não é permitido na Biblioteca."));
    }
  }
  // The sync that follows an added file makes requests of its own; only one upload went out.
  std::vector<fakes::PedidoAoServico> envios;
  for (const auto& p : servico.pedidos()) {
    if (p.metodo == "PUT" && p.caminho == "/zu/conversations/srv/files") envios.push_back(p);
  }
  ASSERT_EQ(envios.size(), 1u);
  auto corpo = json::parse(envios[0].corpo);
  EXPECT_FALSE(corpo.contains("message_id"));
  EXPECT_EQ(corpo["target_role"], "user");
  EXPECT_EQ(corpo["files"][0]["sensitive"], true);
  EXPECT_EQ(corpo["files"][0]["base64"].get<std::string>().size(), 27962028u);
  EXPECT_EQ(envios[0].cabecalho("If-Match"), "5");

  auto lida = base::rodar(db->listMessages(c.id()));
  for (const auto& m : lida) {
    if (m.id() != "local-sem-prefixo") continue;
    EXPECT_EQ(m.parts[0].cloudId(), std::optional<std::string>("77"));
    EXPECT_EQ(m.parts[0].storage(), "cloud");
    EXPECT_EQ(m.parts[0].remoteIndex(), std::optional<std::int64_t>(3));
  }
  EXPECT_FALSE(nucleo(*estado).erro);
}

TEST_F(NuvemDaBibliotecaTest, AnUnconfirmedUploadAndARemovalFailureAreReported) {
  auto c = conversa();
  ContentPart::Campos d;
  d.type = "image";
  d.mime = "image/png";
  d.path = arquivo("f.png", 4);
  d.cloudId = "n1";
  d.storage = "cloud";
  mensagem(c, "srv:m", {ContentPart(d)});
  auto item = itens().at(0);

  servico.responder("PUT", "/zu/conversations/srv/files", RespostaDoServico{200, R"({"uploaded":[]})"});
  EXPECT_FALSE(base::rodar(midiasDaBiblioteca(*estado).adicionarArquivoNaNuvem(item)));
  EXPECT_EQ(nucleo(*estado).erro,
            std::optional<std::string>("Não enviei o arquivo para a nuvem: a nuvem não confirmou o arquivo"));
  EXPECT_EQ(json::parse(servico.pedidos().at(0).corpo)["message_id"], "m");

  servico.responder("DELETE", "/zu/conversations/srv/media", RespostaDoServico{403, R"({"error":"nao"})"});
  EXPECT_FALSE(base::rodar(midiasDaBiblioteca(*estado).removerArquivoDaNuvem(item)));
  ASSERT_TRUE(nucleo(*estado).erro);
  EXPECT_TRUE(nucleo(*estado).erro->starts_with("Não retirei o arquivo da nuvem: "));

  servico.responder("DELETE", "/zu/conversations/srv/media", RespostaDoServico{200, "{}"});
  EXPECT_TRUE(
      base::rodar(midiasDaBiblioteca(*estado).alternarNuvemDaImagem(base::rodar(db->listMessages(c.id())).at(0), 0)));
  auto parte = base::rodar(db->listMessages(c.id())).at(0).parts.at(0);
  EXPECT_EQ(parte.storage(), "local");
  EXPECT_FALSE(parte.cloudId());
}

} // namespace
} // namespace zerezi
