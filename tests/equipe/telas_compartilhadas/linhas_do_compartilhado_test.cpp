#include <gtest/gtest.h>

#include <map>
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
    std::string gravando;
    std::string digitando;
  };
  const Caso casos[] = {
      {{}, "", ""},
      {{presenca("Bia", true, kAgora + 3000)}, "", "Bia está digitando…"},
      {{presenca("Bia", true, kAgora + 3000), presenca("Caio", true, kAgora + 10)}, "", "Bia, Caio estão digitando…"},
      // A signal whose time passed no longer counts, even before a new presence list.
      {{presenca("Bia", true, kAgora - 1)}, "", ""},
      {{presenca("Bia", false, kAgora + 3000)}, "", ""},
      {{presenca("Caio", true, kAgora + 3000, "gravando")}, "Caio gravando áudio…", ""},
      {{presenca("Bia", true, kAgora + 3000), presenca("Dani", true, kAgora + 3000),
        presenca("Caio", true, kAgora + 3000, "gravando")},
       "Caio gravando áudio…", "Bia, Dani estão digitando…"},
      {{presenca("", true, kAgora + 3000)}, "", "Alguém está digitando…"},
  };
  for (const auto& c : casos) {
    chat.salas["s1"].presenca = c.presenca;
    const auto l = linhas();
    EXPECT_EQ(l.gravando, c.gravando) << json(c.presenca).dump();
    EXPECT_EQ(l.digitando, c.digitando) << json(c.presenca).dump();
  }
}

TEST_F(LinhasDoCompartilhado, OQueAIaFazEParaQuem) {
  chat.salas["s1"].fila = {{{"id", "f1"}, {"estado", "rodando"}, {"autor_nome", "Bia"}, {"resposta_id", "r1"}}};
  EXPECT_EQ(linhas().ia, "A IA está respondendo a Bia · IA pensando…");
  chat.salas["s1"].respostasEscrevendo = {"r1"};
  EXPECT_EQ(linhas().ia, "A IA está respondendo a Bia · IA escrevendo…");
  chat.salas["s1"].respostasEscrevendo.clear();
  chat.salas["s1"].fila = {{{"id", "f1"}, {"estado", "rodando"}}};
  EXPECT_EQ(linhas().ia, "A IA está respondendo a  · IA pensando…");
}

TEST_F(LinhasDoCompartilhado, PedidosQueEsperamAVez) {
  const json rodando = {{"id", "f0"}, {"estado", "rodando"}, {"autor_nome", "Caio"}};
  struct Caso {
    const char* nome;
    bool outroRodando;
    std::map<std::string, std::int64_t> posicoes;
    std::vector<std::string> textos;
  };
  const Caso casos[] = {
      {"primeira sem resposta em curso", false, {{"f1", 1}}, {}},
      {"primeira enquanto outra é respondida", true, {{"f1", 1}}, {"Seu pedido espera a vez · posição 1"}},
      {"lugar ainda não sabido enquanto outra é respondida", true, {}, {"Seu pedido espera a vez"}},
      {"terceira", false, {{"f1", 3}}, {"Seu pedido espera a vez · posição 3"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    chat.posicoes = c.posicoes;
    chat.salas["s1"].fila = c.outroRodando ? std::vector<json>{rodando} : std::vector<json>{};
    std::vector<std::string> textos;
    for (const auto& p : linhas({pedido("m1", "c1", "f1")}).pedidos) textos.push_back(p.texto);
    EXPECT_EQ(textos, c.textos);
  }
  // One line per waiting prompt of this person, in order; answered ones,
  // another conversation's and another person's are left out.
  chat.posicoes = {{"f1", 3}, {"f2", 2}, {"f9", 7}};
  Message daBia = pedido("m5", "c1", "f9");
  daBia.definirAutor({{"id", "u-bia"}, {"nome", "Bia"}, {"fid", "f9"}});
  const auto l = linhas({pedido("m1", "c1", "f1"), pedido("m2", "c1", "f2"), pedido("m3", "c1", "f1", false),
                         pedido("m4", "c2", "f9"), daBia});
  ASSERT_EQ(l.pedidos.size(), 2u);
  EXPECT_EQ(l.pedidos[0].mensagem, "m1");
  EXPECT_EQ(l.pedidos[1].texto, "Seu pedido espera a vez · posição 2");
}

TEST_F(LinhasDoCompartilhado, AMensagemQueOProximoPedidoResponde) {
  EXPECT_EQ(linhas().resposta, "");
  chat.respostasPendentes["c1"] = {"u-ana", "s-7"};
  EXPECT_EQ(linhas().resposta, "s-7");
  // Another account's target is not this person's.
  chat.respostasPendentes["c1"] = {"u-bia", "s-7"};
  EXPECT_EQ(linhas().resposta, "");
}

TEST_F(LinhasDoCompartilhado, QuemLeuAMinhaUltima) {
  auto& sala = chat.salas["s1"];
  sala.sala = {{"pessoas", json::array({{{"id", "u-ana"}, {"nome", "Ana Souza"}},
                                        {{"id", "u-bia"}, {"nome", "  Bia   Lima "}},
                                        {{"id", "u-caio"}, {"nome", "Caio"}}})}};
  sala.leituras = {{"u-ana", {{"vista", 9}}}, {"u-bia", {{"vista", 5}}}, {"u-caio", {{"vista", 4}}}};
  auto minha = [](const std::string& id, std::int64_t ordem) {
    Message m(id, "c1", "user", {ContentPart::text("oi")}, 1, 1);
    m.status = "completed";
    m.definirAutor({{"id", "u-ana"}, {"ordem", ordem}});
    return m;
  };
  Message resposta("r", "c1", "assistant", {ContentPart::text("olá")}, 2, 2);
  Message daCaio("x", "c1", "user", {ContentPart::text("eu também")}, 3, 3);
  daCaio.definirAutor({{"id", "u-caio"}, {"ordem", 7}});
  Message naFila = minha("q", 9);
  naFila.status = "queued";
  struct Caso {
    const char* nome;
    std::vector<Message> mensagens;
    std::vector<std::string> leram;
  };
  using N = std::vector<std::string>;
  const Caso casos[] = {
      {"primeiro nome, nunca a própria pessoa", {minha("a", 5), resposta}, N{"Bia"}},
      {"quem ainda não chegou lá fica fora", {minha("a", 6)}, N{}},
      {"depois de outra pessoa escrever, nada", {minha("a", 4), daCaio}, N{}},
      {"quem chegou lá, em ordem", {minha("a", 4)}, N{"Bia", "Caio"}},
      {"um pedido depois dela também é escrever depois", {minha("a", 4), naFila}, N{}},
      {"sem ordem, nada", {minha("a", 0)}, N{}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(zerezi::_quemLeuAMinhaUltima(c.mensagens, sala, "u-ana"), c.leram);
  }
  EXPECT_EQ(linhas({minha("a", 5)}).lidaPor, "Lida por Bia");
  // Not while any other line is shown.
  chat.respostasPendentes["c1"] = {"u-ana", "s-7"};
  EXPECT_EQ(linhas({minha("a", 5)}).lidaPor, "");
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
