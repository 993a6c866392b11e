// The report triage page on screen against the fake account service: the
// list and its filters, decisions with their public reply, the service's
// refusal, and answers that arrive for an account no longer signed in.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/relatos_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_hub_page/atalhos_de_administracao.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/admin/relatos_admin_page.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace teste_relatos_admin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";

class RelatosAdmin : public teste::PaginaAdminNaTela {
protected:
  void SetUp() override {
    PaginaAdminNaTela::SetUp();
    navegador = std::make_unique<teste::NavegadorDeTeste>(GTK_WINDOW(janela));
    zerezi::Navegador::definirRaiz(navegador.get());
  }

  void TearDown() override {
    for (const char* d : {"vexo-retorno-publico", "relatos-confirmar"})
      if (GtkWidget* w = teste::janelaChamada(d)) gtk_widget_destroy(w);
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    PaginaAdminNaTela::TearDown();
  }

  // The account as start-up reads it, counting the reads: every answer's
  // continuation reads it once more before it applies anything.
  zerezi::ContaEmUso lerConta() override {
    ++leituras;
    return contaDoEstado();
  }

  // Opens the page signed in with `chave` and waits for its first load.
  void abrir(const std::string& chave = kEquipe) {
    adicionarProvedorDaConta(servico.endereco(), chave);
    mostrar(zerezi::RelatosAdminPage(*estado));
    ASSERT_TRUE(carregou());
  }
  bool carregou() {
    return teste::esperarAte([&] {
      return w("relatos-carregando") == nullptr && w("relatos-atualizar") &&
             gtk_widget_get_sensitive(w("relatos-atualizar"));
    });
  }

  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }

  // The ids of the rows listed, in order.
  std::vector<std::string> linhas() const {
    std::vector<std::string> r;
    GtkWidget* rolagem = w("relatos-lista");
    if (!rolagem) return r;
    GtkWidget* vista = gtk_bin_get_child(GTK_BIN(rolagem));
    GtkWidget* lista = GTK_IS_VIEWPORT(vista) ? gtk_bin_get_child(GTK_BIN(vista)) : vista;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
    for (GList* f = filhos; f; f = f->next)
      r.push_back(std::string(gtk_widget_get_name(GTK_WIDGET(f->data))).substr(7));
    g_list_free(filhos);
    return r;
  }
  // Lists again as a person would, waiting for the new rows.
  std::vector<std::string> depois(const std::function<void()>& gesto) {
    teste::esvaziar();
    gesto();
    teste::esvaziar();
    EXPECT_TRUE(carregou());
    teste::esvaziar();
    return linhas();
  }

  GtkWidget* naLinha(const std::string& id, const std::string& nome) const {
    GtkWidget* l = w("relato-" + id);
    return l ? teste::achar(l, nome) : nullptr;
  }
  void clicar(GtkWidget* b) {
    ASSERT_NE(b, nullptr);
    gtk_button_clicked(GTK_BUTTON(b));
  }

  int listas() const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == "GET" && p.caminho == "/zu/admin/relatos";
    return n;
  }

  GtkWidget* dialogo(const char* nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); });
    return d;
  }

  fakes::RelatosAdminNaConta relatos{servico, {kEquipe}};
  std::unique_ptr<teste::NavegadorDeTeste> navegador;
  int leituras = 0;
};

// Added oldest first: the service lists the newest first.
void semear(fakes::RelatosAdminNaConta& r) {
  r.relato(json::parse(R"({"id":"fim","titulo":"Tela congelada","status":"done","origem":"chat-zerezi-ia"})"));
  r.relato(json::parse(R"({"id":"site","titulo":"Formulário do site","origem":"site","solicitante":"Lia"})"));
  r.relato(json::parse(R"({"id":"ideia","titulo":"Modo escuro","natureza":"ideia","origem":"chat-zerezi-ia",
                            "ideia_motivo":"Melhoria pedida"})"));
  r.relato(json::parse(R"({"id":"auto","titulo":"Erro 500 nas faturas","origem":"app-automatico","prioridade":"alta",
                            "solicitante":"Ana"})"));
  r.relato(json::parse(R"({"id":"bug","titulo":"Anexo some","origem":"chat-zerezi-ia","solicitante":"Bruno",
                            "descricao":"O PDF não aparece depois de enviado."})"));
}

