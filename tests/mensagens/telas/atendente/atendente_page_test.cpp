// The AI attendant's settings page opened from Messages against the stand-in
// service's attendant: inbox and default modes through the mode editor,
// approving a proposed learning, refusals shown; and the mode editor's own
// controls.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/editor_de_modo.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atendente_na_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace atendente_page_teste {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using teste::naTela;

GtkWidget* esperar(const std::string& nome) { return teste::esperarNaTela(nome); }

void clicar(const std::string& nome) {
  GtkWidget* b = esperar(nome);
  ASSERT_NE(b, nullptr) << nome;
  gtk_button_clicked(GTK_BUTTON(b));
  teste::girar(30ms);
}

std::string subtitulo(GtkWidget* cartao) { return teste::textoDe(teste::achar(cartao, "cartao-subtitulo")); }

class PaginaDoAtendente : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "at"; }
  json contasDaCaixa() const override {
    return json::array({
        {{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"canal_nome", "WhatsApp"}, {"apelido", "Loja"}, {"papel", "dono"}},
        {{"id", "telegram:2"}, {"canal", "telegram"}, {"canal_nome", "Telegram"}, {"apelido", "Bia"}, {"papel", "ver"}},
    });
  }
  std::pair<int, int> tamanhoDaJanela() const override { return {1100, 800}; }

  void prepararServico() override {
    atendente = std::make_unique<fakes::AtendenteNaConta>(servico);
    agenteId = atendente->agente({{"nome", "Vendas"}, {"tom", "direto"}});
    atendente->caixa("whatsapp:1", "dono");
    atendente->caixa("telegram:2", "ver");
    atendente->conversas()["whatsapp:1"]["c1"] = {{"precisa", {{"motivo", "nao_sei"}}}};
  }

  void SetUp() override {
    CaixaNaTela::SetUp();
    // What start-up does once the inbox is running.
    base::rodar(zerezi::AtendenteEstado::instance().carregar());
    navegador = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    zerezi::Navegador::definirRaiz(navegador.get());
    navegador->empilhar(zerezi::MensagensPage(*estado));
    gtk_widget_show_all(janela);
    teste::girar(30ms);
  }

  void antesDeFecharAJanela() override {
    for (const char* nome : {"editor-de-modo-painel", "aprendizado-aprovar-dialogo"})
      if (GtkWidget* j = teste::janelaChamada(nome)) gtk_widget_destroy(j);
  }
  void depoisDeFecharAJanela() override {
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    zerezi::AtendenteEstado::instance().limpar();
    atendente.reset();
  }

  // Opens the page from the Messages header on `aba`.
  GtkWidget* abrirAtendente(int aba) {
    clicar("mensagens-atendente");
    GtkWidget* abas = esperar("atendente-abas");
    if (!abas) return nullptr;
    gtk_notebook_set_current_page(GTK_NOTEBOOK(abas), aba);
    teste::girar(30ms);
    return abas;
  }

  std::unique_ptr<fakes::AtendenteNaConta> atendente;
  std::unique_ptr<zerezi::PilhaDePaginas> navegador;
  std::string agenteId;
};

