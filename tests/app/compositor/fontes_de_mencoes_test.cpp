#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chat/compositor/mencoes.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

class FontesDeMencoes : public teste::EstadoTeste {
protected:
  std::vector<std::string> chaves(const std::vector<Message>& mensagens, const std::vector<ContentPart>& anexos = {}) {
    std::vector<std::string> r;
    for (const auto& m : fontesDeMencoes(*estado, &conversa, mensagens, anexos)) r.push_back(m.chave());
    return r;
  }
  Message comTexto(const std::string& id, const std::string& texto, std::vector<ContentPart> outras = {}) {
    std::vector<ContentPart> partes{ContentPart::text(texto)};
    for (auto& p : outras) partes.push_back(std::move(p));
    return Message(id, conversa.id(), "user", std::move(partes), 1, 1);
  }
  static ContentPart doc(const std::string& caminho) {
    return ContentPart(ContentPart::Campos{.text = std::nullopt, .type = "doc", .path = caminho});
  }
  void SetUp() override {
    EstadoTeste::SetUp();
    conversa = gravarConversa("Aberta", 1);
    listaDeConversas(*estado).conversations = {conversa};
  }
  Conversation conversa{"", "", "", "", "", 0, 0};
};

TEST_F(FontesDeMencoes, LinksAreCutWhereTheTextSaysAndOnlyPublishableOnesCount) {
  struct Caso {
    const char* texto;
    std::vector<std::string> esperadas;
  };
  const Caso casos[] = {
      {"(veja https://a.org/x)", {"url:https://a.org/x"}},
      {"\"https://a.org/aspas\" e <https://a.org/angulo>", {"url:https://a.org/aspas", "url:https://a.org/angulo"}},
      {"ftp://a.org/x e https://eu@a.org/x e https://a.org/?q=1 e https://a.org/#f", {}},
      {"sem link nenhum", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(chaves({comTexto("m", c.texto)}), c.esperadas);
  }
}

TEST_F(FontesDeMencoes, NewestMessagesComeFirstAndNothingIsDeduplicated) {
  std::vector<Message> mensagens;
  mensagens.push_back(comTexto("velha", "https://velha.org/a", {doc("/docs/velho.pdf")}));
  mensagens.push_back(comTexto("nova", "https://nova.org/b", {doc("/docs/igual.pdf")}));
  EXPECT_EQ(chaves(mensagens, {doc("/docs/igual.pdf")}),
            (std::vector<std::string>{"documento:/docs/igual.pdf", "documento:/docs/velho.pdf",
                                      "documento:/docs/igual.pdf", "url:https://nova.org/b",
                                      "url:https://velha.org/a"}));
}

TEST_F(FontesDeMencoes, OnlyTheLastFortyMessagesAndEachMessagesLastCharactersAreRead) {
  std::vector<Message> mensagens;
  mensagens.push_back(comTexto("antiga", "https://antiga.org/x"));
  for (int i = 0; i < 40; ++i) mensagens.push_back(comTexto("m" + std::to_string(i), "nada"));
  EXPECT_TRUE(chaves(mensagens).empty()) << "the 41st newest message is not scanned";

  // A link at the very start of a long message falls outside its last 64,000 characters.
  const std::string longa = "https://inicio.org/a " + std::string(64000, 'x') + " https://fim.org/b";
  EXPECT_EQ(chaves({comTexto("longa", longa)}), std::vector<std::string>{"url:https://fim.org/b"});
}

TEST_F(FontesDeMencoes, OtherAccountsBackgroundConversationsAndItselfNeverAppear) {
  auto outra = gravarConversa("Outra", 2);
  auto fundo = gravarConversa("De fundo", 3);
  fundo.segundoPlano = true;
  Conversation alheia(NucleoDoEstado::newId(), "alguem@else", "", "", "Alheia", 4, 4);
  listaDeConversas(*estado).conversations = {conversa, alheia, fundo, outra};
  EXPECT_EQ(chaves({}), std::vector<std::string>{"conversa:" + outra.id()});
}

} // namespace
} // namespace zerezi
