#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/bancada/resumo_painel.hpp"
#include "ui/moldura/paineis/painel_lateral_dados.hpp"
#include "ui/pecas/faixas_de_informacao.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct Paineis : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  std::vector<GtkWidget*> janelas;
  void TearDown() override {
    for (GtkWidget* j : janelas) gtk_widget_destroy(j);
    teste::girar(5ms);
    teste::EstadoTeste::TearDown();
  }
  GtkWidget* mostrar(GtkWidget* w) {
    GtkWidget* j = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(j), 400, 600);
    gtk_container_add(GTK_CONTAINER(j), w);
    gtk_widget_show_all(j);
    janelas.push_back(j);
    return w;
  }
  static std::vector<std::string> textos(GtkWidget* raiz) {
    std::vector<std::string> r;
    for (GtkWidget* l : teste::todos(raiz, [](GtkWidget* w) { return GTK_IS_LABEL(w) && gtk_widget_get_visible(w); }))
      r.push_back(textoDe(l));
    return r;
  }
};

Message resposta(const std::string& id, std::vector<ContentPart> partes, std::vector<WebSource> fontes = {}) {
  Message m(id, "c1", "assistant", std::move(partes), 1, 1);
  m.sources = std::move(fontes);
  return m;
}

TEST_F(Paineis, ResumoSemMensagensMostraSoOConvite) {
  nucleo(*estado).resumosConversas["c1"] = "Um resumo que não deve aparecer";
  GtkWidget* p = mostrar(ResumoPainel(*estado, [] { return std::vector<const Message*>{}; }, "c1"));
  EXPECT_EQ(textos(p), std::vector<std::string>{"Comece a conversar e o resumo aparece aqui."});
}

TEST_F(Paineis, ResumoContaFontesEImagensEMostraOResumo) {
  Message a = resposta("a", {ContentPart::text("x"), ContentPart::image("image/png", "/nao/existe.png")},
                       {WebSource("Exemplo", "https://www.exemplo.test/a"), WebSource("Sem link", ""),
                        WebSource("De novo", "https://www.exemplo.test/a")});
  Message b = resposta("b", {ContentPart::image("image/png", ""), ContentPart(ContentPart::Campos{.type = "doc", .path = "/tmp/x.pdf"})},
                       {WebSource("", "sem-esquema")});
  std::vector<const Message*> ms{&a, &b};
  GtkWidget* p = mostrar(ResumoPainel(*estado, [&] { return ms; }, "c1"));
  EXPECT_EQ(textoDe(achar(p, "resumo-titulo-fontes")), "FONTES DA INTERNET (2)");
  EXPECT_EQ(textoDe(achar(p, "resumo-titulo-imagens")), "ARQUIVOS E IMAGENS (1)");
  auto fontes = teste::todos(p, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "resumo-fonte"; });
  ASSERT_EQ(fontes.size(), 2u);
  EXPECT_EQ(textoDe(achar(fontes[0], "resumo-fonte-host")), "www.exemplo.test");
  // No title: the link stands for it; it does not parse: the whole link is the host line too.
  auto linhas1 = textos(fontes[1]);
  EXPECT_EQ(linhas1, (std::vector<std::string>{"sem-esquema", "sem-esquema"}));
  // Opening asked for a summary: the bar stands in for summary and hint until it ends.
  EXPECT_NE(achar(p, "resumo-em-curso"), nullptr);
  EXPECT_EQ(achar(p, "resumo-dica"), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(p, "resumo-em-curso") == nullptr; }, 3000ms));
  EXPECT_NE(achar(p, "resumo-dica"), nullptr) << "no provider: no summary, the hint";
  EXPECT_EQ(achar(p, "resumo-da-conversa"), nullptr);

  // A summary arriving replaces the hint on the next notification.
  nucleo(*estado).resumosConversas["c1"] = "Pontos principais";
  nucleo(*estado).notifyListeners();
  teste::girar(5ms);
  ASSERT_NE(achar(p, "resumo-da-conversa"), nullptr);
  EXPECT_EQ(textoDe(achar(p, "resumo-da-conversa")), "Pontos principais");
  EXPECT_EQ(achar(p, "resumo-dica"), nullptr);
}

TEST_F(Paineis, ResumoSemFuncaoUsaAConversaAberta) {
  nucleo(*estado).messages = {resposta("a", {ContentPart::text("oi")}, {WebSource("Um", "https://um.test")})};
  GtkWidget* p = mostrar(ResumoPainel(*estado, {}, "c1"));
  EXPECT_EQ(textoDe(achar(p, "resumo-titulo-fontes")), "FONTES DA INTERNET (1)");
}

