// The service-desk page of an inbox and its editor on screen, over the fake
// desk: creating items and settings as an admin, campaigns with their repeat
// key, what other roles see, partial and failed loads, attachments by size
// and a change of account.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/regex.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/telas/atendimento_page.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace atendimento_page_teste {
namespace {

using nlohmann::json;

class AtendimentoNaTela : public teste::CaixaComPilha {
protected:
  std::string prefixoDaConta() const override { return "balcao"; }
  std::pair<int, int> tamanhoDaJanela() const override { return {1000, 900}; }
  json contasDaCaixa() const override {
    return json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"apelido", "Loja Azul"}, {"papel", "dono"}},
                        {{"id", "whatsapp:2"}, {"canal", "whatsapp"}, {"apelido", "Loja Verde"}, {"papel", "responder"}},
                        {{"id", "line:3"}, {"canal", "line"}, {"apelido", "Loja Line"}, {"papel", "administrar"}}});
  }
  void prepararServico() override {
    mesa = std::make_unique<fakes::AtendimentoNaConta>(servico);
    for (const char* c : {"whatsapp:1", "whatsapp:2", "line:3"}) mesa->exemplo(c);
    mesa->caixa("whatsapp:1")["anexos"] =
        json::parse(R"([{"id": "cat1", "nome": "catalogo.pdf", "mime": "application/pdf", "tamanho": 10}])");
    mesa->caixa("whatsapp:1")["destinatarios"] = json::parse(R"([{"id": "c1", "nome": "Ana"}, {"id": "c2", "nome": "Bia"}])");
    mesa->caixa("whatsapp:1")["modelos"] = json::array({"promo"});
    mesa->caixa("whatsapp:1")["config"]["ajuda_url"] = "https://ajuda.exemplo/loja";
    mesa->caixa("whatsapp:1")["config"].erase("limite_diario");
    servico.modelosDoWhatsapp("whatsapp:1", R"([
      {"nome": "boas_vindas", "idioma": "pt_BR", "texto": "Olá {{1}}", "estado": "APPROVED"},
      {"nome": "com_cabecalho", "idioma": "pt_BR", "texto": "Oi", "cabecalho": "Promo", "estado": "APPROVED"},
      {"nome": "pendente", "idioma": "pt_BR", "texto": "Oi", "estado": "PENDING"},
      {"nome": "promo", "idioma": "pt_BR", "texto": "Ofertas da semana", "estado": "APPROVED"}])");
    servico.pessoasNasMensagens("whatsapp:1",
                                R"([{"id": "p1", "nome": "Ana", "papel": "dono"},
                                    {"id": "p2", "nome": "Leo", "papel": "ver"},
                                    {"id": "p3", "nome": "Rui", "papel": "responder"}])",
                                "[]", "dono");
  }
  void SetUp() override {
    CaixaComPilha::SetUp();
    zerezi::AtendimentoCliente::usarFonteDaConta(&zerezi::nucleo(*estado));
  }
  void antesDeFecharAJanela() override {
    for (GtkWidget* d = dialogo(); d; d = dialogo()) gtk_widget_destroy(d);
    CaixaComPilha::antesDeFecharAJanela();
    zerezi::AtendimentoCliente::usarFonteDaConta(nullptr);
  }

  zerezi::ContaMensageiro contaDe(const std::string& id) const {
    for (const auto& c : contasDaCaixa())
      if (c["id"] == id) return zerezi::ContaMensageiro(c);
    return zerezi::ContaMensageiro(json::object());
  }
  // The desk page of `id` on screen, its load ended.
  void abrir(const std::string& id = "whatsapp:1") {
    zerezi::abrirAtendimento(nullptr, contaDe(id));
    ASSERT_TRUE(teste::esperarAte([&] { return corpo() == "abas" && !ocupada(); })) << corpo();
  }
  std::string corpo() const {
    GtkWidget* c = w("atendimento-corpo");
    const char* n = c ? gtk_stack_get_visible_child_name(GTK_STACK(c)) : nullptr;
    return n ? n : "";
  }
  bool ocupada() const {
    GtkWidget* b = w("atendimento-atualizar");
    return !b || !gtk_widget_get_sensitive(b);
  }
  bool mapeado(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x && gtk_widget_get_mapped(x);
  }
  std::string texto(const std::string& nome) const {
    GtkWidget* x = w(nome);
    if (x && GTK_IS_ENTRY(x)) return gtk_entry_get_text(GTK_ENTRY(x));
    return x ? teste::textoDe(x) : "<" + nome + " missing>";
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    ASSERT_TRUE(gtk_widget_is_sensitive(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void escrever(const std::string& nome, const std::string& valor) {
    GtkWidget* e = w(nome);
    ASSERT_NE(e, nullptr) << nome;
    if (GTK_IS_TEXT_VIEW(e))
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(e)), valor.c_str(), -1);
    else
      gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  }
  void escolher(const std::string& nome, const std::string& id) {
    // A list made again after a change is found once it offers the value.
    ASSERT_TRUE(teste::esperarAte([&] {
      GtkWidget* c = w(nome);
      return c && gtk_combo_box_set_active_id(GTK_COMBO_BOX(c), id.c_str());
    })) << nome << " " << id;
  }
  void marcar(const std::string& nome, bool sim) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), sim);
  }
  void abrirEditor(const std::string& botao) {
    clicar(botao);
    ASSERT_TRUE(teste::esperarAte([&] { return mapeado("editor-atendimento"); }));
  }
  void salvar() { clicar("editor-salvar"); }
  bool editorAberto() const { return mapeado("editor-atendimento"); }
  bool errou(const std::string& campo, const std::string& mensagem) const {
    GtkWidget* e = w(campo + "-erro");
    return e && gtk_widget_get_visible(e) && teste::textoDe(e) == mensagem;
  }
  // The desk's record of `tipo` named `nome`, once the service has it.
  json item(const std::string& conta, const std::string& tipo, const std::string& nome) {
    json r;
    teste::esperarAte([&] {
      for (const auto& x : mesa->caixa(conta)[tipo])
        if (x.value("nome", "") == nome) r = x;
      return !r.is_null();
    });
    return r;
  }
  // The repeat keys of the campaigns sent, failed ones included.
  std::vector<std::string> chavesEnviadas() const {
    std::vector<std::string> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho.ends_with("/campanhas")) r.push_back(json::parse(p.corpo).value("chave", ""));
    return r;
  }
  int pedidos(const std::string& metodo, const std::string& fim) const {
    int n = 0;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho.ends_with(fim)) ++n;
    return n;
  }
  static GtkWidget* dialogo() { return teste::janelaChamada("atendimento-campanha-dialogo"); }
  static GtkWidget* dialogoAberto() {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = dialogo()) && gtk_widget_get_visible(d); });
    return d;
  }
  void confirmarCampanha() {
    GtkWidget* d = dialogoAberto();
    ASSERT_NE(d, nullptr);
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "atendimento-campanha-confirmar")));
  }

  std::unique_ptr<fakes::AtendimentoNaConta> mesa;
};

