// The scheduled-reports section, bound to one server and on its page: the
// blocks and their actions, the editor and its schedule, the connection
// chooser, failures and an account change.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "tests/ui/mcp_eventos/roteiro.hpp"
#include "textos/idioma.hpp"
#include "app/janela/navegador.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

using namespace zerezi;

namespace {

AgendaDeRelatorio agenda(const char* freq, std::vector<int> dias, std::optional<int> diaMes, int hora, int minuto) {
  AgendaDeRelatorio a;
  a.freq = freq;
  a.diasSemana = std::move(dias);
  a.diaMes = diaMes;
  a.hora = hora;
  a.minuto = minuto;
  return a;
}

void esperarAgenda(const AgendaDeRelatorio& a, const AgendaDeRelatorio& b) {
  EXPECT_EQ(a.freq, b.freq);
  EXPECT_EQ(a.diasSemana, b.diasSemana);
  EXPECT_EQ(a.diaMes, b.diaMes);
  EXPECT_EQ(a.hora, b.hora);
  EXPECT_EQ(a.minuto, b.minuto);
}

RelatorioProgramado relatorio(const char* id, const char* slug, const char* nome, AgendaDeRelatorio a,
                              bool pausado = false, std::optional<std::string> motivo = std::nullopt) {
  RelatorioProgramado r;
  r.id = id;
  r.conexaoSlug = slug;
  r.nome = nome;
  r.pedido = std::string("Resumo de ") + nome;
  r.agenda = std::move(a);
  r.fuso = "America/Sao_Paulo";
  r.pausado = pausado;
  r.motivo = std::move(motivo);
  return r;
}

struct SecaoDeRelatorios : teste::TelaDeEventos {
  void SetUp() override {
    TelaDeEventos::SetUp();
    if (IsSkipped()) return;
    roteiro.relatorios = {
        relatorio("r1", "alertas", "Diário", agenda("diaria", {}, std::nullopt, 9, 0)),
        relatorio("r2", "outro", "Do outro", agenda("diaria", {}, std::nullopt, 10, 0)),
        relatorio("r3", "alertas", "Semanal", agenda("semanal", {0, 2}, std::nullopt, 9, 0), true, "Conexão caiu"),
    };
  }
  GtkWidget* abrir(std::optional<ServidorMcp> s) {
    secao = mostrar(SecaoRelatoriosProgramados(*estado, std::move(s), mcp, roteiro.servicoDosRelatorios()));
    EXPECT_TRUE(teste::esperarAte([&] { return pronto(); }));
    return secao;
  }
  bool pronto() const { return !w("mcp-relatorios-progresso") && w("mcp-eventos-relatorios"); }
  std::vector<std::string> blocos() const {
    std::vector<std::string> r;
    for (GtkWidget* b : teste::todos(secao, [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)).rfind("mcp-eventos-relatorio-", 0) == 0;
         }))
      r.push_back(gtk_widget_get_name(b));
    return r;
  }
  std::string doBloco(const char* id, const char* nome) const {
    GtkWidget* x = teste::achar(w(std::string("mcp-eventos-relatorio-") + id), nome);
    return x ? teste::textoDe(x) : "";
  }
  GtkWidget* esperarJanela(const char* nome) {
    GtkWidget* d = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada(nome)); })) << nome;
    return d;
  }
  void escrever(GtkWidget* d, const char* campo, const char* texto) {
    GtkWidget* c = teste::achar(d, campo);
    ASSERT_NE(c, nullptr) << campo;
    if (GTK_IS_TEXT_VIEW(c))
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c)), texto, -1);
    else
      gtk_entry_set_text(GTK_ENTRY(c), texto);
  }

  GtkWidget* secao = nullptr;
};

