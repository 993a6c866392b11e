#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/telas/barra_do_chat_compartilhado.hpp"
#include "textos/idioma.hpp"

namespace {

using nlohmann::json;
using zerezi::ChatCompartilhado;
using zerezi::ContentPart;
using zerezi::Message;

constexpr std::int64_t kAgora = 1'000'000;

Message pedido(const std::string& id, const std::string& conversa, const std::string& fid, bool naFila = true) {
  Message m(id, conversa, "user", {ContentPart::text("pergunta " + id)}, 1, 1);
  m.status = naFila ? "queued" : "completed";
  m.definirAutor({{"id", "u-ana"}, {"nome", "Ana"}, {"fid", fid}});
  return m;
}

class LinhasDoCompartilhado : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    chat.usar({.pessoa = [] { return std::pair<std::string, std::string>{"u-ana", "Ana"}; }});
    chat.origens["c1"] = "s1";
    chat.ordemDasOrigens = {"c1"};
    chat.salas["s1"];
  }
  void TearDown() override { chat.usar({}); }

  zerezi::LinhasDoCompartilhado linhas(const std::vector<Message>& mensagens = {}, const std::string& id = "c1") {
    return zerezi::linhasDoCompartilhado(chat, id, mensagens, kAgora);
  }
  static json presenca(const std::string& nome, bool digitando, std::int64_t ate, const std::string& estado = {}) {
    json p = {{"nome", nome}, {"digitando", digitando}, {"ate_local_ms", ate}};
    if (!estado.empty()) p["estado"] = estado;
    return p;
  }

  ChatCompartilhado chat;
};

TEST_F(LinhasDoCompartilhado, QuemDigitaOuGravaEnquantoOSinalVale) {
  struct Caso {
    std::vector<json> presenca;
    std::string esperado;
  };
  const Caso casos[] = {
      {{}, ""},
      {{presenca("Bia", true, kAgora + 3000)}, "Bia está digitando…"},
      {{presenca("Bia", true, kAgora + 3000), presenca("Caio", true, kAgora + 10)}, "Bia, Caio estão digitando…"},
      {{presenca("Bia", true, kAgora - 1)}, ""},
      {{presenca("Bia", false, kAgora + 3000)}, ""},
      {{presenca("Caio", true, kAgora + 3000, "gravando")}, "Caio está gravando áudio…"},
      {{presenca("Bia", true, kAgora + 3000), presenca("Caio", true, kAgora + 3000, "gravando")},
       "Caio está gravando áudio…"},
      {{presenca("", true, kAgora + 3000)}, "Alguém está digitando…"},
  };
  for (const auto& c : casos) {
    chat.salas["s1"].presenca = c.presenca;
    EXPECT_EQ(linhas().digitando, c.esperado) << json(c.presenca).dump();
  }
}

TEST_F(LinhasDoCompartilhado, PosicaoDoPedidoQueEsperaAVez) {
  chat.posicoes = {{"f1", 3}, {"f2", 1}, {"f9", 7}};
  EXPECT_EQ(linhas({pedido("m1", "c1", "f1")}).vez, "Na fila: posição 3");
  // The nearest of this person's waiting prompts.
  EXPECT_EQ(linhas({pedido("m1", "c1", "f1"), pedido("m2", "c1", "f2")}).vez, "Na fila: posição 1");
  // A prompt already answered, one of another conversation, one without a queue item: no place.
  EXPECT_EQ(linhas({pedido("m1", "c1", "f1", false), pedido("m3", "c2", "f9"), pedido("m4", "c1", "")}).vez, "");
  chat.posicoes["f1"] = 0;
  EXPECT_EQ(linhas({pedido("m1", "c1", "f1")}).vez, "Na fila");
  chat.salas["s1"].fila = {{{"id", "f1"}, {"estado", "pausada"}, {"posicao", 0}}};
  EXPECT_EQ(linhas({pedido("m1", "c1", "f1")}).vez, "Pausada");
  chat.posicoes.clear();
  EXPECT_EQ(linhas({pedido("m1", "c1", "f1")}).vez, "");
}

TEST_F(LinhasDoCompartilhado, AMensagemQueOProximoPedidoResponde) {
  Message daBia("r1", "c1", "assistant", {ContentPart::text("Olá\nmundo")}, 1, 1);
  daBia.definirAutor({{"id", "u-bia"}, {"nome", "Bia"}, {"sid", "s-7"}});
  EXPECT_EQ(linhas({daBia}).resposta, "");
  chat.respostasPendentes["c1"] = {"u-ana", "s-7"};
  EXPECT_EQ(linhas({daBia}).resposta, "Respondendo a Bia: Olá mundo");
  EXPECT_EQ(linhas({}).resposta, "Respondendo a uma mensagem");
  // Another account's target is not this person's.
  chat.respostasPendentes["c1"] = {"u-bia", "s-7"};
  EXPECT_EQ(linhas({daBia}).resposta, "");
}

TEST_F(LinhasDoCompartilhado, NadaNumaConversaQueNaoECompartilhada) {
  chat.salas["s1"].presenca = {presenca("Bia", true, kAgora + 3000)};
  chat.posicoes = {{"f1", 2}};
  chat.respostasPendentes["c2"] = {"u-ana", "s-7"};
  EXPECT_FALSE(linhas({pedido("m1", "c2", "f1")}, "c2").algo());
}

TEST(MidiasDasMensagens, ImagensDocumentosELinksDasMensagensForaDaFila) {
  Message comImagem("a", "c1", "assistant",
                    {ContentPart::text("veja https://um.site/x."), ContentPart::image("image/png", "/tmp/foto.png")}, 1,
                    1);
  Message naFila("b", "c1", "user", {ContentPart::text("https://na.fila/")}, 2, 2);
  naFila.status = "queued";
  const auto m = zerezi::midiasDasMensagens({comImagem, naFila});
  ASSERT_EQ(m.imagens.size(), 1u);
  EXPECT_EQ(m.imagens[0].value("caminho", ""), "/tmp/foto.png");
  EXPECT_EQ(m.imagens[0].value("tipo", ""), "image/png");
  EXPECT_EQ(m.imagens[0].value("nome", ""), "foto.png");
  EXPECT_EQ(m.links, (std::vector<std::string>{"https://um.site/x"}));
}

} // namespace
