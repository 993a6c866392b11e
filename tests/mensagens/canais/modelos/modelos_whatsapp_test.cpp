// The WhatsApp templates page and the new-template form on screen, over the
// fake service's templates: review states, roles, deletion, creation and
// Meta's rules as the form refuses them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "mensagens/canais/modelo_whatsapp_novo.hpp"
#include "mensagens/canais/modelos_whatsapp_page.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace modelos_whatsapp_teste {

using nlohmann::json;
using zerezi::t;

constexpr const char* kCaminho = "/zu/mensagens/conta/whatsapp:1/modelos";

const char* kModelos = R"([
  {"nome": "boas_vindas", "idioma": "pt_BR", "categoria": "utility", "texto": "Olá {{1}}!", "estado": "APPROVED",
   "cabecalho": "Bem-vindo", "rodape": "Loja Azul"},
  {"nome": "boas_vindas", "idioma": "en_US", "categoria": "UTILITY", "texto": "Hi {{1}}!", "estado": "APPROVED"},
  {"nome": "promo_verao", "idioma": "es", "categoria": "MARKETING", "texto": "Ofertas", "estado": "REJECTED",
   "motivo": "Conteúdo promocional demais"},
  {"nome": "codigo", "idioma": "ja", "categoria": "AUTHENTICATION", "texto": "Código", "estado": "PAUSED"},
  {"nome": "antigo", "idioma": "de", "categoria": "UTILITY", "texto": "Alt", "estado": "DISABLED"},
  {"nome": "novo_sem_estado", "idioma": "pt_BR", "texto": "Chegou"}
])";

class ModelosNaTela : public teste::CaixaComPilha {
protected:
  std::string prefixoDaConta() const override { return "modelos"; }
  std::pair<int, int> tamanhoDaJanela() const override { return {largura, 900}; }
  json contasDaCaixa() const override {
    return json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"apelido", "Loja Azul"}, {"papel", papel}}});
  }
  void prepararServico() override { servico.modelosDoWhatsapp("whatsapp:1", modelos); }

  void antesDeFecharAJanela() override {
    for (GtkWidget* d = dialogo(); d; d = dialogo()) gtk_widget_destroy(d);
    CaixaComPilha::antesDeFecharAJanela();
  }

  zerezi::ContaMensageiro contaDaCaixa() const { return zerezi::ContaMensageiro(contasDaCaixa()[0]); }

  // The templates page on screen, its first load ended.
  void abrirPagina() {
    pilha->empilhar(zerezi::ModelosWhatsappPage(contaDaCaixa()));
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelos-lista") || visivel("modelos-erro"); }));
  }
  // The new-template form, opened from the page's button.
  void abrirFormulario() {
    abrirPagina();
    ASSERT_TRUE(visivel("modelos-novo"));
    gtk_button_clicked(GTK_BUTTON(w("modelos-novo")));
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelo-novo-page"); }));
  }

  std::vector<std::string> cartoes() const {
    std::vector<std::string> r;
    GtkWidget* lista = w("modelos-lista");
    if (!lista) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
    for (GList* l = filhos; l; l = l->next) {
      const std::string nome = gtk_widget_get_name(GTK_WIDGET(l->data));
      if (nome.starts_with("modelo-")) r.push_back(nome);
    }
    g_list_free(filhos);
    return r;
  }
  // Every label text under a widget, joined by "|".
  static std::string textos(GtkWidget* raiz) {
    std::string r;
    for (GtkWidget* l : teste::todos(raiz, [](GtkWidget* x) { return GTK_IS_LABEL(x) && gtk_widget_is_visible(x); }))
      r += teste::textoDe(l) + "|";
    return r;
  }
  std::string texto(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x ? teste::textoDe(x) : std::string("<" + nome + " missing>");
  }

  void escrever(const std::string& nome, const std::string& valor) {
    GtkWidget* e = w(nome);
    ASSERT_NE(e, nullptr) << nome;
    gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  }
  GtkTextBuffer* corpo() const { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("modelo-texto"))); }
  void escreverCorpo(const std::string& valor) { gtk_text_buffer_set_text(corpo(), valor.c_str(), -1); }
  std::string textoDoCorpo() const {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(corpo(), &a, &b);
    gchar* s = gtk_text_buffer_get_text(corpo(), &a, &b, FALSE);
    std::string r = s;
    g_free(s);
    return r;
  }
  int exemplos() const {
    int n = 0;
    while (w("modelo-exemplo-" + std::to_string(n + 1))) ++n;
    return n;
  }
  void enviar() { gtk_button_clicked(GTK_BUTTON(w("modelo-enviar"))); }

  std::vector<fakes::PedidoAoServico> pedidos(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }

  static GtkWidget* dialogo() { return teste::janelaChamada("modelo-apagar-dialogo"); }
  static void responder(const char* botao) {
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = dialogo()) && gtk_widget_get_visible(d); }));
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, botao)));
  }

  int largura = 800;
  std::string papel = "dono";
  std::string modelos = kModelos;
};