TEST_F(RelatosAdmin, TheAppsOwnReportsAreListedCountedAndFilteredWithoutAskingAgain) {
  semear(relatos);
  abrir();
  ASSERT_EQ(relatos.origensPedidas(), std::vector<std::string>{zerezi::kOrigensDesteApp});
  EXPECT_EQ(linhas(), (std::vector<std::string>{"bug", "auto"}));
  EXPECT_EQ(texto("relatos-filtro-abertos"), "abertos 2");
  EXPECT_EQ(texto("relatos-filtro-ideias"), "ideias 1");
  EXPECT_EQ(texto("relatos-filtro-encerrados"), "encerrados 1");
  EXPECT_EQ(texto("relatos-filtro-todos"), "todos 4");
  EXPECT_EQ(teste::textoDe(teste::achar(w("relatos-contagem"), "admin-status-tag-texto")), "2 de 4");
  EXPECT_EQ(texto("relatos-aviso"), "Defeitos seguem para correção; ideias aguardam avaliação.");
  // The automatic report shows the lightning, not its requester.
  EXPECT_NE(naLinha("auto", "relato-automatico"), nullptr);
  EXPECT_EQ(naLinha("auto", "relato-solicitante"), nullptr);
  EXPECT_EQ(teste::textoDe(naLinha("bug", "relato-solicitante")), "Bruno");
  EXPECT_NE(naLinha("auto", "relato-prioridade-alta"), nullptr);

  // Search narrows the list and the tag, not the cards or the chips.
  gtk_entry_set_text(GTK_ENTRY(w("relatos-busca")), "  BRUNO ");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"bug"}; }));
  EXPECT_EQ(teste::textoDe(teste::achar(w("relatos-contagem"), "admin-status-tag-texto")), "1 de 4");
  EXPECT_EQ(texto("relatos-filtro-abertos"), "abertos 2");
  EXPECT_EQ(teste::textoDe(teste::achar(w("admin-metric-0"), "admin-metric-valor")), "2");
  gtk_entry_set_text(GTK_ENTRY(w("relatos-busca")), "nada assim");
  ASSERT_TRUE(teste::esperarAte([&] { return w("relatos-nenhum") != nullptr; }));
  EXPECT_EQ(texto("relatos-nenhum"), "Nenhum relato corresponde aos filtros.");

  // A card empties the search and shows its filter.
  clicar(w("admin-metric-2"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"auto"}; }));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(w("relatos-busca"))), std::string());
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("relatos-filtro-todos"))));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("relatos-prioridade-alta"))));
  EXPECT_EQ(texto("relatos-filtro-todos"), "todos 1") << "the chips count under the priority";
  clicar(w("admin-metric-1"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"ideia"}; }));
  EXPECT_NE(naLinha("ideia", "relato-plataformas"), nullptr) << "an idea shows its tag";
  EXPECT_EQ(naLinha("bug", "relato-plataformas"), nullptr);

  // A chip chosen from the keyboard keeps the focus on its new self.
  gtk_widget_grab_focus(w("relatos-filtro-todos"));
  clicar(w("relatos-filtro-todos"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 4; }));
  EXPECT_TRUE(teste::esperarAte([&] { return gtk_window_get_focus(GTK_WINDOW(janela)) == w("relatos-filtro-todos"); }));
  EXPECT_EQ(teste::textoDe(teste::achar(w("relatos-contagem"), "admin-status-tag-texto")), "4 resultados");
  clicar(w("relatos-prioridade-normal"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"bug", "ideia", "fim"}; }));
  EXPECT_EQ(listas(), 1) << "filters never ask the service";
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
}

// A primary click at (x, y) of `janelaGdk`, delivered as the display would
// deliver it, without moving the real pointer.
void clicarEm(GdkWindow* janelaGdk, double x, double y) {
  GdkDevice* ponteiro = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(janelaGdk)));
  for (GdkEventType tipo : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = gdk_event_new(tipo);
    e->button.window = GDK_WINDOW(g_object_ref(janelaGdk));
    e->button.send_event = TRUE;
    e->button.time = GDK_CURRENT_TIME;
    e->button.x = x;
    e->button.y = y;
    e->button.button = GDK_BUTTON_PRIMARY;
    gdk_event_set_device(e, ponteiro);
    gtk_main_do_event(e);
    gdk_event_free(e);
  }
}

