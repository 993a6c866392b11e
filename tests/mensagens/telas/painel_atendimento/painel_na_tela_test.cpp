// The desk panel in the real conversation view, over the fake service's
// desk: saved replies with their repeat keys, the "/" shortcuts, labels,
// postponing, consent, what a resolved conversation offers, note mode.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/janela/controle_conversa_remoto.hpp"
#include "mensagens/ligacao/repasse_janela_mensagens.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace painel_atendimento_teste {
namespace {

using nlohmann::json;
using teste::agora;

class PainelNaTela : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "painel"; }
  json contasDaCaixa() const override {
    return json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}},
                        {{"id", "whatsapp:2"}, {"canal", "whatsapp"}, {"papel", "ver"}}});
  }
  void prepararServico() override {
    mesa = std::make_unique<fakes::AtendimentoNaConta>(servico);
    for (const char* caixa : {"whatsapp:1", "whatsapp:2"}) {
      mesa->exemplo(caixa);
      mesa->caixa(caixa)["config"]["csat_canais"] = json::array({"whatsapp"});
      mesa->conversa(caixa, "c1");
    }
    servico.pessoasNasMensagens("whatsapp:1", R"([{"id":"p1","nome":"Bia","papel":"responder"}])", "[]", "dono");
    servico.pessoasNasMensagens("whatsapp:2", "[]", "[]", "ver");
  }
  void antesDeFecharAJanela() override { fecharPaineis(); }
  void depoisDeFecharAJanela() override { mesa.reset(); }

  static void fecharPaineis() {
    for (const char* nome : {"atendimento-confirmar", "consentimento-atendimento", "atendimento-escolher-data",
                             "atendimento-escolher-hora"})
      while (GtkWidget* j = teste::janelaChamada(nome)) gtk_widget_destroy(j);
    teste::esvaziar();
  }

  void guardarConversa(const std::string& caixaId, const std::string& id) {
    zerezi::ConversaMsg c;
    c.contaId = caixaId;
    c.id = id;
    c.ultimoEm = agora() - 30;
    c.ultimaEntradaEm = agora() - 30;
    c.nomePerfil = "Ana Cliente";
    base::rodar(banco()->gravarConversa(c));
  }

  GtkWidget* abrir(const std::string& caixaId = "whatsapp:1") {
    guardarConversa(caixaId, "c1");
    zerezi::OpcoesDaConversaView o;
    o.fonteDaConta = &nucleo(*estado);
    vista = zerezi::ConversaMensagensView(caixaId, "c1", std::move(o));
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobre), vista);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
    return vista;
  }
  GtkWidget* painel(const std::string& caixaId = "whatsapp:1") { return w("atendimento-" + caixaId + "-c1"); }
  bool mostra(const std::string& nome) { return visivel(nome); }
  bool carregado() { return mostra("atendimento-acoes"); }

  // Chooses an item of one of the panel's menus, as a click on it would.
  void escolher(const std::string& menu, const std::string& item) {
    // A control is idle again once the action before it ended.
    ASSERT_TRUE(teste::esperarAte([&] { return w(menu) && gtk_widget_is_sensitive(w(menu)); })) << menu;
    GtkWidget* botao = w(menu);
    GtkMenu* m = gtk_menu_button_get_popup(GTK_MENU_BUTTON(botao));
    ASSERT_TRUE(m);
    GtkWidget* alvo = teste::achar(GTK_WIDGET(m), item);
    ASSERT_TRUE(alvo) << item;
    gtk_menu_item_activate(GTK_MENU_ITEM(alvo));
  }
  // A widget of the panels and dialogs over the window.
  static GtkWidget* naJanela(const std::string& nome) {
    GList* ts = gtk_window_list_toplevels();
    GtkWidget* r = nullptr;
    for (GList* l = ts; l && !r; l = l->next)
      if (gtk_widget_get_visible(GTK_WIDGET(l->data))) r = teste::achar(GTK_WIDGET(l->data), nome);
    g_list_free(ts);
    return r;
  }
  void clicarNaJanela(const std::string& nome) {
    ASSERT_TRUE(teste::esperarAte([&] { return naJanela(nome) != nullptr; })) << nome;
    gtk_button_clicked(GTK_BUTTON(naJanela(nome)));
  }
  void clicar(const std::string& nome) {
    ASSERT_TRUE(teste::esperarAte([&] { return w(nome) && gtk_widget_is_sensitive(w(nome)); })) << nome;
    gtk_button_clicked(GTK_BUTTON(w(nome)));
  }
  void esperarLivre() {
    ASSERT_TRUE(teste::esperarAte([&] { return carregado() && !mostra("atendimento-ocupado"); }));
  }
  std::vector<json> operacoes(const std::string& op) {
    std::vector<json> r;
    for (const auto& o : mesa->operacoes("whatsapp:1"))
      if (o["op"] == op) r.push_back(o);
    return r;
  }
  // The repeat keys of the saved replies the desk was sent, failed ones too.
  std::vector<std::string> chavesEnviadas() {
    std::vector<std::string> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho.ends_with("/whatsapp:1/conversa/c1/resposta"))
        r.push_back(json::parse(p.corpo).value("chave", ""));
    return r;
  }
  std::size_t pedidosPara(const std::string& fim) {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos())
      if (p.caminho.ends_with(fim)) ++n;
    return n;
  }
  std::vector<json> consentimentosAgora() { return mesa->consentimentos("whatsapp:1"); }

  std::unique_ptr<fakes::AtendimentoNaConta> mesa;
  GtkWidget* vista = nullptr;
};