TEST_F(ModelosNaTela, EachTemplateShowsItsReviewStateCategoryAndLanguage) {
  abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 6; })) << cartoes().size();
  EXPECT_EQ(cartoes(), (std::vector<std::string>{"modelo-boas_vindas-pt_BR", "modelo-boas_vindas-en_US",
                                                 "modelo-promo_verao-es", "modelo-codigo-ja", "modelo-antigo-de",
                                                 "modelo-novo_sem_estado-pt_BR"}));
  ASSERT_EQ(pedidos("GET", kCaminho).size(), 1u);
  EXPECT_EQ(pedidos("GET", kCaminho)[0].consulta, "todos=1");
  EXPECT_TRUE(visivel("modelos-explicacao"));
  EXPECT_FALSE(visivel("modelos-vazio"));
  EXPECT_EQ(texto("modelos-conta"), "Loja Azul");

  struct Caso {
    const char* cartao;
    const char* selo;
    const char* linha; // category · language
  };
  for (const Caso& c : {Caso{"modelo-boas_vindas-pt_BR", "Aprovado pela Meta", "Utilidade · Português (Brasil)"},
                        Caso{"modelo-promo_verao-es", "Rejeitado", "Marketing · Español"},
                        Caso{"modelo-codigo-ja", "Pausado", "Autenticação · 日本語"},
                        Caso{"modelo-antigo-de", "Desativado", "Utilidade · de"},
                        Caso{"modelo-novo_sem_estado-pt_BR", "Em análise", "Utilidade · Português (Brasil)"}}) {
    SCOPED_TRACE(c.cartao);
    GtkWidget* cartao = w(c.cartao);
    ASSERT_NE(cartao, nullptr);
    EXPECT_EQ(teste::textoDe(teste::achar(cartao, "selo-estado-do-modelo")), c.selo);
    EXPECT_NE(textos(cartao).find(std::string("|") + c.linha + "|"), std::string::npos) << textos(cartao);
  }
  // Header, body and footer; Meta's reason only on the rejected one.
  EXPECT_NE(textos(w("modelo-boas_vindas-pt_BR")).find("Bem-vindo|Olá {{1}}!|Loja Azul|"), std::string::npos);
  EXPECT_EQ(teste::textoDe(teste::achar(w("modelo-promo_verao-es"), "modelo-motivo")),
            "Motivo da Meta: Conteúdo promocional demais");
  EXPECT_FALSE(teste::achar(w("modelo-boas_vindas-pt_BR"), "modelo-motivo"));
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST_F(ModelosNaTela, OnlyAdministeringRolesCreateOrDelete) {
  for (const char* p : {"dono", "administrar", "responder", "ver"}) {
    SCOPED_TRACE(p);
    papel = p;
    const bool administra = papel == "dono" || papel == "administrar";
    pilha->empilhar(zerezi::ModelosWhatsappPage(contaDaCaixa()));
    ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 6; }));
    EXPECT_EQ(visivel("modelos-novo"), administra);
    EXPECT_EQ(w("modelo-apagar-boas_vindas") != nullptr, administra);
    pilha->desempilhar();
  }
}