// The input window GTK made for `widget` under its parent's window.
GdkWindow* janelaDeEntrada(GtkWidget* widget) {
  GList* filhas = gdk_window_get_children(gtk_widget_get_parent_window(widget));
  GdkWindow* achada = nullptr;
  for (GList* f = filhas; f; f = f->next) {
    gpointer dono = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(f->data), &dono);
    if (dono == widget) achada = GDK_WINDOW(f->data);
  }
  g_list_free(filhas);
  return achada;
}

TEST_F(RelatosAdmin, AClickOnTheHeaderOrOnItsArrowOpensTheRowOnce) {
  semear(relatos);
  abrir();
  GtkWidget* cabeca = naLinha("bug", "relato-cabeca");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_window(cabeca) && gtk_widget_get_mapped(cabeca); }));
  auto aberta = [&] { return gtk_widget_get_visible(naLinha("bug", "relato-detalhes")); };
  clicarEm(gtk_widget_get_window(cabeca), 60, 8);
  EXPECT_TRUE(aberta());
  clicarEm(gtk_widget_get_window(cabeca), 60, 8);
  EXPECT_FALSE(aberta());
  GdkWindow* seta = janelaDeEntrada(naLinha("bug", "relato-abrir"));
  ASSERT_NE(seta, nullptr);
  clicarEm(seta, 4, 4);
  teste::esvaziar();
  EXPECT_TRUE(aberta()) << "the arrow's own click, not undone by the header";
}

TEST_F(RelatosAdmin, TheSwitchReloadsAtOnceWithEveryOriginOrOnlyThisAppsOwn) {
  semear(relatos);
  abrir();
  EXPECT_EQ(depois([&] { gtk_switch_set_active(GTK_SWITCH(w("relatos-so-deste-app")), FALSE); }),
            (std::vector<std::string>{"bug", "auto", "site"}));
  EXPECT_EQ(depois([&] { gtk_switch_set_active(GTK_SWITCH(w("relatos-so-deste-app")), TRUE); }),
            (std::vector<std::string>{"bug", "auto"}));
  EXPECT_EQ(relatos.origensPedidas(),
            (std::vector<std::string>{zerezi::kOrigensDesteApp, "", zerezi::kOrigensDesteApp}));
}

TEST_F(RelatosAdmin, AnEarlierLoadEndingLastNeverReplacesTheLatest) {
  semear(relatos);
  abrir();
  // Off answers late, on at once: the list must stay this app's own.
  relatos.atrasarProximaLista(600ms);
  gtk_switch_set_active(GTK_SWITCH(w("relatos-so-deste-app")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return relatos.origensPedidas().size() == 2; }));
  gtk_switch_set_active(GTK_SWITCH(w("relatos-so-deste-app")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return relatos.origensPedidas().size() == 3; }));
  const int lidas = leituras;
  ASSERT_TRUE(carregou());
  // Both answers read the account when they arrive: two more reads.
  ASSERT_TRUE(teste::esperarAte([&] { return leituras >= lidas + 2; }, 5000ms));
  teste::esvaziar();
  EXPECT_EQ(linhas(), (std::vector<std::string>{"bug", "auto"}));
  EXPECT_EQ(w("relato-site"), nullptr);
}