TEST_F(PainelNaTela, ASavedReplyReachesTheDeskOnceWithItsKeyAndARetryKeepsIt) {
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return carregado(); }));
  EXPECT_GE(operacoes("abrir").size(), 1u) << "the panel opens the desk record";

  mesa->falhar("POST", "/conversa/c1/resposta", 500, "erro_interno");
  escolher("atendimento-respostas", "atendimento-resposta-r1");
  clicarNaJanela("atendimento-confirmar-executar");
  esperarLivre();
  ASSERT_TRUE(teste::esperarAte([&] {
    return avisou("Não foi possível confirmar esta ação. Atualize os dados antes de tentar novamente.");
  }));
  ASSERT_EQ(chavesEnviadas().size(), 1u);
  const std::string primeira = chavesEnviadas()[0];
  EXPECT_EQ(primeira.size(), 24u);

  escolher("atendimento-respostas", "atendimento-resposta-r1");
  clicarNaJanela("atendimento-confirmar-executar");
  esperarLivre();
  ASSERT_TRUE(teste::esperarAte([&] { return operacoes("resposta").size() == 1; }));
  ASSERT_EQ(chavesEnviadas().size(), 2u);
  EXPECT_EQ(chavesEnviadas()[1], primeira) << "the retry of a failed attempt carries its key";
  EXPECT_EQ(mesa->vezesDaChave(primeira), 1) << "the desk took the reply once";

  escolher("atendimento-respostas", "atendimento-resposta-r1");
  clicarNaJanela("atendimento-confirmar-executar");
  esperarLivre();
  ASSERT_TRUE(teste::esperarAte([&] { return operacoes("resposta").size() == 2; }));
  EXPECT_NE(chavesEnviadas().back(), primeira) << "after a success a new attempt draws a new key";

  // Cancelling sends nothing.
  escolher("atendimento-macros", "atendimento-macro-m1");
  clicarNaJanela("atendimento-confirmar-cancelar");
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_TRUE(operacoes("macro").empty());
}

TEST_F(PainelNaTela, AShortcutSendsItsReplyAndClearsTheSlashTextUnlessItChanged) {
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return carregado(); }));
  GtkWidget* campo = teste::achar(vista, "mensagens-campo");
  ASSERT_TRUE(campo);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  gtk_text_buffer_set_text(b, "/OL", -1);
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("atendimento-atalho-r1"); }));
  EXPECT_FALSE(w("atendimento-atalho-r2")) << "only shortcuts that begin with what was typed";
  gtk_button_clicked(GTK_BUTTON(w("atendimento-atalho-r1")));
  clicarNaJanela("atendimento-confirmar-executar");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(campo).empty(); }));
  EXPECT_EQ(operacoes("resposta").size(), 1u);

  // Text changed while the reply went stays.
  mesa->atrasar("POST", "/conversa/c1/resposta", std::chrono::milliseconds(400));
  gtk_text_buffer_set_text(b, "/obr", -1);
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("atendimento-atalho-r2"); }));
  gtk_button_clicked(GTK_BUTTON(w("atendimento-atalho-r2")));
  clicarNaJanela("atendimento-confirmar-executar");
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("atendimento-ocupado"); }));
  gtk_text_buffer_set_text(b, "/obr e mais", -1);
  esperarLivre();
  ASSERT_TRUE(teste::esperarAte([&] { return operacoes("resposta").size() == 2; }));
  EXPECT_EQ(teste::textoDe(campo), "/obr e mais");
}

