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
  void escolherArquivo(const std::string& caminho) {
    clicar("agente-arquivo-adicionar");
    GtkWidget* seletor = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      GList* janelas = gtk_window_list_toplevels();
      for (GList* l = janelas; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
          seletor = GTK_WIDGET(l->data);
      g_list_free(janelas);
      return seletor != nullptr;
    }));
    EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(seletor)));
    ASSERT_TRUE(gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(seletor), caminho.c_str()));
    ASSERT_TRUE(teste::esperarAte([&] {
      gchar* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(seletor));
      const bool ok = f && caminho == f;
      g_free(f);
      return ok;
    }));
    gtk_dialog_response(GTK_DIALOG(seletor), GTK_RESPONSE_ACCEPT);
  }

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
  std::string pelaLibreOffice(const std::string& arquivo, const std::string& formato,
                              const std::string& filtro = {}) {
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
  escrever(teste::achar(teste0, "agente-teste-pergunta"), " Quanto custa a entrega? ");
  GtkWidget* testar = teste::achar(teste0, "agente-teste-testar");
  GtkWidget* resultado = teste::achar(teste0, "agente-teste-resultado-texto");
  struct Caso {
    std::function<void()> preparar;
    std::string mostrado;
  };
  const std::vector<Caso> casos = {
      {[] {}, "Olá!"},
      {[&] { atendente->respostaDoTeste() = {{"acao", "passar"}, {"motivo", "regra"}}; },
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

  // Nothing readable: the list stays, the notice says why.
  const std::string vazio = emArquivo("vazio.txt", "   \n");
  const std::string quebrado = emArquivo("quebrado.pdf", "isto não é um pdf");
  for (const auto& [caminho, aviso] : std::vector<std::pair<std::string, std::string>>{
           {vazio, "Não consegui ler este arquivo: "}, {quebrado, "Não consegui ler este arquivo: "}}) {
    escolherArquivo(caminho);
    ASSERT_TRUE(teste::esperarAte([&] {
      for (GtkWidget* l : teste::todos(janela, [](GtkWidget* x) { return GTK_IS_LABEL(x) && gtk_widget_is_visible(x); }))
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

} // namespace
} // namespace agente_editor_teste
