// A conversation's header, actions bar and service chips on screen, over a
// real store, the process's inbox and attendant states and the fake account
// service: each action reaches the service with its body and the header and
// bar follow what changed.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/perfil_visitante_site.hpp"
#include "mensagens/telas/barra_acoes_conversa.hpp"
#include "mensagens/telas/cabecalho_da_conversa.hpp"
#include "mensagens/telas/chips_de_atendimento.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace acoes_da_conversa_teste {
namespace {

using nlohmann::json;

constexpr const char* kSite = "site:w0123456789abcdef";

using teste::agora;

class AcoesDaConversa : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "cab"; }
  json contasDaCaixa() const override {
    return json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"compartilhada", true},
                         {"apelido", "Loja"}},
                        {{"id", kSite}, {"canal", "site"}, {"papel", "responder"}, {"apelido", "Chat"}},
                        {{"id", "telegram:3"}, {"canal", "telegram"}, {"papel", "ver"}},
                        {{"id", "site:cw.2.3"}, {"canal", "site"}, {"papel", "dono"}, {"bridge_chatwoot", true}}});
  }
  std::pair<int, int> tamanhoDaJanela() const override { return {900, 600}; }
  void prepararServico() override { desk = &servico.atenderAtendimentoNasMensagens(); }

  void SetUp() override {
    CaixaNaTela::SetUp();
    base::rodar(zerezi::AtendenteEstado::instance().carregar());
  }

  void antesDeFecharAJanela() override {
    if (ctx) *ctx->viva = false;
  }
  void depoisDeFecharAJanela() override {
    if (controle) controle->dispose();
    controle.reset();
    zerezi::AtendenteEstado::instance().limpar();
  }

  void guardarConversa(const std::string& caixaId, const std::string& id, const std::string& nome) {
    auto b = base::rodar(mensagens().banco());
    ASSERT_TRUE(b);
    zerezi::ConversaMsg c;
    c.contaId = caixaId;
    c.id = id;
    c.ultimoEm = agora() - 60;
    c.ultimaEntradaEm = agora() - 60;
    c.nomePerfil = nome;
    base::rodar(b->gravarConversa(c));
  }

  // What a conversation view gives its parts: the context over a controller
  // of its own, re-read at every change of it, and the three parts on screen.
  void abrir(const std::string& caixaId, const std::string& conversaId) {
    auto notificacoes = [this]() -> base::Tarefa<void> {
      ++notificacoesAbertas;
      co_return;
    };
    controle = std::make_unique<zerezi::ControleConversaLocal>(notificacoes, caixaId, conversaId,
                                                               zerezi::OpcoesControleLocal{});
    ctx = std::make_shared<zerezi::ContextoConversaMensagens>();
    ctx->controle = controle.get();
    ctx->caixaId = caixaId;
    ctx->conversaId = conversaId;
    ctx->embutida = true;
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    ctx->tela = coluna;
    ctx->refazer = [this] { refrescar(); };
    cabecalho = zerezi::cabecalhoDaConversa(ctx);
    barra = zerezi::barraAcoesConversa(ctx);
    chips = zerezi::chipsDeAtendimento(ctx);
    gtk_box_pack_start(GTK_BOX(coluna), cabecalho, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), barra, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), chips, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(janela), coluna);
    gtk_widget_show_all(janela);
    auto viva = ctx->viva;
    controle->adicionarOuvinte([this, viva] {
      if (*viva) base::disparar(reler(viva), "reler a conversa no teste");
    });
    base::rodar(reler(viva));
  }

  base::Tarefa<void> reler(std::shared_ptr<bool> viva) {
    auto t = controle->ler(80);
    auto l = co_await std::move(t);
    if (!*viva || !l) co_return;
    ctx->conversa = l->conversa;
    refrescar();
  }

  void refrescar() {
    for (GtkWidget* p : {cabecalho, barra, chips}) zerezi::refrescarParteDaConversa(p);
  }

  bool mostrado(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  std::string linhaDeEstado() const { return teste::textoDe(w("mensagens-conversa-estado")); }

  // The names of the bar's buttons, in order.
  std::vector<std::string> botoes() const {
    std::vector<std::string> r;
    for (GtkWidget* b : teste::todos(barra, [](GtkWidget* x) {
           const std::string n = gtk_widget_get_name(x);
           return GTK_IS_BUTTON(x) && (n.starts_with("mensagens-acao-") || n == "mensagens-acoes-mais");
         }))
      if (gtk_widget_is_visible(b)) r.emplace_back(gtk_widget_get_name(b));
    return r;
  }

  void clicar(const std::string& nome) {
    GtkWidget* b = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (b = w(nome)) && gtk_widget_is_sensitive(b); })) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  // Opens the menu of `ancora` and picks the entry named `entrada`.
  void escolherNoMenu(const std::string& ancora, const std::string& entrada) {
    GtkWidget* menu = teste::menuAbertoPor(w(ancora), [&] { gtk_button_clicked(GTK_BUTTON(w(ancora))); });
    ASSERT_TRUE(menu) << "no menu under " << ancora;
    GtkWidget* item = teste::achar(menu, entrada);
    ASSERT_TRUE(item) << entrada;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
  }
  // The item of the menu of `ancora` whose label reads `rotulo`, activated.
  void escolherNoMenuPeloRotulo(const std::string& ancora, const std::string& rotulo) {
    GtkWidget* menu = teste::menuAbertoPor(w(ancora), [&] { gtk_button_clicked(GTK_BUTTON(w(ancora))); });
    ASSERT_TRUE(menu) << "no menu under " << ancora;
    for (GtkWidget* i : teste::todos(menu, [](GtkWidget* x) { return GTK_IS_MENU_ITEM(x); }))
      for (GtkWidget* l : teste::todos(i, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
        if (teste::textoDe(l) == rotulo) {
          gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), i, TRUE);
          return;
        }
    ADD_FAILURE() << "no entry " << rotulo;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  }
  // The entries of the menu of `ancora`, by name, closing it after.
  std::vector<std::string> entradasDoMenu(const std::string& ancora) {
    std::vector<std::string> r;
    GtkWidget* menu = teste::menuAbertoPor(w(ancora), [&] { gtk_button_clicked(GTK_BUTTON(w(ancora))); });
    if (!menu) return r;
    for (GtkWidget* i : teste::todos(menu, [](GtkWidget* x) { return GTK_IS_MENU_ITEM(x); }))
      r.emplace_back(gtk_widget_get_name(i));
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    teste::esvaziar();
    return r;
  }

  // The requests whose path ends with `fim`, with their bodies.
  std::vector<json> corposPara(const std::string& metodo, const std::string& fim) const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho.ends_with(fim))
        r.push_back(p.corpo.empty() ? json() : json::parse(p.corpo, nullptr, false));
    return r;
  }

  // The dialog window named `nome`, once shown.
  GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); });
    return d;
  }

  fakes::ServicoDeConta::AtendimentoNasMensagens* desk = nullptr;
  std::unique_ptr<zerezi::ControleConversaLocal> controle;
  std::shared_ptr<zerezi::ContextoConversaMensagens> ctx;
  GtkWidget* cabecalho = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* chips = nullptr;
  int notificacoesAbertas = 0;
};