TEST_F(AtendimentoNaTela, AdminCriaUmaRespostaUmaEtiquetaEUmaMacroQueChegamAoAtendimento) {
  abrir();
  EXPECT_EQ(texto("pagina-titulo"), "Atendimento · Loja Azul");
  EXPECT_EQ(texto("atendimento-respostas-r1-resumo"), "/ola · Olá, {nome}!");
  EXPECT_EQ(texto("atendimento-macros-m1-resumo"), "Etiquetar → Resolver");
  teste::fotografar(janela, "ZEREZI_FOTOS", "atendimento-page.png");

  abrirEditor("atendimento-novo-respostas");
  escrever("editor-campo-nome", "  Boas-vindas  ");
  escrever("editor-campo-atalho", "bv");
  escrever("editor-campo-texto", "Oi {nome}, sou {agente}.");
  marcar("editor-anexo-cat1", true);
  teste::fotografar(janela, "ZEREZI_FOTOS", "atendimento-editor-resposta.png");
  salvar();
  json r = item("whatsapp:1", "respostas", "Boas-vindas");
  EXPECT_EQ(r.value("atalho", ""), "bv");
  EXPECT_EQ(r.value("texto", ""), "Oi {nome}, sou {agente}.");
  EXPECT_EQ(r["anexos"], json::array({"cat1"}));
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Salvo.") && !ocupada(); }));
  EXPECT_FALSE(editorAberto());
  ASSERT_TRUE(teste::esperarAte([&] { return w("atendimento-respostas-" + r.value("id", "")) != nullptr; }));

  abrirEditor("atendimento-novo-etiquetas");
  escrever("editor-campo-nome", "Atacado");
  clicar("editor-cor-9333ea");
  // The field is made again with the chip's value.
  ASSERT_TRUE(teste::esperarAte([&] { return texto("editor-campo-cor") == "#9333ea"; }));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("editor-cor-9333ea"))));
  // A typed colour selects its chip; one of no chip, even a name, is taken as typed.
  escrever("editor-campo-cor", "#16a34a");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("editor-cor-16a34a"))));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("editor-cor-9333ea"))));
  escrever("editor-campo-cor", "blue");
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("editor-cor-16a34a"))));
  salvar();
  EXPECT_EQ(item("whatsapp:1", "etiquetas", "Atacado").value("cor", ""), "blue");
  ASSERT_TRUE(teste::esperarAte([&] { return !editorAberto() && !ocupada(); }));
  ASSERT_TRUE(teste::esperarAte([&] { return w("atendimento-etiquetas-" + item("whatsapp:1", "etiquetas", "Atacado").value("id", "")) != nullptr; }));
  abrirEditor("atendimento-etiquetas-" + item("whatsapp:1", "etiquetas", "Atacado").value("id", ""));
  EXPECT_EQ(texto("editor-campo-nome"), "Atacado");
  clicar("editor-cor-9333ea");
  ASSERT_TRUE(teste::esperarAte([&] { return texto("editor-campo-cor") == "#9333ea"; }));
  salvar();
  // The same label, changed: it kept its id.
  EXPECT_TRUE(teste::esperarAte([&] { return item("whatsapp:1", "etiquetas", "Atacado").value("cor", "") == "#9333ea"; }));
  EXPECT_EQ(mesa->caixa("whatsapp:1")["etiquetas"].size(), 3u);
  ASSERT_TRUE(teste::esperarAte([&] { return !editorAberto() && !ocupada(); }));

  abrirEditor("atendimento-novo-macros");
  escrever("editor-campo-nome", "VIP e fecha");
  clicar("editor-adicionar-acao");
  escolher("editor-acao-0-valor", "vip");
  clicar("editor-adicionar-acao");
  escolher("editor-acao-1-tipo", "atribuir");
  escolher("editor-acao-1-valor", "p3");
  // Only people who may answer are offered.
  EXPECT_FALSE(gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("editor-acao-1-valor")), "p2"));
  escolher("editor-acao-1-valor", "p3");
  clicar("editor-adicionar-acao");
  escolher("editor-acao-2-tipo", "resolver");
  ASSERT_TRUE(teste::esperarAte([&] { return w("editor-acao-2-valor") == nullptr && w("editor-acao-2-tipo"); }));
  salvar();
  EXPECT_EQ(item("whatsapp:1", "macros", "VIP e fecha")["acoes"],
            json::parse(R"([{"tipo": "etiquetar", "etiqueta": "vip"}, {"tipo": "atribuir", "agente": "p3"},
                            {"tipo": "resolver"}])"));
}

