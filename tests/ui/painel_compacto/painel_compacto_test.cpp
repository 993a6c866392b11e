// The compact chat panel beside another open conversation, and the chat
// header's workbench buttons.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/governanca/equipes/coordenador_equipes.hpp"
#include "core/tarefas/falhas_recentes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/painel/painel_de_chat.hpp"
#include "ui/moldura/barra_de_titulo/acoes_da_bancada_no_cabecalho.hpp"
#include "ui/moldura/barra_de_titulo/menu_da_conversa.hpp"
#include "ui/terminal/terminal_view.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using zerezi::AreaTrabalho;
using zerezi::Message;
using zerezi::PainelDeChat;

class PainelCompacto : public teste::OperacoesTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    OperacoesTeste::SetUp();
    esvaziarMosaico();
    // The area is process-wide: a window drawn by a test before may have
    // narrowed the mosaic's ceiling to what fitted it.
    AreaTrabalho::instance().ajustarTetoDoMosaico(zerezi::area_trabalho::kTetoMaximoDoMosaico);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    // Notices go to the overlay around the panel.
    GtkWidget* sobre = gtk_overlay_new();
    caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(sobre), caixa);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    while (GtkWidget* d = teste::janelaChamada("dialogo-edicao-da-mensagem")) gtk_widget_destroy(d);
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    esvaziarMosaico();
    auto& area = AreaTrabalho::instance();
    area.conversaAtual = {};
    area.modoCodigo = {};
    area.modoZu = {};
    zerezi::Tarefas::instance().lista.clear();
    OperacoesTeste::TearDown();
  }
  static void esvaziarMosaico() {
    auto& a = AreaTrabalho::instance();
    while (!a.mosaico().empty()) a.fecharDoMosaico(a.mosaico().front());
  }

  // Stored, not opened.
  zerezi::Conversation guardada(const std::string& titulo, const std::vector<Linha>& linhas) {
    auto c = gravarConversa(titulo, 2000);
    std::int64_t quando = 2000;
    for (const auto& l : linhas) {
      Message m(l.id, c.id(), l.papel, {zerezi::ContentPart::text(l.texto)}, quando, quando);
      m.status = l.status;
      quando += 100;
      base::rodar(db->upsertMessage(m));
    }
    return c;
  }

  PainelDeChat* painel(const std::string& id) {
    AreaTrabalho::instance().abrirNoMosaico(id);
    PainelDeChat* p = PainelDeChat::criar({.estado = *estado, .conversaId = id, .aoAvisos = {}});
    gtk_box_pack_start(GTK_BOX(caixa), p->widget(), TRUE, TRUE, 0);
    gtk_widget_show(p->widget());
    EXPECT_TRUE(teste::esperarAte([&] { return p->conversa().has_value(); }));
    teste::girar(20ms);
    return p;
  }
  const Message& naTela(PainelDeChat* p, const std::string& id) {
    for (const Message* m : p->_naTela())
      if (m->id() == id) return *m;
    throw std::runtime_error("not shown: " + id);
  }
  bool avisou(const std::string& texto) {
    return !teste::todos(janela, [&](GtkWidget* w) {
              return GTK_IS_LABEL(w) && teste::textoDe(w).find(texto) != std::string::npos;
            }).empty();
  }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  bool noMosaico(const std::string& id) { return AreaTrabalho::instance().noMosaico(id); }
  std::string ultimaPergunta() {
    if (provedor.pedidos().empty()) return {};
    auto h = historico(provedor.pedidos().back());
    for (auto it = h.rbegin(); it != h.rend(); ++it)
      if (it->first == "user") return it->second;
    return {};
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

TEST_F(PainelCompacto, SendQueueAndStopActOnThePanelsConversationWhileAnotherIsOpen) {
  auto a = conversaCom({{"qa", "user", "Pergunta A"}, {"aa", "assistant", "Resposta A"}});
  auto b = guardada("B", {{"qb", "user", "Pergunta B"}, {"ab", "assistant", "Resposta B"}});
  const auto antesDeA = resumo(a.id());
  provedor.responder("POST", "/v1/chat/completions", resposta({"Parcial"}, false));
  PainelDeChat* p = painel(b.id());

  p->entrada().definirTexto("Nova em B");
  clicar(p->widget(), "compositor-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).conversaGerando(b.id()); }));
  EXPECT_EQ(nucleo(*estado).current->id(), a.id()) << "the panel does not open its conversation";
  EXPECT_TRUE(p->entrada().texto().empty());
  ASSERT_TRUE(teste::esperarAte([&] { return ultimaPergunta() == "Nova em B"; }));
  ASSERT_TRUE(teste::esperarAte([&] { return !p->_naTela().empty() && p->_naTela().back()->text() == "Parcial"; }))
      << "the live answer is merged into the panel's list";
  EXPECT_FALSE(motorDeTurnos(*estado).conversaGerando(a.id()));

  // While it answers, a prompt goes to its queue and is not drawn in the list.
  filasDoEstado(*estado).filaMaxima = 1;
  p->entrada().definirTexto("Na fila");
  base::disparar(p->_mandar(true), "enfileirar");
  ASSERT_TRUE(teste::esperarAte([&] { return filasDoEstado(*estado).filaDe(b.id()).size() == 1; }));
  for (const Message* m : p->_naTela()) EXPECT_NE(m->text(), "Na fila");
  EXPECT_TRUE(filasDoEstado(*estado).filaDe(a.id()).empty());

  // A full queue gives the text and the attachments back, with the limit.
  p->entrada().definirTexto("Sem lugar");
  p->anexos().push_back(zerezi::ContentPart::image("image/png", "/tmp/sem-lugar.png"));
  base::disparar(p->_mandar(true), "enfileirar cheio");
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("A fila está cheia (1)."); }));
  EXPECT_EQ(p->entrada().texto(), "Sem lugar");
  ASSERT_EQ(p->anexos().size(), 1u);
  EXPECT_EQ(p->anexos()[0].path().value_or(""), "/tmp/sem-lugar.png");

  // The compose box's stop stops this conversation's reply.
  clicar(p->widget(), "compositor-parar");
  ASSERT_TRUE(teste::esperarAte([&] {
    return !motorDeTurnos(*estado).conversaGerando(b.id()) || filasDoEstado(*estado).filaDe(b.id()).empty();
  }));
  EXPECT_EQ(resumo(a.id()), antesDeA);
  EXPECT_EQ(nucleo(*estado).current->id(), a.id());
}

