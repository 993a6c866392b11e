#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <map>

#include "data/registros/web_source.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/corpo/fichas_de_mencoes.hpp"
#include "ui/mensagem/corpo/link_da_conversa.hpp"
#include "ui/mensagem/corpo/pedaco_markdown.hpp"
#include "ui/mensagem/corpo/selecao_segura.hpp"
#include "ui/mensagem/corpo/texto_assentado.hpp"
#include "ui/mensagem/corpo/texto_com_links_selecionavel.hpp"
#include "ui/mensagem/corpo/texto_memoria_paginado.hpp"
#include "data/registros/content_part.hpp"
#include <nlohmann/json.hpp>

using namespace zerezi;

namespace {

class LinksNoTexto : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  // The text of the view and, per character offset, whether a tag covers it.
  GtkTextBuffer* desenhar(const std::string& md, std::vector<WebSource> fontes = {}, bool etiqueta = false) {
    auto c = std::make_shared<ContextoDoMarkdown>();
    c->linksComoEtiqueta = etiqueta;
    c->identidade = "m1";
    c->fontes = std::move(fontes);
    pedaco_ = std::make_unique<VistaDoPedaco>(c, "0");
    std::map<std::string, int> contagens;
    pedaco_->mostrar(md, false, contagens);
    GtkWidget* v = teste::achar(pedaco_->widget(), "texto-da-resposta");
    return v ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)) : nullptr;
  }

  static bool marcado(GtkTextBuffer* b, const std::string& trecho, const char* etiqueta) {
    GtkTextIter inicio, a, z;
    gtk_text_buffer_get_start_iter(b, &inicio);
    if (!gtk_text_iter_forward_search(&inicio, trecho.c_str(), GTK_TEXT_SEARCH_TEXT_ONLY, &a, &z, nullptr))
      return false;
    GtkTextTag* t = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(b), etiqueta);
    return t && gtk_text_iter_has_tag(&a, t);
  }

  std::unique_ptr<VistaDoPedaco> pedaco_;
};

} // namespace

TEST_F(LinksNoTexto, SoEnderecosSegurosEReferenciasLocaisSaoLinks) {
  GtkTextBuffer* b = desenhar("[banco](https://bank.example@evil.example/) [ok](https://ok.example/) "
                              "[arquivo](<src/a.ts>) [script](javascript:alert(1))");
  ASSERT_TRUE(b);
  EXPECT_FALSE(marcado(b, "banco", "link"));
  EXPECT_TRUE(marcado(b, "ok", "link"));
  EXPECT_FALSE(marcado(b, "script", "link"));
  EXPECT_FALSE(marcado(b, "arquivo", "link"));

  b = desenhar("[ok](https://ok.example/)", {}, true);
  EXPECT_TRUE(marcado(b, "ok", "link-etiqueta"));
  EXPECT_FALSE(marcado(b, "ok", "link"));
}

TEST_F(LinksNoTexto, ReferenciasLocaisViramFichasDeArquivo) {
  desenhar("Veja [app](<src/app.ts:42>) e [guia](#secao).");
  GtkWidget* chip = teste::achar(pedaco_->widget(), "chat-file-compact");
  ASSERT_TRUE(chip);
  EXPECT_EQ(teste::textoDe(teste::achar(chip, "chat-file-titulo")), "app.ts:42");
  EXPECT_EQ(teste::textoDe(teste::achar(chip, "chat-file-subtitulo")), "src");
  EXPECT_EQ(teste::todos(pedaco_->widget(), [](GtkWidget* w) {
              return std::string(gtk_widget_get_name(w)) == "chat-file-compact";
            }).size(),
            1u);
}

TEST_F(LinksNoTexto, MarcadoresDeCitacaoViramFichas) {
  GtkTextBuffer* b = desenhar("Segundo [2], fora [3] e `[1]`.",
                              {WebSource("A", "https://a.example/"), WebSource("B", "https://www.b.example/x")});
  ASSERT_TRUE(b);
  GtkWidget* ficha = teste::achar(pedaco_->widget(), "citacao-fonte-2");
  ASSERT_TRUE(ficha);
  EXPECT_FALSE(teste::achar(pedaco_->widget(), "citacao-fonte-1")); // inside code
  EXPECT_FALSE(marcado(b, "[3]", "link"));
  AtkObject* a = gtk_widget_get_accessible(ficha);
  EXPECT_STREQ(atk_object_get_name(a), "b.example: B");
}

