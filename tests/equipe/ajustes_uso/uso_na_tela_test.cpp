// The usage tab on screen against the stand-in team service: the tiles, the
// chart's labels, both rankings in tokens and in requests, the empty texts
// and a failed load.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/telas/abas_da_equipe.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/ajustes_uso/apoio.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace teste_ajustes_uso {
namespace uso_na_tela_teste {

std::string diaLocal(std::time_t t, const char* formato) {
  std::tm d{};
  localtime_r(&t, &d);
  char r[16];
  std::strftime(r, sizeof r, formato, &d);
  return r;
}

class UsoNaTela : public AbaNaTela {
protected:
  GtkWidget* mostrarUso() { return mostrar(&zerezi::AbaUsoDaEquipe, "uso-corpo"); }
  // The texts of the widgets named `nome` under `onde`, in order.
  std::vector<std::string> textos(const std::string& onde, const char* nome) const {
    std::vector<std::string> r;
    for (GtkWidget* x :
         teste::todos(w(onde), [nome](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), nome) == 0; }))
      r.push_back(teste::textoDe(x));
    return r;
  }
  bool temTexto(const std::string& onde, const std::string& texto) const {
    return !teste::todos(w(onde), [&](GtkWidget* x) { return GTK_IS_LABEL(x) && teste::textoDe(x) == texto; }).empty();
  }
  std::size_t ladrilhos() const {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w("uso-totais")));
    const std::size_t n = g_list_length(filhos);
    g_list_free(filhos);
    return n;
  }
};

TEST_F(UsoNaTela, TotaisGraficoERankingsNasDuasMedidas) {
  const std::time_t agora = std::time(nullptr);
  equipes->uso(loja, {{"por_pessoa",
                       {{{"nome", "Ana"}, {"user_id", "u1"}, {"prompts", 3}, {"tokens", 1500}, {"mensagens", 10}},
                        {{"nome", "Bia"}, {"user_id", "u2"}, {"prompts", 1}, {"tokens", 0}, {"mensagens", 2}},
                        "não é pessoa"}},
                      {"por_sala",
                       {{{"tipo", "canal"}, {"sala", "Geral"}, {"prompts", 2}, {"tokens", 1000000}},
                        {{"tipo", "ia"}, {"sala", ""}, {"prompts", 0}, {"tokens", 1}}}},
                      {"por_dia",
                       {{{"dia", diaLocal(agora, "%Y-%m-%d")}, {"prompts", 7}},
                        {{"dia", diaLocal(agora - 86400, "%Y-%m-%d")}, {"prompts", 2}}}}});
  mostrarUso();
  EXPECT_TRUE(pedidos("GET", "/" + loja + "/uso").size() == 1);
  EXPECT_EQ(ladrilhos(), 3u);
  for (const char* figura : {"4", "1.5 mil", "12"}) EXPECT_TRUE(temTexto("uso-totais", figura)) << figura;

  teste::fotografar(janela, "ZEREZI_FOTO_DAS_ABAS_DA_EQUIPE", "uso.png");
  EXPECT_EQ(teste::textoDe(w("uso-maximo")), "máximo 7 por dia");
  EXPECT_EQ(teste::textoDe(w("uso-dia-primeiro")), diaLocal(agora - 29 * 86400, "%d/%m"));
  EXPECT_EQ(teste::textoDe(w("uso-dia-meio")), diaLocal(agora - 14 * 86400, "%d/%m"));
  EXPECT_EQ(teste::textoDe(w("uso-dia-hoje")), "hoje");

  EXPECT_EQ(textos("uso-por-pessoa", "uso-linha-nome"), (std::vector<std::string>{"Ana", "Bia"}));
  EXPECT_EQ(textos("uso-por-pessoa", "uso-linha-valor"), (std::vector<std::string>{"1.5 mil tokens", "0 tokens"}));
  EXPECT_EQ(textos("uso-por-pessoa", "uso-linha-subtitulo"),
            (std::vector<std::string>{"3 pedidos · 10 mensagens", "1 pedidos · 2 mensagens"}));
  EXPECT_EQ(textos("uso-por-conversa", "uso-linha-nome"), (std::vector<std::string>{"Geral", "Conversa"}));
  EXPECT_EQ(textos("uso-por-conversa", "uso-linha-valor"), (std::vector<std::string>{"1.0 mi tokens", "1 tokens"}));
  EXPECT_NE(teste::achar(w("uso-por-conversa"), "uso-icone-canal"), nullptr);
  EXPECT_NE(teste::achar(w("uso-por-conversa"), "uso-icone-ia"), nullptr);
  GtkWidget* linha = teste::achar(w("uso-por-pessoa"), "uso-linha");
  ASSERT_NE(linha, nullptr);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(linha), "Ana: 1.5 mil tokens");

  clicar("uso-medida-pedidos");
  EXPECT_EQ(textos("uso-por-pessoa", "uso-linha-valor"), (std::vector<std::string>{"3 pedidos", "1 pedidos"}));
  EXPECT_EQ(textos("uso-por-conversa", "uso-linha-valor"), (std::vector<std::string>{"2 pedidos", "0 pedidos"}));
  EXPECT_EQ(ladrilhos(), 3u);
  EXPECT_EQ(teste::textoDe(w("uso-maximo")), "máximo 7 por dia");
  EXPECT_EQ(pedidos("GET", "/" + loja + "/uso").size(), 1u);
  clicar("uso-medida-tokens");
  EXPECT_EQ(textos("uso-por-pessoa", "uso-linha-valor"), (std::vector<std::string>{"1.5 mil tokens", "0 tokens"}));
  EXPECT_TRUE(teste::controlesMalNomeados(aba).empty()) << testing::PrintToString(teste::controlesMalNomeados(aba));
}