TEST_F(PainelCompacto, RegenerateAndEditContinueInTheMainViewWithThePanelsConversation) {
  auto a = conversaCom({{"qa", "user", "Pergunta A"}, {"aa", "assistant", "Resposta A"}});
  auto b = guardada("B", {{"qb", "user", "Pergunta B"}, {"ab", "assistant", "Resposta B"}});
  const auto antesDeA = resumo(a.id());
  provedor.responder("POST", "/v1/chat/completions", resposta({"Outra resposta"}));
  PainelDeChat* p = painel(b.id());

  // A message of another conversation is not the panel's to act on.
  p->_acaoDaMensagem(carregada("aa"), "delete");
  teste::girar(50ms);
  EXPECT_EQ(resumo(a.id()), antesDeA);

  p->_acaoDaMensagem(naTela(p, "ab"), "regenerate");
  ASSERT_TRUE(teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->id() == b.id(); }));
  EXPECT_TRUE(teste::esperarAte([&] { return !noMosaico(b.id()); })) << "the panel leaves the mosaic";
  ASSERT_TRUE(teste::esperarAte([&] {
    auto r = resumo(b.id());
    return !r.empty() && r.back().ends_with(":assistant:Outra resposta");
  }));
  EXPECT_EQ(ultimaPergunta(), "Pergunta B");
  EXPECT_EQ(resumo(a.id()), antesDeA);

  // Back to A, with B in a panel again: editing B's question.
  ASSERT_TRUE(teste::esperarAte([&] { return !motorDeTurnos(*estado).conversaGerando(b.id()); }));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(a.id(), {.notify = false, .persistirComoAtiva = false}));
  PainelDeChat* q = painel(b.id());
  q->_acaoDaMensagem(naTela(q, "qb"), "edit");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("dialogo-edicao-da-mensagem")) != nullptr; }));
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(d, "texto-da-edicao"))), "Pergunta editada", -1);
  clicar(d, "reenviar-edicao");
  ASSERT_TRUE(teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->id() == b.id(); }));
  EXPECT_TRUE(teste::esperarAte([&] { return !noMosaico(b.id()); }));
  ASSERT_TRUE(teste::esperarAte([&] { return ultimaPergunta() == "Pergunta editada"; }));
  EXPECT_EQ(resumo(a.id()), antesDeA);
}