TEST_F(LinksNoTexto, BibliografiaDoTextoViraFileiraDeFichasAoTerminar) {
  EntradasDaResposta e;
  e.identidade = "m1:resposta";
  e.texto = "Resposta.\n\nFontes:\n- [Um](https://a.example/1)\n- [Dois](https://b.example/2)\n";
  e.transmitindo = true;
  GtkWidget* r = RespostaTransmitida(e);
  g_object_ref_sink(r);
  EXPECT_FALSE(teste::achar(r, "bibliografia-textual-compacta"));
  e.transmitindo = false;
  atualizarRespostaTransmitida(r, e);
  GtkWidget* fila = teste::achar(r, "bibliografia-textual-compacta");
  ASSERT_TRUE(fila);
  EXPECT_TRUE(teste::achar(fila, "citacao-fonte-1"));
  EXPECT_TRUE(teste::achar(fila, "citacao-fonte-2"));
  // With structured sources the text's own list stays as written.
  e.fontes = {WebSource("S", "https://s.example/")};
  atualizarRespostaTransmitida(r, e);
  EXPECT_FALSE(teste::achar(r, "bibliografia-textual-compacta"));
  gtk_widget_destroy(r);
  g_object_unref(r);
}

TEST_F(LinksNoTexto, DialogoDeAcoesDoLink) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(janela);
  mostrarAcoesDoLink(janela, "https://www.exemplo.com/a", "https://www.exemplo.com/a");
  GtkWidget* d = teste::janelaChamada("link-acoes");
  ASSERT_TRUE(d);
  // A label equal to the address gives the host as the title.
  EXPECT_EQ(teste::textoDe(teste::achar(d, "link-acoes-titulo")), "exemplo.com");
  EXPECT_TRUE(teste::achar(d, "link-acoes-url"));
  GtkWidget* copiar = teste::achar(d, "link-acoes-copiar");
  ASSERT_TRUE(copiar);
  gtk_button_clicked(GTK_BUTTON(copiar));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_FALSE(teste::janelaChamada("link-acoes"));
  GtkClipboard* cb = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
  char* copiado = gtk_clipboard_wait_for_text(cb);
  EXPECT_STREQ(copiado, "https://www.exemplo.com/a");
  g_free(copiado);
  gtk_widget_destroy(janela);
}

TEST_F(LinksNoTexto, CartaoDePreviaDeEnderecoLocalFicaSimplesSemBuscar) {
  GtkWidget* c = CartaoPreviaDeLink("http://192.168.0.1/painel", "Roteador");
  g_object_ref_sink(c);
  EXPECT_STREQ(gtk_widget_get_name(c), "link-previa-simples");
  EXPECT_EQ(teste::textoDe(teste::achar(c, "link-previa-titulo")), "Roteador");
  g_object_unref(c);
}

TEST_F(LinksNoTexto, TextoDeMemoriaPorPartes) {
  GtkWidget* v = TextoMemoriaPaginado(std::string(30000, 'a'));
  g_object_ref_sink(v);
  GtkWidget* controles = teste::achar(v, "texto-memoria-controles");
  ASSERT_TRUE(controles);
  EXPECT_TRUE(gtk_widget_get_visible(controles));
  EXPECT_EQ(teste::textoDe(teste::achar(v, "texto-memoria-posicao")), "Parte 1 de 3");
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(v, "texto-memoria-anterior")));
  gtk_button_clicked(GTK_BUTTON(teste::achar(v, "texto-memoria-ultima")));
  EXPECT_EQ(paginaDoTextoMemoria(v), 2);
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(v, "texto-memoria-proxima")));
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(teste::achar(v, "texto-memoria-pagina")));
  EXPECT_EQ(gtk_text_buffer_get_char_count(b), 6000);
  // The same text keeps the page; another goes back to the first.
  definirTextoMemoriaPaginado(v, std::string(30000, 'a'));
  EXPECT_EQ(paginaDoTextoMemoria(v), 2);
  definirTextoMemoriaPaginado(v, "curto");
  EXPECT_EQ(paginaDoTextoMemoria(v), 0);
  EXPECT_FALSE(gtk_widget_get_visible(controles));
  g_object_unref(v);
}