TEST_F(PaginaDoAtendente, ModosDaCaixaEDoPadraoSaemDoEditorEChegamAoServico) {
  // The header's count: the conversation handed to a person.
  GtkWidget* selo = esperar("mensagens-atendente-selo");
  ASSERT_NE(selo, nullptr);
  const auto rotulos = teste::todos(selo, [](GtkWidget* x) { return GTK_IS_LABEL(x); });
  ASSERT_FALSE(rotulos.empty());
  EXPECT_EQ(teste::textoDe(rotulos.front()), "1");
  teste::fotografar(janela, "ZEREZI_FOTOS", "mensagens-com-atendente.png");

  ASSERT_NE(abrirAtendente(1), nullptr);
  GtkWidget* compartilhada = esperar("atendente-caixa-telegram:2");
  ASSERT_NE(compartilhada, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(compartilhada)) << "the role 'ver' does not run the inbox";
  EXPECT_EQ(subtitulo(compartilhada), "compartilhada com você · Padrão da caixa");
  EXPECT_EQ(subtitulo(esperar("atendente-caixa-whatsapp:1")), "Padrão da caixa");
  teste::fotografar(janela, "ZEREZI_FOTOS", "atendente-caixas.png");

  // The inbox: automatic with its one agent.
  clicar("atendente-caixa-whatsapp:1");
  ASSERT_NE(esperar("editor-de-modo"), nullptr);
  EXPECT_EQ(teste::textoDe(naTela("modo-titulo")), "Modo desta caixa");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(naTela("modo-padrao"))));
  EXPECT_EQ(naTela("modo-agente"), nullptr) << "the agent shows only for the modes that answer";
  clicar("modo-automatico");
  ASSERT_NE(esperar("modo-agente"), nullptr);
  teste::fotografar(teste::janelaChamada("editor-de-modo-painel"), "ZEREZI_FOTOS", "editor-de-modo.png");
  for (const auto& mal : teste::controlesMalNomeados(teste::janelaChamada("editor-de-modo-painel"))) ADD_FAILURE() << mal;
  EXPECT_EQ(std::string(gtk_combo_box_get_active_id(GTK_COMBO_BOX(naTela("modo-agente")))), agenteId);
  clicar("modo-salvar");
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto& c = atendente->contas()["whatsapp:1"];
    return c.contains("config") && c["config"].value("modo", "") == "automatico";
  }, 20s));
  EXPECT_EQ(atendente->contas()["whatsapp:1"]["config"]["agente"], agenteId);
  EXPECT_EQ(teste::janelaChamada("editor-de-modo-painel"), nullptr) << "saving closes the panel";
  EXPECT_TRUE(teste::esperarAte(
      [&] { return subtitulo(naTela("atendente-caixa-whatsapp:1")) == "Automático · Agente: Vendas"; }, 20s))
      << subtitulo(naTela("atendente-caixa-whatsapp:1"));

  // The default: suggest, only for the label typed.
  clicar("atendente-padrao");
  ASSERT_NE(esperar("editor-de-modo"), nullptr);
  EXPECT_EQ(naTela("modo-padrao"), nullptr) << "the default has no default above it";
  clicar("modo-sugerir");
  GtkWidget* etiqueta = esperar("modo-nova-etiqueta");
  ASSERT_NE(etiqueta, nullptr);
  gtk_entry_set_text(GTK_ENTRY(etiqueta), " VIP ");
  g_signal_emit_by_name(etiqueta, "activate");
  EXPECT_NE(esperar("modo-etiqueta-vip"), nullptr);
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(etiqueta))), "");
  clicar("modo-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return atendente->padrao().is_object() && atendente->padrao().value("modo", "") == "sugerir"; }, 20s));
  EXPECT_EQ(atendente->padrao()["escopo"]["etiquetas"], json::array({"vip"}));
  EXPECT_EQ(atendente->padrao()["agente"], agenteId);
  EXPECT_TRUE(teste::esperarAte(
      [&] { return subtitulo(naTela("atendente-padrao")) == "Sugerir · Agente: Vendas · etiquetas: vip"; }, 20s))
      << subtitulo(naTela("atendente-padrao"));
}

