// The attendant's and the desk's main road on screen, over start-up's wiring
// and the fake account service: Messages opens "Atendente IA", an inbox goes
// automatic in the mode editor, its agent reads a Word file, the inbox's desk
// gets a saved reply that the conversation's desk panel applies once, and an
// ordinary chat reads the day's messages and sends a reply the person confirms.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/app/turnos/rodadas_do_modelo.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/documentos_office_escrita/leitores_de_fora.hpp"
#include "tests/fakes/atendente_na_conta.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/mensagens/ferramentas/apoio_tela_de_ferramentas.hpp"
#include "tests/mensagens/telas/seletor_de_arquivo.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace estrada_do_atendente_teste {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using teste::naTela;
namespace fs = std::filesystem;

constexpr const char* kConversa = "5511999990001";

GtkWidget* esperar(const std::string& nome) { return teste::esperarNaTela(nome); }

// A control is pressed once the work before it has let it go.
void clicar(const std::string& nome) { ASSERT_TRUE(teste::clicarNaTela(nome)) << nome; }

void escrever(const std::string& nome, const std::string& valor) {
  GtkWidget* e = esperar(nome);
  ASSERT_NE(e, nullptr) << nome;
  if (GTK_IS_TEXT_VIEW(e))
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(e)), valor.c_str(), -1);
  else
    gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
}

class EstradaDoAtendente : public teste::FerramentasNaTela {
protected:
  void SetUp() override {
    FerramentasNaTela::SetUp();
    // The owner's inbox, so both its attendant and its desk are in reach.
    caixa->contas = contas({{teste::kZap, "whatsapp", "dono", "Loja"}});
    mesa = std::make_unique<fakes::AtendimentoNaConta>(servico);
    mesa->exemplo(teste::kZap);
    mesa->conversa(teste::kZap, kConversa);
    servico.pessoasNasMensagens(teste::kZap, R"([{"id":"p1","nome":"Bia","papel":"responder"}])", "[]", "dono");
    atendente = std::make_unique<fakes::AtendenteNaConta>(servico);
    agenteId = atendente->agente({{"nome", "Vendas"}, {"tom", "direto"}});
    atendente->caixa(teste::kZap, "dono");
    carregar();
    // What start-up's inbox wiring gives the desk clients.
    zerezi::AtendimentoCliente::usarFonteDaConta(&zerezi::nucleo(*estado));

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 820);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    // The chat's questions open over this window, as over the main one.
    zerezi::Navegador::definirRaiz(pilha.get());
    pilha->empilhar(zerezi::MensagensPage(*estado));
    gtk_widget_show_all(janela);
    gchar* p = g_dir_make_tmp("estrada-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
  }

  void TearDown() override {
    GList* tops = gtk_window_list_toplevels();
    std::vector<GtkWidget*> outras;
    for (GList* l = tops; l; l = l->next)
      if (GTK_WIDGET(l->data) != janela && gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
          gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL)
        outras.push_back(GTK_WIDGET(l->data));
    g_list_free(tops);
    for (GtkWidget* o : outras) gtk_widget_destroy(o);
    if (janela) gtk_widget_destroy(std::exchange(janela, nullptr));
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
    pilha.reset();
    zerezi::AtendenteEstado::instance().limpar();
    zerezi::AtendimentoCliente::usarFonteDaConta(nullptr);
    FerramentasNaTela::TearDown();
    atendente.reset();
    mesa.reset();
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }

  void foto(GtkWidget* w, const std::string& nome) { teste::fotografar(w, "ZEREZI_FOTOS", nome); }

  std::vector<std::string> nomesDosArquivos() const {
    std::vector<std::string> r;
    GtkWidget* editor = naTela("agente-editor-page");
    if (!editor) return r;
    for (GtkWidget* l : teste::todos(editor, [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)) == "agente-arquivo-nome";
         }))
      r.push_back(teste::textoDe(l));
    return r;
  }

  // The id of the desk's saved reply named `nome`, once the desk has it.
  std::string respostaGuardada(const std::string& nome) {
    std::string id;
    teste::esperarAte([&] {
      for (const auto& r : mesa->caixa(teste::kZap)["respostas"])
        if (r.value("nome", "") == nome) id = r.value("id", "");
      return !id.empty();
    }, 20s);
    return id;
  }

  std::vector<std::string> chavesDasRespostas() const {
    std::vector<std::string> r;
    const std::string fim = std::string("/") + teste::kZap + "/conversa/" + kConversa + "/resposta";
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho.ends_with(fim)) r.push_back(json::parse(p.corpo).value("chave", ""));
    return r;
  }

  std::vector<json> operacoes(const std::string& op) const {
    std::vector<json> r;
    for (const auto& o : mesa->operacoes(teste::kZap))
      if (o["op"] == op) r.push_back(o);
    return r;
  }

  std::unique_ptr<fakes::AtendimentoNaConta> mesa;
  std::unique_ptr<fakes::AtendenteNaConta> atendente;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  std::string agenteId;
  GtkWidget* janela = nullptr;
  std::string pasta;
};