TEST_F(ModelosNaTela, DeletingANameAsksFirstAndTakesItOutInEveryLanguage) {
  abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 6; }));

  gtk_button_clicked(GTK_BUTTON(w("modelo-apagar-boas_vindas")));
  responder("modelo-apagar-cancelar");
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_TRUE(pedidos("DELETE", std::string(kCaminho) + "/boas_vindas").empty());
  EXPECT_EQ(cartoes().size(), 6u);

  gtk_button_clicked(GTK_BUTTON(w("modelo-apagar-boas_vindas")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  EXPECT_NE(textos(dialogo()).find("O modelo boas_vindas sai da sua conta na Meta, em todos os idiomas."),
            std::string::npos);
  responder("modelo-apagar-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 4; })) << cartoes().size();
  EXPECT_FALSE(w("modelo-boas_vindas-pt_BR"));
  EXPECT_FALSE(w("modelo-boas_vindas-en_US"));
  EXPECT_EQ(pedidos("DELETE", std::string(kCaminho) + "/boas_vindas").size(), 1u);
  EXPECT_EQ(servico.modelosDoWhatsappAgora("whatsapp:1").find("boas_vindas"), std::string::npos);

  // A refusal leaves the list as it was and says why.
  servico.falharNosModelos("DELETE", 400, R"({"error":{"message":"A Meta recusou apagar agora."}})");
  gtk_button_clicked(GTK_BUTTON(w("modelo-apagar-codigo")));
  responder("modelo-apagar-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("A Meta recusou apagar agora."); }));
  EXPECT_EQ(cartoes().size(), 4u);
}

TEST_F(ModelosNaTela, AFailedLoadShowsTheErrorAndARefreshRecovers) {
  servico.falharNosModelos("GET", 502, R"({"error":{"message":"A Meta não respondeu."}})");
  abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelos-erro"); }));
  EXPECT_EQ(texto("modelos-erro"), "A Meta não respondeu.");
  EXPECT_TRUE(visivel("modelos-explicacao"));
  EXPECT_FALSE(visivel("modelos-vazio"));
  EXPECT_TRUE(cartoes().empty());

  gtk_button_clicked(GTK_BUTTON(w("modelos-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 6; }));
  EXPECT_FALSE(w("modelos-erro"));

  // A later failure keeps the list under the error.
  servico.falharNosModelos("GET", 502, R"({"error":{"message":"A Meta não respondeu."}})");
  gtk_button_clicked(GTK_BUTTON(w("modelos-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelos-erro"); }));
  EXPECT_EQ(cartoes().size(), 6u);
}

TEST_F(ModelosNaTela, AnAccountWithoutTemplatesSaysSo) {
  modelos = "[]";
  servico.modelosDoWhatsapp("whatsapp:1", modelos);
  abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelos-vazio"); }));
  EXPECT_EQ(texto("modelos-vazio"), "Nenhum modelo nesta conta ainda.");
}

TEST_F(ModelosNaTela, AnotherAccountLeavesNothingOfThisOneOnScreen) {
  abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 6; }));
  // The form open over it: a send after the switch reaches nobody.
  gtk_button_clicked(GTK_BUTTON(w("modelos-novo")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelo-novo-page"); }));
  escrever("modelo-nome", "lembrete");
  escreverCorpo("Seu pedido saiu.");
  conta = "outra-conta";
  mensagens().avisarMudanca();
  enviar();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelo-erro"); }));
  EXPECT_EQ(texto("modelo-erro"), "A conta mudou. Abra a conversa novamente.");
  EXPECT_TRUE(pedidos("POST", kCaminho).empty());

  pilha->desempilhar();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelos-sessao-encerrada"); }));
  EXPECT_EQ(texto("modelos-sessao-encerrada"), "Entre na sua conta Zerezi para usar Mensagens.");
  EXPECT_FALSE(visivel("modelos-lista"));
  EXPECT_FALSE(visivel("modelos-novo"));
}

TEST_F(ModelosNaTela, ANewTemplateGoesToReviewAndShowsFirstAsPending) {
  abrirFormulario();
  escrever("modelo-nome", "Boas Vindas");
  EXPECT_EQ(texto("modelo-nome-dica"), "Vai como: boas_vindas");
  escreverCorpo("  Olá {{1}}, seu pedido {{ 2 }} saiu.  ");
  ASSERT_EQ(exemplos(), 2);
  escrever("modelo-exemplo-1", " Ana ");
  EXPECT_EQ(texto("modelo-previa-texto"), "  Olá Ana, seu pedido {{2}} saiu.  ");
  escrever("modelo-exemplo-2", "A-42");
  escrever("modelo-cabecalho", " Pedido ");
  escrever("modelo-rodape", "Loja Azul ");
  EXPECT_EQ(texto("modelo-previa-cabecalho"), "Pedido");
  EXPECT_EQ(texto("modelo-previa-rodape"), "Loja Azul");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w("modelo-categoria-MARKETING")), TRUE);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("modelo-idioma")), "en_US");
  EXPECT_EQ(texto("modelo-categoria-dica"), "Ofertas, novidades e convites.");
  EXPECT_TRUE(teste::controlesMalNomeados(w("modelo-novo-page")).empty());
  enviar();

  // The form closes with the created template; the list holds it first, pending.
  ASSERT_TRUE(teste::esperarAte([&] { return !w("modelo-novo-page"); }));
  const auto post = pedidos("POST", kCaminho);
  ASSERT_EQ(post.size(), 1u);
  EXPECT_EQ(json::parse(post[0].corpo), json({{"nome", "boas_vindas"},
                                              {"categoria", "MARKETING"},
                                              {"idioma", "en_US"},
                                              {"texto", "Olá {{1}}, seu pedido {{ 2 }} saiu."},
                                              {"exemplos", {"Ana", "A-42"}},
                                              {"cabecalho", "Pedido"},
                                              {"rodape", "Loja Azul"}}));
  // The same name and language replaces its card, at the top; the Portuguese one stays.
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Modelo enviado para a aprovação da Meta."); }));
  ASSERT_EQ(cartoes().size(), 6u);
  EXPECT_EQ(cartoes()[0], "modelo-boas_vindas-en_US");
  EXPECT_EQ(cartoes()[1], "modelo-boas_vindas-pt_BR");
  EXPECT_EQ(teste::textoDe(teste::achar(w("modelo-boas_vindas-en_US"), "selo-estado-do-modelo")), "Em análise");
  EXPECT_NE(textos(w("modelo-boas_vindas-en_US")).find("Marketing · English (US)|Pedido|"), std::string::npos);
  // A moment later the page asks Meta's state again.
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos("GET", kCaminho).size() == 2; }, std::chrono::seconds(10)));
}