TEST_F(LinksNoTexto, FichasDeMencoesContamAsOitoPrimeiras) {
  auto mencao = [](int i) {
    return ContentPart::metadado(nlohmann::json{{"rotulo", "m" + std::to_string(i)}, {"tipo", "arquivo"}}.dump(), "mencao");
  };
  std::vector<ContentPart> partes{ContentPart::text("oi")};
  for (int i = 0; i < 10; ++i) partes.push_back(mencao(i));
  EXPECT_EQ(rotulosDasMencoes(partes).size(), 8u);

  // The limit comes before decoding: a broken first one is not replaced.
  std::vector<ContentPart> comFalha{ContentPart::metadado("{quebrado", "mencao"),
                                    ContentPart::metadado(R"({"rotulo": 3})", "mencao")};
  for (int i = 0; i < 7; ++i) comFalha.push_back(mencao(i));
  const auto r = rotulosDasMencoes(comFalha);
  EXPECT_EQ(r, (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4", "m5"}));

  EXPECT_FALSE(FichasDeMencoesDaMensagem({ContentPart::text("sem menções")}));
  GtkWidget* f = FichasDeMencoesDaMensagem(partes);
  ASSERT_TRUE(f);
  g_object_ref_sink(f);
  EXPECT_STREQ(gtk_widget_get_name(f), "fichas-de-mencoes");
  g_object_unref(f);
}

TEST_F(LinksNoTexto, UmaSelecaoPorResposta) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  EntradasDaResposta e;
  e.identidade = "m2:resposta";
  e.texto = "Primeiro parágrafo.\n\n```\ncodigo\n```\n\nSegundo parágrafo.";
  GtkWidget* r = RespostaTransmitida(e);
  gtk_container_add(GTK_CONTAINER(janela), r);
  gtk_widget_show_all(janela);
  teste::girar(std::chrono::milliseconds(100));
  auto vistas = teste::todos(r, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "texto-da-resposta"; });
  ASSERT_GE(vistas.size(), 2u);
  EXPECT_EQ(pecasDaSelecaoSegura(r), int(vistas.size()));
  auto selecionarTudo = [](GtkWidget* v) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(v));
    GtkTextIter a, z;
    gtk_text_buffer_get_bounds(b, &a, &z);
    gtk_text_buffer_select_range(b, &a, &z);
    return b;
  };
  GtkTextBuffer* primeiro = selecionarTudo(vistas.front());
  GtkTextBuffer* ultimo = selecionarTudo(vistas.back());
  EXPECT_FALSE(gtk_text_buffer_get_has_selection(primeiro));
  EXPECT_TRUE(gtk_text_buffer_get_has_selection(ultimo));
  gtk_widget_destroy(janela);
}

TEST_F(LinksNoTexto, TextoSelecionavelComLinksEMencoes) {
  GtkWidget* v = TextoComLinksSelecionavel(
      "Oi @ana, veja https://ok.example/a. e https://bank.example@evil.example/ ou [doc](https://d.example/x)", {});
  g_object_ref_sink(v);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(v));
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(b, &a, &z);
  char* texto = gtk_text_buffer_get_text(b, &a, &z, FALSE);
  // A Markdown link shows only its label; the period after an address is not part of it.
  EXPECT_STREQ(texto, "Oi @ana, veja https://ok.example/a. e https://bank.example@evil.example/ ou doc");
  g_free(texto);
  EXPECT_TRUE(marcado(b, "https://ok.example/a", "link"));
  EXPECT_FALSE(marcado(b, "https://bank.example", "link"));
  EXPECT_TRUE(marcado(b, "doc", "link"));
  EXPECT_TRUE(marcado(b, "@ana", "mencao"));
  definirTextoComLinks(v, "outro texto");
  EXPECT_FALSE(marcado(b, "outro", "link"));
  g_object_unref(v);
}

TEST_F(LinksNoTexto, PreviaAparecePassados350msDoUltimoLink) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* alvo = gtk_label_new("links");
  gtk_container_add(GTK_CONTAINER(janela), alvo);
  gtk_widget_show_all(janela);
  teste::girar(std::chrono::milliseconds(50));
  auto previas = [] {
    std::size_t n = 0;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* i = janelas; i; i = i->next)
      if (GtkWidget* p = teste::achar(GTK_WIDGET(i->data), "previa-flutuante-do-link"))
        n += gtk_widget_get_visible(p) ? 1 : 0;
    g_list_free(janelas);
    return n;
  };
  // Three links crossed quickly: only the last one is previewed.
  for (const char* u : {"http://10.0.0.1/a", "http://10.0.0.1/b", "http://10.0.0.1/c"}) {
    agendarPreviaDoLink(alvo, 0, 0, 10, 10, u, "");
    teste::girar(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(previas(), 0u);
  teste::girar(std::chrono::milliseconds(350));
  EXPECT_EQ(previas(), 1u);
  esconderPreviaDoLink(alvo);
  EXPECT_EQ(previas(), 0u);
  gtk_widget_destroy(janela);
}