TEST_F(EstradaDoAtendente, DoAtendenteAoChatPelasTelasEOServicoRecebeCadaCoisaUmaVez) {
  if (!escrita_office::temModulo("docx")) GTEST_SKIP() << "python3-docx vem de scripts/install-deps.sh";
  ASSERT_NE(esperar("mensagens-atendente"), nullptr);
  foto(janela, "1-mensagens.png");

  // Messages → "Atendente IA" → the inbox's mode: automatic, with its agent.
  clicar("mensagens-atendente");
  GtkWidget* abas = esperar("atendente-abas");
  ASSERT_NE(abas, nullptr);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(abas), 1);
  clicar("atendente-caixa-whatsapp:1");
  ASSERT_NE(esperar("editor-de-modo"), nullptr);
  clicar("modo-automatico");
  GtkWidget* agente = esperar("modo-agente");
  foto(teste::janelaChamada("editor-de-modo-painel"), "2-editor-de-modo.png");
  ASSERT_NE(agente, nullptr);
  EXPECT_EQ(std::string(gtk_combo_box_get_active_id(GTK_COMBO_BOX(agente))), agenteId);
  clicar("modo-salvar");
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto& c = atendente->contas()[teste::kZap];
    return c.contains("config") && c["config"].value("modo", "") == "automatico";
  }, 20s));
  EXPECT_EQ(atendente->contas()[teste::kZap]["config"]["agente"], agenteId);
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* c = naTela("atendente-caixa-whatsapp:1");
    return c && teste::textoDe(teste::achar(c, "cartao-subtitulo")) == "Automático · Agente: Vendas";
  }, 20s));
  foto(janela, "3-atendente-caixas.png");

  // The agent reads a Word file made here, and the save carries its text.
  const std::string docx = pasta + "/politica.docx";
  const auto feito = escrita_office::rodar(
      {"/usr/bin/python3", "-c",
       "import docx,sys; d=docx.Document(); d.add_paragraph('Trocas em 7 dias ZEBRA-CINCO'); d.save(sys.argv[1])",
       docx});
  ASSERT_EQ(feito.codigo, 0) << feito.texto;
  gtk_notebook_set_current_page(GTK_NOTEBOOK(abas), 0);
  clicar("atendente-agente-" + agenteId);
  ASSERT_NE(esperar("agente-editor-page"), nullptr);
  teste::escolherNoSeletor(naTela("agente-arquivo-adicionar"), docx);
  ASSERT_TRUE(teste::esperarAte([&] { return nomesDosArquivos() == std::vector<std::string>{"politica.docx"}; }, 20s));
  foto(janela, "4-agente-com-arquivo.png");
  clicar("agente-salvar");
  ASSERT_TRUE(teste::esperarAte([&] {
    const json* a = atendente->agenteGuardado(agenteId);
    return a && a->contains("arquivos") && !(*a)["arquivos"].empty();
  }, 20s));
  const json& arquivos = (*atendente->agenteGuardado(agenteId))["arquivos"];
  ASSERT_EQ(arquivos.size(), 1u);
  EXPECT_EQ(arquivos[0]["nome"], "politica.docx");
  EXPECT_NE(arquivos[0].value("texto", "").find("Trocas em 7 dias ZEBRA-CINCO"), std::string::npos) << arquivos.dump();
  ASSERT_TRUE(teste::esperarAte([] { return !naTela("agente-editor-page") && naTela("atendente-page"); }, 20s))
      << "saving goes back to the settings";
  EXPECT_EQ(atendente->agenteGuardado(agenteId)->value("nome", ""), "Vendas");

  // Back on Messages, the inbox's desk page from the title bar's menu: a saved reply.
  pilha->desempilhar();
  GtkWidget* menu = esperar("mensagens-atendimento");
  ASSERT_NE(menu, nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(menu), TRUE);
  clicar("mensagens-atendimento-caixa-whatsapp:1");
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* c = naTela("atendimento-corpo");
    const char* n = c ? gtk_stack_get_visible_child_name(GTK_STACK(c)) : nullptr;
    return n && std::string(n) == "abas";
  }, 20s));
  foto(janela, "5-atendimento.png");
  clicar("atendimento-novo-respostas");
  ASSERT_NE(esperar("editor-atendimento"), nullptr);
  escrever("editor-campo-nome", "Prazo");
  escrever("editor-campo-atalho", "prazo");
  escrever("editor-campo-texto", "Seu pedido sai hoje, {nome}.");
  foto(janela, "6-nova-resposta.png");
  clicar("editor-salvar");
  const std::string resposta = respostaGuardada("Prazo");
  ASSERT_FALSE(resposta.empty());
  ASSERT_NE(esperar("atendimento-respostas-" + resposta), nullptr);

  // The conversation's desk panel applies it, confirmed, once with its key.
  ASSERT_TRUE(teste::esperarAte([] { return !naTela("editor-atendimento"); }, 20s)) << "saving closes the editor";
  pilha->desempilhar();
  const std::string linha = std::string("mensagens-conversa-") + teste::kZap + "-" + kConversa;
  ASSERT_NE(esperar(linha), nullptr);
  g_signal_emit_by_name(naTela("mensagens-lista"), "row-activated", naTela(linha));
  const bool painelPronto = esperar("atendimento-acoes") != nullptr;
  foto(janela, "8-conversa-e-painel.png");
  ASSERT_TRUE(painelPronto) << [&] {
    std::string r = "desk requests:";
    for (const auto& p : servico.pedidos())
      if (p.caminho.find("/atendimento/") != std::string::npos) r += "\n  " + p.metodo + " " + p.caminho;
    return r;
  }();
  GtkWidget* respostas = esperar("atendimento-respostas");
  ASSERT_NE(respostas, nullptr);
  GtkWidget* item = teste::achar(GTK_WIDGET(gtk_menu_button_get_popup(GTK_MENU_BUTTON(respostas))),
                                 "atendimento-resposta-" + resposta);
  ASSERT_NE(item, nullptr) << "the reply made on the desk page is offered in the panel";
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  ASSERT_NE(esperar("atendimento-confirmar-executar"), nullptr);
  EXPECT_NE(teste::textoDe(naTela("atendimento-confirmar-texto")).find("Seu pedido sai hoje, {nome}."), std::string::npos)
      << resposta << ": " << teste::textoDe(naTela("atendimento-confirmar-texto"));
  foto(teste::janelaChamada("atendimento-confirmar"), "7-confirmar-resposta.png");
  clicar("atendimento-confirmar-executar");
  ASSERT_TRUE(teste::esperarAte([&] { return operacoes("resposta").size() == 1; }, 20s));
  teste::girar(200ms);
  ASSERT_EQ(chavesDasRespostas().size(), 1u);
  EXPECT_EQ(mesa->vezesDaChave(chavesDasRespostas()[0]), 1);
  EXPECT_EQ(operacoes("resposta")[0]["corpo"].value("id", ""), resposta) << operacoes("resposta")[0].dump();
  foto(janela, "8-conversa.png");

  // An ordinary chat: the day's read, a draft, and a send the person confirms.
  provedor.responderEmSequencia(
      "POST", "/v1/chat/completions",
      {teste::rodadaOpenAi({{"c1", "mensagens_do_dia", json::object()}}),
       teste::rodadaOpenAi({{"c2", "mensagens_rascunhar", {{"conversa", "Ana"}, {"texto", "Saiu hoje cedo!"}}}}),
       teste::rodadaOpenAi({{"c3", "mensagens_enviar", {{"conversa", "Ana"}, {"texto", "Saiu hoje cedo!"}}}}),
       teste::finalOpenAiCom("A Ana perguntou do pedido; respondi que saiu hoje.")});
  auto c = abrir();
  base::rodar(estado->send("quem me mandou mensagem hoje?", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::telaDialogo() != nullptr; }, 20s));
  foto(teste::telaDialogo(), "9-ler-o-dia.png");
  responderNoDialogo("mensagens do dia", "executar_autorizacao");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::telaDialogo() != nullptr; }, 20s));
  foto(teste::telaDialogo(), "10-enviar.png");
  responderNoDialogo("Enviar pelo WhatsApp (Loja) para Ana Souza (+5511999990001):\n\nSaiu hoje cedo!",
                     "executar_autorizacao");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); }, 20s));
  EXPECT_EQ(linhas(c.id()).back().text(), "A Ana perguntou do pedido; respondi que saiu hoje.");
  const auto corpos = envios();
  ASSERT_EQ(corpos.size(), 1u);
  EXPECT_EQ(corpos[0]["texto"], "Saiu hoje cedo!");
  EXPECT_EQ(corpos[0]["pela_ia"], true);
  ASSERT_GE(provedor.pedidos().size(), 2u);
  EXPECT_NE(provedor.pedidos()[1].corpo.find("Ana Souza: Meu pedido"), std::string::npos);
  foto(janela, "11-fim.png");
}

} // namespace
} // namespace estrada_do_atendente_teste
