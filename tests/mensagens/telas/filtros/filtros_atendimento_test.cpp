// The service desk's filter panel on the Messages page, over a real store
// and the fake service desk: the list it narrows, its chips and label menu,
// its reload, another inbox joining, and a change of account.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/filtros_atendimento.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace filtros_atendimento_teste {
namespace {

using nlohmann::json;
using teste::agora;
using V = std::vector<std::string>;

class FiltrosNaTela : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "f"; }
  std::pair<int, int> tamanhoDaJanela() const override { return {1100, 760}; }
  json contasDaCaixa() const override {
    return json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}},
                        {{"id", "line:2"}, {"canal", "line"}, {"papel", "responder"}}});
  }
  void prepararServico() override {
    mesa = std::make_unique<fakes::AtendimentoNaConta>(servico);
    mesa->exemplo("whatsapp:1");
    mesa->conversa("whatsapp:1", "c-atrasada").merge_patch(json{{"atrasada", true}, {"etiquetas", {"vip"}}});
    mesa->conversa("whatsapp:1", "c-adiada").merge_patch(json{{"estado", "adiada"}, {"adiada", true}});
    mesa->conversa("whatsapp:1", "c-resolvida").merge_patch(json{{"estado", "resolvida"}});
    mesa->caixa("line:2")["etiquetas"] = json::parse(R"([{"id":"vip","nome":"Cliente fiel","cor":"azul"}])");
    mesa->conversa("line:2", "l-vip").merge_patch(json{{"etiquetas", {"vip"}}});
  }
  void SetUp() override {
    CaixaNaTela::SetUp();
    zerezi::AtendimentoCliente::usarFonteDaConta(&zerezi::nucleo(*estado));
    const auto t0 = agora() - 3600;
    guardar("c-atrasada", t0 + 50);
    guardar("c-adiada", t0 + 40);
    guardar("c-resolvida", t0 + 30);
    guardar("c-livre", t0 + 20);
    guardar("l-vip", t0 + 10, "line:2");
  }
  void antesDeFecharAJanela() override { zerezi::AtendimentoCliente::usarFonteDaConta(nullptr); }

  void guardar(const std::string& id, std::int64_t quando, const std::string& contaId = "whatsapp:1") {
    zerezi::ConversaMsg c;
    c.contaId = contaId;
    c.id = id;
    c.ultimoEm = quando;
    c.ultimaEntradaEm = quando;
    c.nomePerfil = id;
    c.previa = "oi";
    base::rodar(banco()->gravarConversa(c));
  }

  // The conversation ids of the list, top to bottom.
  V linhas() const {
    V r;
    GtkWidget* lista = w("mensagens-lista");
    if (!lista) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
    for (GList* l = filhos; l; l = l->next) {
      // "mensagens-conversa-<account id>-<conversation id>"
      std::string nome = gtk_widget_get_name(GTK_WIDGET(l->data));
      const auto traco = nome.find('-', nome.find(':'));
      r.push_back(traco == std::string::npos ? nome : nome.substr(traco + 1));
    }
    g_list_free(filhos);
    return r;
  }
  static std::string juntas(const V& v) {
    std::string r;
    for (const auto& x : v) r += x + " ";
    return r;
  }
  bool lista(const V& esperada) {
    return teste::esperarAte([&] { return linhas() == esperada; }, std::chrono::seconds(8));
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_TRUE(b) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  // An item of the label menu, found in its popover.
  GtkWidget* itemDaEtiqueta(const std::string& valor) {
    GtkWidget* menu = w("mensagens-atendimento-etiquetas");
    if (!menu) return nullptr;
    GtkPopover* pop = gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu));
    return pop ? teste::achar(GTK_WIDGET(pop), "mensagens-atendimento-etiqueta-" + (valor.empty() ? "todas" : valor))
               : nullptr;
  }
  std::string faceDoMenu() const { return teste::textoDe(w("mensagens-atendimento-etiquetas-rotulo")); }
  bool escolhido(const std::string& chip) const {
    GtkWidget* b = w(chip);
    return b && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
  }

  std::unique_ptr<fakes::AtendimentoNaConta> mesa;
};

