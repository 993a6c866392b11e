#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chat/mensagem/menu_da_mensagem.hpp"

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
}

} // namespace
