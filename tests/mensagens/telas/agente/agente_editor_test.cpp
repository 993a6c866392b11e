// The agent editor on screen, against the fake attendant of the account
// service: saving and trying an agent, files read on this computer (made
// here by LibreOffice and by Python's own writers), hand-over words, the
// business's own MCP servers with their one-time token, connectors, delete
// and going back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/telas/agente_editor_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/documentos_office_escrita/leitores_de_fora.hpp"
#include "tests/fakes/atendente_na_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/mensagens/telas/seletor_de_arquivo.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace agente_editor_teste {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class EditorDeAgente : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "ag"; }

  void prepararServico() override { atendente = std::make_unique<fakes::AtendenteNaConta>(servico); }

  void SetUp() override {
    CaixaNaTela::SetUp();
    navegador = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    zerezi::Navegador::definirRaiz(navegador.get());
    GtkWidget* fundo = gtk_label_new("fundo");
    gtk_widget_set_name(fundo, "tela-de-fundo");
    navegador->empilhar(fundo);
    gtk_widget_show_all(janela);
    gchar* p = g_dir_make_tmp("agente-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
  }

  void antesDeFecharAJanela() override {
    for (GtkWidget* d : dialogosAbertos()) gtk_widget_destroy(d);
  }
  void depoisDeFecharAJanela() override {
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    zerezi::AtendenteEstado::instance().limpar();
    atendente.reset();
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }

  // The attendant state as the settings page leaves it: read from the service.
  void carregarAtendente() { base::rodar(zerezi::AtendenteEstado::instance().carregar()); }

  // Opens the editor the way the settings page does and keeps its answer.
  void abrir(std::optional<json> registro) {
    std::optional<zerezi::ValorJson> agente;
    if (registro) agente = zerezi::ValorJson(nlohmann::ordered_json::parse(registro->dump()));
    fechou.reset();
    auto tarefa = [](zerezi::Navegador& n, std::optional<zerezi::ValorJson> a,
                     std::optional<bool>* saida) -> base::Tarefa<void> {
      *saida = co_await zerezi::abrirAgenteEditorPage(n, std::move(a));
    };
    tarefas.disparar(tarefa(*navegador, std::move(agente), &fechou), "abrir o editor");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("agente-editor-page"); }));
  }

  static std::vector<GtkWidget*> dialogosAbertos() {
    std::vector<GtkWidget*> r;
    GList* lista = gtk_window_list_toplevels();
    for (GList* l = lista; l; l = l->next)
      if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) r.push_back(GTK_WIDGET(l->data));
    g_list_free(lista);
    return r;
  }
  // The open dialog named `nome`, waited for.
  GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* achado = nullptr;
    teste::esperarAte([&] {
      for (GtkWidget* d : dialogosAbertos())
        if (nome == gtk_widget_get_name(d)) achado = d;
      return achado != nullptr;
    });
    return achado;
  }
  bool dialogoAberto(const std::string& nome) {
    for (GtkWidget* d : dialogosAbertos())
      if (nome == gtk_widget_get_name(d)) return true;
    return false;
  }

  void clicar(GtkWidget* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(gtk_widget_is_sensitive(b));
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void clicar(const std::string& nome) { clicar(w(nome)); }

  void escrever(GtkWidget* campo, const std::string& texto) {
    ASSERT_NE(campo, nullptr);
    if (GTK_IS_ENTRY(campo))
      gtk_entry_set_text(GTK_ENTRY(campo), texto.c_str());
    else
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), texto.c_str(), -1);
  }
  void escrever(const std::string& nome, const std::string& texto) { escrever(w(nome), texto); }

  std::string titulo() const { return teste::textoDe(w("pagina-titulo")); }

  std::vector<fakes::PedidoAoServico> pedidos(const std::string& metodo, const std::string& fim) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho.starts_with("/zu/mensagens/atendente/agentes") && p.caminho.ends_with(fim))
        r.push_back(p);
    return r;
  }

  // "Adicionar arquivo" opens the desktop's chooser; the file is picked there.
  void escolherArquivo(const std::string& caminho) { teste::escolherNoSeletor(w("agente-arquivo-adicionar"), caminho); }

  std::vector<std::string> nomesDosArquivos() const {
    std::vector<std::string> r;
    for (GtkWidget* l : teste::todos(w("agente-editor-page"), [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)) == "agente-arquivo-nome";
         }))
      r.push_back(teste::textoDe(l));
    return r;
  }

  void rodar(const std::vector<std::string>& argv) {
    const auto r = escrita_office::rodar(argv);
    EXPECT_EQ(r.codigo, 0) << r.texto;
  }

  // A LibreOffice conversion in its own profile folder; the converted path.
  std::string pelaLibreOffice(const std::string& arquivo, const std::string& formato, const std::string& filtro = {}) {
    const std::string saida = pasta + "/lo-" + formato;
    std::vector<std::string> argv = {"timeout", "180", "soffice", "-env:UserInstallation=file://" + pasta + "/perfil",
                                     "--headless"};
    if (!filtro.empty()) argv.push_back("--infilter=" + filtro);
    for (const std::string& a : {std::string("--convert-to"), formato, std::string("--outdir"), saida, arquivo})
      argv.push_back(a);
    rodar(argv);
    const std::string feito = saida + "/" + fs::path(arquivo).stem().string() + "." + formato;
    EXPECT_TRUE(fs::exists(feito)) << feito;
    return feito;
  }

  std::string emArquivo(const std::string& nome, const std::string& conteudo) {
    const std::string c = pasta + "/" + nome;
    std::ofstream(c, std::ios::binary) << conteudo;
    return c;
  }

  std::unique_ptr<fakes::AtendenteNaConta> atendente;
  std::unique_ptr<zerezi::PilhaDePaginas> navegador;
  std::optional<bool> fechou;
  base::EscopoDeTarefas tarefas;
  std::string pasta;
};