TEST_F(PainelNaTela, LabelsPriorityPostponingAndAResolvedConversation) {
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return carregado(); }));
  EXPECT_TRUE(mostra("atendimento-resolver"));
  EXPECT_TRUE(mostra("atendimento-adiar"));
  EXPECT_FALSE(w("atendimento-reabrir"));

  escolher("atendimento-etiquetas", "atendimento-etiqueta-vip");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa->conversa("whatsapp:1", "c1")["etiquetas"] == json::array({"vip"}); }));
  esperarLivre();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("mensagens-chip-etiqueta"); })) << "the summary shows the label";
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel-atendimento.png");
  EXPECT_EQ(teste::controlesMalNomeados(painel()), std::vector<std::string>{}) << "every control reads its name";
  escolher("atendimento-etiquetas", "atendimento-etiqueta-vip");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa->conversa("whatsapp:1", "c1")["etiquetas"] == json::array(); }));
  esperarLivre();

  escolher("atendimento-prioridade", "atendimento-prioridade-alta");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa->conversa("whatsapp:1", "c1")["prioridade"] == "alta"; }));
  esperarLivre();

  escolher("atendimento-adiar", "atendimento-adiar-mensagem");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa->conversa("whatsapp:1", "c1")["estado"] == "adiada"; }));
  esperarLivre();
  EXPECT_EQ(mesa->conversa("whatsapp:1", "c1")["adiar_ate"], 0);
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("atendimento-reativar"); }));

  // A time already past today sends nothing.
  const auto antes = mesa->operacoes("whatsapp:1").size();
  escolher("atendimento-adiar", "atendimento-adiar-data");
  clicarNaJanela("atendimento-data-ok");
  ASSERT_TRUE(teste::esperarAte([&] { return naJanela("atendimento-hora") != nullptr; }));
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(naJanela("atendimento-hora")), 0);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(naJanela("atendimento-minuto")), 0);
  clicarNaJanela("atendimento-hora-ok");
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Agendamento inválido."); }));
  EXPECT_EQ(mesa->operacoes("whatsapp:1").size(), antes);

  clicar("atendimento-resolver");
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("atendimento-reabrir"); }));
  EXPECT_TRUE(mostra("atendimento-avaliacao"));
  EXPECT_FALSE(w("atendimento-adiar"));
  EXPECT_FALSE(w("atendimento-resolver"));
  EXPECT_FALSE(w("atendimento-reativar"));
  clicar("atendimento-avaliacao");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosPara("/whatsapp:1/conversa/c1/csat") == 1; }));
  esperarLivre();
  clicar("atendimento-reabrir");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa->conversa("whatsapp:1", "c1")["estado"] == "aberta"; }));
}

TEST_F(PainelNaTela, ConsentIsAskedOnItsPageAndRecorded) {
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("atendimento-consentimento"); }));
  clicar("atendimento-consentimento");
  ASSERT_TRUE(teste::esperarAte([&] { return naJanela("consentimento-botao") != nullptr; }));
  GtkWidget* botao = naJanela("consentimento-botao");
  GtkWidget* interruptor = naJanela("consentimento-autorizou");
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(interruptor))) << "the page starts empty, whatever was recorded";
  EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(botao))), "Revogar consentimento");

  gtk_switch_set_active(GTK_SWITCH(interruptor), TRUE);
  EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(botao))), "Registrar consentimento");
  teste::fotografar(teste::janelaChamada("consentimento-atendimento"), "ZEREZI_FOTOS", "consentimento-atendimento.png");
  EXPECT_EQ(teste::controlesMalNomeados(teste::janelaChamada("consentimento-atendimento")), std::vector<std::string>{});
  gtk_entry_set_text(GTK_ENTRY(naJanela("consentimento-fonte")), "  formulário da loja  ");
  gtk_button_clicked(GTK_BUTTON(botao));
  EXPECT_TRUE(gtk_widget_is_visible(naJanela("consentimento-evidencia-erro")));
  EXPECT_FALSE(gtk_widget_is_visible(naJanela("consentimento-fonte-erro")));
  EXPECT_TRUE(consentimentosAgora().empty());

  // Turning it off and on keeps what was typed.
  gtk_switch_set_active(GTK_SWITCH(interruptor), FALSE);
  gtk_switch_set_active(GTK_SWITCH(interruptor), TRUE);
  GtkTextBuffer* ev = gtk_text_view_get_buffer(GTK_TEXT_VIEW(naJanela("consentimento-evidencia")));
  gtk_text_buffer_set_text(ev, std::string(520, 'x').c_str(), -1);
  EXPECT_EQ(teste::textoDe(naJanela("consentimento-evidencia")).size(), 500u);
  gtk_text_buffer_set_text(ev, " ticket 42 ", -1);
  gtk_button_clicked(GTK_BUTTON(botao));
  ASSERT_TRUE(teste::esperarAte([&] { return consentimentosAgora().size() == 1; }));
  EXPECT_EQ(consentimentosAgora()[0], json::parse(R"({"contato":"c1","finalidade":"campanha_whatsapp",
      "fonte":"formulário da loja","evidencia":"ticket 42","consentido":true})"));
}