TEST_F(RelatosAdmin, ClosingAReportNeedsAPublicReplyThatReachesTheServiceTrimmed) {
  semear(relatos);
  abrir();
  clicar(naLinha("bug", "relato-abrir"));
  ASSERT_TRUE(gtk_widget_get_visible(naLinha("bug", "relato-detalhes")));
  EXPECT_EQ(teste::textoDe(naLinha("bug", "relato-descricao")), "O PDF não aparece depois de enviado.");

  // Cancelled: nothing is sent.
  clicar(naLinha("bug", "relato-encerrar"));
  GtkWidget* d = dialogo("vexo-retorno-publico");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "vexo-retorno-titulo")), "Anexo some");
  clicar(teste::achar(d, "dialogo-botao-cancelar"));
  teste::esvaziar();
  EXPECT_TRUE(relatos.decisoes().empty());

  clicar(naLinha("bug", "relato-recusar"));
  d = dialogo("vexo-retorno-publico");
  ASSERT_NE(d, nullptr);
  GtkWidget* confirmar = teste::achar(d, "dialogo-botao-confirmar");
  GtkTextBuffer* campo = gtk_text_view_get_buffer(GTK_TEXT_VIEW(teste::achar(d, "vexo:retorno-publico")));
  EXPECT_FALSE(gtk_widget_get_sensitive(confirmar));
  gtk_text_buffer_set_text(campo, "  \n  ", -1);
  EXPECT_FALSE(gtk_widget_get_sensitive(confirmar)) << "blanks are no reply";
  // Past 2000 characters the field keeps what fits.
  gtk_text_buffer_set_text(campo, std::string(2100, 'x').c_str(), -1);
  EXPECT_EQ(gtk_text_buffer_get_char_count(campo), 2000);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "vexo-retorno-contador")), "2000/2000");
  gtk_text_buffer_set_text(campo, "  Não é um defeito do app.  ", -1);
  EXPECT_TRUE(gtk_widget_get_sensitive(confirmar));
  teste::fotografar(d, "ZEREZI_FOTOS", "retorno.png");
  const int antes = listas();
  clicar(confirmar);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Encerrado."); }));
  ASSERT_EQ(relatos.decisoes().size(), 1u);
  EXPECT_EQ(relatos.decisoes()[0].id, "bug");
  EXPECT_EQ(relatos.decisoes()[0].acao, "reject");
  EXPECT_EQ(relatos.decisoes()[0].retornoPublico, "Não é um defeito do app.");
  ASSERT_TRUE(teste::esperarAte([&] { return listas() == antes + 1 && linhas() == std::vector<std::string>{"auto"}; }))
      << "the list loads again and the closed report leaves the open ones";
}

TEST_F(RelatosAdmin, AnApprovalIsConfirmedAndItsNoticeCarriesTheDossier) {
  semear(relatos);
  abrir();
  clicar(naLinha("auto", "relato-abrir"));
  clicar(naLinha("auto", "relato-aprovar"));
  GtkWidget* d = dialogo("relatos-confirmar");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Aprovar este conserto?");
  teste::fotografar(d, "ZEREZI_FOTOS", "confirmar.png");
  clicar(teste::achar(d, "dialogo-botao-confirmar"));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return teste::mostraAviso(janela, "Aprovado. Foi para a fila de conserto.\nDOS-auto"); }));
  ASSERT_EQ(relatos.decisoes().size(), 1u);
  EXPECT_EQ(relatos.decisoes()[0].acao, "approve");
  EXPECT_FALSE(relatos.decisoes()[0].retornoPublico) << "an approval carries no reply";
  // Approved, the row offers to chase it instead of approving again; it stays open.
  ASSERT_TRUE(teste::esperarAte([&] { return naLinha("auto", "relato-cobrar") != nullptr; }));
  EXPECT_EQ(naLinha("auto", "relato-aprovar"), nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(naLinha("auto", "relato-detalhes")));
  EXPECT_EQ(teste::textoDe(naLinha("auto", "relato-dossie")), "DOS-auto");

  // The service may still refuse in its reply: its text is shown, nothing reloads.
  const int antes = listas();
  relatos.recusarDecisao("Relato travado por outra pessoa.");
  clicar(naLinha("auto", "relato-cobrar"));
  d = dialogo("relatos-confirmar");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Devolver para a fila?");
  clicar(teste::achar(d, "dialogo-botao-confirmar"));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Relato travado por outra pessoa."); }));
  EXPECT_EQ(relatos.decisoes().back().acao, "requeue");
  relatos.recusarDecisao(std::nullopt);
  clicar(naLinha("auto", "relato-cobrar"));
  clicar(teste::achar(dialogo("relatos-confirmar"), "dialogo-botao-confirmar"));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Não consegui decidir agora."); }));
  EXPECT_EQ(listas(), antes);
}

TEST_F(RelatosAdmin, AnAccountThatIsNotStaffSeesTheServicesRefusal) {
  semear(relatos);
  abrir("chave-comum");
  EXPECT_NE(texto("relatos-erro").find("Acesso restrito à equipe."), std::string::npos) << texto("relatos-erro");
  EXPECT_TRUE(gtk_widget_get_visible(w("relatos-erro")));
  EXPECT_EQ(texto("relatos-vazio"), "Nenhum relato por aqui ainda.");
  EXPECT_EQ(relatos.recusas(), 1);
}