TEST_F(EditorDeAgente, UmAgenteNovoSoSeSalvaComNomeEOTesteOSalvaEResponde) {
  abrir(std::nullopt);
  EXPECT_EQ(titulo(), "Novo agente");
  EXPECT_FALSE(visivel("agente-apagar"));
  EXPECT_TRUE(visivel("agente-sem-informacao"));
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "agente-novo.png");

  // A blank name stops both the test and the own server before any call or dialog.
  escrever("agente-nome", "   ");
  for (const char* botao : {"agente-testar", "agente-mcp-adicionar"}) {
    clicar(botao);
    teste::girar(50ms);
    EXPECT_TRUE(avisou("Dê um nome ao agente.")) << botao;
    EXPECT_TRUE(dialogosAbertos().empty()) << botao;
  }
  EXPECT_TRUE(pedidos("POST", "/agentes").empty());

  // The box follows the business facts and the FAQ answers, never the rules.
  escrever("agente-pode", "trocar em 7 dias");
  EXPECT_TRUE(visivel("agente-sem-informacao"));
  escrever("agente-horarios", "seg a sex");
  EXPECT_FALSE(visivel("agente-sem-informacao"));
  escrever("agente-horarios", "  ");
  EXPECT_TRUE(visivel("agente-sem-informacao"));
  clicar("agente-faq-adicionar");
  teste::girar(20ms);
  escrever("agente-faq-p-0", "Entrega?");
  EXPECT_TRUE(visivel("agente-sem-informacao")) << "a question alone does not count";
  escrever("agente-faq-r-0", " Sim, grátis ");
  EXPECT_FALSE(visivel("agente-sem-informacao"));

  // Hand-over words: trimmed, lower case, once; the entry empties either way.
  for (const char* palavra : {"  Gerente  ", "GERENTE", "  "}) {
    escrever("agente-palavra", palavra);
    g_signal_emit_by_name(w("agente-palavra"), "activate");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("agente-palavra"))), "");
  }

  escrever("agente-nome", "  Bia  ");
  clicar("agente-testar");
  GtkWidget* teste0 = dialogo("agente-teste");
  ASSERT_NE(teste0, nullptr);
  ASSERT_EQ(pedidos("POST", "/agentes").size(), 1u);
  const json corpo = json::parse(pedidos("POST", "/agentes")[0].corpo);
  EXPECT_EQ(corpo["nome"], "Bia");
  EXPECT_EQ(corpo["faq"], json::parse(R"([{"p": "Entrega?", "r": "Sim, grátis"}])"));
  EXPECT_EQ(corpo["regras"]["pode"], "trocar em 7 dias");
  EXPECT_EQ(corpo["passar"]["palavras"], json::array({"gerente"}));
  EXPECT_TRUE(avisou("Agente salvo."));
  EXPECT_EQ(titulo(), "Editar agente");
  EXPECT_TRUE(visivel("agente-apagar"));

  // The question goes as typed; the answer, a hand-over and a failure all
  // show in the result box.
  EXPECT_TRUE(teste::controlesMalNomeados(teste0).empty());
  escrever(teste::achar(teste0, "agente-teste-pergunta"), " Quanto custa a entrega? ");
  GtkWidget* testar = teste::achar(teste0, "agente-teste-testar");
  GtkWidget* resultado = teste::achar(teste0, "agente-teste-resultado-texto");
  struct Caso {
    std::function<void()> preparar;
    std::string mostrado;
  };
  const std::vector<Caso> casos = {
      {[] {}, "Olá!"},
      {[&] {
         atendente->respostaDoTeste() = {{"acao", "passar"}, {"motivo", "regra"}};
       },
       "Passaria para uma pessoa: Uma regra do agente mandou passar"},
      {[&] { atendente->falhar("POST", "/testar", 500, "O teste não rodou"); }, "O teste não rodou"},
  };
  for (const auto& c : casos) {
    c.preparar();
    gtk_button_clicked(GTK_BUTTON(testar));
    ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(resultado) == c.mostrado; })) << c.mostrado;
    EXPECT_TRUE(gtk_widget_is_visible(teste::achar(teste0, "agente-teste-resultado")));
    EXPECT_TRUE(gtk_widget_is_sensitive(testar));
  }
  EXPECT_FALSE(avisou("O teste não rodou")) << "a failed test is told in the box, not as a notice";
  teste::fotografar(teste0, "ZEREZI_FOTOS", "agente-teste.png");
  // The refused one never reached the agent.
  EXPECT_EQ(atendente->perguntas(), std::vector<std::string>(2, " Quanto custa a entrega? "));

  gtk_dialog_response(GTK_DIALOG(teste0), GTK_RESPONSE_CLOSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !dialogoAberto("agente-teste"); }));
  // The second save changes the agent the first one made.
  clicar("agente-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_TRUE(*fechou);
  EXPECT_EQ(pedidos("POST", "/agentes").size(), 1u);
  ASSERT_EQ(pedidos("PATCH", "/agentes/ag-1").size(), 1u);
}