TEST_F(PainelCompacto, AQuoteAndATaskGoToThePanelsComposerWithThePublicTextOnly) {
  conversaCom({{"qa", "user", "Pergunta A"}});
  auto b = guardada("B", {{"ab", "assistant",
                           "<zerezi_contexto_interno tipo=\"x\">segredo</zerezi_contexto_interno>Linha 1\nLinha 2"}});
  PainelDeChat* p = painel(b.id());
  p->_acaoDaMensagem(naTela(p, "ab"), "citar");
  ASSERT_TRUE(teste::esperarAte([&] { return !p->entrada().texto().empty(); }));
  EXPECT_EQ(p->entrada().texto(), "> Linha 1\n> Linha 2\n\n");

  p->entrada().definirTexto("");
  p->_acaoDaMensagem(naTela(p, "ab"), "criar_tarefa");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    d = teste::janelaChamada("dialogo-criar-tarefa");
    return d && gtk_widget_get_mapped(d);
  }));
  EXPECT_EQ(teste::textoDe(achar(d, "dialogo-campo")), "Linha 1\nLinha 2");
  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(d), 1)));
  ASSERT_TRUE(teste::esperarAte([&] { return !p->entrada().texto().empty(); }));
  EXPECT_EQ(p->entrada().texto(), "Execute a tarefa a seguir:\n\nLinha 1\nLinha 2");
}

TEST_F(PainelCompacto, AMentionAloneIsSentAndTypingWhileItIsReadCancelsTheSend) {
  conversaCom({{"qa", "user", "Pergunta A"}});
  auto fonte = guardada("Fonte", {{"qf", "user", "Texto de referência"}});
  auto b = guardada("B", {{"qb", "user", "Pergunta B"}, {"ab", "assistant", "Resposta B"}});
  provedor.responder("POST", "/v1/chat/completions", resposta({"Li"}));
  PainelDeChat* p = painel(b.id());
  const zerezi::MencaoPrompt mencao{.tipo = zerezi::TipoMencao::conversa, .valor = fonte.id(), .rotulo = "Fonte"};

  // The person types while the mention is read: nothing goes, nothing is cleared.
  p->entrada().adicionar(mencao);
  p->entrada().definirTexto("Primeiro");
  base::disparar(p->_mandar(), "mandar");
  ASSERT_TRUE(p->preparando());
  p->entrada().definirTexto("Primeiro, e mais");
  base::disparar(p->_mandar(), "mandar de novo");
  ASSERT_TRUE(teste::esperarAte([&] { return !p->preparando(); }));
  teste::girar(50ms);
  EXPECT_EQ(resumo(b.id()).size(), 2u);
  EXPECT_EQ(p->entrada().texto(), "Primeiro, e mais");
  EXPECT_EQ(p->entrada().mencoes().size(), 1u);

  // A mention without text is sent.
  p->entrada().definirTexto("");
  base::disparar(p->_mandar(), "mandar a menção");
  ASSERT_TRUE(teste::esperarAte([&] { return resumo(b.id()).size() == 4; }));
  EXPECT_TRUE(p->entrada().mencoes().empty());
  bool levou = false;
  for (const auto& m : linhas(b.id()))
    for (const auto& parte : m.parts) levou = levou || parte.type() == "mencao";
  EXPECT_TRUE(levou) << "the mentioned conversation travels as a part";
}

TEST_F(PainelCompacto, ADeletedConversationClosesItsPanelAndAClosedPanelsSendStillArrives) {
  conversaCom({{"qa", "user", "Pergunta A"}});
  auto b = guardada("B", {{"qb", "user", "Pergunta B"}});
  PainelDeChat* p = painel(b.id());
  base::rodar(db->deleteConversation(b.id()));
  base::disparar(p->_recarregar(), "recarregar");
  EXPECT_TRUE(teste::esperarAte([&] { return !noMosaico(b.id()); }));

  // The reply comes after the panel has gone: it is stored, nothing else.
  auto c = guardada("C", {});
  auto roteiro = resposta({"Chegou depois"});
  roteiro.atrasoDaCabeca = 300ms;
  provedor.responder("POST", "/v1/chat/completions", roteiro);
  PainelDeChat* pc = painel(c.id());
  pc->entrada().definirTexto("Pergunta C");
  clicar(pc->widget(), "compositor-enviar");
  gtk_widget_destroy(pc->widget());
  EXPECT_TRUE(teste::esperarAte([&] {
    auto r = resumo(c.id());
    return r.size() == 2 && r[0].ends_with(":user:Pergunta C") && r[1].ends_with(":assistant:Chegou depois");
  }, 5000ms));
  EXPECT_TRUE(noMosaico(c.id())) << "a closed panel no longer acts on its conversation";
}