TEST_F(AcoesDaConversa, OnAChannelInboxTheBarTakesOverHandsBackAndAssignsAndTheHeaderFollows) {
  guardarConversa("whatsapp:1", "c1", "Ana Cliente");
  json pessoas = json::array({{{"user_id", "u2"}, {"nome", "Bia"}, {"papel", "responder"}},
                              {{"user_id", conta}, {"nome", "Eu"}, {"papel", "dono"}},
                              {{"user_id", "u9"}, {"nome", "Leitor"}, {"papel", "ver"}}});
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas",
                    fakes::RespostaDoServico{200, json{{"pessoas", pessoas}}.dump()});
  desk->nomes = {{"u2", "Bia"}};
  servico.conversaNoAtendimento("whatsapp:1", "c1");
  abrir("whatsapp:1", "c1");

  EXPECT_EQ(teste::textoDe(w("mensagens-conversa-nome")), "Ana Cliente");
  const zerezi::ContaMensageiro loja(json(mensagens().conta("whatsapp:1")->json()));
  EXPECT_EQ(linhaDeEstado(), "WhatsApp  ·  " + loja.origem() + "  ·  Aberta");
  EXPECT_FALSE(mostrado("mensagens-notificacoes-site"));
  EXPECT_FALSE(mostrado("mensagens-perfil-visitante"));
  EXPECT_FALSE(w("mensagens-voltar")) << "embedded beside the list";
  EXPECT_EQ(botoes(), (std::vector<std::string>{"mensagens-acao-assumir", "mensagens-acao-transferir",
                                                "mensagens-acoes-mais"}));

  // Take over: the AI attendant's route, then the bar offers the hand-back.
  clicar("mensagens-acao-assumir");
  ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-acao-devolver"); }));
  EXPECT_EQ(corposPara("POST", "/atendente/conta/whatsapp:1/conversa/c1/assumir").size(), 1u);
  EXPECT_FALSE(w("mensagens-acao-assumir"));

  clicar("mensagens-acao-devolver");
  ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-acao-assumir"); }));
  EXPECT_EQ(corposPara("POST", "/atendente/conta/whatsapp:1/conversa/c1/devolver").size(), 1u);

  // "Transferir" on a channel inbox assigns: the picker lists the reply roles, the user marked.
  clicar("mensagens-acao-transferir");
  GtkWidget* picker = dialogo("mensagens-atribuir");
  ASSERT_TRUE(picker);
  std::vector<std::string> opcoes;
  GtkWidget* bia = nullptr;
  for (GtkWidget* b : teste::todos(picker, [](GtkWidget* x) {
         return GTK_IS_BUTTON(x) && std::string(gtk_widget_get_name(x)).starts_with("mensagens-atribuir-");
       })) {
    opcoes.push_back(gtk_button_get_label(GTK_BUTTON(b)));
    if (opcoes.back() == "Bia") bia = b;
  }
  EXPECT_EQ(opcoes, (std::vector<std::string>{"Bia", "Eu (você)", "Ninguém (tirar atribuição)"}));
  ASSERT_TRUE(bia);
  EXPECT_NE(std::string(gtk_widget_get_name(bia)), "mensagens-atribuir-u2") << "the view never sees the id";
  gtk_button_clicked(GTK_BUTTON(bia));
  ASSERT_TRUE(teste::esperarAte([&] { return corposPara("POST", "/conversa/c1/atribuir").size() == 1; }));
  EXPECT_EQ(corposPara("POST", "/conversa/c1/atribuir")[0], (json{{"user_id", "u2"}}));
  EXPECT_TRUE(teste::esperarAte([&] { return linhaDeEstado().ends_with("Atribuída a Bia"); })) << linhaDeEstado();

  // Dismissing the picker sends nothing.
  clicar("mensagens-acao-transferir");
  picker = dialogo("mensagens-atribuir");
  ASSERT_TRUE(picker);
  gtk_dialog_response(GTK_DIALOG(picker), GTK_RESPONSE_DELETE_EVENT);
  teste::esvaziar();
  EXPECT_EQ(corposPara("POST", "/conversa/c1/atribuir").size(), 1u);

  // Labels, from "Mais": the attendant's route, and the status line shows them.
  escolherNoMenu("mensagens-acoes-mais", "mensagens-acao-etiquetas");
  GtkWidget* etiquetas = dialogo("mensagens-dialogo-etiquetas");
  ASSERT_TRUE(etiquetas);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(etiquetas, "mensagens-etiquetas-campo")), " vip, , frete ");
  gtk_button_clicked(GTK_BUTTON(teste::achar(etiquetas, "mensagens-etiquetas-salvar")));
  ASSERT_TRUE(teste::esperarAte([&] { return corposPara("PUT", "/conversa/c1/etiquetas").size() == 1; }));
  EXPECT_EQ(corposPara("PUT", "/conversa/c1/etiquetas")[0], (json{{"etiquetas", {"vip", "frete"}}}));
  EXPECT_TRUE(teste::esperarAte([&] { return linhaDeEstado().ends_with("vip, frete"); })) << linhaDeEstado();

  // "Ninguém" unassigns with an empty id.
  clicar("mensagens-acao-transferir");
  picker = dialogo("mensagens-atribuir");
  ASSERT_TRUE(picker);
  gtk_button_clicked(GTK_BUTTON(teste::achar(picker, "mensagens-atribuir-ninguem")));
  ASSERT_TRUE(teste::esperarAte([&] { return corposPara("POST", "/conversa/c1/atribuir").size() == 2; }));
  EXPECT_EQ(corposPara("POST", "/conversa/c1/atribuir")[1], (json{{"user_id", ""}}));
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST_F(AcoesDaConversa, TheHeaderMenuChangesTheAiModeAndTheChooserKeepsAutomaticToAdministrators) {
  guardarConversa("whatsapp:1", "c1", "Ana Cliente");
  servico.conversaNoAtendimento("whatsapp:1", "c1");
  desk->avisoDoModo = "Modo alterado.";
  abrir("whatsapp:1", "c1");
  // A shared inbox and its owner: every entry but the take-over, which needs the automatic mode.
  EXPECT_EQ(entradasDoMenu("mensagens-conversa-menu"),
            (std::vector<std::string>{"mensagens-menu-atendente", "mensagens-menu-etiquetas", "GtkMenuItem",
                                      "mensagens-menu-atribuir", "mensagens-menu-nota"}));

  escolherNoMenu("mensagens-conversa-menu", "mensagens-menu-atendente");
  GtkWidget* sugerir = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (sugerir = teste::acharNasJanelas("conversa-modo-sugerir")) != nullptr; }));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::acharNasJanelas("conversa-modo-padrao"))));
  EXPECT_TRUE(gtk_widget_is_sensitive(teste::acharNasJanelas("conversa-modo-automatico"))) << "the owner may";
  gtk_button_clicked(GTK_BUTTON(sugerir));
  ASSERT_TRUE(teste::esperarAte([&] { return corposPara("PUT", "/conversa/c1/modo").size() == 1; }));
  EXPECT_EQ(corposPara("PUT", "/conversa/c1/modo")[0], (json{{"modo", "sugerir"}}));
  EXPECT_TRUE(teste::esperarAte([&] { return linhaDeEstado().ends_with("IA: Sugerir"); })) << linhaDeEstado();

  // Choosing the mode already chosen sends nothing.
  escolherNoMenu("mensagens-conversa-menu", "mensagens-menu-atendente");
  GtkWidget* mesmo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    return (mesmo = teste::acharNasJanelas("conversa-modo-sugerir")) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(mesmo));
  }));
  gtk_button_clicked(GTK_BUTTON(mesmo));
  teste::esvaziar();
  EXPECT_EQ(corposPara("PUT", "/conversa/c1/modo").size(), 1u);

  // The shared inbox's note entry turns the composer's note mode on.
  EXPECT_FALSE(ctx->modoNota);
  escolherNoMenu("mensagens-conversa-menu", "mensagens-menu-nota");
  EXPECT_TRUE(teste::esperarAte([&] { return ctx->modoNota; }));
}