TEST_F(ModelosNaTela, TheFormRefusesWhatMetaWouldRefuse) {
  abrirFormulario();
  struct Caso {
    const char* nome;
    const char* corpo;
    std::vector<const char*> exemplos;
    const char* cabecalho;
    const char* problema;
  };
  const Caso casos[] = {
      {"", "Oi", {}, "", "O nome do modelo usa só letras minúsculas, números e _ (ex.: lembrete_pedido)."},
      {"1lembrete", "Oi", {}, "", "O nome do modelo usa só letras minúsculas, números e _ (ex.: lembrete_pedido)."},
      {"lembrete", "   ", {}, "", "Escreva o texto do modelo (até 1024 caracteres)."},
      {"lembrete", "Oi {{1}} e {{3}}.", {"a", "b"}, "", "As variáveis precisam ser {{1}}, {{2}}… em sequência."},
      {"lembrete", "{{1}}, seu pedido saiu.", {"Ana"}, "",
       "A Meta não aceita o texto começando ou terminando com uma variável."},
      {"lembrete", "Seu pedido é {{1}}", {"A-1"}, "",
       "A Meta não aceita o texto começando ou terminando com uma variável."},
      {"lembrete", "Oi {{1}}, pedido {{2}} saiu.", {"Ana", "  "}, "",
       "Dê um exemplo para cada variável; a Meta usa na análise."},
      {"lembrete", "Pedido saiu.", {}, "Olá {{1}}", "Cabeçalho e rodapé: até 60 caracteres, sem variáveis."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.corpo);
    escrever("modelo-nome", c.nome);
    escreverCorpo(c.corpo);
    ASSERT_EQ(exemplos(), static_cast<int>(c.exemplos.size()));
    for (std::size_t i = 0; i < c.exemplos.size(); ++i) escrever("modelo-exemplo-" + std::to_string(i + 1), c.exemplos[i]);
    escrever("modelo-cabecalho", c.cabecalho);
    enviar();
    EXPECT_TRUE(visivel("modelo-erro"));
    EXPECT_EQ(texto("modelo-erro"), c.problema);
  }
  // Variables 1 and 3 ask for examples labelled 1 and 2.
  escreverCorpo("Oi {{1}} e {{3}}.");
  EXPECT_NE(textos(w("modelo-exemplos")).find("Exemplo para {{1}}|Exemplo para {{2}}|"), std::string::npos);
  // A body without variables needs no example.
  escrever("modelo-cabecalho", "");
  escreverCorpo("Pedido saiu.");
  EXPECT_EQ(exemplos(), 0);
  {
    teste::NoIdioma ingles("en");
    escreverCorpo("{{1}} saiu.");
    escrever("modelo-exemplo-1", "Ana");
    enviar();
    EXPECT_EQ(texto("modelo-erro"), zerezi::Idioma::traducao("en", "A Meta não aceita o texto começando ou terminando "
                                                                   "com uma variável."));
  }
  EXPECT_TRUE(pedidos("POST", kCaminho).empty());
}

