// The "Servidores de pesquisa" page reached from the settings: the edit
// dialog's starting values, kind changes, checks and test against a
// loopback SearXNG, a save that makes the server the active one, the cards
// and the active-server list, removal, and the default search mode.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "data/preferencias/store.hpp"
#include "tests/fakes/servidor_de_pesquisa.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/pesquisa_web/pesquisa_web_page.hpp"

using namespace zerezi;
using nlohmann::json;

namespace {

struct PaginaDePesquisa : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    instalarPaginaDePesquisaWeb();
  }
  void TearDown() override {
    for (const char* nome : {"dialogo-servidor-pesquisa", "dialogo-remover-servidor-pesquisa"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
    JanelaDosAjustes::TearDown();
    web.esquecer();
  }
  void carregar() {
    web.esquecer();
    base::rodar(web.carregar(*store));
  }
  // Settings first, then its tile, as a person gets there.
  void abrirPagina() {
    abrir("conta", 1200);
    clicar("ajustes-desktop-Servidores de pesquisa");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("pesquisa_web_page"); }));
  }

  GtkWidget* dialogo() const { return teste::janelaChamada("dialogo-servidor-pesquisa"); }
  GtkWidget* d(const std::string& nome) const {
    GtkWidget* j = dialogo();
    return j ? teste::achar(j, nome) : nullptr;
  }
  std::string texto(GtkWidget* entrada) const { return entrada ? gtk_entry_get_text(GTK_ENTRY(entrada)) : "<none>"; }
  void digitar(const std::string& campo, const std::string& valor) {
    ASSERT_NE(d(campo), nullptr) << campo;
    gtk_entry_set_text(GTK_ENTRY(d(campo)), valor.c_str());
  }
  void tipo(const char* nome) { gtk_combo_box_set_active_id(GTK_COMBO_BOX(d("pesquisa-dialogo-tipo")), nome); }
  std::string mensagem() const {
    GtkWidget* m = d("pesquisa-dialogo-mensagem");
    return m && gtk_widget_get_visible(m) ? teste::textoDe(d("pesquisa-dialogo-mensagem-texto")) : "";
  }
  // The message is inside what its scrolled part shows, not below the fold.
  bool mensagemAVista() const {
    GtkWidget* m = d("pesquisa-dialogo-mensagem");
    GtkWidget* rolagem = m ? gtk_widget_get_ancestor(m, GTK_TYPE_SCROLLED_WINDOW) : nullptr;
    int x = 0, y = 0;
    if (!rolagem || !gtk_widget_translate_coordinates(m, rolagem, 0, 0, &x, &y)) return false;
    return y >= 0 && y + gtk_widget_get_allocated_height(m) <= gtk_widget_get_allocated_height(rolagem);
  }
  void noDialogo(const std::string& botao) {
    ASSERT_NE(d(botao), nullptr) << botao;
    gtk_button_clicked(GTK_BUTTON(d(botao)));
    teste::girar(std::chrono::milliseconds(30));
  }
  std::vector<GtkWidget*> cartoes() {
    return teste::todos(pilha->widget(),
                        [](GtkWidget* x) { return std::string("pesquisa-servidor") == gtk_widget_get_name(x); });
  }
  // The entry of a card's menu, as the person opens it.
  void doMenu(GtkWidget* cartao, const std::string& item) {
    GtkWidget* menu = teste::achar(cartao, "pesquisa-servidor-menu");
    ASSERT_NE(menu, nullptr);
    GtkWidget* pop = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu)));
    GtkWidget* b = teste::achar(pop, item);
    ASSERT_NE(b, nullptr) << item;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(std::chrono::milliseconds(30));
  }
  std::string ativoNaLista() {
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(w("pesquisa-servidor-ativo")));
    return id ? id : "";
  }
  int itensNaLista() {
    return gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(w("pesquisa-servidor-ativo"))), nullptr);
  }
  std::string aviso() {
    GtkWidget* a = teste::achar(janela, "aviso_texto");
    return a ? teste::textoDe(a) : "";
  }

  PesquisaWeb& web = PesquisaWeb::instance();
};