TEST_F(UsoNaTela, OQuartoLadrilhoSoComTokensPagosPelaEquipe) {
  equipes->uso(loja, {{"por_pessoa", {{{"nome", "Ana"}, {"tokens", 10}, {"pago_equipe", 1}}}}});
  mostrarUso();
  EXPECT_EQ(ladrilhos(), 4u);
  EXPECT_TRUE(temTexto("uso-totais", "tokens pagos pela equipe"));
}

TEST_F(UsoNaTela, RelatorioVazioMostraOsTextosDeVazio) {
  equipes->uso(loja, {{"por_dia", {{{"dia", "2020-01-01"}, {"prompts", 0}}}}});
  mostrarUso();
  EXPECT_FALSE(tem("uso-barras"));
  EXPECT_EQ(textos("uso-corpo", "uso-vazio"),
            (std::vector<std::string>{"Nenhum pedido à IA nos últimos 30 dias.", "Nenhum uso ainda neste mês.",
                                      "Nenhum uso ainda neste mês."}));
}

TEST_F(UsoNaTela, PrimeiraCargaQueFalhaAvisaEFicaEsperando) {
  equipes->falhar("GET", "/" + loja + "/uso", 500, R"({"error":{"type":"erro","message":"Uso indisponível."}})");
  zerezi::ResumoEquipe r;
  r.id = loja;
  aba = zerezi::AbaUsoDaEquipe(r);
  gtk_box_pack_start(GTK_BOX(pagina), aba, TRUE, TRUE, 0);
  gtk_widget_show_all(aba);
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Uso indisponível."); }));
  deixarCorrer();
  EXPECT_TRUE(tem("uso-carregando"));
  EXPECT_FALSE(tem("uso-corpo"));
  EXPECT_EQ(pedidos("GET", "/" + loja + "/uso").size(), 1u);
}

TEST_F(UsoNaTela, AMedidaFicaQuandoORelatorioRecarrega) {
  equipes->uso(loja, {{"por_pessoa", {{{"nome", "Ana"}, {"prompts", 3}, {"tokens", 10}}}}});
  mostrarUso();
  clicar("uso-medida-pedidos");
  equipes->uso(loja, {{"por_pessoa", {{{"nome", "Ana"}, {"prompts", 5}, {"tokens", 10}}}}});
  GtkWidget* centro = gtk_widget_get_parent(gtk_widget_get_ancestor(w("uso-corpo"), GTK_TYPE_SCROLLED_WINDOW));
  GdkEvent* tecla = gdk_event_new(GDK_KEY_PRESS);
  tecla->key.keyval = GDK_KEY_F5;
  tecla->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(centro)));
  gtk_widget_event(centro, tecla);
  gdk_event_free(tecla);
  ASSERT_TRUE(esperarPedidos("GET", "/" + loja + "/uso", 2));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return textos("uso-por-pessoa", "uso-linha-valor") == std::vector<std::string>{"5 pedidos"}; }));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("uso-medida-pedidos"))));
}

} // namespace uso_na_tela_teste
} // namespace teste_ajustes_uso