TEST_F(PaginaDoAtendente, AsCaixasSoSeEditamDepoisDeLidosOsAjustes) {
  // An editor opened before the read would start empty and its save would
  // replace the inbox's stored mode.
  zerezi::AtendenteEstado::instance().limpar();
  atendente->contas()["whatsapp:1"]["config"] = {{"modo", "automatico"}, {"agente", agenteId}};
  atendente->falhar("GET", "/zu/mensagens/atendente", 500, "fora do ar");
  servico.esquecerPedidos();
  ASSERT_NE(abrirAtendente(1), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] {
    for (const auto& p : servico.pedidos())
      if (p.metodo == "GET" && p.caminho == "/zu/mensagens/atendente") return true;
    return false;
  }, 20s));
  teste::girar(100ms);
  for (const char* nome : {"atendente-caixa-whatsapp:1", "atendente-padrao"}) {
    GtkWidget* c = esperar(nome);
    ASSERT_NE(c, nullptr) << nome;
    EXPECT_FALSE(gtk_widget_get_sensitive(c)) << nome;
  }

  base::rodar(zerezi::AtendenteEstado::instance().carregar());
  for (const char* nome : {"atendente-caixa-whatsapp:1", "atendente-padrao"})
    EXPECT_TRUE(teste::esperarAte([&] { return naTela(nome) && gtk_widget_get_sensitive(naTela(nome)); }, 20s))
        << nome;
  EXPECT_EQ(subtitulo(naTela("atendente-caixa-whatsapp:1")), "Automático · Agente: Vendas");
}

TEST_F(PaginaDoAtendente, AprovarEnsinaOTextoRevistoEAPropostaSai) {
  const json proposta = {{"id", "p1"}, {"conta", "whatsapp:1"}, {"agente", agenteId}, {"agente_nome", "Vendas"},
                         {"texto", "Entregamos em 2 dias"}, {"ts", teste::agora()}};
  const json deOutra = {{"id", "p2"}, {"conta", "telegram:2"}, {"agente", "da-dona"}, {"texto", "Da Bia"}, {"ts", 1}};
  base::rodar(banco()->guardarAprendizadoProposto(proposta));
  base::rodar(banco()->guardarAprendizadoProposto(deOutra));
  ASSERT_NE(abrirAtendente(2), nullptr);
  ASSERT_NE(esperar("aprendizado-proposto-p1"), nullptr);
  ASSERT_NE(esperar("aprendizado-proposto-p2"), nullptr);
  EXPECT_EQ(naTela("aprendizado-aprovar-p2"), nullptr) << "the owner's agent, on an inbox only seen";
  EXPECT_NE(naTela("aprendizado-descartar-p2"), nullptr);
  EXPECT_NE(esperar("atendente-aprendizados-selo"), nullptr);

  teste::fotografar(janela, "ZEREZI_FOTOS", "atendente-aprendizados.png");
  for (const auto& mal : teste::controlesMalNomeados(janela)) ADD_FAILURE() << mal;
  clicar("aprendizado-aprovar-p1");
  GtkWidget* campo = esperar("aprendizado-texto");
  ASSERT_NE(campo, nullptr);
  EXPECT_EQ(teste::textoDe(campo), "Entregamos em 2 dias");
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), "  Entregamos em 3 dias \n", -1);
  clicar("aprendizado-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] {
    const json* a = atendente->agenteGuardado(agenteId);
    return a && a->contains("aprendizados") && !(*a)["aprendizados"].empty();
  }, 20s));
  EXPECT_EQ((*atendente->agenteGuardado(agenteId))["aprendizados"].back()["texto"], "Entregamos em 3 dias");
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("aprendizado-proposto-p1") == nullptr; }, 20s));
  EXPECT_NE(naTela("aprendizado-proposto-p2"), nullptr);

  // Discarding forgets the other one without telling the service.
  const auto antes = servico.pedidos().size();
  clicar("aprendizado-descartar-p2");
  EXPECT_NE(esperar("aprendizados-vazio"), nullptr);
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("atendente-aprendizados-selo") == nullptr; }, 5s));
  for (std::size_t i = antes; i < servico.pedidos().size(); ++i)
    EXPECT_FALSE(servico.pedidos()[i].caminho.find("aprendizados") != std::string::npos) << servico.pedidos()[i].caminho;
}