TEST_F(PainelCompacto, TheFloatingWindowIsRefusedWithItsNoticeAndTheHeaderFollowsTheConversationKind) {
  conversaCom({{"qa", "user", "Pergunta A"}});
  auto b = guardada("B", {{"qb", "user", "Pergunta B"}});
  PainelDeChat* p = painel(b.id());
  GtkWidget* menu = achar(p->widget(), "menu-conversa-" + b.id());
  ASSERT_NE(menu, nullptr);
  clicar(zerezi::MenuDaConversa::de(menu)->popover(), "janela");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Janelas flutuantes estão disponíveis no Zerezi para Windows."); }));
  EXPECT_TRUE(noMosaico(b.id())) << "only an opened window closes the panel";

  EXPECT_EQ(achar(p->widget(), "projeto-do-painel"), nullptr) << "a chat has no project button";
  ASSERT_NE(achar(p->widget(), "painel-tasks"), nullptr);
  gtk_button_clicked(GTK_BUTTON(achar(p->widget(), "painel-tasks")));
  EXPECT_EQ(p->painelAberto().value_or(""), "tasks");
  EXPECT_TRUE(achar(p->widget(), "tarefas-vazias"));

  // The tasks button counts the conversation's running tasks.
  zerezi::Tarefa t;
  t.id = "t-b";
  t.conversaId = b.id();
  t.titulo = "Compilar";
  t.dono = zerezi::Tarefas::instance().chaveDoDonoAtual(); // the panel lists the account's tasks
  zerezi::Tarefas::instance().lista.push_back(t);
  zerezi::Tarefas::instance().notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] {
    GtkWidget* botao = achar(p->widget(), "painel-tasks");
    GtkWidget* contador = botao ? achar(gtk_widget_get_parent(botao), "contador-do-painel") : nullptr;
    return contador && teste::textoDe(contador) == "1";
  }));
  EXPECT_TRUE(teste::esperarAte([&] { return achar(p->widget(), "tarefa-t-b") != nullptr; }))
      << "the side panel lists it";

  auto codigo = guardada("Código", {{"qc", "user", "Arrume"}});
  codigo.codigo = true;
  codigo.projeto = "proj";
  base::rodar(db->upsertConversation(codigo));
  PainelDeChat* pc = painel(codigo.id());
  EXPECT_NE(achar(pc->widget(), "projeto-do-painel"), nullptr);
}

