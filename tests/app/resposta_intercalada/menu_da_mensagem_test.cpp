#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/chat/mensagem/menu_da_mensagem.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"

using namespace zerezi;

namespace {

std::vector<std::string> valores(MensagemNoMenu mensagem) {
  std::vector<std::string> v;
  for (const auto& e : entradasDoMenuDaMensagem(mensagem)) v.push_back(e.valor);
  return v;
}

TEST(MenuDaMensagem, EntradasPorPapelEEstado) {
  using V = std::vector<std::string>;
  EXPECT_EQ(valores({.ehDoUsuario = true}), (V{"copy", "citar", "criar_tarefa", "fixar_pessoal", "edit", "delete"}));
  EXPECT_EQ(valores({.temLink = true}),
            (V{"copy", "copy_link", "citar", "criar_tarefa", "fixar_pessoal", "regenerate", "delete"}));
  const auto fixada = entradasDoMenuDaMensagem({.fixada = true});
  EXPECT_EQ(fixada[3].rotulo, "Desafixar mensagem");
  EXPECT_EQ(entradasDoMenuDaMensagem({})[3].rotulo, "Fixar mensagem");
  for (const auto& e : fixada) EXPECT_EQ(e.perigo, e.valor == "delete") << e.valor;
}

TEST(MenuDaMensagem, LinksDistintosSemPontoFinal) {
  using V = std::vector<std::string>;
  EXPECT_EQ(linksDaMensagemPessoal("Sem links aqui."), V{});
  EXPECT_EQ(linksDaMensagemPessoal("Veja https://exemplo.com/a."), V{"https://exemplo.com/a"});
  EXPECT_EQ(linksDaMensagemPessoal("https://b.org e [doc](https://a.com/x) e de novo https://b.org, fim"),
            (V{"https://b.org", "https://a.com/x"}));
  // Code is not a link, nor is an address without a web host.
  EXPECT_EQ(linksDaMensagemPessoal("`https://codigo.dev` e file:///etc/passwd"), V{});
  // Only a lower-case scheme makes a link.
  EXPECT_EQ(linksDaMensagemPessoal("HTTPS://exemplo.com/a e Http://b.org"), V{});
}

TEST(MenuDaMensagem, CitacaoETarefaDoTextoPublico) {
  struct Caso {
    const char* texto;
    const char* citacao;
  };
  for (const auto& c : {Caso{"a\n\nb", "> a\n> \n> b\n\n"}, Caso{"", "> \n\n"},
                        Caso{"<zerezi_contexto_interno tipo=\"x\">segredo</zerezi_contexto_interno>Veja isto",
                             "> Veja isto\n\n"}}) {
    const Message m("m1", "c1", "assistant", {ContentPart::text(c.texto)}, 1, 1);
    EXPECT_EQ(citacaoDaMensagem(m), c.citacao) << c.texto;
  }
  EXPECT_EQ(textoDaTarefa("  Revise o plano.\n "), "Execute a tarefa a seguir:\n\nRevise o plano.");
  EXPECT_EQ(textoDaTarefa(" \n\t "), std::nullopt);
}

} // namespace