TEST_F(EditorDeAgente, ArquivosDoEscritorioEntramComOTextoEOsIlegiveisAvisamPorque) {
  gchar* soffice = g_find_program_in_path("soffice");
  const bool temLibreOffice = soffice != nullptr;
  g_free(soffice);
  if (!temLibreOffice || !escrita_office::temModulo("docx") || !escrita_office::temModulo("openpyxl"))
    GTEST_SKIP() << "LibreOffice, python3-docx e python3-openpyxl vêm de scripts/install-deps.sh";
  abrir(std::nullopt);

  const std::string txt = emArquivo("cardapio.txt", "Cardapio ZEBRA-UM\nPizza 30 reais\n");
  const std::string csv = emArquivo("precos.csv", "Item,Valor\nZEBRA-DOIS,30\n");
  std::vector<std::pair<std::string, std::string>> feitos = {
      {pelaLibreOffice(txt, "docx"), "ZEBRA-UM"},
      {pelaLibreOffice(txt, "pdf"), "ZEBRA-UM"},
      {pelaLibreOffice(csv, "xlsx"), "ZEBRA-DOIS"},
  };
  feitos.push_back({pelaLibreOffice(feitos[1].first, "pptx", "impress_pdf_import"), "ZEBRA-UM"});
  rodar({"/usr/bin/python3", "-c",
         "import docx,sys; d=docx.Document(); d.add_paragraph('Politica ZEBRA-TRES'); d.save(sys.argv[1])",
         pasta + "/politica.docx"});
  rodar({"/usr/bin/python3", "-c",
         "import openpyxl,sys; w=openpyxl.Workbook(); w.active['A1']='Estoque ZEBRA-QUATRO'; w.save(sys.argv[1])",
         pasta + "/estoque.xlsx"});
  feitos.push_back({pasta + "/politica.docx", "ZEBRA-TRES"});
  feitos.push_back({pasta + "/estoque.xlsx", "ZEBRA-QUATRO"});

  std::vector<std::string> nomes;
  for (const auto& [caminho, _] : feitos) {
    escolherArquivo(caminho);
    nomes.push_back(fs::path(caminho).filename().string());
    ASSERT_TRUE(teste::esperarAte([&] { return nomesDosArquivos() == nomes; }, 20s)) << caminho;
  }
  EXPECT_FALSE(visivel("agente-sem-informacao"));
  EXPECT_FALSE(visivel("agente-arquivo-lendo")) << "no reading left under way";

  // Nothing readable: the list stays, the notice says why.
  const std::string vazio = emArquivo("vazio.txt", "   \n");
  const std::string quebrado = emArquivo("quebrado.pdf", "isto não é um pdf");
  for (const auto& [caminho, aviso] : std::vector<std::pair<std::string, std::string>>{
           {vazio, "Não consegui ler este arquivo: "}, {quebrado, "Não consegui ler este arquivo: "}}) {
    escolherArquivo(caminho);
    ASSERT_TRUE(teste::esperarAte([&] {
      for (GtkWidget* l :
           teste::todos(janela, [](GtkWidget* x) { return GTK_IS_LABEL(x) && gtk_widget_is_visible(x); }))
        if (teste::textoDe(l).starts_with(aviso)) return true;
      return false;
    })) << caminho;
    EXPECT_EQ(nomesDosArquivos(), nomes);
  }

  escrever("agente-nome", "Bia");
  clicar("agente-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  const json corpo = json::parse(pedidos("POST", "/agentes").at(0).corpo);
  ASSERT_EQ(corpo["arquivos"].size(), feitos.size());
  for (std::size_t i = 0; i < feitos.size(); ++i) {
    EXPECT_EQ(corpo["arquivos"][i]["nome"], nomes[i]);
    const std::string texto = corpo["arquivos"][i]["texto"];
    EXPECT_NE(texto.find(feitos[i].second), std::string::npos) << nomes[i] << ": " << texto;
    EXPECT_EQ(texto, base::aparar(texto)) << "kept trimmed";
  }
}

TEST_F(EditorDeAgente, EnquantoSalvaOsBotoesEsperamEUmaRecusaDeixaOFormulario) {
  abrir(std::nullopt);
  escrever("agente-nome", "Bia");
  escrever("agente-o_que_vende", "pizza");

  // A new agent the service refused: the notice, the form as it was, no dialog.
  atendente->falhar("POST", "/agentes", 500, "Serviço fora do ar");
  clicar("agente-testar");
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Serviço fora do ar"); }));
  teste::girar(30ms);
  EXPECT_TRUE(dialogosAbertos().empty());
  EXPECT_EQ(titulo(), "Novo agente");
  EXPECT_FALSE(visivel("agente-apagar"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("agente-nome"))), "Bia");
  EXPECT_TRUE(gtk_widget_is_sensitive(w("agente-salvar")));

  servico.reterRespostas("POST", "/zu/mensagens/atendente/agentes");
  clicar("agente-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_FALSE(gtk_widget_is_sensitive(w("agente-salvar")));
  EXPECT_FALSE(gtk_widget_is_sensitive(w("agente-testar")));
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_TRUE(*fechou);
  EXPECT_EQ(json::parse(pedidos("POST", "/agentes").back().corpo)["negocio"]["o_que_vende"], "pizza");
}

// A stored agent with a file from the service, an own MCP server and a
// connector the account has: what the editor shows and writes back.
class EditorDeAgenteGuardado : public EditorDeAgente {
protected:
  void SetUp() override {
    EditorDeAgente::SetUp();
    atendente->conectores() =
        json::array({{{"slug", "agenda"}, {"nome", "Agenda"}}, {{"slug", "loja"}, {"nome", "Nuvemshop"}}});
    atendente->ferramentasDoConector("agenda", json::array({{{"nome", "agenda__ver_horarios"}, {"leitura", true}},
                                                            {{"nome", "agenda__marcar"}, {"leitura", false}}}));
    atendente->ferramentasDoMcp("https://estoque.exemplo",
                                json::array({{{"nome", "consultar_estoque"}, {"leitura", true}},
                                             {{"nome", "reservar_item"}, {"leitura", false}}}));
    id = atendente->agente(
        {{"nome", "Bia"},
         {"tom", kTomLongo},
         {"idioma", "xx"},
         {"negocio", {{"precos", "R$ 10"}}},
         {"arquivos", json::array({{{"nome", "menu.pdf"}, {"texto", "Pizza"}, {"origem", "nuvem"}}})},
         {"passar", {{"quando", ""}, {"palavras", json::array({"Gerente"})}}},
         {"mcps", json::array({{{"id", "mcp-0"}, {"nome", "Estoque"}, {"url", "https://estoque.exemplo"}}})}});
    carregarAtendente();
  }

  json guardado() const { return *atendente->agenteGuardado(id); }
  // Longer than the tone field takes, as an older version may have stored it.
  static inline const std::string kTomLongo = std::string(310, 'a');
  void abrirGuardado() { abrir(guardado()); }
  bool temFerramentasCarregadas() const { return w("agente-mcp-escrita-reservar_item") != nullptr; }

  std::string id;
};

TEST_F(EditorDeAgenteGuardado, AbreComOQueOServicoGuardouEAsFerramentasChegamSozinhas) {
  // The settings not read yet: the connectors appear once they are.
  zerezi::AtendenteEstado::instance().limpar();
  abrirGuardado();
  EXPECT_TRUE(visivel("agente-sem-conectores"));
  carregarAtendente();
  ASSERT_TRUE(teste::esperarAte([&] { return w("agente-conector-agenda") != nullptr; }));
  EXPECT_EQ(w("agente-sem-conectores"), nullptr);
  EXPECT_EQ(titulo(), "Editar agente");
  EXPECT_TRUE(visivel("agente-apagar"));
  EXPECT_FALSE(visivel("agente-sem-informacao"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("agente-nome"))), "Bia");
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(w("agente-idioma"))), -1) << "a code outside the menu";
  EXPECT_EQ(nomesDosArquivos(), std::vector<std::string>{"menu.pdf"});
  EXPECT_EQ(teste::textoDe(w("agente-mcp-titulo")), "Estoque  ·  https://estoque.exemplo");
  ASSERT_TRUE(teste::esperarAte([&] { return temFerramentasCarregadas(); }));
  EXPECT_EQ(pedidos("GET", "/ferramentas").size(), 1u);
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());

  // A connector switched on shows its tools; ticks go with the next save and
  // stay chosen while it is off.
  EXPECT_EQ(w("agente-conector-ferramenta-agenda__marcar"), nullptr);
  gtk_switch_set_active(GTK_SWITCH(w("agente-conector-agenda")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return w("agente-conector-ferramenta-agenda__marcar") != nullptr; }));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w("agente-conector-ferramenta-agenda__marcar")), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w("agente-conector-ferramenta-agenda__ver_horarios")), TRUE);
  gtk_switch_set_active(GTK_SWITCH(w("agente-conector-loja")), TRUE);
  teste::girar(30ms);
  gtk_switch_set_active(GTK_SWITCH(w("agente-conector-agenda")), FALSE);
  teste::girar(30ms);
  EXPECT_EQ(w("agente-conector-ferramenta-agenda__marcar"), nullptr);

  escrever("agente-palavra", " Reclamação ");
  g_signal_emit_by_name(w("agente-palavra"), "activate");
  clicar("agente-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_TRUE(*fechou);
  ASSERT_EQ(pedidos("PATCH", "/agentes/" + id).size(), 1u);
  const json corpo = json::parse(pedidos("PATCH", "/agentes/" + id)[0].corpo);
  EXPECT_EQ(corpo["idioma"], "xx") << "written back unchanged";
  EXPECT_EQ(corpo["tom"], kTomLongo) << "a stored text over the field's limit is not cut";
  EXPECT_EQ(corpo["conectores"], json::array({"loja"}));
  EXPECT_EQ(corpo["escrita"], json::array({"agenda__marcar"}));
  EXPECT_EQ(corpo["conector_ferramentas"], json::array({"agenda__ver_horarios"}));
  EXPECT_EQ(corpo["arquivos"], json::parse(R"([{"nome": "menu.pdf", "texto": "Pizza", "origem": "nuvem"}])"));
  EXPECT_EQ(corpo["passar"]["palavras"], json::array({"Gerente", "reclamação"}));
  EXPECT_FALSE(corpo.contains("mcps"));
  EXPECT_EQ(pedidos("GET", "/ferramentas").size(), 1u) << "a plain save does not reload the tools";
}