// A cited link of another scheme never reaches the desktop: the refusal shows as a notice.
TEST_F(Paineis, ResumoRecusaLinkQueNaoEDaWeb) {
  Message a = resposta("a", {ContentPart::text("x")}, {WebSource("Arquivo local", "file:///etc/passwd")});
  std::vector<const Message*> ms{&a};
  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* p = ResumoPainel(*estado, [&] { return ms; }, "c1");
  gtk_container_add(GTK_CONTAINER(sobre), p);
  mostrar(sobre);
  GtkWidget* fonte = achar(p, "resumo-fonte");
  ASSERT_NE(fonte, nullptr);
  EXPECT_FALSE(GTK_IS_LINK_BUTTON(fonte));
  gtk_button_clicked(GTK_BUTTON(fonte));
  auto aviso = [&] {
    for (GtkWidget* l : teste::todos(sobre, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
      if (textoDe(l) == "endereço não permitido") return true;
    return false;
  };
  EXPECT_TRUE(teste::esperarAte(aviso, 2000ms));
}

CamposDoPainelLateralDeDados basico() {
  CamposDoPainelLateralDeDados c;
  c.tituloDoPainel = "Dados do contato";
  c.foto = gtk_label_new("foto");
  c.nome = "Ana";
  return c;
}

TEST_F(Paineis, PainelDeDadosSoMostraOQueFoiDado) {
  GtkWidget* p = mostrar(PainelLateralDeDados::criar(basico()));
  EXPECT_EQ(achar(p, "painel-dados-cabecalho"), nullptr);
  EXPECT_EQ(achar(p, "painel-dados-fechar"), nullptr);
  EXPECT_EQ(achar(p, "painel-dados-foto"), nullptr);
  EXPECT_EQ(achar(p, "painel-dados-subtitulo"), nullptr);
  EXPECT_EQ(achar(p, "painel-dados-descricao"), nullptr);
  EXPECT_EQ(achar(p, "painel-dados-acoes-rapidas"), nullptr);
  EXPECT_EQ(achar(p, "painel-dados-rodape"), nullptr);
  EXPECT_EQ(textoDe(achar(p, "painel-dados-nome")), "Ana");

  // Blanks count as no description: absent without an editor...
  auto c = basico();
  c.descricao = "   ";
  EXPECT_EQ(achar(mostrar(PainelLateralDeDados::criar(std::move(c))), "painel-dados-descricao"), nullptr);
}

TEST_F(Paineis, PainelDeDadosChamaQuemODeu) {
  std::vector<std::string> chamadas;
  auto c = basico();
  c.subtitulo = "online";
  c.descricao = " ";
  c.aoEditarDescricao = [&] { chamadas.push_back("descricao"); };
  c.aoMudarFoto = [&] { chamadas.push_back("foto"); };
  c.aoFechar = [&] { chamadas.push_back("fechar"); };
  c.acoesRapidas = {{"view-pin-symbolic", "Fixar", [&] { chamadas.push_back("fixar"); }, "acao-fixar", true},
                    {"audio-volume-muted-symbolic", "Silenciar", [&] { chamadas.push_back("silenciar"); }, "acao-silenciar", false}};
  c.acoesDoRodape = {{"user-trash-symbolic", "Apagar conversa", [&] { chamadas.push_back("apagar"); }, true, "rodape-apagar"}};
  c.secoes = {SecaoDoPainel::criar({.titulo = "Mídia", .contagem = 0, .rotuloDaAcao = "Ver tudo",
                                    .aoTocarAcao = [&] { chamadas.push_back("ver"); }})};
  GtkWidget* p = mostrar(PainelLateralDeDados::criar(std::move(c)));
  EXPECT_EQ(textoDe(achar(p, "painel-dados-subtitulo")), "online");
  // With an editor the blank description reads as an invitation.
  EXPECT_EQ(textos(achar(p, "painel-dados-descricao")), std::vector<std::string>{"Adicionar descrição"});
  EXPECT_EQ(textoDe(achar(p, "secao-do-painel-titulo")), "Mídia · 0");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(p, "acao-fixar")), "ativa"));
  EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(p, "acao-silenciar")), "ativa"));
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(p, "rodape-apagar")), "perigo"));
  EXPECT_EQ(gtk_widget_get_tooltip_text(achar(p, "painel-dados-fechar")), std::string("Fechar"));
  for (const char* nome : {"painel-dados-fechar", "painel-dados-foto", "painel-dados-descricao", "acao-fixar",
                           "acao-silenciar", "rodape-apagar", "secao-do-painel-acao"})
    gtk_button_clicked(GTK_BUTTON(achar(p, nome)));
  EXPECT_EQ(chamadas, (std::vector<std::string>{"fechar", "foto", "descricao", "fixar", "silenciar", "apagar", "ver"}));
}

TEST_F(Paineis, BarraDeUsoSemMedidaFicaVaziaEApagada) {
  GtkWidget* b = mostrar(BarraDeUso::criar({.rotulo = "Contexto", .valor = "Não informado", .fracao = 0.5, .semMedida = true}));
  EXPECT_DOUBLE_EQ(gtk_level_bar_get_value(GTK_LEVEL_BAR(achar(b, "barra"))), 0);
  EXPECT_NEAR(gtk_widget_get_opacity(achar(b, "valor")), 0.72, 0.01);
  EXPECT_EQ(achar(b, "reinicia"), nullptr);

  GtkWidget* c = mostrar(BarraDeUso::criar({.rotulo = "Hoje", .valor = "3 / 2", .fracao = 1.5, .reinicia = "em 2h"}));
  EXPECT_DOUBLE_EQ(gtk_level_bar_get_value(GTK_LEVEL_BAR(achar(c, "barra"))), 1);
  EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(achar(c, "valor")), 1);
  EXPECT_EQ(textoDe(achar(c, "reinicia")), "Reinicia em 2h");
}

TEST_F(Paineis, FaixaDeInformacaoDaNomeAoTexto) {
  GtkWidget* f = mostrar(FaixaDeInformacao::criar({.icone = "dialog-information-symbolic", .texto = "Modelo baixado",
                                                   .chave = "faixa-ia-local"}));
  EXPECT_EQ(textoDe(achar(f, "faixa-ia-local")), "Modelo baixado");
}

} // namespace