TEST_F(RelatosAdmin, AFailedReloadKeepsTheEarlierRowsUnderItsError) {
  semear(relatos);
  abrir();
  relatos.falharListas(500);
  EXPECT_EQ(depois([&] { clicar(w("relatos-atualizar")); }), (std::vector<std::string>{"bug", "auto"}));
  EXPECT_FALSE(texto("relatos-erro").empty());
  EXPECT_EQ(depois([&] { clicar(w("relatos-atualizar")); }), (std::vector<std::string>{"bug", "auto"}));
  EXPECT_TRUE(texto("relatos-erro").empty()) << "a good load clears the error";
}

TEST_F(RelatosAdmin, OnlyObjectsOfTheReplysListBecomeRows) {
  servico.responder("GET", "/zu/admin/relatos",
                    fakes::RespostaDoServico{200, R"({"relatos":[1,"x",null,[],{"id":"ok","titulo":"Só este"}]})"});
  abrir();
  clicar(w("relatos-filtro-todos"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"ok"}; }));
  EXPECT_EQ(texto("relatos-filtro-todos"), "todos 1");
  // A reply without the list reads as no reports at all.
  servico.responder("GET", "/zu/admin/relatos", fakes::RespostaDoServico{200, R"({"ok":true})"});
  depois([&] { clicar(w("relatos-atualizar")); });
  EXPECT_EQ(texto("relatos-vazio"), "Nenhum relato por aqui ainda.");
  EXPECT_TRUE(texto("relatos-erro").empty());
}

TEST_F(RelatosAdmin, ItsControlsReadInTheInterfaceLanguage) {
  semear(relatos);
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_EQ(texto("relatos-filtro-abertos"), "open 2");
  EXPECT_EQ(teste::textoDe(teste::achar(w("relatos-contagem"), "admin-status-tag-texto")), "2 of 4");
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});
}

TEST_F(RelatosAdmin, WithoutAnAccountProfileThePageAsksToSignIn) {
  mostrar(zerezi::RelatosAdminPage(*estado));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(texto("relatos-erro"), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(RelatosAdmin, AnswersForAnAccountNoLongerSignedInAreDropped) {
  relatos.relato(json::parse(R"({"id":"um","titulo":"Primeiro","origem":"chat-zerezi-ia"})"));
  abrir();
  ASSERT_EQ(linhas(), std::vector<std::string>{"um"});

  // A list in flight when the account changes.
  relatos.relato(json::parse(R"({"id":"dois","titulo":"Segundo","origem":"chat-zerezi-ia"})"));
  servico.reterRespostas("GET", "/zu/admin/relatos");
  clicar(w("relatos-atualizar"));
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  entrarComo("bia", "Bia", "bia@exemplo.com");
  int lidas = leituras;
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return leituras > lidas; })) << "the answer arrived";
  teste::esvaziar();
  EXPECT_EQ(w("relato-dois"), nullptr);

  // A decision in flight: no notice, no reload.
  entrarComo("ana", "Ana", "ana@exemplo.com");
  ASSERT_TRUE(carregou() || (depois([&] { clicar(w("relatos-atualizar")); }), true));
  teste::esvaziar();
  ASSERT_NE(w("relato-um"), nullptr);
  const int antes = listas();
  servico.reterRespostas("POST", "/zu/admin/relatos");
  clicar(naLinha("um", "relato-abrir"));
  clicar(naLinha("um", "relato-aprovar"));
  clicar(teste::achar(dialogo("relatos-confirmar"), "dialogo-botao-confirmar"));
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  entrarComo("bia", "Bia", "bia@exemplo.com");
  lidas = leituras;
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return leituras > lidas; }));
  teste::esvaziar();
  EXPECT_FALSE(teste::mostraAviso(janela, "Aprovado. Foi para a fila de conserto.\nDOS-um"));
  EXPECT_EQ(listas(), antes);
}