TEST_F(PaginaDePesquisa, UmServidorNovoETestadoSalvoEAtivado) {
  carregar();
  abrirPagina();
  EXPECT_TRUE(visivel("pesquisa-vazia"));
  EXPECT_EQ(teste::textoDe(w("pesquisa-quantidade")), "0");
  EXPECT_EQ(ativoNaLista(), "zerezi_auto");
  EXPECT_EQ(itensNaLista(), 1);
  EXPECT_TRUE(teste::textoDe(w("pesquisa-informacao-texto")).starts_with("No automático"));
  EXPECT_EQ(teste::controlesMalNomeados(w("pesquisa_web_page")), std::vector<std::string>{});

  clicar("pesquisa-adicionar");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialogo())), "Adicionar servidor de pesquisa");
  EXPECT_TRUE(gtk_widget_is_focus(d("pesquisa-dialogo-nome")));
  EXPECT_EQ(texto(d("pesquisa-dialogo-endereco")), "https://searxng.example.com");
  EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(d("pesquisa-dialogo-chave"))), "Opcional");
  EXPECT_EQ(teste::textoDe(d("pesquisa-dialogo-endereco-dica")), "Informe a raiz; /search?format=json é acrescentado.");

  // The kind's own address follows the kind; a typed one stays.
  tipo("brave");
  EXPECT_EQ(texto(d("pesquisa-dialogo-endereco")), "https://api.search.brave.com/res/v1/web/search");
  EXPECT_FALSE(gtk_widget_get_visible(d("pesquisa-dialogo-endereco-dica")));
  EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(d("pesquisa-dialogo-chave"))), "");
  EXPECT_EQ(teste::textoDe(d("pesquisa-dialogo-ajuda")), "Pesquisa direta com a chave da Brave Search API.");

  noDialogo("pesquisa-dialogo-testar");
  EXPECT_TRUE(teste::esperarAte([&] { return !mensagem().empty(); }));
  EXPECT_EQ(mensagem(), "Falhou: Brave Search precisa de uma chave de API.") << "a blank name tests as the kind";
  EXPECT_TRUE(teste::esperarAte([&] { return mensagemAVista(); })) << "the dialog grows to show its message";
  noDialogo("pesquisa-dialogo-salvar");
  EXPECT_EQ(mensagem(), "Informe a chave de API deste servidor.");
  digitar("pesquisa-dialogo-chave", "BSA-1");
  noDialogo("pesquisa-dialogo-salvar");
  EXPECT_EQ(mensagem(), "Informe um nome para o servidor.");
  ASSERT_NE(dialogo(), nullptr) << "a failed check keeps the dialog open";
  EXPECT_TRUE(gtk_widget_is_sensitive(d("pesquisa-dialogo-salvar")));

  fakes::ServidorDePesquisa sx(fakes::ServidorDePesquisa::Tipo::searxng);
  sx.achados = {{"Um", "https://um.example/", ""}, {"Dois", "https://dois.example/", ""}};
  tipo("searxng");
  EXPECT_EQ(texto(d("pesquisa-dialogo-endereco")), "https://searxng.example.com");
  digitar("pesquisa-dialogo-endereco", sx.endereco());
  tipo("openWebUi");
  EXPECT_EQ(texto(d("pesquisa-dialogo-endereco")), sx.endereco()) << "a typed address survives a change of kind";
  EXPECT_EQ(mensagem(), "") << "a change of kind clears the message";
  tipo("searxng");
  digitar("pesquisa-dialogo-chave", "");
  // While the server takes its time, the spinner stands in for the icon and no button acts.
  sx.segurar = true;
  noDialogo("pesquisa-dialogo-testar");
  ASSERT_TRUE(teste::esperarAte([&] { return sx.segurados() == 1; }));
  EXPECT_TRUE(gtk_widget_get_visible(d("pesquisa-dialogo-testando")));
  for (const char* b : {"pesquisa-dialogo-cancelar", "pesquisa-dialogo-testar", "pesquisa-dialogo-salvar"})
    EXPECT_FALSE(gtk_widget_is_sensitive(d(b))) << b;
  sx.soltar();
  EXPECT_TRUE(teste::esperarAte([&] { return !mensagem().empty(); }));
  EXPECT_EQ(mensagem(), "Conexão confirmada: 2 resultados.");
  EXPECT_FALSE(gtk_widget_get_visible(d("pesquisa-dialogo-testando")));
  EXPECT_TRUE(gtk_widget_is_sensitive(d("pesquisa-dialogo-salvar")));
  sx.segurar = false;
  ASSERT_EQ(sx.pedidos.size(), 1u);
  EXPECT_EQ(sx.pedidos[0].parametros.at("q"), "Zerezi pesquisa teste");

  digitar("pesquisa-dialogo-nome", "  Minha busca ");
  digitar("pesquisa-dialogo-chave", " chave-do-proxy ");
  noDialogo("pesquisa-dialogo-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() == nullptr && cartoes().size() == 1; }));
  ASSERT_EQ(web.servidores().size(), 1u);
  const ServidorPesquisa salvo = web.servidores()[0];
  EXPECT_EQ(salvo.nome, "Minha busca");
  EXPECT_EQ(salvo.endpoint, sx.endereco());
  EXPECT_TRUE(g_uuid_string_is_valid(salvo.id.c_str()));
  EXPECT_EQ(web.idAtivo(), salvo.id) << "saving makes the server the active one";
  EXPECT_EQ(store->activeSearchServerId(), salvo.id);
  EXPECT_EQ(cofre->segredos.at("search_key_" + salvo.id), "chave-do-proxy");
  EXPECT_TRUE(teste::esperarAte([&] { return aviso() == "Servidor de pesquisa salvo e ativado."; })) << aviso();
  EXPECT_TRUE(teste::esperarAte([&] { return ativoNaLista() == salvo.id; }));
  EXPECT_EQ(teste::textoDe(w("pesquisa-quantidade")), "1");
  EXPECT_EQ(w("pesquisa-vazia"), nullptr);
  EXPECT_TRUE(teste::textoDe(w("pesquisa-informacao-texto")).starts_with("A busca sai diretamente"));
}