TEST_F(EditorDeAgenteGuardado, OServidorProprioLevaOTokenUmaVezSoELiberaERemoveNaHora) {
  abrirGuardado();
  ASSERT_TRUE(teste::esperarAte([&] { return temFerramentasCarregadas(); }));
  atendente->ferramentasDoMcp("https://pedidos.exemplo", json::array({{{"nome", "ver_pedido"}, {"leitura", true}}}),
                              "Token recusado pelo servidor");

  clicar("agente-mcp-adicionar");
  GtkWidget* d = dialogo("agente-mcp");
  ASSERT_NE(d, nullptr);
  GtkWidget* token = teste::achar(d, "agente-mcp-token");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(d, "agente-mcp-url"))), "https://");
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(token)));
  escrever(teste::achar(d, "agente-mcp-url"), " https://pedidos.exemplo ");
  escrever(token, " tk-segredo-123 ");
  escrever(teste::achar(d, "agente-mcp-nome"), "Pedidos");
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_YES);
  ASSERT_TRUE(
      teste::esperarAte([&] { return teste::textoDe(w("agente-mcp-erro")) == "Token recusado pelo servidor"; }));
  EXPECT_EQ(pedidos("PATCH", "/agentes/" + id).size(), 0u) << "an agent with an id is not saved first";
  const auto novos = pedidos("POST", "/mcp");
  ASSERT_EQ(novos.size(), 1u);
  EXPECT_EQ(json::parse(novos[0].corpo)["token"], "tk-segredo-123");
  EXPECT_FALSE(dialogoAberto("agente-mcp"));

  // Releasing a write tool sends the server's whole list and follows the new answer.
  GtkWidget* reservar = w("agente-mcp-escrita-reservar_item");
  ASSERT_NE(reservar, nullptr);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(reservar)));
  gtk_switch_set_active(GTK_SWITCH(reservar), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos("PATCH", "/mcp/mcp-0").size() == 1u; }));
  EXPECT_EQ(json::parse(pedidos("PATCH", "/mcp/mcp-0")[0].corpo)["escrita"], json::array({"reservar_item"}));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("agente-mcp-escrita-reservar_item");
    return s && s != reservar && gtk_switch_get_active(GTK_SWITCH(s));
  }));

  // A refused withdrawal leaves the switch as the service has it.
  atendente->falhar("PATCH", "/mcp/mcp-0", 500, "Não deu para mudar");
  gtk_switch_set_active(GTK_SWITCH(w("agente-mcp-escrita-reservar_item")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Não deu para mudar"); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("agente-mcp-escrita-reservar_item");
    return s && gtk_switch_get_active(GTK_SWITCH(s));
  }));

  // Removing asks nothing; a refusal keeps the card, a success drops it.
  atendente->falhar("DELETE", "/mcp/mcp-0", 500, "Servidor ocupado");
  clicar("agente-mcp-remover-mcp-0");
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Servidor ocupado"); }));
  EXPECT_TRUE(dialogosAbertos().empty());
  EXPECT_NE(w("agente-mcp-remover-mcp-0"), nullptr);
  clicar("agente-mcp-remover-mcp-0");
  ASSERT_TRUE(teste::esperarAte([&] { return w("agente-mcp-remover-mcp-0") == nullptr; }));
  EXPECT_EQ(pedidos("DELETE", "/mcp/mcp-0").size(), 2u);

  // The token went in that one request, trimmed, and in none of the others.
  clicar("agente-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  int comToken = 0;
  for (const auto& p : servico.pedidos())
    if (p.corpo.find("tk-segredo") != std::string::npos) ++comToken;
  EXPECT_EQ(comToken, 1);
  EXPECT_EQ(guardado().dump().find("tk-segredo"), std::string::npos) << "the record never carries it";
}

