// The place detail page on its own: paging, the two journal tabs, the
// lines of one record and the diagnostic copied.
#include "ui/conexoes_detalhe/conexoes_detalhe.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace zerezi {
namespace {

using teste::achar;
using teste::textoDe;

class DetalheDoLugarTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 800, 600);
  }
  void TearDown() override { gtk_widget_destroy(janela); }

  // 120 records, newest first: every third a command, every fifth an attempt.
  static DadosDoDetalhe comEventos() {
    DadosDoDetalhe d;
    d.lugar.id = "projeto:ssh:ana@srv:22:/x";
    d.lugar.titulo = "api";
    d.lugar.tipo = TipoDeLugar::ssh;
    d.lugar.estado = EstadoDoLugar::conectado;
    d.lugar.conversas = 2;
    for (int i = 0; i < 120; ++i) {
      RegistroDeConexao r;
      r.destino = "ssh:ana@srv:22";
      r.em = 1'700'000'000'000 - i * 1000;
      r.evento = i % 3 == 0 ? EventoDeConexao::comando : i % 5 == 0 ? EventoDeConexao::conectando
                                                                     : EventoDeConexao::conectou;
      d.eventos.push_back(r);
    }
    return d;
  }
  void mostrar(DadosDoDetalhe d) {
    pagina = DetalheDoLugar(std::move(d));
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
  }
  void aba(int i) { gtk_button_clicked(GTK_BUTTON(achar(pagina, "detalhe-aba-" + std::to_string(i)))); }
  int eventosNaTela() {
    return int(teste::todos(pagina, [](GtkWidget* w) {
                 return std::string(gtk_widget_get_name(w)).rfind("evento-1", 0) == 0;
               }).size());
  }
  int comNome(const std::string& sufixo) {
    return int(teste::todos(pagina, [&](GtkWidget* w) {
                 const std::string n = gtk_widget_get_name(w);
                 return n.rfind("evento-", 0) == 0 && n.size() > sufixo.size() &&
                        n.compare(n.size() - sufixo.size(), sufixo.size(), sufixo) == 0;
               }).size());
  }
  void mais() {
    GtkWidget* b = achar(pagina, "carregar-mais");
    ASSERT_NE(b, nullptr);
    gtk_button_clicked(GTK_BUTTON(b));
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
};

TEST_F(DetalheDoLugarTest, TheLogLeavesOutCommandsTheHistoryAttemptsAndBothPageByFifty) {
  mostrar(comEventos());
  // 40 commands and 16 attempts among the 120.
  struct Caso {
    int aba;
    int total;
    const char* fora;
  };
  for (const Caso c : {Caso{3, 80, "-comando"}, Caso{4, 104, "-conectando"}}) {
    SCOPED_TRACE(c.aba);
    aba(c.aba);
    ASSERT_NE(achar(pagina, "conteudo-detalhe-" + std::to_string(c.aba)), nullptr);
    EXPECT_EQ(eventosNaTela(), 50);
    EXPECT_EQ(comNome(c.fora), 0);
    mais();
    EXPECT_EQ(eventosNaTela(), std::min(100, c.total));
    if (c.total > 100) mais();
    EXPECT_EQ(eventosNaTela(), c.total);
    EXPECT_EQ(achar(pagina, "carregar-mais"), nullptr);
  }
  // A new tab starts at fifty again, and a rebuild keeps the tab.
  aba(3);
  EXPECT_EQ(eventosNaTela(), 50);
  mais();
  auto d = comEventos();
  d.lugar.titulo = "api renomeada";
  ASSERT_TRUE(atualizarDetalheDoLugar(pagina, d));
  EXPECT_NE(achar(pagina, "conteudo-detalhe-3"), nullptr);
  EXPECT_EQ(eventosNaTela(), 80);
  EXPECT_EQ(textoDe(achar(pagina, "detalhe-titulo")), "api renomeada");
  d.lugar.id = "outro";
  EXPECT_FALSE(atualizarDetalheDoLugar(pagina, d));
}

TEST_F(DetalheDoLugarTest, ARecordSaysWhatHappenedAndOnlyTheDetailsItHas) {
  DadosDoDetalhe d;
  d.lugar.id = "projeto:x";
  const std::int64_t em = 1'700'000'000'123;
  struct Caso {
    EventoDeConexao evento;
    std::optional<FalhaDeConexao> falha;
    std::optional<std::int64_t> duracao, codigo;
    const char* texto;
    const char* extra;
  };
  const std::vector<Caso> casos = {
      {EventoDeConexao::erro, FalhaDeConexao::autenticacao, std::nullopt, std::nullopt,
       "A autenticação foi recusada. Revise a credencial no cofre.", ""},
      {EventoDeConexao::erro, std::nullopt, std::nullopt, std::nullopt,
       "Não foi possível conectar. Revise a configuração.", ""},
      {EventoDeConexao::comando, std::nullopt, 1500, 2, "Comando finalizado", " · 1500 ms · Código de saída: 2"},
      {EventoDeConexao::comando, std::nullopt, std::nullopt, std::nullopt, "Comando sem código de saída", ""},
  };
  for (const auto& c : casos) {
    RegistroDeConexao r;
    r.em = em;
    r.evento = c.evento;
    r.falha = c.falha;
    r.duracao = c.duracao;
    r.codigo = c.codigo;
    EXPECT_STREQ(textoDoEvento(r), c.texto);
    d.eventos = {r};
    if (pagina) gtk_widget_destroy(pagina);
    mostrar(d);
    aba(4);
    GtkWidget* linha = teste::todos(pagina, [](GtkWidget* w) {
      return std::string(gtk_widget_get_name(w)).rfind("evento-", 0) == 0;
    }).front();
    EXPECT_EQ(std::string(gtk_widget_get_name(linha)).rfind("evento-1700000000123000-", 0), 0u);
    EXPECT_EQ(textoDe(achar(linha, "evento-texto")), c.texto);
    const std::string quando = textoDe(achar(linha, "evento-quando"));
    ASSERT_GE(quando.size(), std::string(c.extra).size());
    EXPECT_EQ(quando.substr(quando.size() - std::string(c.extra).size()), c.extra);
    // Only the time when there is nothing more: "YYYY-MM-DD HH:MM:SS.mmm".
    if (!*c.extra) {
      EXPECT_EQ(quando.size(), 23u) << quando;
    }
  }
}

TEST_F(DetalheDoLugarTest, CopyingTheDiagnosticPutsTheExportOnTheClipboardWithoutNames) {
  mostrar(comEventos());
  GtkWidget* copiar = achar(pagina, "detalhe-copiar");
  EXPECT_STREQ(gtk_widget_get_tooltip_text(copiar), "Copiar diagnóstico");
  gtk_button_clicked(GTK_BUTTON(copiar));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(copiar), "Diagnóstico copiado");
  gchar* texto = gtk_clipboard_wait_for_text(gtk_widget_get_clipboard(copiar, GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(texto, nullptr);
  const auto j = nlohmann::json::parse(texto);
  g_free(texto);
  EXPECT_EQ(j["formato"], "zerezi-conexoes-v1");
  EXPECT_EQ(j["eventos"].size(), 50u);
  EXPECT_EQ(std::string(j.dump()).find("api"), std::string::npos);
  EXPECT_EQ(std::string(j.dump()).find("srv"), std::string::npos);
}

} // namespace
} // namespace zerezi
