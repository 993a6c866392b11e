#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/estado/familias/abertura_de_sugestoes.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sugestoes/sugestoes_de_chat.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/estado_teste.hpp"

using namespace zerezi;

namespace {

std::vector<std::string> titulos(const std::vector<SugestaoDeChat>& lista) {
  std::vector<std::string> r;
  for (const auto& s : lista) r.push_back(s.titulo);
  return r;
}

using Titulos = std::vector<std::string>;

} // namespace

TEST(SugestoesDeChat, KeepsTheThreeNewestPerConversationAndNotifies) {
  SugestoesDeChat s;
  int avisos = 0;
  s.adicionarOuvinte([&] { ++avisos; });
  for (const char* t : {"Um", "Dois", "Três", "Quatro"}) s.registrar(SugestaoDeChat::nova("c1", t, "texto"));
  s.registrar(SugestaoDeChat::nova("c2", "Outro chat", "texto"));
  EXPECT_EQ(titulos(s.de("c1")), (Titulos{"Dois", "Três", "Quatro"}));
  EXPECT_EQ(titulos(s.de("c2")), Titulos{"Outro chat"});
  EXPECT_TRUE(s.de("nenhuma").empty());
  EXPECT_TRUE(s.de().empty());
  EXPECT_EQ(avisos, 5);
}

TEST(SugestoesDeChat, ASameTitleReplacesInPlace) {
  SugestoesDeChat s;
  s.registrar(SugestaoDeChat::nova("c1", "Plano de estudos", "velho"));
  s.registrar(SugestaoDeChat::nova("c1", "Revisão", "texto"));
  auto nova = s.registrar(SugestaoDeChat::nova("c1", "  PLANO de Estudos ", "novo", "porque sim"));
  auto lista = s.de("c1");
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0], nova);
  EXPECT_EQ(lista[0].texto, "novo");
  EXPECT_EQ(lista[1].titulo, "Revisão");

  // Case folding is not ASCII-only.
  s.registrar(SugestaoDeChat::nova("c1", "ÉTICA", "a"));
  s.registrar(SugestaoDeChat::nova("c1", "ética", "b"));
  EXPECT_EQ(titulos(s.de("c1")), (Titulos{"  PLANO de Estudos ", "Revisão", "ética"}));
}

TEST(SugestoesDeChat, DismissRemovesOnlyThatOneAndIdsAreUnique) {
  SugestoesDeChat s;
  std::set<std::string> ids;
  std::vector<SugestaoDeChat> feitas;
  for (int i = 0; i < 3; ++i) {
    feitas.push_back(s.registrar(SugestaoDeChat::nova("c1", "T" + std::to_string(i), "x")));
    ids.insert(feitas.back().id);
    EXPECT_TRUE(feitas.back().id.starts_with("sug-"));
  }
  EXPECT_EQ(ids.size(), 3u); // made within the same microsecond, still apart
  int avisos = 0;
  s.adicionarOuvinte([&] { ++avisos; });
  s.dispensar(feitas[1].id);
  EXPECT_EQ(titulos(s.de("c1")), (Titulos{"T0", "T2"}));
  EXPECT_EQ(avisos, 1);
}

namespace {

struct AberturaDeSugestao : teste::EstadoTeste {
  void TearDown() override {
    for (const auto& s : SugestoesDeChat::instance().de(origem)) SugestoesDeChat::instance().dispensar(s.id);
    teste::EstadoTeste::TearDown();
  }
  std::string origem = NucleoDoEstado::newId();
};

} // namespace

TEST_F(AberturaDeSugestao, OpensANewTitledConversationAndDismissesTheSuggestion) {
  // An empty conversation is not reused for it.
  auto vazia = gravarConversa("", 500);
  auto& registro = SugestoesDeChat::instance();
  auto sug = registro.registrar(SugestaoDeChat::nova(origem, "Roteiro da viagem", "Monte um roteiro", "falamos disso"));
  auto outra = registro.registrar(SugestaoDeChat::nova(origem, "Orçamento", "Faça um orçamento"));
  int avisos = 0;
  nucleo(*estado).adicionarOuvinte([&] { ++avisos; });

  auto c = base::rodar(aberturaDeSugestoes(*estado).abrirSugestaoDeChat(sug));

  EXPECT_NE(c.id(), vazia.id());
  EXPECT_EQ(c.title, "Roteiro da viagem");
  EXPECT_TRUE(c.tituladaPorIa);
  auto gravada = base::rodar(db->getConversation(c.id()));
  ASSERT_TRUE(gravada);
  EXPECT_EQ(gravada->title, "Roteiro da viagem");
  EXPECT_TRUE(gravada->tituladaPorIa);
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->id(), c.id());
  EXPECT_EQ(nucleo(*estado).current->title, "Roteiro da viagem");
  EXPECT_GE(avisos, 1);

  auto restantes = registro.de(origem);
  ASSERT_EQ(restantes.size(), 1u);
  EXPECT_EQ(restantes[0].id, outra.id);
}
