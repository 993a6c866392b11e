// Deleting library items and recording generated media, without the service.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/midias_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

// A private HOME, so that the library folder lies inside the test's folder.
class MidiasTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    const char* h = std::getenv("HOME");
    homeAntigo_ = h ? std::optional<std::string>(h) : std::nullopt;
    home_ = fs::path(raiz_) / "casa";
    fs::create_directories(home_);
    g_setenv("HOME", home_.c_str(), TRUE);
  }
  void TearDown() override {
    if (homeAntigo_) g_setenv("HOME", homeAntigo_->c_str(), TRUE);
    else g_unsetenv("HOME");
    EstadoTeste::TearDown();
  }

  std::string arquivo(const fs::path& p, const std::string& conteudo = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << conteudo;
    return p.string();
  }

  Conversation conversa(bool sincroniza) {
    Conversation c(NucleoDoEstado::newId(), "", "", "", "t", 1, 1);
    c.sincroniza = sincroniza;
    base::rodar(db->upsertConversation(c));
    return c;
  }

  Message mensagem(const Conversation& c, std::vector<ContentPart> partes, const std::string& papel = "user") {
    Message m(NucleoDoEstado::newId(), c.id(), papel, std::move(partes), 10, 10);
    base::rodar(db->upsertMessage(m));
    return m;
  }

  std::vector<ItemDaBiblioteca> itens() { return base::rodar(db->listarImagensDaBiblioteca("", std::nullopt, 100)).itens; }

  fs::path home_;
  std::optional<std::string> homeAntigo_;
};

TEST_F(MidiasTest, DeletionRemovesOnlyFilesInsideTheLibraryFolders) {
  const fs::path biblioteca = home_ / ".zerezi" / "biblioteca";
  const fs::path fora = fs::path(raiz_) / "documentos-da-pessoa";
  auto dentro = arquivo(biblioteca / "imagens" / "a.jpg");
  auto anexado = arquivo(fora / "contrato.pdf");
  auto subindo = arquivo(fora / "subindo.png");
  auto peloLink = arquivo(fora / "pelo-link.png");
  fs::create_directories(biblioteca / "imagens");
  fs::create_directory_symlink(fora, biblioteca / "imagens" / "atalho");
  auto parecido = arquivo(home_ / ".zerezi" / "biblioteca-outra" / "b.png");

  auto c = conversa(false);
  auto m = mensagem(c, {ContentPart::image("image/jpeg", dentro), ContentPart::image("application/pdf", anexado),
                        ContentPart::image("image/png", (biblioteca / "imagens" / ".." / ".." / ".." / ".." /
                                                         "documentos-da-pessoa" / "subindo.png").string()),
                        ContentPart::image("image/png", (biblioteca / "imagens" / "atalho" / "pelo-link.png").string()),
                        ContentPart::image("image/png", parecido)});
  ASSERT_TRUE(base::rodar(midiasDaBiblioteca(*estado).excluirMidiasDaBiblioteca(itens())));

  EXPECT_FALSE(fs::exists(dentro));
  for (const auto& p : {anexado, subindo, peloLink, parecido}) EXPECT_TRUE(fs::exists(p)) << p;
  auto lidas = base::rodar(db->listMessages(c.id()));
  for (const auto& p : lidas.front().parts) EXPECT_EQ(p.type(), "media_deleted");
}

TEST(PastasDeMidia, ContainmentIsByResolvedFolders) {
  const char* home = std::getenv("HOME");
  const std::string raiz = std::string(home && *home ? home : "/tmp") + "/.zerezi/biblioteca";
  EXPECT_TRUE(biblioteca::dentroDasPastasDeMidia(raiz + "/imagens/x.jpg"));
  EXPECT_TRUE(biblioteca::dentroDasPastasDeMidia(raiz + "/x.jpg"));
  EXPECT_FALSE(biblioteca::dentroDasPastasDeMidia(raiz));
  EXPECT_FALSE(biblioteca::dentroDasPastasDeMidia(raiz + "/"));
  EXPECT_FALSE(biblioteca::dentroDasPastasDeMidia(raiz + "/imagens/../../x.jpg"));
  EXPECT_FALSE(biblioteca::dentroDasPastasDeMidia("imagens/x.jpg"));
  EXPECT_FALSE(biblioteca::dentroDasPastasDeMidia("/etc/passwd"));
  EXPECT_FALSE(biblioteca::dentroDasPastasDeMidia(""));
}

TEST_F(MidiasTest, UnsyncedConversationsAreDeletedHereOnlyAndSyncedOnesNeedTheAccount) {
  auto solta = conversa(false);
  mensagem(solta, {ContentPart::image("image/png", "/a.png")});
  auto lista = itens();
  ASSERT_TRUE(base::rodar(midiasDaBiblioteca(*estado).excluirMidiasDaBiblioteca(lista)));
  EXPECT_TRUE(itens().empty());

  auto sincronizada = conversa(true);
  auto m = mensagem(sincronizada, {ContentPart::image("image/png", "/b.png")});
  EXPECT_FALSE(base::rodar(midiasDaBiblioteca(*estado).excluirMidiasDaBiblioteca(itens())));
  EXPECT_EQ(nucleo(*estado).erro,
            std::optional<std::string>(
                "Não apaguei a mídia: conecte a conta para confirmar a exclusão em todos os aparelhos."));
  EXPECT_EQ(itens().size(), 1u); // nothing deleted here
  EXPECT_TRUE(base::rodar(midiasDaBiblioteca(*estado).excluirMidiasDaBiblioteca({})));
}