TEST_F(EditorDeAgenteGuardado, ApagarPerguntaAntesEVoltarNaoSalva) {
  abrirGuardado();
  clicar("agente-apagar");
  GtkWidget* d = dialogo("agente-apagar-dialogo");
  ASSERT_NE(d, nullptr);
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_NO);
  teste::girar(50ms);
  EXPECT_TRUE(pedidos("DELETE", "/agentes/" + id).empty());
  EXPECT_FALSE(fechou.has_value());

  atendente->falhar("DELETE", "/agentes/" + id, 500, "Agora não");
  clicar("agente-apagar");
  gtk_dialog_response(GTK_DIALOG(dialogo("agente-apagar-dialogo")), GTK_RESPONSE_YES);
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Agora não"); }));
  EXPECT_FALSE(fechou.has_value());
  clicar("agente-apagar");
  gtk_dialog_response(GTK_DIALOG(dialogo("agente-apagar-dialogo")), GTK_RESPONSE_YES);
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_TRUE(*fechou);
  EXPECT_EQ(atendente->agenteGuardado(id), nullptr);

  // Back closes with no result and saves nothing.
  abrir(std::nullopt);
  escrever("agente-nome", "Rascunho");
  clicar("pagina-voltar");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_FALSE(*fechou);
  EXPECT_TRUE(pedidos("POST", "/agentes").empty());
}

