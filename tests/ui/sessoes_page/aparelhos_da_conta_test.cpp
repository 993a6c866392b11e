// The account's devices read from the service's objects and shown as chips.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/aparelhos_da_conta/aparelhos_da_conta.hpp"

using namespace zerezi;
using nlohmann::json;

namespace {

struct Leitura {
  const char* caso;
  json objeto;
  const char* idioma;
  std::string plataforma, pais, rotulo;
};

TEST(AparelhosDaConta, ReadsEachDeviceAndItsLabel) {
  const Leitura casos[] = {
      {"trimmed and cased", {{"plataforma", " Linux "}, {"pais", "br"}}, "pt", "linux", "BR", "Linux · BR"},
      {"name in the interface's language, with the city",
       {{"plataforma", "linux"}, {"pais", "BR"}, {"pais_nome", {{"pt", "Brasil"}, {"en", "Brazil"}}}, {"cidade", "Recife"}},
       "pt", "linux", "BR", "Linux · Brasil, Recife"},
      {"English before Portuguese when the language has no name",
       {{"plataforma", "linux"}, {"pais", "BR"}, {"pais_nome", {{"pt", "Brasil"}, {"en", "Brazil"}}}},
       "es", "linux", "BR", "Linux · Brazil"},
      {"no place without a country", {{"plataforma", "web"}, {"cidade", "Recife"}}, "pt", "web", "", "Web"},
      {"a code not lower case is not a known platform", {{"plataforma", "iOS"}}, "pt", "ios", "", "iPhone"},
      {"no platform", json::object(), "pt", "", "", "Aparelho"},
  };
  for (const auto& c : casos) {
    Idioma::aplicar(c.idioma);
    const AparelhoNaConta a = AparelhoNaConta::de(c.objeto);
    EXPECT_EQ(a.plataforma, c.plataforma) << c.caso;
    EXPECT_EQ(a.pais, c.pais) << c.caso;
    EXPECT_EQ(a.rotulo(), c.rotulo) << c.caso;
  }
  Idioma::aplicar("pt");
  // The reading lowers the code; the name function alone keeps an unknown code as it is.
  EXPECT_EQ(nomeDaPlataforma("iOS"), "iOS");
  EXPECT_STREQ(iconeDaPlataforma("iOS"), iconeDaPlataforma("tv"));
  EXPECT_STRNE(iconeDaPlataforma("ios"), iconeDaPlataforma("tv"));
}

TEST(AparelhosDaConta, OnlyObjectsOfAListAreDevices) {
  EXPECT_TRUE(AparelhoNaConta::daLista(json::object()).empty());
  EXPECT_TRUE(AparelhoNaConta::daLista("linux").empty());
  EXPECT_TRUE(AparelhoNaConta::daLista(nullptr).empty());
  const auto lista = AparelhoNaConta::daLista(json::array({{{"plataforma", "web"}}, 3, {{"online", "true"}}}));
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_FALSE(lista[1].online) << "only the literal true is online";
}

json aparelho(const char* plataforma, const char* cidade, std::int64_t visto, bool online = false,
              const char* versao = "") {
  return {{"plataforma", plataforma}, {"pais", "BR"}, {"cidade", cidade}, {"vista_em", visto},
          {"online", online}, {"versao", versao}};
}

TEST(AparelhosDaConta, GroupsOrderOnlineFirstThenMostRecent) {
  const auto lista = AparelhoNaConta::daLista(json::array({
      aparelho("windows", "Recife", 10, false, "1.2"),
      aparelho("linux", "Recife", 900),
      aparelho("windows", "Recife", 20, false, "1.3"),
      aparelho("android", "Natal", 5, true),
      aparelho("windows", "Recife", 30, false, "1.2"),
      aparelho("web", "Natal", 500),
  }));
  const auto grupos = gruposDeAparelhos(lista);
  ASSERT_EQ(grupos.size(), 4u);
  // Online beats a more recent offline group; then by the first device's last sight.
  EXPECT_EQ(grupos[0].aparelhos.front().plataforma, "android");
  EXPECT_EQ(grupos[1].aparelhos.front().plataforma, "linux");
  EXPECT_EQ(grupos[2].aparelhos.front().plataforma, "web");
  EXPECT_EQ(grupos[3].rotulo(), "Windows · BR, Recife ×3");
  EXPECT_EQ(grupos[3].dica(), "Windows · BR, Recife\nv1.2, v1.3\nOffline");
  EXPECT_EQ(grupos[0].dica(), "Android · BR, Natal\nOnline agora");
}

TEST(AparelhosDaConta, ChipsStopAtTheMaximumAndCountTheRest) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  json lista = json::array();
  for (const char* cidade : {"A", "B", "C", "D", "E", "F"}) lista.push_back(aparelho("linux", cidade, 1));
  GtkWidget* chips = ChipsDeAparelhos(AparelhoNaConta::daLista(lista), 4);
  g_object_ref_sink(chips);
  const auto rotulos = teste::todos(chips, [](GtkWidget* w) { return std::string("chip-aparelho-rotulo") == gtk_widget_get_name(w); });
  EXPECT_EQ(rotulos.size(), 4u);
  EXPECT_EQ(teste::textoDe(teste::achar(chips, "chips-de-aparelhos-mais")), "+2");
  g_object_unref(chips);
  if (g_getenv("ZEREZI_FOTOS")) {
    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 420, 80);
    lista[0]["online"] = true;
    lista[1]["versao"] = "1.2";
    lista.push_back(aparelho("windows", "B", 3, false, "1.3"));
    gtk_container_add(GTK_CONTAINER(janela), ChipsDeAparelhos(AparelhoNaConta::daLista(lista), 4));
    gtk_widget_show_all(janela);
    teste::fotografar(janela, "ZEREZI_FOTOS", "chips.png");
    gtk_widget_destroy(janela);
  }
  // Few enough groups: no count.
  GtkWidget* poucos = ChipsDeAparelhos(AparelhoNaConta::daLista(json::array({aparelho("linux", "A", 1)})), 4);
  g_object_ref_sink(poucos);
  EXPECT_EQ(teste::achar(poucos, "chips-de-aparelhos-mais"), nullptr);
  g_object_unref(poucos);
}

} // namespace