TEST_F(RelatosAdmin, ADozenReportsOfEveryState) {
  relatos.exemplos();
  abrir();
  gtk_switch_set_active(GTK_SWITCH(w("relatos-so-deste-app")), FALSE);
  teste::esvaziar();
  ASSERT_TRUE(carregou());
  clicar(w("relatos-filtro-todos"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 12; }));
  for (const char* id : {"r1", "r10", "r5"}) clicar(naLinha(id, "relato-abrir"));
  teste::esvaziar();
  // Platform chips in the table's order, an entry that is no object left out.
  EXPECT_NE(naLinha("r10", "relato-plataforma-web"), nullptr);
  EXPECT_EQ(naLinha("r10", "relato-plataforma-linux"), nullptr);
  EXPECT_NE(naLinha("r10", "relato-conferencia"), nullptr);
  EXPECT_NE(naLinha("r10", "relato-conferido"), nullptr);
  EXPECT_EQ(naLinha("r10", "relato-botoes"), nullptr) << "a defect in its cycle is not staff's";
  EXPECT_EQ(naLinha("r5", "relato-botoes"), nullptr) << "nor a concluded report";
  EXPECT_EQ(teste::textoDe(naLinha("r5", "relato-conferencia-fato")), "• tabela de textos: a linha foi corrigida");
  EXPECT_EQ(gtk_widget_get_tooltip_text(naLinha("r1", "relato-plataforma-macos")),
            std::string("macOS · Enviado à loja · 2.4.1"));
  teste::fotografar(janela, "ZEREZI_FOTOS", "relatos.png");
}

// The columns each card sits in, read from the grid.
std::vector<int> colunasDosCartoes(GtkWidget* grade, int n) {
  std::vector<int> r;
  for (int i = 0; i < n; ++i) {
    int coluna = -1;
    gtk_container_child_get(GTK_CONTAINER(grade), teste::achar(grade, "admin-metric-" + std::to_string(i)),
                            "left-attach", &coluna, nullptr);
    r.push_back(coluna);
  }
  return r;
}

TEST_F(RelatosAdmin, TheMetricGridLaysItsCardsOutByTheWidthItIsGiven) {
  std::vector<zerezi::AdminMetricData> cartoes;
  int tocados = 0;
  for (int i = 0; i < 5; ++i)
    cartoes.push_back({.icone = "mail-unread-symbolic",
                       .valor = std::to_string(i),
                       .rotulo = "Cartão",
                       .nota = i ? "" : "nota",
                       .acao = [&tocados] { ++tocados; }});
  cartoes[4].acao = {};
  GtkWidget* grade = zerezi::AdminMetricGrid(cartoes, 4);
  gtk_container_add(GTK_CONTAINER(sobreposicao), grade);
  using V = std::vector<int>;
  const std::pair<int, V> casos[] = {{1200, V{0, 1, 2, 3, 0}}, {700, V{0, 1, 2, 0, 1}}, {500, V{0, 0, 0, 0, 0}}};
  for (const auto& [largura, colunas] : casos) {
    gtk_window_resize(GTK_WINDOW(janela), largura, 600);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return colunasDosCartoes(grade, 5) == colunas; })) << largura;
  }
  // A card with an action is a button named by its label and value; the last has none.
  GtkWidget* primeiro = teste::achar(grade, "admin-metric-0");
  ASSERT_TRUE(GTK_IS_BUTTON(primeiro));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(primeiro)), "Cartão: 0");
  gtk_button_clicked(GTK_BUTTON(primeiro));
  EXPECT_EQ(tocados, 1);
  EXPECT_FALSE(GTK_IS_BUTTON(teste::achar(grade, "admin-metric-4")));
  EXPECT_NE(teste::achar(primeiro, "admin-metric-nota"), nullptr);
  EXPECT_EQ(teste::achar(teste::achar(grade, "admin-metric-1"), "admin-metric-nota"), nullptr);
}

struct RelatosNosAjustes : teste::JanelaDosAjustes {
  void SetUp() override {
    teste::JanelaDosAjustes::SetUp();
    zerezi::Idioma::aplicar("pt");
    lerContaDoEstado();
  }
  void TearDown() override {
    teste::JanelaDosAjustes::TearDown();
    zerezi::ContextoDaContaApi::definirLeitor({});
  }
  fakes::ServicoDeConta servico;
  fakes::RelatosAdminNaConta relatos{servico, {kEquipe}};
};

TEST_F(RelatosNosAjustes, StaffOpenThePageFromTheSettingsAdministration) {
  relatos.exemplos();
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  entrarComo("ana", "Ana", "ana@exemplo.com");
  zerezi::sincronizacaoDaConta(*estado).conta->role = "admin";
  abrir("conta", 1280);
  clicar("ajustes-admin-sanfona-desktop");
  clicar("ajustes-admin-Relatos");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("relatos-admin") && w("relato-r1") != nullptr; }));
  teste::fotografar(janela, "ZEREZI_FOTOS", "relatos_nos_ajustes.png");
  EXPECT_TRUE(selecionado("ajustes-admin-Relatos"));
}

} // namespace
} // namespace teste_relatos_admin