TEST_F(PaginaDoAtendente, UmAprendizadoAprovadoSeCorrigeOuSeApaga) {
  const std::string agente = atendente->agente(
      {{"nome", "Suporte"}, {"aprendizados", {{{"id", "l1"}, {"texto", "Abrimos às 8h"}, {"conta", "whatsapp:1"}}}}});
  const std::string id = "l1";
  base::rodar(zerezi::AtendenteEstado::instance().carregar());
  ASSERT_NE(abrirAtendente(2), nullptr);
  ASSERT_NE(esperar("aprendizado-aprovado-" + agente + "-" + id), nullptr);

  clicar("aprendizado-aprovado-" + agente + "-" + id);
  GtkWidget* campo = esperar("aprendizado-texto");
  ASSERT_NE(campo, nullptr);
  EXPECT_EQ(teste::textoDe(campo), "Abrimos às 8h");
  // A paste stops at 600 characters, an emoji counting two.
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  gtk_text_buffer_set_text(buffer, "", -1);
  gtk_text_buffer_insert_at_cursor(buffer, (std::string(598, 'a') + "🙂🙂").c_str(), -1);
  EXPECT_EQ(teste::textoDe(campo), std::string(598, 'a') + "🙂");
  gtk_text_buffer_set_text(buffer, " Abrimos às 9h ", -1);
  clicar("aprendizado-salvar");
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto& l = (*atendente->agenteGuardado(agente))["aprendizados"];
    return !l.empty() && l[0]["texto"] == "Abrimos às 9h";
  }, 20s));

  clicar("aprendizado-aprovado-" + agente + "-" + id);
  clicar("aprendizado-apagar");
  ASSERT_TRUE(teste::esperarAte([&] { return (*atendente->agenteGuardado(agente))["aprendizados"].empty(); }, 20s));
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("aprendizado-aprovado-" + agente + "-" + id) == nullptr; }, 20s));
}

TEST_F(PaginaDoAtendente, OsAgentesAbremOEditorEAVoltaReleOAtendente) {
  ASSERT_NE(abrirAtendente(0), nullptr);
  GtkWidget* vendas = esperar("atendente-agente-" + agenteId);
  ASSERT_NE(vendas, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(vendas, "cartao-titulo")), "Vendas");
  EXPECT_EQ(subtitulo(vendas), "direto · 0 aprendizados · sem informações: passa tudo para você");
  for (const auto& mal : teste::controlesMalNomeados(naTela("atendente-page"))) ADD_FAILURE() << mal;

  servico.esquecerPedidos();
  clicar("atendente-criar-agente");
  ASSERT_NE(esperar("agente-editor-page"), nullptr);
  navegador->desempilhar();
  EXPECT_TRUE(teste::esperarAte([&] {
    for (const auto& p : servico.pedidos())
      if (p.metodo == "GET" && p.caminho == "/zu/mensagens/atendente") return true;
    return false;
  }, 20s)) << "the settings are read again once the editor has gone";
  EXPECT_NE(esperar("atendente-page"), nullptr);
}

TEST_F(PaginaDoAtendente, EmInglesCadaControleTemNome) {
  teste::NoIdioma ingles("en");
  ASSERT_NE(abrirAtendente(1), nullptr);
  ASSERT_NE(esperar("atendente-padrao"), nullptr);
  EXPECT_EQ(subtitulo(naTela("atendente-caixa-telegram:2")), "shared with you · Inbox default");
  // The Messages page under it was built in Portuguese.
  for (const auto& mal : teste::controlesMalNomeados(naTela("atendente-page"))) ADD_FAILURE() << mal;
  clicar("atendente-padrao");
  clicar("modo-automatico");
  gtk_switch_set_active(GTK_SWITCH(esperar("modo-horario")), TRUE);
  ASSERT_NE(esperar("modo-dia-6"), nullptr);
  GtkWidget* painel = teste::janelaChamada("editor-de-modo-painel");
  ASSERT_NE(painel, nullptr);
  EXPECT_EQ(teste::textoDe(naTela("modo-titulo")), "Default for my inboxes");
  for (const auto& mal : teste::controlesMalNomeados(painel)) ADD_FAILURE() << mal;
}