TEST_F(AcoesDaConversa, AReplyRoleThatDoesNotAdministerSeesAutomaticDisabled) {
  guardarConversa(kSite, "v1", "Visitante");
  servico.conversaNoAtendimento(kSite, "v1");
  abrir(kSite, "v1");
  escolherNoMenu("mensagens-conversa-menu", "mensagens-menu-atendente");
  GtkWidget* automatico = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (automatico = teste::acharNasJanelas("conversa-modo-automatico")) != nullptr; }));
  EXPECT_FALSE(gtk_widget_is_sensitive(automatico));
  for (const char* outro : {"conversa-modo-padrao", "conversa-modo-desligado", "conversa-modo-sugerir"})
    EXPECT_TRUE(gtk_widget_is_sensitive(teste::acharNasJanelas(outro))) << outro;
}

TEST_F(AcoesDaConversa, OnAnOwnWebsiteChatTheBarTransfersConcludesAndReopensThroughTheSiteRoutes) {
  guardarConversa(kSite, "v1", "Visitante");
  servico.conversaNoAtendimento(kSite, "v1");
  desk->transferencias = json{{"departamentos", {{{"id", "d1"}, {"nome", "Vendas"}}}},
                              {"pessoas", {{{"id", 7}, {"nome", "Caio"}, {"papel", "responder"}},
                                           {{"id", 8}, {"nome", "Leitor"}, {"papel", "ver"}}}},
                              {"agentes", {{{"id", "a1"}, {"nome", "Robô"}}}}}
                             .dump();
  abrir(kSite, "v1");
  const std::string rota = "/site/w0123456789abcdef/conversa/v1";
  clicar("mensagens-notificacoes-site");
  EXPECT_TRUE(teste::esperarAte([&] { return notificacoesAbertas == 1; }));
  EXPECT_EQ(botoes(), (std::vector<std::string>{"mensagens-acao-assumir", "mensagens-acao-transferir",
                                                "mensagens-acoes-mais"}));

  clicar("mensagens-acao-assumir");
  ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-acao-devolver"); }));
  EXPECT_EQ(corposPara("POST", rota), (std::vector<json>{{{"acao", "assumir"}}}));
  EXPECT_TRUE(teste::esperarAte([&] { return linhaDeEstado().find("Com pessoa") != std::string::npos; }))
      << linhaDeEstado();

  // Transfer: the targets in their order, a person without a reply role left out.
  clicar("mensagens-acao-transferir");
  GtkWidget* painel = dialogo("mensagens-dialogo-transferir");
  ASSERT_TRUE(painel);
  std::vector<std::string> alvos;
  GtkWidget* caio = nullptr;
  for (GtkWidget* b : teste::todos(painel, [](GtkWidget* x) {
         return GTK_IS_BUTTON(x) && std::string(gtk_widget_get_name(x)).starts_with("mensagens-transferir-");
       })) {
    alvos.push_back(teste::textoDe(teste::todos(b, [](GtkWidget* x) { return GTK_IS_LABEL(x); }).at(0)));
    if (alvos.back() == "Caio") caio = b;
  }
  EXPECT_EQ(alvos, (std::vector<std::string>{"Vendas", "Caio", "Robô"}));
  ASSERT_TRUE(caio);
  gtk_button_clicked(GTK_BUTTON(caio));
  ASSERT_TRUE(teste::esperarAte([&] { return corposPara("POST", rota).size() == 2; }));
  EXPECT_EQ(corposPara("POST", rota)[1], (json{{"acao", "transferir"}, {"pessoa", 7}}));

  // Conclude, from "Mais", with the reason chosen in the dialog.
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-acoes-mais") && gtk_widget_is_sensitive(w("mensagens-acoes-mais")); }));
  escolherNoMenu("mensagens-acoes-mais", "mensagens-acao-concluir");
  GtkWidget* motivos = dialogo("mensagens-dialogo-concluir");
  ASSERT_TRUE(motivos);
  gtk_button_clicked(GTK_BUTTON(teste::achar(motivos, "mensagens-concluir-sem_resposta")));
  ASSERT_TRUE(teste::esperarAte([&] { return corposPara("POST", rota).size() == 3; }));
  EXPECT_EQ(corposPara("POST", rota)[2], (json{{"acao", "concluir"}, {"motivo", "sem_resposta"}}));
  ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-acao-reabrir"); }));
  EXPECT_EQ(botoes(), (std::vector<std::string>{"mensagens-acao-reabrir", "mensagens-acao-etiquetas",
                                                "mensagens-acoes-mais"}));
  EXPECT_TRUE(teste::esperarAte([&] { return linhaDeEstado().find("Concluída") != std::string::npos; }))
      << linhaDeEstado();

  clicar("mensagens-acao-reabrir");
  ASSERT_TRUE(teste::esperarAte([&] { return corposPara("POST", rota).size() == 4; }));
  EXPECT_EQ(corposPara("POST", rota)[3], (json{{"acao", "reabrir"}}));
  EXPECT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-acao-transferir"); }));

  // Block: dismissed sends nothing; confirmed marks spam.
  escolherNoMenu("mensagens-acoes-mais", "mensagens-acao-bloquear");
  GtkWidget* bloqueio = dialogo("mensagens-dialogo-bloquear");
  ASSERT_TRUE(bloqueio);
  gtk_button_clicked(GTK_BUTTON(teste::achar(bloqueio, "mensagens-bloquear-nao")));
  teste::esvaziar();
  EXPECT_EQ(corposPara("POST", rota).size(), 4u);
  escolherNoMenu("mensagens-acoes-mais", "mensagens-acao-bloquear");
  bloqueio = dialogo("mensagens-dialogo-bloquear");
  ASSERT_TRUE(bloqueio);
  gtk_button_clicked(GTK_BUTTON(teste::achar(bloqueio, "mensagens-bloquear-sim")));
  ASSERT_TRUE(teste::esperarAte([&] { return corposPara("POST", rota).size() == 5; }));
  EXPECT_EQ(corposPara("POST", rota)[4], (json{{"acao", "spam"}, {"motivo", "spam"}}));
}