TEST_F(FiltrosNaTela, TheDeskHidesWhatItResolvedOrSnoozedAndTheChipsNarrowTheList) {
  gtk_container_add(GTK_CONTAINER(janela), zerezi::MensagensPage(*estado));
  gtk_widget_show_all(janela);
  ASSERT_TRUE(lista({"c-atrasada", "c-livre", "l-vip"})) << juntas(linhas());
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-atendimento-todas"); }));
  EXPECT_TRUE(escolhido("mensagens-atendimento-todas"));
  EXPECT_EQ(faceDoMenu(), "Etiquetas");

  clicar("mensagens-atendimento-atrasadas");
  ASSERT_TRUE(lista({"c-atrasada"})) << juntas(linhas());
  EXPECT_TRUE(escolhido("mensagens-atendimento-atrasadas"));
  EXPECT_FALSE(escolhido("mensagens-atendimento-todas"));
  // The chip already chosen stays chosen.
  clicar("mensagens-atendimento-atrasadas");
  teste::esvaziar();
  EXPECT_TRUE(escolhido("mensagens-atendimento-atrasadas"));

  clicar("mensagens-atendimento-adiadas");
  ASSERT_TRUE(lista({"c-adiada"})) << juntas(linhas());

  // A label of one inbox: its conversations only, the mode kept.
  clicar("mensagens-atendimento-todas");
  ASSERT_TRUE(lista({"c-atrasada", "c-livre", "l-vip"}));
  GtkWidget* vipDaLine = itemDaEtiqueta("line:2|vip");
  ASSERT_TRUE(vipDaLine);
  // Named after the label and the inbox's channel kind; a colour that is no "#RRGGBB" draws the default.
  const auto rotulos = teste::todos(vipDaLine, [](GtkWidget* x) { return GTK_IS_LABEL(x); });
  ASSERT_EQ(rotulos.size(), 1u);
  EXPECT_EQ(teste::textoDe(rotulos[0]), "Cliente fiel · line");
  gtk_button_clicked(GTK_BUTTON(vipDaLine));
  ASSERT_TRUE(lista({"l-vip"})) << juntas(linhas());
  EXPECT_EQ(faceDoMenu(), "Etiquetas ✓");
  GtkWidget* vipDoWhatsapp = itemDaEtiqueta("whatsapp:1|vip");
  ASSERT_TRUE(vipDoWhatsapp);
  gtk_button_clicked(GTK_BUTTON(vipDoWhatsapp));
  ASSERT_TRUE(lista({"c-atrasada"})) << juntas(linhas());
  clicar("mensagens-atendimento-atrasadas");
  ASSERT_TRUE(lista({"c-atrasada"}));
  EXPECT_EQ(faceDoMenu(), "Etiquetas ✓");
  // "Todas" of the menu drops the label and keeps the mode.
  ASSERT_TRUE(itemDaEtiqueta(""));
  gtk_button_clicked(GTK_BUTTON(itemDaEtiqueta("")));
  ASSERT_TRUE(teste::esperarAte([&] { return faceDoMenu() == "Etiquetas"; })) << faceDoMenu();
  EXPECT_EQ(linhas(), V{"c-atrasada"});
  EXPECT_TRUE(escolhido("mensagens-atendimento-atrasadas"));
  EXPECT_TRUE(teste::controlesMalNomeados(w("mensagens-filtros-atendimento")).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "filtros-atendimento.png");
}

TEST_F(FiltrosNaTela, AReloadBringsTheDesksNewStateAndAFailedOneKeepsTheLast) {
  gtk_container_add(GTK_CONTAINER(janela), zerezi::MensagensPage(*estado));
  gtk_widget_show_all(janela);
  ASSERT_TRUE(lista({"c-atrasada", "c-livre", "l-vip"})) << juntas(linhas());
  GtkWidget* painel = w("mensagens-filtros-atendimento");
  ASSERT_TRUE(painel);
  const int antes = mesa->leituras("whatsapp:1");

  // One inbox fails its reload; the other still reloads and the first keeps its last snapshot.
  mesa->falhar("GET", "", 500, "erro");
  mesa->conversa("line:2", "l-vip")["estado"] = "resolvida";
  ASSERT_TRUE(teste::esperarAte([&] { return !zerezi::filtrosAtendimentoCarregando(painel); }));
  zerezi::recarregarFiltrosAtendimento(painel);
  ASSERT_TRUE(lista({"c-atrasada", "c-livre"})) << juntas(linhas());
  EXPECT_EQ(mesa->leituras("whatsapp:1"), antes);

  mesa->conversa("whatsapp:1", "c-livre")["adiada"] = true;
  ASSERT_TRUE(teste::esperarAte([&] { return !zerezi::filtrosAtendimentoCarregando(painel); }));
  zerezi::recarregarFiltrosAtendimento(painel);
  ASSERT_TRUE(lista({"c-atrasada"})) << juntas(linhas());
}