TEST_F(SecaoDeRelatorios, ABoundSectionShowsItsServersReportsWithTheirActions) {
  abrir(servidor);
  EXPECT_EQ(blocos(), (std::vector<std::string>{"mcp-eventos-relatorio-r1", "mcp-eventos-relatorio-r3"}));
  EXPECT_EQ(doBloco("r1", "mcp-relatorio-nome"), "Diário");
  EXPECT_EQ(doBloco("r1", "mcp-relatorio-agenda"), "Todo dia às 09:00 · America/Sao_Paulo");
  EXPECT_EQ(doBloco("r1", "mcp-relatorio-pausado"), "");
  EXPECT_EQ(doBloco("r3", "mcp-relatorio-pausado"), t("Pausado"));
  EXPECT_EQ(doBloco("r3", "mcp-relatorio-motivo"), "Conexão caiu");
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-alternar-r1")), t("Pausar"));
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-alternar-r3")), t("Retomar"));
  EXPECT_NE(w("mcp-eventos-novo"), nullptr);
  EXPECT_EQ(w("mcp-relatorios-vazio"), nullptr);
  EXPECT_EQ(w("mcp-relatorios-sem-conexao"), nullptr);
  EXPECT_EQ(teste::controlesMalNomeados(secao), std::vector<std::string>{});

  struct Caso {
    const char* botao;
    const char* chamada;
  } casos[] = {{"mcp-eventos-alternar-r1", "pausar:r1"}, {"mcp-eventos-alternar-r3", "retomar:r3"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.botao);
    const int leituras = roteiro.quantas("listar");
    // A second press while the first runs is ignored.
    roteiro.segurar = std::string(c.chamada).substr(0, std::string(c.chamada).find(':'));
    clicar(c.botao);
    ASSERT_TRUE(esperarAChamada(c.chamada));
    EXPECT_FALSE(ativo(c.botao)) << "disabled while it runs";
    clicar(c.botao);
    roteiro.segurar.clear();
    ASSERT_TRUE(teste::esperarAte([&] { return roteiro.quantas("listar") == leituras + 1 && pronto(); }))
        << testing::PrintToString(roteiro.chamadas);
    EXPECT_EQ(roteiro.quantas(c.chamada), 1);
  }
}

TEST_F(SecaoDeRelatorios, RemovingAsksFirst) {
  abrir(servidor);
  clicar("mcp-eventos-remover-r1");
  GtkWidget* d = esperarJanela("mcp-eventos-remover-dialogo");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), t("Remover relatório?"));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !teste::janelaChamada("mcp-eventos-remover-dialogo"); }));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(roteiro.quantas("remover:r1"), 0);

  clicar("mcp-eventos-remover-r1");
  d = esperarJanela("mcp-eventos-remover-dialogo");
  ASSERT_NE(d, nullptr);
  roteiro.relatorios.erase(roteiro.relatorios.begin());
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-remover")));
  ASSERT_TRUE(teste::esperarAte([&] { return roteiro.quantas("listar") == 2 && pronto(); }));
  EXPECT_EQ(roteiro.quantas("remover:r1"), 1);
  EXPECT_EQ(blocos(), std::vector<std::string>{"mcp-eventos-relatorio-r3"});
}