TEST_F(AtendimentoNaTela, OEditorRecusaCamposEmFaltaEMacrosMalOrdenadasENaoMandaNada) {
  abrir();
  const auto antes = mesa->operacoes("whatsapp:1").size();

  abrirEditor("atendimento-novo-respostas");
  escrever("editor-campo-nome", "   ");
  salvar();
  EXPECT_TRUE(errou("editor-campo-nome", "Preencha os campos obrigatórios."));
  EXPECT_TRUE(errou("editor-campo-atalho", "Preencha os campos obrigatórios."));
  EXPECT_FALSE(errou("editor-campo-texto", "Preencha os campos obrigatórios.")); // a reply's text may be empty
  EXPECT_TRUE(editorAberto());
  pilha->desempilhar(); // leaves without saving
  ASSERT_TRUE(teste::esperarAte([&] { return corpo() == "abas" && !editorAberto(); }));

  abrirEditor("atendimento-novo-artigos");
  escrever("editor-campo-nome", "Entrega");
  salvar();
  EXPECT_TRUE(errou("editor-campo-texto", "Preencha os campos obrigatórios.")); // an article's may not
  pilha->desempilhar();

  abrirEditor("atendimento-macros-m1");
  escolher("editor-acao-0-tipo", "resolver");
  ASSERT_TRUE(teste::esperarAte([&] { return w("editor-acao-0-valor") == nullptr; }));
  salvar();
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Preencha os campos obrigatórios."); }));
  EXPECT_TRUE(editorAberto());
  for (int i = 0; i < 8; ++i) clicar("editor-adicionar-acao");
  ASSERT_TRUE(teste::esperarAte([&] { return w("editor-acao-9-tipo") != nullptr; }));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("editor-adicionar-acao")));
  pilha->desempilhar();

  // A refusal of the service is told, and nothing is saved.
  mesa->falhar("POST", "/respostas", 403, "sem_permissao");
  abrirEditor("atendimento-novo-respostas");
  escrever("editor-campo-nome", "Recusada");
  escrever("editor-campo-atalho", "rec");
  salvar();
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Você não tem permissão para esta ação.") && !ocupada(); }));
  EXPECT_FALSE(editorAberto());

  teste::girar(std::chrono::milliseconds(200));
  EXPECT_EQ(mesa->operacoes("whatsapp:1").size(), antes);
  // Nothing the editor did reached the page's snapshot.
  EXPECT_EQ(texto("atendimento-macros-m1-resumo"), "Etiquetar → Resolver");
}