TEST_F(PainelCompacto, ACodeConversationShowsItsOwnTerminalBesideItsMessages) {
  conversaCom({{"qa", "user", "Pergunta A"}});
  auto codigo = guardada("Código", {{"qc", "user", "Arrume"}});
  codigo.codigo = true;
  codigo.projeto = "proj";
  base::rodar(db->upsertConversation(codigo));
  PainelDeChat* p = painel(codigo.id());
  ASSERT_TRUE(teste::esperarAte([&] { return achar(p->widget(), "painel-term") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(achar(p->widget(), "painel-term")));
  GtkWidget* vista = achar(p->widget(), "term-mosaico-" + codigo.id());
  ASSERT_NE(vista, nullptr);
  EXPECT_EQ(zerezi::terminal_view::terminalDe(vista), &zerezi::Terminais::instance().de(codigo.id()))
      << "the cell's terminal, not the open conversation's";
  EXPECT_EQ(achar(vista, "terminal-embaixo"), nullptr);
  gtk_button_clicked(GTK_BUTTON(achar(p->widget(), "painel-term")));
  EXPECT_EQ(achar(p->widget(), "term-mosaico-" + codigo.id()), nullptr);
  auto fechar = zerezi::Terminais::instance().fecharTodos();
  base::rodar(std::move(fechar));
}

TEST_F(PainelCompacto, AChatShowsItsOwnBrowserBesideItsMessagesWithItsTabsLoadingOnTheButton) {
  auto a = conversaCom({{"qa", "user", "Pergunta A"}});
  auto b = guardada("B", {{"qb", "user", "Pergunta B"}});
  auto& navegadores = zerezi::Navegadores::instance();
  navegadores.de(a.id()).ativa().titulo = "Aba de A";
  navegadores.de(b.id()).ativa().titulo = "Aba de B";
  PainelDeChat* p = painel(b.id());
  ASSERT_NE(achar(p->widget(), "painel-web"), nullptr) << "a chat outside code has the browser too";
  clicar(p->widget(), "painel-web");
  EXPECT_EQ(p->painelAberto().value_or(""), "web");
  GtkWidget* vista = achar(p->widget(), "web-mosaico-" + b.id());
  ASSERT_NE(vista, nullptr);
  auto mostra = [&](const char* titulo) {
    return !teste::todos(vista, [&](GtkWidget* w) { return GTK_IS_LABEL(w) && teste::textoDe(w) == titulo; }).empty();
  };
  EXPECT_TRUE(mostra("Aba de B"));
  EXPECT_FALSE(mostra("Aba de A")) << "the panel's conversation's tabs, not the open one's";

  auto anel = [&] { return achar(gtk_widget_get_parent(achar(p->widget(), "painel-web")), "anel-do-painel"); };
  EXPECT_EQ(anel(), nullptr);
  navegadores.de(b.id()).ativa().carregando = true;
  navegadores.de(b.id()).notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return achar(p->widget(), "painel-web") && anel() != nullptr; }))
      << "a loading tab turns the button's ring on";
  navegadores.de(b.id()).ativa().carregando = false;
  navegadores.de(b.id()).notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return achar(p->widget(), "painel-web") && anel() == nullptr; }));

  clicar(p->widget(), "painel-web");
  EXPECT_FALSE(p->painelAberto());
  EXPECT_EQ(achar(p->widget(), "web-mosaico-" + b.id()), nullptr);
  EXPECT_EQ(navegadores.de(b.id()).ativa().titulo, "Aba de B") << "closing the panel keeps the session";
  navegadores.descartar(a.id());
  navegadores.descartar(b.id());
}

// The panel's compose box dictates into itself, after what is typed; its
// controls offer files but no photo.
TEST_F(PainelCompacto, ThePanelDictatesIntoItsOwnComposeBoxAndTakesNoPhoto) {
  conversaCom({{"qa", "user", "Pergunta A"}});
  auto b = guardada("B", {{"qb", "user", "Pergunta B"}});
  PainelDeChat* p = painel(b.id());
  ASSERT_NE(achar(p->widget(), "compositor-ditar"), nullptr);
  clicar(p->widget(), "compositor-anexar");
  teste::girar(30ms);
  EXPECT_NE(achar(janela, "controles-arquivos"), nullptr);
  EXPECT_EQ(achar(janela, "controles-camera"), nullptr);
  p->entrada().definirTexto("Revise isto  ");
  p->_ditou("   ");
  EXPECT_EQ(p->entrada().texto(), "Revise isto  ") << "a blank dictation changes nothing";
  p->_ditou("por favor");
  EXPECT_EQ(p->entrada().texto(), "Revise isto por favor");
}