TEST_F(PainelNaTela, NoteModeOffersOnlyMentions) {
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return carregado(); }));
  auto ctx = zerezi::contextoDaConversaView(vista);
  ctx->modoNota = true;
  ctx->refazer();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("atendimento-mencionar") && gtk_widget_is_sensitive(w("atendimento-mencionar")); }));
  EXPECT_FALSE(w("atendimento-respostas"));
  EXPECT_FALSE(w("atendimento-resolver"));
  EXPECT_FALSE(mostra("mensagens-mencionar")) << "the composer leaves mentions to the panel";
  escolher("atendimento-mencionar", "atendimento-mencionar-p1");
  EXPECT_EQ(teste::textoDe(teste::achar(vista, "mensagens-campo")), "@Bia ");
  ctx->modoNota = false;
  ctx->refazer();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("atendimento-respostas"); }));
}

TEST_F(PainelNaTela, InAMessagesWindowASavedReplyCrossesTheLinkOnceWithItsKey) {
  guardarConversa("whatsapp:1", "c1");
  // The main process's controller and relay, and the window's controller.
  zerezi::OpcoesControleLocal ol;
  ol.vistaSecundaria = true;
  ol.fonteDaConta = &nucleo(*estado);
  auto local = std::make_unique<zerezi::ControleConversaLocal>([]() -> base::Tarefa<void> { co_return; },
                                                               "whatsapp:1", "c1", ol);
  zerezi::AparenciaJanelaConversa a;
  a.tema = zerezi::ModoDoTema::light;
  a.idioma = "pt";
  a.pidPai = 77;
  auto relay = base::rodar(zerezi::RelayPaiConversaMensagens::abrir(
      [] { return true; }, zerezi::JsonJanela::parse(a.paraJson().dump()), *local));
  auto remoto = base::rodar(zerezi::ControleConversaRemoto::conectar(
      zerezi::ConfiguracaoJanelaMensagens::criar(relay->configuracao().porta, relay->configuracao().token),
      std::chrono::hours(1)));
  zerezi::OpcoesDaConversaView o;
  o.controle = remoto.get();
  vista = zerezi::ConversaMensagensView("whatsapp:1", "c1", std::move(o));
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), vista);
  gtk_container_add(GTK_CONTAINER(janela), sobre);
  gtk_widget_show_all(janela);

  ASSERT_TRUE(teste::esperarAte([&] { return carregado(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(mostra("atendimento-consentimento")) << "the window sees the admin flag of the narrowed desk";
  escolher("atendimento-respostas", "atendimento-resposta-r2");
  clicarNaJanela("atendimento-confirmar-executar");
  ASSERT_TRUE(teste::esperarAte([&] { return operacoes("resposta").size() == 1; }, std::chrono::seconds(10)));
  esperarLivre();
  ASSERT_EQ(chavesEnviadas().size(), 1u);
  EXPECT_EQ(mesa->vezesDaChave(chavesEnviadas()[0]), 1);

  // The view goes before the link and the controllers it borrows.
  gtk_widget_destroy(sobre);
  vista = nullptr;
  teste::esvaziar();
  remoto->dispose();
  base::rodar(relay->revogar());
  remoto.reset();
  relay.reset();
  local.reset();
}

TEST_F(PainelNaTela, AReadOnlyRoleSeesNoPanel) {
  abrir("whatsapp:2");
  teste::girar(std::chrono::milliseconds(400));
  ASSERT_TRUE(painel("whatsapp:2"));
  EXPECT_FALSE(gtk_widget_is_visible(painel("whatsapp:2")));
  EXPECT_FALSE(w("atendimento-acoes"));
}

} // namespace
} // namespace painel_atendimento_teste