TEST_F(AtendimentoNaTela, DistribuicaoESlaMandaAConfiguracaoComOIdiomaDaInterface) {
  teste::NoIdioma ingles("en");
  mesa->caixa("whatsapp:1")["config"]["idioma"] = "ja"; // whatever the desk held, the interface's goes
  abrir();
  EXPECT_EQ(texto("pagina-titulo"), "Support · Loja Azul");
  abrirEditor("atendimento-editar-config");
  escrever("editor-campo-fuso", "America/Sao_Paulo");
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("editor-horario-comercial"))));
  gtk_switch_set_active(GTK_SWITCH(w("editor-horario-comercial")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return w("editor-dia-0-0-inicio") != nullptr; }));
  EXPECT_EQ(w("editor-dia-1-0-inicio"), nullptr);
  escrever("editor-dia-0-0-inicio", "7:00");
  escrever("editor-dia-0-0-fim", "24:00");
  clicar("editor-adicionar-equipe");
  ASSERT_TRUE(teste::esperarAte([&] { return w("editor-equipe-1-nome") != nullptr; }));
  EXPECT_EQ(texto("editor-equipe-1-nome"), "Team");
  EXPECT_EQ(w("editor-equipe-1-pessoa-p2"), nullptr); // a viewer is not offered
  marcar("editor-equipe-1-pessoa-p3", true);
  ASSERT_TRUE(teste::esperarAte([&] { return w("editor-equipe-1-capacidade-p3") != nullptr; }));
  EXPECT_EQ(texto("editor-equipe-1-capacidade-p3"), "10");
  escrever("editor-sla-alta-primeira", "30");
  escrever("editor-sla-urgente-resolucao", "0");
  marcar("editor-csat-telegram", true);
  EXPECT_EQ(texto("editor-limite-diario"), "50");
  teste::fotografar(janela, "ZEREZI_FOTOS", "atendimento-editor-config.png");
  salvar();
  EXPECT_TRUE(errou("editor-dia-0-0-inicio", "Invalid schedule."));
  EXPECT_TRUE(errou("editor-sla-urgente-resolucao", zerezi::textoAtendimento("Preencha os campos obrigatórios.", "en")));
  escrever("editor-dia-0-0-inicio", "07:00");
  escrever("editor-sla-urgente-resolucao", "43200");
  salvar();

  json corpo;
  ASSERT_TRUE(teste::esperarAte([&] {
    for (const auto& o : mesa->operacoes("whatsapp:1"))
      if (o["op"] == "config") corpo = o["corpo"];
    return !corpo.is_null();
  }));
  EXPECT_EQ(corpo["idioma"], "en");
  EXPECT_EQ(corpo["fuso"], "America/Sao_Paulo");
  EXPECT_EQ(corpo["horarios"], json::parse(R"({"0": [[420, 1440]]})"));
  EXPECT_EQ(corpo["sla"]["alta"], json::array({1800, 86400}));
  EXPECT_EQ(corpo["sla"]["urgente"], json::array({3600, 2592000}));
  EXPECT_EQ(corpo["csat_canais"], json::array({"telegram"}));
  EXPECT_EQ(corpo["ajuda_url"], "https://ajuda.exemplo/loja"); // kept as it was
  ASSERT_EQ(corpo["equipes"].size(), 2u);
  EXPECT_EQ(corpo["equipes"][1]["membros"], json::parse(R"([{"id": "p3", "capacidade": 10}])"));
  EXPECT_TRUE(corpo["equipes"][1]["id"].get<std::string>().starts_with("e"));
}