TEST_F(ModelosNaTela, AServiceRefusalKeepsTheFormAndLetsItTryAgain) {
  abrirFormulario();
  escrever("modelo-nome", "lembrete");
  escreverCorpo("Seu pedido saiu.");
  servico.falharNosModelos("POST", 400, R"({"error":{"message":"Já existe um modelo com esse nome."}})");
  enviar();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelo-erro"); }));
  EXPECT_EQ(texto("modelo-erro"), "Já existe um modelo com esse nome.");
  EXPECT_TRUE(gtk_widget_get_sensitive(w("modelo-enviar")));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(w("modelo-nome"))), std::string("lembrete"));
  EXPECT_EQ(textoDoCorpo(), "Seu pedido saiu.");
  enviar();
  ASSERT_TRUE(teste::esperarAte([&] { return !w("modelo-novo-page"); }));
  EXPECT_EQ(pedidos("POST", kCaminho).size(), 2u);
  ASSERT_TRUE(teste::esperarAte([&] { return w("modelo-lembrete-pt_BR") != nullptr; }));
}

TEST_F(ModelosNaTela, LeavingTheFormAddsNothing) {
  abrirFormulario();
  gtk_button_clicked(GTK_BUTTON(teste::achar(w("modelo-novo-page"), "pagina-voltar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !w("modelo-novo-page"); }));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(cartoes().size(), 6u);
  EXPECT_FALSE(avisou("Modelo enviado para a aprovação da Meta."));
}

TEST_F(ModelosNaTela, AddingAVariableInsertsTheNextNumberAtTheCursorAndExamplesFollowTheBody) {
  abrirFormulario();
  escreverCorpo("Oi {{1}}, pedido {{2}}.");
  ASSERT_EQ(exemplos(), 2);
  // Cursor after "Oi ", with "Oi" selected: the selection stays, the variable goes at its end.
  GtkTextIter a, b;
  gtk_text_buffer_get_iter_at_offset(corpo(), &a, 0);
  gtk_text_buffer_get_iter_at_offset(corpo(), &b, 2);
  gtk_text_buffer_select_range(corpo(), &a, &b);
  gtk_button_clicked(GTK_BUTTON(w("modelo-variavel")));
  EXPECT_EQ(textoDoCorpo(), "Oi{{3}} {{1}}, pedido {{2}}.");
  GtkTextIter cursor;
  gtk_text_buffer_get_iter_at_mark(corpo(), &cursor, gtk_text_buffer_get_insert(corpo()));
  EXPECT_EQ(gtk_text_iter_get_offset(&cursor), 7);
  EXPECT_EQ(exemplos(), 3);

  // Taking a variable out drops the last example and its text.
  escrever("modelo-exemplo-3", "terceiro");
  escreverCorpo("Oi {{1}}, pedido {{2}}.");
  EXPECT_EQ(exemplos(), 2);
  escreverCorpo("Oi {{1}}, pedido {{2}}, {{3}}.");
  ASSERT_EQ(exemplos(), 3);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("modelo-exemplo-3"))), "");

  // An empty body previews as an ellipsis.
  escreverCorpo("");
  EXPECT_EQ(texto("modelo-previa-texto"), "…");
}

TEST_F(ModelosNaTela, TheBodyKeepsToItsLimitHoweverTheTextArrives) {
  abrirFormulario();
  escreverCorpo(std::string(1020, 'a'));
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(corpo(), &fim);
  gtk_text_buffer_insert(corpo(), &fim, "ção e mais", -1); // a paste past the limit keeps what fits
  EXPECT_EQ(gtk_text_buffer_get_char_count(corpo()), 1024);
  EXPECT_TRUE(textoDoCorpo().ends_with("aação ")) << textoDoCorpo().substr(1015);
  EXPECT_EQ(texto("modelo-texto-contador"), "1024/1024");
  gtk_text_buffer_get_end_iter(corpo(), &fim);
  gtk_text_buffer_insert(corpo(), &fim, "x", -1);
  EXPECT_EQ(gtk_text_buffer_get_char_count(corpo()), 1024);
}

