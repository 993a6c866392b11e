#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pastas/opcoes_da_conversa.hpp"
#include "data/registros/message.hpp"

using namespace zerezi;
using namespace zerezi::pastas;

namespace {

std::vector<std::string> valoresDasOpcoes(const std::vector<OpcaoDoMenu>& opcoes) {
  std::vector<std::string> r;
  for (const auto& o : opcoes) r.push_back(o.valor);
  return r;
}

Message msg(const std::string& role, const std::string& texto) {
  static int n = 0;
  ++n;
  return Message("m" + std::to_string(n), "c", role, {ContentPart::text(texto)}, n, n);
}

TEST(MenuDaLateral, ItensConformeAContaEASincronia) {
  struct Caso {
    EntradaDaLateral e;
    std::vector<std::string> valores;
    std::string nuvem;
  };
  const std::vector<std::string> sete = {"lado", "pin", "pasta", "rename", "arquivar", "exportar", "delete"};
  const std::vector<Caso> casos = {
      {{.comConta = false}, sete, ""},
      {{.comConta = true, .comEmail = false, .sincroniza = true},
       {"lado", "pin", "pasta", "rename", "nuvem", "arquivar", "exportar", "delete"}, "Tirar da nuvem"},
      {{.comConta = true, .comEmail = true, .sincroniza = false},
       {"lado", "pin", "pasta", "rename", "pessoas", "nuvem", "arquivar", "exportar", "delete"},
       "Mandar para a nuvem"},
  };
  for (const auto& c : casos) {
    const auto opcoes = opcoesDaConversaNaLateral(c.e);
    EXPECT_EQ(valoresDasOpcoes(opcoes), c.valores);
    for (const auto& o : opcoes) {
      EXPECT_EQ(o.perigo, o.valor == "delete");
      if (o.valor == "nuvem") {
        EXPECT_EQ(o.rotulo, c.nuvem);
      }
    }
  }
  EXPECT_EQ(opcoesDaConversaNaLateral({.fixada = true})[1].rotulo, "Desafixar");
  EXPECT_EQ(opcoesDaConversaNaLateral({.fixada = false})[1].rotulo, "Fixar");
}

TEST(MenuDoCabecalho, SecoesConformeOQueOAnfitriaoDa) {
  // Without a conversation only the extras and the notices.
  EntradaDoCabecalho nova{.extras = {{"x", "Extra", "star-symbolic"}}, .avisos = true, .naoLidas = 0};
  auto s = secoesDoCabecalho(nova);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(valoresDasOpcoes(s[0]), std::vector<std::string>{"extra-x"});
  EXPECT_EQ(s[1][0].rotulo, "Meus avisos");
  EXPECT_TRUE(secoesDoCabecalho({}).empty());

  EntradaDoCabecalho simples{.comConversa = true};
  s = secoesDoCabecalho(simples);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(valoresDasOpcoes(s[0]),
            (std::vector<std::string>{"nome", "pin", "lado", "copiar", "checkpoints", "fixadas"}));

  EntradaDoCabecalho tudo{.comConversa = true, .fixada = true, .compartilhar = true, .salaCompartilhada = true,
                          .podeParar = true, .podeTirarDaEquipe = true, .podeAdicionarPessoas = true,
                          .podeCompartilharComEquipe = true, .avisos = true, .naoLidas = 12};
  s = secoesDoCabecalho(tudo);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(valoresDasOpcoes(s[0]), (std::vector<std::string>{"nome", "pin", "lado", "share", "ver-pessoas", "parar", "tirar",
                                                     "pessoas", "equipe", "copiar", "checkpoints", "fixadas"}));
  EXPECT_EQ(s[0][1].rotulo, "Desafixar");
  EXPECT_EQ(s[1][0].rotulo, "Meus avisos (12)");
}

TEST(MenuDoCabecalho, DicaComEsemAvisos) {
  EXPECT_EQ(dicaDoMenuDaConversa(0), "Mais opções da conversa");
  EXPECT_EQ(dicaDoMenuDaConversa(12), "Mais opções da conversa · Meus avisos (12)");
}

TEST(ExportarConversa, MarkdownSoComPessoaEAssistente) {
  const std::vector<Message> mensagens = {msg("user", "Oi"), msg("system", "regras"), msg("summary", "resumo"),
                                          msg("assistant", "Olá!")};
  EXPECT_EQ(markdownDaConversa("Teste", mensagens), "# Teste\n\n## Você\n\nOi\n\n## Zerezi\n\nOlá!\n\n");
  EXPECT_EQ(markdownDaConversa("Vazia", {}), "# Vazia\n\n");
}

TEST(CopiarConversa, MensagensSeparadasPorLinhas) {
  const std::vector<Message> mensagens = {msg("user", "Oi"), msg("system", "x"), msg("assistant", "Olá!"),
                                          msg("user", "Tchau")};
  EXPECT_EQ(textoParaCopiar(mensagens), "Você\nOi\n\n---\n\nZerezi\nOlá!\n\n---\n\nVocê\nTchau");
  EXPECT_EQ(textoParaCopiar({msg("system", "x")}), "");
}

} // namespace