TEST_F(AtendimentoNaTela, UmaCampanhaRepetidaDepoisDeFalharLevaAMesmaChave) {
  abrir();
  // Only the approved template without variables or header is offered, chosen already.
  GtkWidget* modelos = w("atendimento-modelo-campanha");
  ASSERT_NE(modelos, nullptr);
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(modelos)), nullptr), 1);
  EXPECT_EQ(texto("atendimento-modelo-texto"), "Ofertas da semana");
  gtk_notebook_set_current_page(GTK_NOTEBOOK(w("atendimento-abas")), 6);
  teste::fotografar(janela, "ZEREZI_FOTOS", "atendimento-campanhas.png");

  clicar("atendimento-criar-campanha");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Preencha os campos obrigatórios."); }));
  EXPECT_EQ(dialogo(), nullptr);

  marcar("atendimento-destinatario-c2", true);
  marcar("atendimento-destinatario-c1", true);
  mesa->falhar("POST", "/campanhas", 409, "atendimento_campanha_nao_autorizada");
  clicar("atendimento-criar-campanha");
  EXPECT_EQ(teste::textoDe(teste::achar(dialogoAberto(), "atendimento-campanha-resumo")),
            "promo\nOfertas da semana\nDestinatários com opt-in: 2");
  confirmarCampanha();
  ASSERT_TRUE(teste::esperarAte(
      [&] { return avisou("Confira o modelo aprovado e o consentimento dos destinatários.") && !ocupada(); }));

  const int relatorios = pedidos("GET", "/atendimento/conta/whatsapp:1/relatorio");
  // Unticked and ticked again: the same recipients, the same attempt.
  marcar("atendimento-destinatario-c1", false);
  marcar("atendimento-destinatario-c1", true);
  clicar("atendimento-criar-campanha");
  confirmarCampanha();
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Operação concluída.") && !ocupada(); }));
  const auto campanhas = mesa->campanhas("whatsapp:1");
  ASSERT_EQ(campanhas.size(), 1u);
  const std::string chave = campanhas[0]["chave"];
  EXPECT_TRUE(base::Regex("^[0-9a-f]{24}$").testar(chave)) << chave;
  EXPECT_EQ(chavesEnviadas(), (std::vector<std::string>{chave, chave}));
  EXPECT_EQ(pedidos("GET", "/atendimento/conta/whatsapp:1/relatorio"), relatorios + 1); // read again after it
  EXPECT_EQ(campanhas[0]["contatos"], json::array({"c1", "c2"}));
  EXPECT_EQ(campanhas[0]["modelo"], "promo");
  EXPECT_EQ(campanhas[0]["idioma"], "pt_BR");

  // Other recipients are another campaign.
  marcar("atendimento-destinatario-c2", false);
  clicar("atendimento-criar-campanha");
  confirmarCampanha();
  ASSERT_TRUE(teste::esperarAte([&] { return mesa->campanhas("whatsapp:1").size() == 2; }));
  EXPECT_NE(mesa->campanhas("whatsapp:1")[1]["chave"], chave);
}