TEST_F(ModelosNaTela, TheLanguageStartsFromTheInterfaceLanguage) {
  abrirPagina();
  struct Caso {
    const char* interface;
    const char* modelo;
  };
  for (const Caso c : {Caso{"pt", "pt_BR"}, Caso{"en", "en_US"}, Caso{"es", "es"}, Caso{"ja", "ja"}}) {
    SCOPED_TRACE(c.interface);
    teste::NoIdioma idioma(c.interface);
    EXPECT_EQ(zerezi::modelo_whatsapp_novo::idiomaInicialDoModelo(), c.modelo);
    gtk_button_clicked(GTK_BUTTON(w("modelos-novo")));
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelo-novo-page"); }));
    EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(w("modelo-idioma"))), c.modelo);
    pilha->desempilhar();
    ASSERT_TRUE(teste::esperarAte([&] { return !w("modelo-novo-page"); }));
  }
}

TEST_F(ModelosNaTela, ThePreviewStandsBesideTheFormOnlyOnAWideWindow) {
  abrirFormulario();
  GtkWidget* previa = w("modelo-previa");
  ASSERT_NE(previa, nullptr);
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_FALSE(gtk_widget_is_ancestor(previa, w("modelo-previa-ao-lado")));
  gtk_window_resize(GTK_WINDOW(janela), 1200, 900);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_ancestor(previa, w("modelo-previa-ao-lado")); }));
  EXPECT_TRUE(visivel("modelo-previa"));
}

TEST(PreviaDoModelo, ExamplesTakeTheirVariablesPlaces) {
  using zerezi::modelo_whatsapp_novo::previaDoModelo;
  struct Caso {
    const char* texto;
    std::vector<std::string> exemplos;
    const char* previa;
  };
  for (const Caso& c : {Caso{"Oi {{1}}, {{2}} e {{1}}.", {" Ana ", "Bia"}, "Oi Ana, Bia e Ana."},
                        Caso{"Oi {{ 1 }}!", {""}, "Oi {{1}}!"},
                        Caso{"Oi {{1}} {{3}}", {"Ana"}, "Oi Ana {{3}}"},
                        Caso{"Sem variáveis", {}, "Sem variáveis"},
                        Caso{"{{1}}{{2}}", {"$1", "{{1}}"}, "$1{{1}}"}}) {
    EXPECT_EQ(previaDoModelo(c.texto, c.exemplos), c.previa) << c.texto;
  }
}

class MensagensComModelos : public ModelosNaTela {
protected:
  MensagensComModelos() { largura = 1000; }
  json contasDaCaixa() const override {
    json contas = ModelosNaTela::contasDaCaixa();
    if (duas) contas.push_back({{"id", "whatsapp:2"}, {"canal", "whatsapp"}, {"apelido", "Loja Verde"}, {"papel", "responder"}});
    contas.push_back({{"id", "telegram:9"}, {"canal", "telegram"}, {"papel", "dono"}});
    return contas;
  }
  void abrirMensagens() {
    pilha->empilhar(zerezi::MensagensPage(*estado));
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-modelos"); }));
  }
  bool duas = false;
};

TEST_F(MensagensComModelos, TheMessagesHeaderOpensTheAccountsTemplates) {
  abrirMensagens();
  gtk_button_clicked(GTK_BUTTON(w("mensagens-modelos")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelos-whatsapp-page"); }));
  EXPECT_EQ(texto("modelos-conta"), "Loja Azul");
}

class MensagensComDuasContas : public MensagensComModelos {
protected:
  MensagensComDuasContas() { duas = true; }
};

TEST_F(MensagensComDuasContas, ThePersonPicksTheAccount) {
  abrirMensagens();
  gtk_button_clicked(GTK_BUTTON(w("mensagens-modelos")));
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("mensagens-modelos-contas")); }));
  EXPECT_FALSE(teste::achar(d, "mensagens-modelos-conta-telegram:9"));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "mensagens-modelos-conta-whatsapp:2")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("modelos-whatsapp-page"); }));
  EXPECT_EQ(texto("modelos-conta"), "Loja Verde");
  EXPECT_FALSE(visivel("modelos-novo"));
}

} // namespace modelos_whatsapp_teste