TEST_F(AcoesDaConversa, WhileAnActionRunsTheBarIsDisabledAndAReadOnlyRoleGetsNone) {
  guardarConversa("whatsapp:1", "c1", "Ana Cliente");
  abrir("whatsapp:1", "c1");
  ctx->ocupada = true;
  refrescar();
  for (const char* nome : {"mensagens-acao-assumir", "mensagens-acao-transferir", "mensagens-acoes-mais"})
    EXPECT_FALSE(gtk_widget_is_sensitive(w(nome))) << nome;
  gtk_button_clicked(GTK_BUTTON(w("mensagens-acao-assumir")));
  teste::esvaziar();
  EXPECT_TRUE(corposPara("POST", "/assumir").empty());
  ctx->ocupada = false;
  refrescar();
  EXPECT_TRUE(gtk_widget_is_sensitive(w("mensagens-acao-assumir")));

  *ctx->viva = false;
  gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(janela)));
  controle->dispose();
  guardarConversa("telegram:3", "t1", "Tiago");
  abrir("telegram:3", "t1");
  EXPECT_FALSE(mostrado("mensagens-acoes"));
  EXPECT_TRUE(botoes().empty());
}


TEST_F(AcoesDaConversa, TheSummaryDialogShowsTheServiceSummaryOrWhyThereIsNone) {
  guardarConversa("whatsapp:1", "c1", "Ana Cliente");
  auto b = base::rodar(mensagens().banco());
  for (const auto& [id, minha, texto] : {std::tuple{"m1", false, "quero o azul"}, std::tuple{"m2", true, "temos sim"}}) {
    zerezi::MensagemMsg m;
    m.contaId = "whatsapp:1";
    m.conversaId = "c1";
    m.id = id;
    m.ts = agora() - 30;
    m.minha = minha;
    m.texto = texto;
    m.origem = minha ? "app" : "webhook";
    base::rodar(b->gravarMensagem(std::move(m), conta));
  }
  desk->resumo = "Cliente quer o modelo azul.";
  abrir("whatsapp:1", "c1");
  escolherNoMenuPeloRotulo("mensagens-conversa-menu", "Resumir conversa");
  GtkWidget* d = dialogo("mensagens-resumo");
  ASSERT_TRUE(d);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(d, "mensagens-resumo-texto") != nullptr; }));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "mensagens-resumo-texto")), "Cliente quer o modelo azul.");
  const auto corpos = corposPara("POST", "/ia/resumir");
  ASSERT_EQ(corpos.size(), 1u);
  EXPECT_EQ(corpos[0].value("conta", ""), "whatsapp:1");
  EXPECT_EQ(corpos[0].value("contato", ""), "Ana Cliente");
  EXPECT_EQ(corpos[0]["trecho"].size(), 2u);
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "mensagens-resumo-fechar")));
  EXPECT_TRUE(teste::esperarAte([&] { return !teste::janelaChamada("mensagens-resumo"); }));

  // A read-only role sees only the summary entry, and the refusal in its dialog.
  *ctx->viva = false;
  gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(janela)));
  controle->dispose();
  guardarConversa("telegram:3", "t1", "Tiago");
  abrir("telegram:3", "t1");
  escolherNoMenuPeloRotulo("mensagens-conversa-menu", "Resumir conversa");
  d = dialogo("mensagens-resumo");
  ASSERT_TRUE(d);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(d, "mensagens-resumo-erro") != nullptr; }));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "mensagens-resumo-erro")), "Não foi possível salvar");
  EXPECT_EQ(corposPara("POST", "/ia/resumir").size(), 1u);
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
}