TEST_F(SecaoDeRelatorios, TheEditorRefusesAnUnreadableScheduleAndCreatesForTheBoundServer) {
  abrir(servidor);
  clicar("mcp-eventos-novo");
  GtkWidget* d = esperarJanela("mcp-eventos-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(roteiro.quantas("fuso"), 1);
  EXPECT_EQ(campo(d, "mcp-eventos-fuso"), "America/Recife") << "the device's zone";
  GtkWidget* salvar = teste::achar(d, "mcp-eventos-salvar");
  EXPECT_FALSE(gtk_widget_is_sensitive(salvar));
  escrever(d, "mcp-eventos-nome", "  Quedas  ");
  escrever(d, "mcp-eventos-pedido", " Liste as quedas da semana ");
  struct Caso {
    const char* quando;
    const char* linha;
    bool salva;
  } casos[] = {
      {"toda segunda, quarta 9h", "Agenda não reconhecida.", false},
      {"todo dia 24h", "Agenda não reconhecida.", false},
      {"toda segunda 9h", "Toda segunda às 09:00", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quando);
    escrever(d, "mcp-eventos-quando", c.quando);
    EXPECT_EQ(teste::textoDe(teste::achar(d, "mcp-eventos-agenda")), t(c.linha));
    EXPECT_EQ(gtk_widget_is_sensitive(salvar), c.salva);
  }
  // An empty zone blocks the save too.
  escrever(d, "mcp-eventos-fuso", "  ");
  EXPECT_FALSE(gtk_widget_is_sensitive(salvar));
  escrever(d, "mcp-eventos-fuso", " America/Manaus ");
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  gtk_button_clicked(GTK_BUTTON(salvar));
  ASSERT_TRUE(teste::esperarAte([&] { return roteiro.criados.size() == 1 && pronto(); }));
  const auto& c = roteiro.criados[0];
  esperarAgenda(c.agenda, agenda("semanal", {0}, std::nullopt, 9, 0));
  EXPECT_EQ(c.fuso, "America/Manaus");
  EXPECT_EQ(c.url, "https://alertas.exemplo/mcp");
  EXPECT_EQ(c.nome, "Quedas");
  EXPECT_EQ(c.pedido, "Liste as quedas da semana");
  EXPECT_EQ(c.slug, "alertas");
  EXPECT_EQ(roteiro.quantas("listar"), 2) << "the list is read again";
}

TEST_F(SecaoDeRelatorios, AnEditKeepsTheExactScheduleWhileItsFieldIsUntouched) {
  abrir(servidor);
  clicar("mcp-eventos-editar-r3");
  GtkWidget* d = esperarJanela("mcp-eventos-editor");
  ASSERT_NE(d, nullptr);
  // Several weekdays read back as nothing, yet the untouched field keeps them.
  EXPECT_EQ(campo(d, "mcp-eventos-quando"), "Toda segunda, quarta às 09:00");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "mcp-eventos-agenda")), "Toda segunda, quarta às 09:00");
  EXPECT_EQ(campo(d, "mcp-eventos-nome"), "Semanal");
  EXPECT_EQ(roteiro.quantas("fuso"), 0) << "an edit keeps the report's zone";
  escrever(d, "mcp-eventos-quando", "Toda segunda, quarta às 09:01");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "mcp-eventos-agenda")), t("Agenda não reconhecida."));
  EXPECT_FALSE(gtk_widget_is_sensitive(teste::achar(d, "mcp-eventos-salvar")));
  escrever(d, "mcp-eventos-quando", "Toda segunda, quarta às 09:00");
  escrever(d, "mcp-eventos-nome", "Semanal novo");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "mcp-eventos-salvar")));
  ASSERT_TRUE(teste::esperarAte([&] { return roteiro.editados.size() == 1 && pronto(); }));
  const auto& e = roteiro.editados[0];
  EXPECT_EQ(e.id, "r3");
  esperarAgenda(e.agenda, roteiro.relatorios[2].agenda);
  EXPECT_EQ(e.nome, "Semanal novo");
  EXPECT_EQ(e.fuso, "America/Sao_Paulo");
  EXPECT_EQ(e.pedido, "Resumo de Semanal");
}

TEST_F(SecaoDeRelatorios, ThePageListsEveryConnectionAndAsksWhichOneANewReportIsFor) {
  mcp.servidores[0].ligado = false;
  abrir(std::nullopt);
  EXPECT_EQ(blocos().size(), 3u);
  EXPECT_EQ(teste::textoDe(w("mcp-relatorios-sem-conexao")), t("Ligue uma conexão compatível para criar relatórios."));
  EXPECT_EQ(w("mcp-eventos-novo"), nullptr);
  EXPECT_TRUE(ativo("mcp-eventos-alternar-r2")) << "existing reports are still managed";

  // One compatible server: still chosen in the dialog, which can be dismissed.
  mcp.servidores[0].ligado = true;
  mcp.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return w("mcp-eventos-novo") && pronto(); }));
  clicar("mcp-eventos-novo");
  GtkWidget* d = esperarJanela("relatorios-mcp-escolher");
  ASSERT_NE(d, nullptr);
  auto linhas = teste::todos(d, [](GtkWidget* x) { return GTK_IS_LIST_BOX_ROW(x); });
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_STREQ(gtk_widget_get_name(linhas[0]), "relatorios-mcp-alertas");
  gtk_widget_destroy(d);
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(teste::janelaChamada("mcp-eventos-editor"), nullptr);

  clicar("mcp-eventos-novo");
  d = esperarJanela("relatorios-mcp-escolher");
  ASSERT_NE(d, nullptr);
  gtk_widget_activate(teste::achar(d, "relatorios-mcp-alertas"));
  GtkWidget* editor = esperarJanela("mcp-eventos-editor");
  ASSERT_NE(editor, nullptr);
  gtk_widget_destroy(editor);
}