TEST_F(MidiasTest, DeletingFromTheOpenConversationReloadsItsMessages) {
  auto c = conversa(false);
  mensagem(c, {ContentPart::image("image/png", "/a.png")});
  nucleo(*estado).current = c;
  nucleo(*estado).messages = base::rodar(db->listMessages(c.id()));
  ASSERT_TRUE(base::rodar(midiasDaBiblioteca(*estado).excluirMidiasDaBiblioteca(itens())));
  ASSERT_EQ(nucleo(*estado).messages.size(), 1u);
  EXPECT_EQ(nucleo(*estado).messages[0].parts[0].type(), "media_deleted");
}

TEST_F(MidiasTest, AddingToTheCloudNeedsAccountAndSync) {
  auto c = conversa(false);
  auto m = mensagem(c, {ContentPart::image("image/png", arquivo(home_ / "a.png"))});
  EXPECT_FALSE(base::rodar(midiasDaBiblioteca(*estado).adicionarArquivoNaNuvem(itens().front())));
  EXPECT_EQ(nucleo(*estado).erro,
            std::optional<std::string>("Entre na conta e ative a sincronia desta conversa para usar a nuvem."));
  EXPECT_FALSE(base::rodar(midiasDaBiblioteca(*estado).removerArquivoDaNuvem(itens().front())));
}

TEST_F(MidiasTest, ToggleAnswersFalseForAFileOutsideTheNewestItems) {
  auto c = conversa(false);
  auto m = mensagem(c, {ContentPart::text("sem arquivos")});
  EXPECT_FALSE(base::rodar(midiasDaBiblioteca(*estado).alternarNuvemDaImagem(m, 0)));
  EXPECT_EQ(nucleo(*estado).erro,
            std::optional<std::string>("Não encontrei este arquivo na Biblioteca desta conversa."));
}

TEST_F(MidiasTest, SavingALinkedImageAgainOnlyRewritesActionsAndText) {
  auto c = conversa(false);
  const std::string link = "https://imagens.example/foto.png";
  AcaoDaIa::Campos acao;
  acao.id = "a1";
  acao.ferramenta = "gerar_imagem";
  acao.midias = {MidiaDaAcao(link, "image/png", "foto",
                             {.miniatura = "https://mini", .origem = "https://origem.example"}),
                 MidiaDaAcao("https://outra/x.png", "image/png", "x")};
  auto local = arquivo(home_ / ".zerezi" / "biblioteca" / "imagens" / "privadas" / "f.png");
  Message m(NucleoDoEstado::newId(), c.id(), "assistant",
            {ContentPart::text("Veja:\n\n\n![foto](" + link + "#frag)\n\n\nfim"),
             ContentPart::image("image/png", local, std::nullopt, link, std::nullopt, std::nullopt, true)},
            10, 10);
  m.acoes.push_back(AcaoDaIa(acao));
  base::rodar(db->upsertMessage(m));

  EXPECT_FALSE(
      base::rodar(midiasDaBiblioteca(*estado).salvarImagemSensivel(c.id(), "http://imagens.example/foto.png")));
  EXPECT_FALSE(base::rodar(midiasDaBiblioteca(*estado).salvarImagemSensivel(c.id(), "https://nao.citada/x.png")));
  ASSERT_TRUE(base::rodar(midiasDaBiblioteca(*estado).salvarImagemSensivel(c.id(), " " + link + "#x ")));
  auto salva = base::rodar(db->listMessages(c.id())).front();
  EXPECT_EQ(salva.parts.size(), 2u); // nothing downloaded
  EXPECT_EQ(salva.parts[0].text(), std::optional<std::string>("Veja:\n\nfim"));
  const auto& midias = salva.acoes.at(0).campos().midias;
  ASSERT_EQ(midias.size(), 2u);
  EXPECT_EQ(midias[0].fonte(), local);
  EXPECT_EQ(midias[0].miniatura(), "");
  EXPECT_TRUE(midias[0].sensivel());
  EXPECT_TRUE(midias[0].origem().starts_with("https://origem.example")) << midias[0].origem();
  EXPECT_EQ(midias[1].fonte(), "https://outra/x.png");
}

TEST_F(MidiasTest, AVideoUpdateForAnUnknownVideoWritesNothing) {
  auto c = conversa(false);
  auto m = mensagem(c, {ContentPart::videoGerado(nlohmann::ordered_json{{"id", "v1"}})}, "assistant");
  auto outro = ContentPart::videoGerado(nlohmann::ordered_json{{"id", "v2"}, {"estado", "pronto"}}, "/v2.mp4");
  base::rodar(midiasDaBiblioteca(*estado).atualizarVideoGerado(m, outro, std::nullopt));
  EXPECT_EQ(base::rodar(db->listMessages(c.id())).front().parts[0].text(), std::optional<std::string>("v1"));

  auto pronto = ContentPart::videoGerado(nlohmann::ordered_json{{"id", "v1"}, {"estado", "pronto"}}, "/v1.mp4");
  ContentPart::Campos copia;
  copia.type = "doc";
  copia.nome = "roteiro.txt";
  copia.path = "/roteiro.txt";
  base::rodar(midiasDaBiblioteca(*estado).atualizarVideoGerado(m, pronto, "/nao/existe.webp", ContentPart(copia)));
  auto lida = base::rodar(db->listMessages(c.id())).front();
  ASSERT_EQ(lida.parts.size(), 2u); // unsynced: the document copy is kept in the message
  EXPECT_EQ(lida.parts[0].path(), std::optional<std::string>("/v1.mp4"));
  EXPECT_EQ(lida.parts[1].nome(), std::optional<std::string>("roteiro.txt"));
}

} // namespace
} // namespace zerezi