TEST_F(AcoesDaConversa, TheChipsFollowTheServiceDesk) {
  guardarConversa("whatsapp:1", "c1", "Ana Cliente");
  servico.responder("GET", "/zu/mensagens/atendimento/conta/whatsapp:1",
                    fakes::RespostaDoServico{200, json{{"conversas", {{{"id", "c1"}, {"atrasada", true}, {"etiquetas", {"e1"}}},
                                                                      {{"id", "c2"}, {"adiada", true}}}},
                                                       {"etiquetas", {{{"id", "e1"}, {"nome", "VIP"}, {"cor", "#25D366"}}}}}
                                                      .dump()});
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas", fakes::RespostaDoServico{200, R"({"pessoas":[]})"});
  abrir("whatsapp:1", "c1");
  ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-chip-etiqueta"); }));
  std::vector<std::string> textos;
  for (GtkWidget* l : teste::todos(chips, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) textos.push_back(teste::textoDe(l));
  EXPECT_EQ(textos, (std::vector<std::string>{"SLA atrasado", "VIP"})) << "only this conversation's record";
}

TEST_F(AcoesDaConversa, ANarrowWindowGivesTheHeaderATallerRowAndTwoStatusLines) {
  guardarConversa("whatsapp:1", "c1", "Ana Cliente");
  abrir("whatsapp:1", "c1");
  GtkLabel* linha = GTK_LABEL(w("mensagens-conversa-estado"));
  auto altura = [&] {
    int a = 0;
    gtk_widget_get_size_request(cabecalho, nullptr, &a);
    return a;
  };
  EXPECT_TRUE(teste::esperarAte([&] { return altura() == 62 && gtk_label_get_lines(linha) == 1; }));
  gtk_window_resize(GTK_WINDOW(janela), 599, 600);
  EXPECT_TRUE(teste::esperarAte([&] { return altura() == 76 && gtk_label_get_lines(linha) == 2; })) << altura();
  gtk_window_resize(GTK_WINDOW(janela), 600, 600);
  EXPECT_TRUE(teste::esperarAte([&] { return altura() == 62 && gtk_label_get_lines(linha) == 1; })) << altura();
}

TEST_F(AcoesDaConversa, ABridgedWebsiteChatShowsTheVisitorButNoAiMenuAndItsControllerRefusesTheTakeOver) {
  {
    auto b = base::rodar(mensagens().banco());
    ASSERT_TRUE(b);
    zerezi::ConversaMsg c;
    c.contaId = "site:cw.2.3";
    c.id = "41";
    c.ultimoEm = agora() - 60;
    c.nomePerfil = "Visitante";
    zerezi::PerfilVisitanteSite p;
    p.nome = "Rita Souza";
    p.email = "rita@example.com";
    p.kind = "guest_informado";
    p.asof = agora();
    p.sourceRef = std::string(64, 'a');
    p.mensagem = 3;
    p.identificadoEm = p.asof;
    c.perfilVisitante = p;
    base::rodar(b->gravarConversa(c));
  }
  abrir("site:cw.2.3", "41");
  ASSERT_TRUE(ctx->siteChatwoot());
  EXPECT_FALSE(mostrado("mensagens-notificacoes-site"));
  ASSERT_TRUE(mostrado("mensagens-perfil-visitante"));

  clicar("mensagens-perfil-visitante");
  GtkWidget* d = dialogo("mensagens-perfil-visitante-dialogo");
  ASSERT_TRUE(d);
  std::vector<std::string> textos;
  for (const char* nome : {"mensagens-perfil-visitante-nome", "mensagens-perfil-visitante-email",
                           "mensagens-perfil-visitante-telefone"})
    if (GtkWidget* l = teste::achar(d, nome)) textos.push_back(teste::textoDe(l));
  EXPECT_EQ(textos, (std::vector<std::string>{"Nome: Rita Souza", "E-mail: rita@example.com"}));
  gtk_widget_destroy(d);

  // The bar is offered; its controller refuses the take-over before any request.
  clicar("mensagens-acao-assumir");
  teste::esvaziar();
  EXPECT_TRUE(corposPara("POST", "/assumir").empty());
  EXPECT_TRUE(corposPara("POST", "/conversa/41").empty());
  EXPECT_TRUE(teste::esperarAte([&] { return !ctx->ocupada; }));
}

} // namespace
} // namespace acoes_da_conversa_teste
