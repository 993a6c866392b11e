// The in-app browser's sessions: one per conversation, at most eight tabs,
// the active index kept on the same tab as others close, and the address
// bar's reading of what was typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"

namespace {

using zerezi::Navegadores;
using zerezi::SessaoDeNavegador;

struct Sessao : ::testing::Test {
  SessaoDeNavegador s;
  int avisos = 0;
  void SetUp() override { s.adicionarOuvinte([this] { ++avisos; }); }
  std::vector<std::uint64_t> ids() const {
    std::vector<std::uint64_t> r;
    for (const auto& a : s.abas()) r.push_back(a->id);
    return r;
  }
};

TEST_F(Sessao, ANinthTabIsRefusedAndNothingMoves) {
  EXPECT_EQ(s.abas().size(), 1u);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(s.criarAba());
  EXPECT_EQ(s.indiceAtivo(), 7u);
  s.selecionar(2);
  const auto antes = ids();
  const int avisosAntes = avisos;
  EXPECT_FALSE(s.criarAba());
  EXPECT_EQ(ids(), antes);
  EXPECT_EQ(s.indiceAtivo(), 2u);
  EXPECT_EQ(avisos, avisosAntes);
}

TEST_F(Sessao, ClosingKeepsTheActiveTabWhereItCan) {
  for (int i = 0; i < 3; ++i) s.criarAba();
  s.selecionar(2);
  const auto t = ids();
  s.fechar(0);
  EXPECT_EQ(s.indiceAtivo(), 1u);
  EXPECT_EQ(s.ativa().id, t[2]) << "the same tab stays active";
  s.selecionar(2);
  s.fechar(2);
  EXPECT_EQ(s.indiceAtivo(), 1u) << "the active last tab closed: the new last one";
  EXPECT_EQ(s.ativa().id, t[2]);
  s.fechar(9);
  EXPECT_EQ(s.abas().size(), 2u);

  s.fechar(0);
  s.ativa().campoEndereco = "algo";
  const auto ultima = s.ativa().id;
  s.fechar(0);
  ASSERT_EQ(s.abas().size(), 1u);
  EXPECT_NE(s.ativa().id, ultima) << "a fresh tab takes the last one's place";
  EXPECT_EQ(s.ativa().titulo, "Nova aba");
  EXPECT_TRUE(s.ativa().campoEndereco.empty());
  EXPECT_EQ(s.indiceAtivo(), 0u);
}

TEST_F(Sessao, SelectingTheActiveOrAMissingTabChangesNothing) {
  s.criarAba();
  const int antes = avisos;
  s.selecionar(1);
  s.selecionar(5);
  EXPECT_EQ(avisos, antes);
  s.selecionar(0);
  EXPECT_EQ(avisos, antes + 1);
  EXPECT_EQ(s.indiceAtivo(), 0u);
}

TEST_F(Sessao, AnOpenedAddressWaitsButNoPageIsRead) {
  s.ativa().erro = "mensagem";
  s.abrirUrl("https://exemplo.com/");
  EXPECT_EQ(s.ativa().url, "https://exemplo.com/");
  EXPECT_EQ(s.ativa().campoEndereco, "https://exemplo.com/");
  EXPECT_EQ(s.ativa().pendente, "https://exemplo.com/");
  EXPECT_FALSE(s.ativa().erro);
  EXPECT_EQ(base::rodar(s.conteudoDaAbaAtiva()), std::nullopt);
}

TEST(Navegadores, OneSessionPerConversationAndOneForNone) {
  auto& n = Navegadores::instance();
  EXPECT_EQ(&n.de(std::nullopt), &n.de(std::string()));
  EXPECT_NE(&n.de(std::string("c1")), &n.de(std::string("c2")));
  n.de(std::string("c1")).criarAba();
  EXPECT_EQ(n.de(std::string("c1")).abas().size(), 2u);
  auto segura = n.compartilhada(std::string("c1"));
  n.descartar("c1");
  EXPECT_FALSE(n.tem("c1"));
  EXPECT_EQ(segura->abas().size(), 2u) << "a panel holding it keeps it until it goes";
  EXPECT_EQ(n.de(std::string("c1")).abas().size(), 1u);
  n.descartar("nunca-existiu");
}

TEST(EnderecoDoNavegador, TypedTextBecomesAnAddressOrASearch) {
  struct Caso {
    const char* digitado;
    const char* endereco;
  };
  const Caso casos[] = {
      {"   ", ""},
      {"http://localhost:3000/x", "http://localhost:3000/x"},
      {" https://exemplo.com ", "https://exemplo.com"},
      {"exemplo.com/a?b=1", "https://exemplo.com/a?b=1"},
      {"localhost", "https://duckduckgo.com/?q=localhost"},
      {"o que é v8.2", "https://duckduckgo.com/?q=o%20que%20%C3%A9%20v8.2"},
      {"a&b=c", "https://duckduckgo.com/?q=a%26b%3Dc"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::normalizarEnderecoDoNavegador(c.digitado), c.endereco) << c.digitado;
}

} // namespace