TEST_F(SecaoDeRelatorios, FailuresShowTheirTextAndAnAccountChangeReloads) {
  roteiro.falharLeitura = true;
  secao = mostrar(SecaoRelatoriosProgramados(*estado, servidor, mcp, roteiro.servicoDosRelatorios()));
  ASSERT_TRUE(teste::esperarAte([&] { return w("mcp-relatorios-erro") && !w("mcp-relatorios-progresso"); }));
  EXPECT_EQ(teste::textoDe(w("mcp-relatorios-erro")), t("Não consegui carregar os relatórios."));
  EXPECT_FALSE(ativo("mcp-eventos-novo"));
  roteiro.falharLeitura = false;
  clicar("mcp-relatorios-recarregar");
  ASSERT_TRUE(teste::esperarAte([&] { return pronto() && !w("mcp-relatorios-erro"); }));

  roteiro.falharMudanca = true;
  clicar("mcp-eventos-alternar-r1");
  ASSERT_TRUE(teste::esperarAte([&] { return w("mcp-relatorios-erro") && !w("mcp-relatorios-progresso"); }));
  EXPECT_EQ(teste::textoDe(w("mcp-relatorios-erro")), t("Não foi possível salvar. Tente novamente."));

  // Another account: the list goes and the new account's is read; an old answer held back is dropped.
  roteiro.falharMudanca = false;
  roteiro.segurar = "listar";
  clicar("mcp-relatorios-recarregar");
  ASSERT_TRUE(esperarAChamada("listar", 3));
  trocarDeConta("bruno");
  ASSERT_TRUE(esperarAChamada("listar", 4));
  roteiro.relatorios = {relatorio("b1", "alertas", "Do Bruno", agenda("diaria", {}, std::nullopt, 8, 0))};
  roteiro.segurar.clear();
  ASSERT_TRUE(teste::esperarAte([&] { return pronto(); }));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(blocos(), std::vector<std::string>{"mcp-eventos-relatorio-b1"});
  EXPECT_EQ(w("mcp-relatorios-erro"), nullptr);
}

TEST_F(SecaoDeRelatorios, EveryControlIsNamedInEnglishToo) {
  teste::NoIdioma ingles("en");
  abrir(servidor);
  EXPECT_EQ(teste::controlesMalNomeados(secao), std::vector<std::string>{});
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-alternar-r3")), "Resume");
  clicar("mcp-eventos-editar-r1");
  GtkWidget* d = esperarJanela("mcp-eventos-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  EXPECT_EQ(campo(d, "mcp-eventos-quando"), "Every day at 09:00") << "described in the interface's language";
  gtk_widget_destroy(d);
  teste::girar(std::chrono::milliseconds(20));
}

TEST_F(SecaoDeRelatorios, TheScreenOpensAsAPageOverTheNavigator) {
  auto pilha = std::make_unique<zerezi::PilhaDePaginas>();
  gtk_box_pack_start(GTK_BOX(caixa), pilha->widget(), TRUE, TRUE, 0);
  pilha->empilhar(gtk_label_new("inicio"));
  gtk_widget_show_all(janela);
  zerezi::Navegador::definirRaiz(pilha.get());
  abrirRelatoriosProgramados(*estado, pilha->widget());
  EXPECT_TRUE(teste::esperarAte([&] { return w("relatorios-programados") != nullptr; }));
  GtkWidget* pagina = w("relatorios-programados");
  zerezi::Navegador::definirRaiz(nullptr);
  ASSERT_NE(pagina, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(pagina, "pagina-titulo")), t("Relatórios programados"));
  EXPECT_NE(teste::achar(pagina, "mcp-relatorios-secao"), nullptr);
  pilha.reset();
}

} // namespace