TEST_F(PaginaDePesquisa, CartoesListaAtivaEdicaoERemocao) {
  base::rodar(store->saveSearchServers({json{{"id", "a"}, {"nome", "Alfa"}, {"tipo", "brave"}, {"ativo", true}},
                                        json{{"id", "b"}, {"nome", "Beta"}, {"tipo", "tavily"}, {"ativo", false}}}));
  base::rodar(store->setActiveSearchServer("a"));
  base::rodar(store->writeSearchKey("a", "BSA-guardada"));
  carregar();
  abrirPagina();
  ASSERT_EQ(cartoes().size(), 2u) << "a server that is not selectable still has its card";
  EXPECT_EQ(teste::textoDe(w("pesquisa-quantidade")), "2");
  EXPECT_EQ(itensNaLista(), 2) << "automatic mode and Alfa only";
  EXPECT_EQ(ativoNaLista(), "a");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(cartoes()[0], "pesquisa-servidor-radio"))));
  EXPECT_EQ(teste::controlesMalNomeados(w("pesquisa_web_page")), std::vector<std::string>{});

  // Automatic mode from the list, then the card's radio back to Alfa.
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("pesquisa-servidor-ativo")), "zerezi_auto");
  ASSERT_TRUE(teste::esperarAte([&] { return store->activeSearchServerId() == std::optional<std::string>("zerezi_auto"); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    return !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(cartoes()[0], "pesquisa-servidor-radio")));
  }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(cartoes()[0], "pesquisa-servidor-radio")));
  ASSERT_TRUE(teste::esperarAte([&] { return web.idAtivo() == "a" && ativoNaLista() == "a"; }));
  // A tap anywhere on the card chooses it too.
  base::rodar(web.selecionar("zerezi_auto"));
  ASSERT_TRUE(teste::esperarAte([&] { return ativoNaLista() == "zerezi_auto"; }));
  GdkEvent* toque = gdk_event_new(GDK_BUTTON_RELEASE);
  toque->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(cartoes()[0])));
  toque->button.button = 1;
  gtk_widget_event(cartoes()[0], toque);
  gdk_event_free(toque);
  ASSERT_TRUE(teste::esperarAte([&] { return web.idAtivo() == "a" && ativoNaLista() == "a"; }));

  // A keyring that cannot take the new key: the dialog has closed, a notice says why.
  doMenu(cartoes()[0], "pesquisa-servidor-editar");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  digitar("pesquisa-dialogo-chave", "BSA-nova");
  cofre->indisponivel = true;
  noDialogo("pesquisa-dialogo-salvar");
  EXPECT_TRUE(teste::esperarAte(
      [&] { return aviso() == "Não foi possível salvar: cofre indisponível: serviço de segredos ausente"; }))
      << aviso();
  EXPECT_EQ(dialogo(), nullptr);
  cofre->indisponivel = false;
  EXPECT_EQ(cofre->segredos.at("search_key_a"), "BSA-guardada");

  // Editing keeps the stored key when the field stays empty.
  doMenu(cartoes()[0], "pesquisa-servidor-editar");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialogo())), "Editar servidor de pesquisa");
  EXPECT_EQ(texto(d("pesquisa-dialogo-nome")), "Alfa");
  EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(d("pesquisa-dialogo-chave"))),
               "Já guardada — deixe vazio para manter");
  digitar("pesquisa-dialogo-nome", "Alfa 2");
  noDialogo("pesquisa-dialogo-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() == nullptr && web.servidores()[0].nome == "Alfa 2"; }))
      << mensagem();
  EXPECT_EQ(cofre->segredos.at("search_key_a"), "BSA-guardada");

  // A cancelled removal changes nothing; a confirmed one falls back to automatic mode.
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 2; }));
  doMenu(cartoes()[0], "pesquisa-servidor-remover");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("dialogo-remover-servidor-pesquisa"); }));
  gtk_dialog_response(GTK_DIALOG(teste::janelaChamada("dialogo-remover-servidor-pesquisa")), GTK_RESPONSE_CANCEL);
  teste::girar(std::chrono::milliseconds(60));
  EXPECT_EQ(web.servidores().size(), 2u);
  doMenu(cartoes()[0], "pesquisa-servidor-remover");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("dialogo-remover-servidor-pesquisa"); }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(teste::janelaChamada("dialogo-remover-servidor-pesquisa"),
                                              "remover-servidor-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 1 && ativoNaLista() == "zerezi_auto"; }));
  EXPECT_EQ(store->activeSearchServerId(), "zerezi_auto");
  EXPECT_EQ(cofre->segredos.count("search_key_a"), 0u);
  EXPECT_EQ(teste::textoDe(w("pesquisa-quantidade")), "1");
}

TEST_F(PaginaDePesquisa, QuandoPesquisarGuardaOModoPadrao) {
  carregar();
  abrirPagina();
  EXPECT_EQ(store->defaultWebMode(), "auto");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("pesquisa-quando-auto"))));
  for (const char* modo : {"off", "on"}) {
    gtk_button_clicked(GTK_BUTTON(w(std::string("pesquisa-quando-") + modo)));
    ASSERT_TRUE(teste::esperarAte([&] { return store->defaultWebMode() == modo; })) << modo;
    teste::girar(std::chrono::milliseconds(30));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w(std::string("pesquisa-quando-") + modo))))
        << "still chosen after the redraw";
  }
  EXPECT_EQ(store->preferencias().booleano("def_web"), true);
}

} // namespace