TEST_F(EditorDeAgenteGuardado, UmAgenteGuardadoSeTestaMesmoQuandoASalvaFalhaEOsNomesSeguemOIdioma) {
  {
    teste::NoIdioma ingles("en");
    abrirGuardado();
    EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
    EXPECT_EQ(titulo(), "Edit agent");
    clicar("pagina-voltar");
    ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  }
  abrirGuardado();
  atendente->falhar("PATCH", "/agentes/" + id, 500, "Não salvou");
  clicar("agente-testar");
  GtkWidget* d = dialogo("agente-teste");
  ASSERT_NE(d, nullptr) << "the service still holds the agent";
  EXPECT_TRUE(avisou("Não salvou"));
  clicar("agente-mcp-adicionar");
  GtkWidget* mcp = dialogo("agente-mcp");
  ASSERT_NE(mcp, nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(mcp).empty());
  gtk_dialog_response(GTK_DIALOG(mcp), GTK_RESPONSE_NO);
  teste::girar(30ms);
  EXPECT_TRUE(pedidos("POST", "/mcp").empty());
  EXPECT_EQ(pedidos("PATCH", "/agentes/" + id).size(), 1u) << "an agent with an id is not saved for the MCP dialog";
}

TEST_F(EditorDeAgenteGuardado, NumaJanelaEstreitaOTesteViraIcone) {
  abrirGuardado();
  GtkWidget* testar = w("agente-testar");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(testar)), "Testar");
  gtk_window_resize(GTK_WINDOW(janela), 480, 700);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_button_get_label(GTK_BUTTON(testar)) == nullptr; }));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(testar), "Testar o agente");
  teste::fotografar(janela, "ZEREZI_FOTOS", "agente-editor-estreito.png");
  gtk_window_resize(GTK_WINDOW(janela), 900, 760);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_button_get_label(GTK_BUTTON(testar)) != nullptr; }));
  teste::fotografar(janela, "ZEREZI_FOTOS", "agente-editor.png");
  GtkWidget* rolagem = gtk_widget_get_ancestor(w("agente-mcps"), GTK_TYPE_SCROLLED_WINDOW);
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  ASSERT_TRUE(teste::esperarAte([&] { return temFerramentasCarregadas(); }));
  gtk_switch_set_active(GTK_SWITCH(w("agente-conector-agenda")), TRUE);
  teste::girar(100ms);
  gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a));
  teste::fotografar(janela, "ZEREZI_FOTOS", "agente-editor-fim.png");
}

} // namespace
} // namespace agente_editor_teste