TEST_F(PaginaDoAtendente, UmaRecusaDoServicoApareceEOPadraoFicaComoEstava) {
  atendente->falhar("PUT", "/padrao", 500, "O serviço recusou agora");
  ASSERT_NE(abrirAtendente(1), nullptr);
  clicar("atendente-padrao");
  clicar("modo-desligado");
  clicar("modo-salvar");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "O serviço recusou agora"); }, 20s));
  EXPECT_TRUE(atendente->padrao().is_null());
  EXPECT_EQ(subtitulo(naTela("atendente-padrao")), "Desligado");
}

TEST_F(PaginaDoAtendente, OQueSeSalvaDepoisDeTrocarDeContaNaoVaiParaOServico) {
  ASSERT_NE(abrirAtendente(1), nullptr);
  clicar("atendente-padrao");
  clicar("modo-sugerir");
  ASSERT_NE(esperar("modo-agente"), nullptr);
  // Another person signs in while the editor is open.
  conta = "at-outra";
  zerezi::nucleo(*estado).notifyListeners();
  teste::girar(50ms);
  servico.esquecerPedidos();
  clicar("modo-salvar");
  teste::girar(300ms);
  for (const auto& p : servico.pedidos()) EXPECT_NE(p.metodo + " " + p.caminho, "PUT /zu/mensagens/atendente/padrao");
  EXPECT_TRUE(atendente->padrao().is_null());
}

class PaginaDoAtendenteEstreita : public PaginaDoAtendente {
protected:
  std::pair<int, int> tamanhoDaJanela() const override { return {560, 760}; }
};

TEST_F(PaginaDoAtendenteEstreita, OMenuMaisAbreOAtendente) {
  ASSERT_TRUE(teste::esperarAte([&] { return naTela("mensagens-mais") != nullptr; }, 20s));
  EXPECT_EQ(naTela("mensagens-atendente"), nullptr) << "the header's button waits in the menu";
  GtkWidget* item = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    if (!teste::acharNasJanelas("mensagens-mais-menu")) gtk_button_clicked(GTK_BUTTON(naTela("mensagens-mais")));
    return (item = teste::acharNasJanelas("mensagens-atendente")) != nullptr;
  }, 20s));
  gtk_button_clicked(GTK_BUTTON(item));
  EXPECT_NE(esperar("atendente-page"), nullptr);
}

// ---- the editor by itself ----

class EditorNaTela : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "ed"; }

  // Shows the editor in the test's window; `salvo` receives its settings.
  GtkWidget* mostrar(const zerezi::EntradaDoEditorDeModo& e) {
    GtkWidget* ed = zerezi::EditorDeModo(e, [this](zerezi::ValorJson v) { salvo = v.json(); });
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(rolagem), ed);
    // The time picker is a dialog over the root navigator's window.
    navegador = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    zerezi::Navegador::definirRaiz(navegador.get());
    navegador->empilhar(rolagem);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
    return ed;
  }
  void antesDeFecharAJanela() override {
    if (GtkWidget* j = teste::janelaChamada("modo-hora-dialogo")) gtk_widget_destroy(j);
  }
  void depoisDeFecharAJanela() override {
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
  }

  std::unique_ptr<zerezi::PilhaDePaginas> navegador;
  std::optional<nlohmann::ordered_json> salvo;
};

TEST_F(EditorNaTela, SemAgenteAvisaENaoSalvaOsModosQueRespondem) {
  zerezi::EntradaDoEditorDeModo e;
  e.paraPadrao = true;
  e.canaisConectados = {"whatsapp"};
  mostrar(e);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(naTela("modo-desligado"))));
  EXPECT_TRUE(gtk_widget_get_sensitive(naTela("modo-salvar")));
  clicar("modo-sugerir");
  EXPECT_NE(naTela("modo-sem-agente"), nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(naTela("modo-salvar")));
  EXPECT_EQ(naTela("modo-canal-whatsapp"), nullptr) << "one channel kind offers no choice";
  EXPECT_EQ(naTela("modo-conversas-todas"), nullptr) << "the default has no conversations";
  gtk_button_clicked(GTK_BUTTON(naTela("modo-salvar")));
  EXPECT_FALSE(salvo.has_value());
}

