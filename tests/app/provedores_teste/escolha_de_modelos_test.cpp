// The model lists of the editor's panels: the filter, the field's text and
// the marks of the visible-models chooser.
#include "app/provedores/escolha_de_modelos.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace zerezi;
using Lista = std::vector<std::string>;

namespace {

ProviderProfile perfilCom(Lista modelos, std::optional<Lista> visiveis) {
  ProviderProfile p("p1");
  p.models = std::move(modelos);
  p.modelosVisiveis = std::move(visiveis);
  return p;
}

} // namespace

TEST(ModelosFiltrados, KeepsTheListOrderAndIgnoresCase) {
  const Lista modelos{"gpt-4o", "claude-3", "GPT-mini", "Ótimo-1"};
  const struct {
    const char* filtro;
    Lista esperado;
  } casos[] = {
      {"", modelos},
      {"GPT", {"gpt-4o", "GPT-mini"}},
      {"4O", {"gpt-4o"}},
      {"óti", {"Ótimo-1"}},
      {"nada", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(modelosFiltrados(modelos, c.filtro), c.esperado) << c.filtro;
}

TEST(TextoDosModelosVisiveis, SaysWhatTheSelectorOffers) {
  const struct {
    ProviderProfile perfil;
    const char* esperado;
  } casos[] = {
      {perfilCom({}, std::nullopt), "Buscar modelos"},
      {perfilCom({"a", "b", "c"}, std::nullopt), "Todos (3)"},
      {perfilCom({"a", "b", "c"}, Lista{}), "Todos (3)"},
      {perfilCom({"a", "b", "c"}, Lista{"b"}), "1/3"},
      // a stored filter whose models are gone shows every model
      {perfilCom({"a", "b", "c"}, Lista{"velho"}), "Todos (3)"},
  };
  for (const auto& c : casos) EXPECT_EQ(textoDosModelosVisiveis(c.perfil), c.esperado);
}

TEST(SelecaoDeVisiveis, StartsFromTheStoredFilterOrEveryModel) {
  const Lista modelos{"a", "b", "c"};
  SelecaoDeVisiveis todos(modelos, std::nullopt);
  EXPECT_EQ(todos.contador(), "3/3");
  EXPECT_EQ(SelecaoDeVisiveis(modelos, Lista{}).contador(), "3/3");

  SelecaoDeVisiveis guardada(modelos, Lista{"c", "a", "sumiu"});
  EXPECT_TRUE(guardada.marcado("a"));
  EXPECT_FALSE(guardada.marcado("b"));
  EXPECT_EQ(guardada.contador(), "2/3");

  SelecaoDeVisiveis fora(modelos, Lista{"sumiu"});
  EXPECT_EQ(fora.contador(), "0/3");
  EXPECT_FALSE(fora.podeAplicar()) << "a filter of models no longer offered marks nothing";
}

TEST(SelecaoDeVisiveis, AllMarkedMeansNoFilterElseTheMarkedInListOrder) {
  SelecaoDeVisiveis s({"a", "b", "c", "d"}, Lista{"b"});
  s.marcarTodos();
  EXPECT_EQ(s.resultado(), Lista{}) << "every model marked stores no filter";

  s.desmarcarTodos();
  EXPECT_FALSE(s.podeAplicar());
  EXPECT_EQ(s.contador(), "0/4");
  s.alternar("d");
  s.alternar("b");
  EXPECT_EQ(s.resultado(), (Lista{"b", "d"}));
  s.alternar("d");
  EXPECT_EQ(s.resultado(), Lista{"b"});

  ProviderProfile p = perfilCom({"a", "b", "c", "d"}, s.resultado());
  EXPECT_EQ(textoDosModelosVisiveis(p), "1/4");
}