TEST_F(FiltrosNaTela, AnotherAccountSignedInStartsAFreshPanelThatShowsNothingOfTheLast) {
  gtk_container_add(GTK_CONTAINER(janela), zerezi::MensagensPage(*estado));
  gtk_widget_show_all(janela);
  ASSERT_TRUE(lista({"c-atrasada", "c-livre", "l-vip"}));
  clicar("mensagens-atendimento-adiadas");
  ASSERT_TRUE(lista({"c-adiada"}));
  GtkWidget* antigo = w("mensagens-filtros-atendimento");

  conta = conta + "-outra";
  zerezi::nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* novo = w("mensagens-filtros-atendimento");
    return novo && novo != antigo;
  }));
  // The fresh panel has no choice; the desk's chips stay hidden until its snapshot comes.
  EXPECT_FALSE(escolhido("mensagens-atendimento-adiadas"));
}

TEST_F(FiltrosNaTela, ThePanelReadsInTheDesksOwnTableAndNamesEveryControl) {
  for (const auto& [idioma, textos] :
       std::vector<std::pair<const char*, V>>{{"en", {"All", "Overdue", "Snoozed", "Labels"}},
                                              {"ja", {"すべて", "期限超過", "スヌーズ中", "ラベル"}},
                                              {"es", {"Todas", "Atrasadas", "Adiadas", "Etiquetas"}}}) {
    teste::NoIdioma no(idioma);
    GtkWidget* pagina = zerezi::MensagensPage(*estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-atendimento-todas"); })) << idioma;
    V lidos;
    for (const char* nome :
         {"mensagens-atendimento-todas", "mensagens-atendimento-atrasadas", "mensagens-atendimento-adiadas"})
      lidos.push_back(gtk_button_get_label(GTK_BUTTON(w(nome))));
    lidos.push_back(faceDoMenu());
    EXPECT_EQ(lidos, textos) << idioma;
    gchar* dica = gtk_widget_get_tooltip_text(w("mensagens-atendimento-etiquetas"));
    EXPECT_EQ(std::string(dica ? dica : ""), textos[3]) << idioma;
    g_free(dica);
    gtk_widget_destroy(pagina);
    teste::esvaziar();
  }
}

TEST_F(FiltrosNaTela, InboxesJoinAndLeaveThePanelOneReloadPassAtATime) {
  std::vector<zerezi::FiltroAtendimento> valores;
  GtkWidget* painel =
      zerezi::FiltrosAtendimento({"whatsapp:1"}, [&](zerezi::FiltroAtendimento f) { valores.push_back(std::move(f)); });
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return !valores.empty() && valores.back().quantas() == 3; }));
  EXPECT_TRUE(valores.back().registro("whatsapp:1", "c-atrasada"));

  // An inbox joining while no pass runs is loaded at once.
  zerezi::definirContasDosFiltros(painel, {"whatsapp:1", "line:2"});
  ASSERT_TRUE(teste::esperarAte([&] { return valores.back().registro("line:2", "l-vip") != nullptr; }));
  EXPECT_EQ(mesa->leituras("line:2"), 1);
  EXPECT_TRUE(itemDaEtiqueta("line:2|vip"));

  // The same list again changes nothing; one that leaves is forgotten at once.
  const int antes = mesa->leituras("whatsapp:1");
  zerezi::definirContasDosFiltros(painel, {"whatsapp:1", "line:2"});
  teste::esvaziar();
  EXPECT_EQ(mesa->leituras("whatsapp:1"), antes);
  zerezi::definirContasDosFiltros(painel, {"line:2"});
  ASSERT_TRUE(teste::esperarAte([&] { return valores.back().registro("whatsapp:1", "c-atrasada") == nullptr; }));
  EXPECT_FALSE(itemDaEtiqueta("whatsapp:1|vip"));

  // While a pass runs, a new inbox waits for the next pass.
  mesa->atrasar("GET", "", std::chrono::milliseconds(600));
  zerezi::recarregarFiltrosAtendimento(painel);
  ASSERT_TRUE(zerezi::filtrosAtendimentoCarregando(painel));
  zerezi::definirContasDosFiltros(painel, {"line:2", "whatsapp:1"});
  ASSERT_TRUE(teste::esperarAte([&] { return !zerezi::filtrosAtendimentoCarregando(painel); }));
  teste::esvaziar();
  EXPECT_EQ(mesa->leituras("whatsapp:1"), antes);
  EXPECT_FALSE(valores.back().registro("whatsapp:1", "c-atrasada"));
  zerezi::recarregarFiltrosAtendimento(painel);
  ASSERT_TRUE(teste::esperarAte([&] { return valores.back().registro("whatsapp:1", "c-atrasada") != nullptr; }));
}

} // namespace
} // namespace filtros_atendimento_teste