TEST_F(EditorNaTela, ConversasHorarioECanaisVoltamNoResultado) {
  zerezi::EntradaDoEditorDeModo e;
  e.agentes.emplace_back(nlohmann::ordered_json{{"id", "a1"}, {"nome", "Vendas"}});
  e.config = zerezi::ValorJson(nlohmann::ordered_json{
      {"modo", "automatico"}, {"escopo", {{"horario", {{"ligado", true}, {"inicio", "14:05"}, {"dias", {0, 2}}}}}}});
  zerezi::ConversaMsg c;
  c.contaId = "whatsapp:1";
  c.id = "c7";
  c.nomePerfil = "Ana Cliente";
  e.conversasDaCaixa = {c};
  e.canaisConectados = {"whatsapp", "site"};
  mostrar(e);
  EXPECT_EQ(naTela("modo-canal-site"), nullptr) << "an inbox's editor never offers channels";

  EXPECT_EQ(naTela("modo-conversa-c7"), nullptr) << "all conversations: no list";
  clicar("modo-conversas-escolhidas");
  GtkWidget* ana = esperar("modo-conversa-c7");
  ASSERT_NE(ana, nullptr);
  EXPECT_EQ(teste::textoDe(ana), "Ana Cliente");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ana), TRUE);

  // Every day off, and a new start from the picker that opens at 14:05.
  for (int d : {0, 2}) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(naTela("modo-dia-" + std::to_string(d))), FALSE);
  EXPECT_EQ(teste::textoDe(naTela("modo-inicio")), "das 14:05");
  clicar("modo-inicio");
  GtkWidget* horas = esperar("modo-hora-horas");
  ASSERT_NE(horas, nullptr);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(horas)), 14);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(naTela("modo-hora-minutos"))), 5);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(horas), 7);
  clicar("modo-hora-ok");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::textoDe(naTela("modo-inicio")) == "das 07:05"; }, 5s));

  gtk_switch_set_active(GTK_SWITCH(naTela("modo-so-novos")), TRUE);
  clicar("modo-salvar");
  ASSERT_TRUE(salvo.has_value());
  EXPECT_EQ((*salvo)["escopo"]["so_novos"], true);
  EXPECT_EQ((*salvo)["escopo"]["conversas"], "escolhidas");
  EXPECT_EQ((*salvo)["escopo"]["lista"], nlohmann::ordered_json::array({"c7"}));
  EXPECT_EQ((*salvo)["escopo"]["horario"]["dias"], nlohmann::ordered_json::array());
  EXPECT_EQ((*salvo)["escopo"]["horario"]["inicio"], "07:05");
  EXPECT_EQ((*salvo)["agente"], "a1");
}

TEST_F(EditorNaTela, OPadraoComDoisCanaisEscolheOsCanais) {
  zerezi::EntradaDoEditorDeModo e;
  e.paraPadrao = true;
  e.agentes.emplace_back(nlohmann::ordered_json{{"id", "a1"}, {"nome", "Vendas"}});
  e.canaisConectados = {"whatsapp", "site"};
  mostrar(e);
  clicar("modo-automatico");
  GtkWidget* site = esperar("modo-canal-site");
  ASSERT_NE(site, nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(site), TRUE);
  // The hours switch shows and hides the days and times.
  gtk_switch_set_active(GTK_SWITCH(naTela("modo-horario")), TRUE);
  EXPECT_NE(esperar("modo-dia-0"), nullptr);
  gtk_switch_set_active(GTK_SWITCH(naTela("modo-horario")), FALSE);
  teste::girar(30ms);
  EXPECT_EQ(naTela("modo-dia-0"), nullptr);
  for (const auto& mal : teste::controlesMalNomeados(janela)) ADD_FAILURE() << mal;
  clicar("modo-salvar");
  ASSERT_TRUE(salvo.has_value());
  EXPECT_EQ((*salvo)["escopo"]["canais"], nlohmann::ordered_json::array({"site"}));
  EXPECT_FALSE((*salvo)["escopo"].contains("horario"));
}

} // namespace
} // namespace atendente_page_teste