TEST_F(AtendimentoNaTela, UmaCampanhaLevaDeUmACemDestinatarios) {
  json destinatarios = json::array();
  for (int i = 0; i < 101; ++i) destinatarios.push_back({{"id", "d" + std::to_string(1000 + i)}, {"nome", "Pessoa " + std::to_string(i)}});
  mesa->caixa("whatsapp:1")["destinatarios"] = destinatarios;
  mesa->caixa("whatsapp:1")["config"]["limite_diario"] = 1000;
  abrir();
  for (const auto& d : destinatarios) marcar("atendimento-destinatario-" + d["id"].get<std::string>(), true);
  clicar("atendimento-criar-campanha");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Preencha os campos obrigatórios."); }));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(dialogo(), nullptr);
  marcar("atendimento-destinatario-d1050", false);
  clicar("atendimento-criar-campanha");
  confirmarCampanha();
  ASSERT_TRUE(teste::esperarAte([&] { return mesa->campanhas("whatsapp:1").size() == 1; }));
  EXPECT_EQ(mesa->campanhas("whatsapp:1")[0]["contatos"].size(), 100u);
}

TEST_F(AtendimentoNaTela, QuemNaoAdministraSoVeEOsCanaisSemWhatsappNaoTemCampanhas) {
  struct Caso {
    const char* conta;
    bool admin;
    bool campanhas;
  };
  const Caso casos[] = {{"whatsapp:1", true, true}, {"whatsapp:2", false, false}, {"line:3", true, false}};
  for (const auto& c : casos) {
    const int antes = pedidos("GET", "/atendimento/conta/" + std::string(c.conta) + "/destinatarios");
    const int modelosAntes = pedidos("GET", "/conta/" + std::string(c.conta) + "/modelos");
    abrir(c.conta);
    SCOPED_TRACE(c.conta);
    EXPECT_EQ(w("atendimento-aba-titulo-campanhas") != nullptr, c.campanhas);
    for (const char* controle : {"atendimento-novo-respostas", "atendimento-novo-macros", "atendimento-novo-etiquetas",
                                 "atendimento-novo-artigos", "atendimento-vincular-empresa",
                                 "atendimento-cadastrar-anexo", "atendimento-editar-config"})
      EXPECT_EQ(w(controle) != nullptr, c.admin) << controle;
    // A row opens the editor only for an admin.
    EXPECT_EQ(GTK_IS_BUTTON(w("atendimento-respostas-r1")), c.admin);
    EXPECT_EQ(pedidos("GET", "/atendimento/conta/" + std::string(c.conta) + "/destinatarios") - antes,
              c.campanhas ? 1 : 0);
    EXPECT_EQ(pedidos("GET", "/conta/" + std::string(c.conta) + "/modelos") - modelosAntes, c.campanhas ? 1 : 0);
    pilha->desempilhar();
    teste::girar(std::chrono::milliseconds(50));
  }
}

TEST_F(AtendimentoNaTela, UmAtendimentoInativoPedeTentarDeNovoEPartesQueFalhamFicamNaFaixa) {
  mesa->falhar("GET", "", 404, "nao_encontrado");
  zerezi::abrirAtendimento(nullptr, contaDe("whatsapp:1"));
  ASSERT_TRUE(teste::esperarAte([&] { return corpo() == "erro" && !ocupada(); }));
  EXPECT_EQ(texto("atendimento-erro-texto"), "O atendimento ainda não está ativo nesta caixa.");

  mesa->falhar("GET", "/relatorio", 500, "erro");
  mesa->falhar("GET", "/destinatarios", 500, "erro");
  clicar("atendimento-tentar-de-novo");
  ASSERT_TRUE(teste::esperarAte([&] { return corpo() == "abas" && !ocupada(); }));
  EXPECT_TRUE(mapeado("atendimento-aviso-parcial"));
  EXPECT_EQ(texto("atendimento-aviso-parcial-texto"), "Parte dos dados não carregou: Relatórios, Campanhas");
  EXPECT_NE(w("atendimento-vazio-destinatarios"), nullptr);
  // The reports tab shows the empty report.
  GtkWidget* relatorio = w("relatorio-atendimento");
  ASSERT_NE(relatorio, nullptr);
  EXPECT_NE(teste::todos(relatorio, [](GtkWidget* x) { return GTK_IS_LABEL(x) && teste::textoDe(x) == "Sem dados"; }).size(), 0u);

  clicar("atendimento-aviso-parcial-tentar");
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada() && !mapeado("atendimento-aviso-parcial"); }));
  EXPECT_NE(w("atendimento-destinatario-c1"), nullptr);
}