TEST_F(PainelCompacto, TheHeaderRowOffersTheAllowedPanelsAndShowsWhatGoesOnBehindThem) {
  auto a = conversaCom({{"qa", "user", "Pergunta A"}});
  bool codigo = false;
  auto& area = AreaTrabalho::instance();
  area.conversaAtual = [this]() -> std::optional<std::string> {
    return nucleo(*estado).current ? std::optional<std::string>(nucleo(*estado).current->id()) : std::nullopt;
  };
  area.modoCodigo = [&] { return codigo; };
  GtkWidget* linha = zerezi::AcoesDaBancadaNoCabecalho(*estado);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  gtk_widget_show(linha);
  auto botoes = [&] {
    std::string r;
    gtk_container_foreach(
        GTK_CONTAINER(linha),
        [](GtkWidget* fora, gpointer d) {
          GtkWidget* b = gtk_bin_get_child(GTK_BIN(fora));
          *static_cast<std::string*>(d) += std::string(gtk_widget_get_name(b)) + " ";
        },
        &r);
    return r;
  };
  EXPECT_EQ(botoes(), "painel-arquivo painel-biblioteca painel-resumo painel-navegador painel-tarefas ");

  codigo = true;
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(linha, "painel-projeto") != nullptr; }));
  EXPECT_EQ(botoes(),
            "painel-projeto painel-arquivo painel-biblioteca painel-resumo painel-terminal painel-navegador "
            "painel-tarefas ");

  clicar(linha, "painel-resumo");
  EXPECT_EQ(area.lateralAberto(), zerezi::Painel::resumo);
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* b = achar(linha, "painel-resumo");
    return b && gtk_style_context_has_class(gtk_widget_get_style_context(b), "aberto");
  }));
  clicar(linha, "painel-resumo");
  EXPECT_FALSE(area.lateralAberto());

  // A connecting terminal turns its ring on.
  zerezi::Terminal& terminal = zerezi::Terminais::instance().de(a.id());
  terminal.conectando = true;
  terminal.notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return achar(achar(linha, "painel-terminal"), "anel-do-painel") != nullptr; }));
  terminal.conectando = false;
  terminal.notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return achar(achar(linha, "painel-terminal"), "anel-do-painel") == nullptr; }));

  // A running task is counted; once it fails unseen, a red dot stays until
  // the tasks panel is opened.
  auto& tarefas = zerezi::Tarefas::instance();
  zerezi::FalhasRecentes::instance();
  zerezi::Tarefa t;
  t.id = "t1";
  t.conversaId = a.id();
  t.agente = true;
  // Started now: only a recent failure calls for attention.
  t.criadaEm = g_get_real_time() / 1000;
  tarefas.lista.push_back(t);
  tarefas.notifyListeners();
  auto marca = [&](const char* nome) -> GtkWidget* {
    GtkWidget* b = achar(linha, "painel-tarefas");
    return b ? achar(gtk_widget_get_parent(b), nome) : nullptr;
  };
  ASSERT_TRUE(teste::esperarAte([&] { return marca("contador-do-painel") != nullptr; }));
  EXPECT_EQ(teste::textoDe(marca("contador-do-painel")), "1");
  EXPECT_EQ(marca("aviso-de-falha"), nullptr);
  tarefas.lista.back().estado = zerezi::EstadoTarefa::falhou;
  tarefas.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return marca("aviso-de-falha") != nullptr; }));
  EXPECT_EQ(marca("contador-do-painel"), nullptr);
  clicar(linha, "painel-tarefas");
  EXPECT_TRUE(teste::esperarAte([&] { return marca("aviso-de-falha") == nullptr; }));
  EXPECT_EQ(area.lateralAberto(), zerezi::Painel::tarefas);
  base::rodar(zerezi::Terminais::instance().descartar(a.id()));
}

} // namespace

// The tasks panel follows the conversation's agent team front by front.
TEST_F(PainelCompacto, TheTasksPanelShowsTheConversationsAgentTeamAsItMoves) {
  auto b = guardada("B", {{"qb", "user", "Pergunta B"}});
  PainelDeChat* p = painel(b.id());
  gtk_button_clicked(GTK_BUTTON(achar(p->widget(), "painel-tasks")));
  EXPECT_EQ(achar(p->widget(), "equipe-do-painel"), nullptr) << "no team yet";

  auto& coordenador = zerezi::CoordenadorEquipes::instance();
  zerezi::FrenteAgente api{.id = "api", .titulo = "API", .ownership = {"src/api"}};
  api.estado = zerezi::EstadoFrenteAgente::rodando;
  zerezi::FrenteAgente ui{.id = "ui", .titulo = "Tela", .dependencias = {"api"}, .ownership = {"src/ui"}};
  coordenador.planos.emplace_back(b.id(), std::vector<zerezi::FrenteAgente>{api, ui}, "e1");
  coordenador.planos.emplace_back("outra", std::vector<zerezi::FrenteAgente>{ui}, "e2");
  coordenador.notifyListeners();
  const auto estadoDe = [&](const std::string& frente) {
    // The line reads "<title> · <state>" to a screen reader.
    GtkWidget* linha = achar(p->widget(), "frente-" + frente);
    if (!linha) return std::string("ausente");
    const std::string nome = atk_object_get_name(gtk_widget_get_accessible(linha));
    return nome.substr(nome.rfind(" · ") + 4);
  };
  ASSERT_TRUE(teste::esperarAte([&] { return achar(p->widget(), "equipe-do-painel") != nullptr; }));
  EXPECT_EQ(estadoDe("api"), "Rodando");
  EXPECT_EQ(estadoDe("ui"), "Aguardando");

  coordenador.planos[0].concluir("api", "rotas prontas");
  coordenador.notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return estadoDe("api") == "Concluída" && estadoDe("ui") == "Pronta"; }));
  coordenador.planos.clear();
  coordenador.notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return achar(p->widget(), "equipe-do-painel") == nullptr; }));
}
