#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/pastas/menu_da_pasta.hpp"
#include "core/projetos/projetos.hpp"

using namespace zerezi;
using namespace zerezi::pastas;

namespace {

// This computer, as the registry names it.
const std::string& kAqui = Projetos::esteAparelho();

std::vector<std::string> valoresDoMenu(const std::vector<OpcaoDoMenu>& opcoes) {
  std::vector<std::string> r;
  for (const auto& o : opcoes) r.push_back(o.valor);
  return r;
}

Projeto local(std::string dono = kAqui) {
  Projeto p;
  p.nome = "app";
  p.caminho = "/home/eu/app";
  p.dono = std::move(dono);
  return p;
}

Projeto ssh(std::string dono = "") {
  Projeto p;
  p.nome = "servidor";
  p.onde = OndeMora::ssh;
  p.host = "h";
  p.usuario = "u";
  p.dono = std::move(dono);
  return p;
}

Projeto sumido(Projeto p) {
  p.pastaEstado = EstadoDaPasta{.verificadaEm = 5, .ausenteDesde = 1};
  return p;
}

struct Caso {
  const char* nome;
  std::optional<Projeto> projeto;
  bool conectado;
  std::vector<std::string> dropdown;
  std::vector<std::string> ponteiro;
};

TEST(MenuDaPasta, OfereceOQueCabeNoTipoDaPasta) {
  const std::vector<Caso> casos = {
      {"pasta simples", std::nullopt, false,
       {"detalhes", "renomear", "sincronizar", "excluir"},
       {"detalhes", "renomear", "sincronizar", "excluir"}},
      {"projeto local deste computador", local(), false,
       {"detalhes", "abrir-pasta", "renomear", "compartilhar", "sincronizar", "excluir"},
       {"detalhes", "abrir-pasta", "renomear", "compartilhar", "sincronizar", "excluir"}},
      {"projeto local sem dono", local(""), false,
       {"detalhes", "abrir-pasta", "renomear", "compartilhar", "sincronizar", "excluir"},
       {"detalhes", "abrir-pasta", "renomear", "compartilhar", "sincronizar", "excluir"}},
      {"projeto local de outro aparelho", local("outro-pc"), false,
       {"detalhes", "arquivos", "renomear", "compartilhar", "sincronizar", "excluir"},
       {"detalhes", "arquivos", "renomear", "compartilhar", "sincronizar", "excluir"}},
      {"ssh desconectado deste computador", ssh(), false,
       {"detalhes", "arquivos", "reconectar", "sincronizar"},
       {"detalhes", "arquivos", "reconectar", "sincronizar"}},
      {"ssh conectado", ssh(), true, {"detalhes", "arquivos", "sincronizar"}, {"detalhes", "arquivos", "sincronizar"}},
      {"ssh de outro aparelho", ssh("outro-pc"), false,
       {"detalhes", "arquivos", "sincronizar"}, {"detalhes", "arquivos", "sincronizar"}},
      {"ssh na nuvem", ssh("zerezi"), false, {"detalhes", "arquivos", "sincronizar"},
       {"detalhes", "arquivos", "sincronizar"}},
      {"projeto local sumido", sumido(local()), false,
       {"detalhes", "abrir-pasta", "renomear", "compartilhar", "sincronizar", "remover-lista", "localizar", "excluir"},
       {"remover-lista", "localizar", "detalhes", "abrir-pasta", "renomear", "compartilhar", "sincronizar", "excluir"}},
      {"projeto sumido de outro aparelho", sumido(local("outro-pc")), false,
       {"detalhes", "arquivos", "renomear", "compartilhar", "sincronizar", "remover-lista", "excluir"},
       {"remover-lista", "detalhes", "arquivos", "renomear", "compartilhar", "sincronizar", "excluir"}},
  };
  for (const auto& c : casos) {
    const auto cond = condicoesDaPasta(c.projeto ? &*c.projeto : nullptr, c.conectado, kAqui);
    EXPECT_EQ(valoresDoMenu(opcoesDaPasta(cond, false)), c.dropdown) << c.nome;
    EXPECT_EQ(valoresDoMenu(opcoesDaPasta(cond, true)), c.ponteiro) << c.nome;
  }
}

TEST(MenuDaPasta, SoExcluirEPerigosoEOPonteiroNaoMostraSubtitulos) {
  const auto cond = condicoesDaPasta(nullptr, false, kAqui);
  for (const auto& o : opcoesDaPasta(cond, true)) {
    EXPECT_EQ(o.perigo, o.valor == "excluir") << o.valor;
    EXPECT_TRUE(o.subtitulo.empty()) << o.valor;
  }
  const auto dropdown = opcoesDaPasta(cond, false);
  EXPECT_EQ(dropdown.back().rotulo, "Excluir pasta");
  EXPECT_EQ(dropdown.back().subtitulo, "Só quando estiver vazia");
}

TEST(MenuDaPasta, TextosDosDialogosDeExclusao) {
  EXPECT_EQ(textoDaPastaVazia("Notas"), "A pasta \"Notas\" está vazia e será removida.");
  EXPECT_EQ(textoDaPastaComConversas("Notas", 1), "\"Notas\" guarda 1 conversa. O que faço com elas?");
  EXPECT_EQ(textoDaPastaComConversas("Notas", 2), "\"Notas\" guarda 2 conversas. O que faço com elas?");
}

TEST(MenuDaPasta, RespostaDeNovaPastaNaoSeConfundeComUmNome) {
  EXPECT_EQ(respostaNovaPasta().size(), 5u);
  EXPECT_EQ(respostaNovaPasta()[0], '\0');
  EXPECT_NE(respostaNovaPasta(), std::string("nova"));
}

} // namespace