TEST_F(AtendimentoNaTela, AnexosAteCincoMegabytesEntramNoCatalogoEMaioresNao) {
  abrir();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(w("atendimento-abas")), 3);
  teste::fotografar(janela, "ZEREZI_FOTOS", "atendimento-distribuicao.png");
  const std::string pasta = g_get_tmp_dir() + std::string("/balcao-anexos-") + conta;
  g_mkdir_with_parents(pasta.c_str(), 0700);
  auto arquivo = [&](const std::string& nome, std::size_t bytes) {
    const std::string caminho = pasta + "/" + nome;
    std::ofstream(caminho, std::ios::binary) << std::string(bytes, 'a');
    return caminho;
  };
  // The chooser is GTK's own dialog here: pick the file in it.
  auto escolherNoSeletor = [&](const std::string& caminho) {
    GtkWidget* seletor = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      GList* janelas = gtk_window_list_toplevels();
      for (GList* l = janelas; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) seletor = GTK_WIDGET(l->data);
      g_list_free(janelas);
      return seletor != nullptr;
    }));
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(seletor), caminho.c_str());
    teste::girar(std::chrono::milliseconds(100));
    gtk_dialog_response(GTK_DIALOG(seletor), GTK_RESPONSE_ACCEPT);
  };

  clicar("atendimento-cadastrar-anexo");
  escolherNoSeletor(arquivo("grande.pdf", 5242881));
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("O arquivo deve ter até 5 MB."); }));
  EXPECT_EQ(pedidos("POST", "/anexos"), 0);

  clicar("atendimento-cadastrar-anexo");
  escolherNoSeletor(arquivo("tabela.pdf", 5242880));
  json anexo;
  ASSERT_TRUE(teste::esperarAte([&] {
    for (const auto& o : mesa->operacoes("whatsapp:1"))
      if (o["op"] == "anexo") anexo = o["corpo"];
    return !anexo.is_null();
  }, std::chrono::seconds(15)));
  EXPECT_EQ(anexo.value("nome", ""), "tabela.pdf");
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada() && texto("atendimento-anexo-" + anexo.value("id", "") + "-titulo") == "tabela.pdf"; }));

  // The company is linked through its team.
  GtkWidget* menu = w("atendimento-vincular-empresa");
  ASSERT_NE(menu, nullptr);
  gtk_button_clicked(GTK_BUTTON(teste::achar(GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu))),
                                             "atendimento-empresa-e1")));
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto& ops = mesa->operacoes("whatsapp:1");
    return !ops.empty() && ops.back()["op"] == "empresa" && ops.back()["corpo"] == json{{"equipe", "e1"}};
  }));
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(); }));

  clicar("atendimento-retirar-anexo-cat1");
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada() && w("atendimento-anexo-cat1") == nullptr; }));
  g_remove((pasta + "/grande.pdf").c_str());
  g_remove((pasta + "/tabela.pdf").c_str());
  g_rmdir(pasta.c_str());
}

TEST_F(AtendimentoNaTela, OutraContaEntrandoTrocaPaginaEditorEDialogoPeloAviso) {
  abrir();
  clicar("atendimento-copiar-link");
  gchar* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_STREQ(copiado, "https://ajuda.exemplo/loja");
  g_free(copiado);

  marcar("atendimento-destinatario-c1", true);
  clicar("atendimento-criar-campanha");
  ASSERT_NE(dialogoAberto(), nullptr);
  conta = conta + "-outra";
  zerezi::nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(dialogo(), "atendimento-campanha-conta-mudou") != nullptr; }));
  gtk_dialog_response(GTK_DIALOG(dialogo()), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return corpo() == "mudou"; }));
  EXPECT_EQ(texto("pagina-titulo"), "Atendimento");
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_TRUE(mesa->campanhas("whatsapp:1").empty());
}

TEST_F(AtendimentoNaTela, ABuscaDaCentralDeAjudaFiltraOsArtigosPorNomeETexto) {
  mesa->caixa("whatsapp:1")["artigos"] = json::parse(R"([
    {"id": "a1", "nome": "Trocas", "texto": "Até 7 dias.", "publicado": true},
    {"id": "a2", "nome": "Entrega", "texto": "Enviamos por TRANSPORTADORA.", "publicado": false}])");
  abrir();
  EXPECT_EQ(texto("atendimento-artigos-a2-resumo"), "Rascunho");
  auto mostrados = [&] {
    std::vector<std::string> r;
    for (const char* id : {"a1", "a2"})
      if (w(std::string("atendimento-artigos-") + id)) r.push_back(id);
    return r;
  };
  escrever("atendimento-busca-artigos", "transportadora");
  EXPECT_EQ(mostrados(), std::vector<std::string>{"a2"});
  escrever("atendimento-busca-artigos", "TROCAS até");
  EXPECT_EQ(mostrados(), std::vector<std::string>{"a1"});
  escrever("atendimento-busca-artigos", "");
  EXPECT_EQ(mostrados(), (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(AtendimentoNaTela, OEditorAbertoViraOAvisoQuandoAContaMuda) {
  abrir();
  abrirEditor("atendimento-respostas-r1");
  EXPECT_EQ(texto("editor-campo-nome"), "Olá");
  conta = conta + "-outra";
  zerezi::nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return mapeado("atendimento-editor-conta-mudou"); }));
  EXPECT_EQ(w("editor-atendimento"), nullptr);
}

TEST_F(AtendimentoNaTela, OBotaoDasMensagensListaAsCaixasEAbreADeCada) {
  // The one in the Messages page's title bar.
  GtkWidget* fundo = w("pagina-de-fundo");
  gtk_box_pack_start(GTK_BOX(fundo), zerezi::MensagensPage(*estado), TRUE, TRUE, 0);
  gtk_widget_show_all(fundo);
  GtkWidget* botao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (botao = w("mensagens-atendimento")) && gtk_widget_get_mapped(botao); }));
  gchar* dica = gtk_widget_get_tooltip_text(botao);
  EXPECT_STREQ(dica, "Atendimento");
  g_free(dica);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(botao), TRUE);
  GtkWidget* pop = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(botao)));
  std::vector<std::string> itens;
  for (GtkWidget* b : teste::todos(pop, [](GtkWidget* x) {
         return std::string(gtk_widget_get_name(x)).starts_with("mensagens-atendimento-caixa-");
       }))
    itens.push_back(gtk_widget_get_name(b));
  EXPECT_EQ(itens, (std::vector<std::string>{"mensagens-atendimento-caixa-whatsapp:1", "mensagens-atendimento-caixa-whatsapp:2",
                                             "mensagens-atendimento-caixa-line:3"}));
  gtk_button_clicked(GTK_BUTTON(teste::achar(pop, "mensagens-atendimento-caixa-line:3")));
  ASSERT_TRUE(teste::esperarAte([&] { return corpo() == "abas"; }));
  EXPECT_EQ(texto("pagina-titulo"), "Atendimento · Loja Line");
}

} // namespace
} // namespace atendimento_page_teste

namespace atendimento_page_teste {
namespace {

TEST_F(AtendimentoNaTela, CadaControleDaPaginaEDosEditoresTemNomeNoIdiomaDaInterface) {
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_EQ(teste::controlesMalNomeados(w("atendimento-page")), std::vector<std::string>{});
  for (const char* botao : {"atendimento-editar-config", "atendimento-macros-m1", "atendimento-novo-etiquetas",
                            "atendimento-novo-respostas", "atendimento-artigos-a1"}) {
    SCOPED_TRACE(botao);
    abrirEditor(botao);
    EXPECT_EQ(teste::controlesMalNomeados(w("editor-atendimento")), std::vector<std::string>{});
    pilha->desempilhar();
    ASSERT_TRUE(teste::esperarAte([&] { return !editorAberto(); }));
  }
}

} // namespace
} // namespace atendimento_page_teste
