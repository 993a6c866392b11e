// The site-chat editor on screen against the fake account service: what a
// save sends and when the page closes, the logo's upload and removal, the
// delete after its question, the two layouts and the agent rules.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/canais/chat_do_site_editor.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/transporte_http.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using nlohmann::json;
using teste::achar;
using teste::esperarAte;
using teste::girar;

struct Corrida {
  bool fim = false;
  std::optional<json> resultado;
};

base::Tarefa<void> correr(std::shared_ptr<Corrida> c, base::Tarefa<std::optional<json>> t) {
  c->resultado = co_await std::move(t);
  c->fim = true;
}

// A square PNG of `lado` pixels in one colour (0xRRGGBBAA), as the logo picker hands over.
std::string pngQuadrado(int lado, guint32 cor = 0x3366ccff) { return teste::pngDeUmaCor(lado, lado, cor); }

// The colour at the avatar's centre, as 0xRRGGBB.
std::uint32_t corNoMeioDoAvatar(GtkWidget* avatar) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
  cairo_t* cr = cairo_create(s);
  gtk_widget_draw(avatar, cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* px = cairo_image_surface_get_data(s) + 24 * cairo_image_surface_get_stride(s) + 24 * 4;
  const std::uint32_t r = (px[2] << 16) | (px[1] << 8) | px[0];
  cairo_surface_destroy(s);
  return r;
}

std::string pngVermelho() { return pngQuadrado(32, 0xff0000ff); }

class EditorNaTela : public teste::ComServico {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    ComServico::SetUp();
    entrarNaConta();
    auto* self = this;
    zerezi::MensagensApi::usar([self]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      co_return zerezi::MensagensApi::Credencial{self->servico.endereco(), "chave-1"};
    });
    servico.responder("GET", "/zu/mensagens/atendente",
                      responde(200, {{"agentes", {{{"id", "a1"}, {"nome", "Vendas"}}, {{"id", "a2"}, {"nome", "Suporte"}}}}}));
    zerezi::AtendenteEstado::instance().limpar();
    zerezi::chat_do_site::escolhaDoLogo() = [this](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
      co_return logoEscolhida;
    };

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    base = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    pilha->empilhar(base);
    gtk_widget_show_all(janela);
    girar(std::chrono::milliseconds(20));
  }

  void TearDown() override {
    while (GtkWidget* d = teste::janelaChamada("chat-site-apagar-dialogo")) gtk_widget_destroy(d);
    girar(std::chrono::milliseconds(30));
    zerezi::chat_do_site::escolhaDoLogo() = nullptr;
    zerezi::Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    pilha.reset();
    girar(std::chrono::milliseconds(20));
    zerezi::AtendenteEstado::instance().limpar();
    zerezi::MensagensApi::usar({});
    ComServico::TearDown();
  }

  void abrir(std::optional<json> chat) {
    corrida = std::make_shared<Corrida>();
    base::disparar(correr(corrida, zerezi::abrirEditorDoChatDoSite(base, std::move(chat))), "editor do teste");
    ASSERT_TRUE(esperarAte([&] { return w("chat-site-editor") != nullptr; }));
    // The agents arrive a moment later.
    ASSERT_TRUE(esperarAte([] { return zerezi::AtendenteEstado::instance().carregado(); }));
    girar(std::chrono::milliseconds(20));
  }

  GtkWidget* w(const std::string& nome) const { return achar(janela, nome); }
  bool visivel(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void digitar(const std::string& nome, const std::string& texto) {
    GtkWidget* x = w(nome);
    ASSERT_NE(x, nullptr) << nome;
    if (GTK_IS_ENTRY(x)) gtk_entry_set_text(GTK_ENTRY(x), texto.c_str());
    else gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(x)), texto.c_str(), -1);
  }
  std::vector<fakes::PedidoAoServico> pedidosDe(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }
  bool fechou() { return esperarAte([&] { return corrida->fim; }); }
  std::string erro() const { return teste::textoDe(w("chat-site-erro")); }

  GtkWidget* janela = nullptr;
  GtkWidget* base = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  std::shared_ptr<Corrida> corrida;
  std::optional<std::string> logoEscolhida;
};

TEST_F(EditorNaTela, ChatNovoSalvaPorPostEFechaComAResposta) {
  servico.atenderChatsDoSite();
  servico.avisoDaIaNosChatsDoSite("Revise o agente.");
  abrir(std::nullopt);
  EXPECT_EQ(teste::textoDe(w("pagina-titulo")), "Novo chat do site");
  EXPECT_EQ(w("chat-site-apagar"), nullptr);

  clicar("chat-site-salvar");
  girar(std::chrono::milliseconds(30));
  EXPECT_EQ(erro(), "Dê um nome ao chat (aparece no topo da janela).");
  EXPECT_TRUE(visivel("chat-site-erro"));
  EXPECT_TRUE(pedidosDe("POST", "/zu/mensagens/site").empty());

  digitar("chat-site-nome", "  Loja Azul  ");
  digitar("chat-site-dominios", "loja.com, *.loja.com;\n\nloja.com.br");
  clicar("chat-site-cor-#DC2626");
  clicar("chat-site-salvar");
  ASSERT_TRUE(fechou());
  ASSERT_EQ(servico.chatsDoSiteNaConta().size(), 1u);
  const std::string id = servico.chatsDoSiteNaConta()[0]["id"];
  EXPECT_EQ(corrida->resultado, (json{{"id", id}, {"aviso_ia", "Revise o agente."}}));

  const auto posts = pedidosDe("POST", "/zu/mensagens/site");
  ASSERT_EQ(posts.size(), 1u);
  const json corpo = json::parse(posts[0].corpo);
  EXPECT_EQ(corpo["nome"], "Loja Azul");
  EXPECT_EQ(corpo["cor"], "#DC2626");
  EXPECT_EQ(corpo["dominios"], json::parse(R"(["loja.com","*.loja.com","loja.com.br"])"));
  EXPECT_EQ(corpo["modo"], "desligado");
  EXPECT_EQ(corpo["agente"], "");
  EXPECT_EQ(corpo["ativo"], true);
  EXPECT_EQ(corpo["posicao"], "direita");
  EXPECT_EQ(corpo["idioma"], "auto");
  EXPECT_EQ(corpo["horario"], json::parse(R"({"ligado":false,"dias":[0,1,2,3,4],"inicio":"09:00","fim":"18:00",
            "fuso":"America/Sao_Paulo"})"));
  EXPECT_EQ(corpo["notificacoes"]["silencio"]["fuso"], "America/Sao_Paulo");
  for (const char* chave : {"id", "logo", "logo_url", "codigo", "previa_url"}) EXPECT_FALSE(corpo.contains(chave));
  EXPECT_TRUE(teste::mostraAviso(janela, "Revise o agente."));
  // No logo was chosen: nothing else went out.
  EXPECT_TRUE(pedidosDe("POST", "/zu/mensagens/site/" + id + "/logo").empty());
}

TEST_F(EditorNaTela, LogoQueFalhouVaiDeNovoNoChatJaCriado) {
  servico.responder("POST", "/zu/mensagens/site", responde(200, {{"id", "w9"}}));
  servico.responder("PATCH", "/zu/mensagens/site/w9", responde(200, {{"id", "w9"}}));
  servico.responder("POST", "/zu/mensagens/site/w9/logo", responde(500, {{"error", {{"message", "Logo recusada"}}}}));
  logoEscolhida = pngQuadrado(512);
  abrir(std::nullopt);
  clicar("chat-site-logo");
  ASSERT_TRUE(esperarAte([&] { return visivel("chat-site-logo-tirar"); }));
  digitar("chat-site-nome", "Loja");

  clicar("chat-site-salvar");
  ASSERT_TRUE(esperarAte([&] { return visivel("chat-site-erro"); }));
  EXPECT_EQ(erro(), "Logo recusada");
  EXPECT_FALSE(corrida->fim);
  EXPECT_TRUE(gtk_widget_get_sensitive(w("chat-site-salvar")));

  servico.responder("POST", "/zu/mensagens/site/w9/logo", responde(200, json::object()));
  clicar("chat-site-salvar");
  ASSERT_TRUE(fechou());
  EXPECT_EQ(pedidosDe("POST", "/zu/mensagens/site").size(), 1u);
  EXPECT_EQ(pedidosDe("PATCH", "/zu/mensagens/site/w9").size(), 1u);
  const auto logos = pedidosDe("POST", "/zu/mensagens/site/w9/logo");
  ASSERT_EQ(logos.size(), 2u);
  // The same picture both times, so a second try sends what the first meant to.
  EXPECT_EQ(logos[0].corpo, logos[1].corpo);
}

TEST_F(EditorNaTela, TirarEEscolherLogoValeOUltimoGesto) {
  struct Caso {
    std::vector<std::string> gestos;
    bool envia;
    bool tira;
  };
  const Caso casos[] = {{{"tirar", "escolher"}, true, false}, {{"escolher", "tirar"}, false, true}};
  logoEscolhida = pngQuadrado(64);
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    const json chat = {{"id", "w3"}, {"nome", "Loja"}, {"logo", true}, {"logo_url", "http://127.0.0.1:1/l.png"}};
    servico.atenderChatsDoSite(json::array({chat}).dump());
    abrir(chat);
    EXPECT_EQ(teste::textoDe(w("pagina-titulo")), "Editar chat do site");
    for (const auto& g : c.gestos) {
      if (g == "tirar") {
        clicar("chat-site-logo-tirar");
        EXPECT_FALSE(visivel("chat-site-logo-tirar"));
        // Without a logo the avatar shows the white chat bubble.
        EXPECT_EQ(corNoMeioDoAvatar(w("chat-site-logo-avatar")), 0xFFFFFFu);
      } else {
        clicar("chat-site-logo");
        ASSERT_TRUE(esperarAte([&] { return visivel("chat-site-logo-tirar"); }));
      }
    }
    clicar("chat-site-salvar");
    ASSERT_TRUE(fechou());
    EXPECT_EQ(pedidosDe("POST", "/zu/mensagens/site/w3/logo").size(), c.envia ? 1u : 0u) << c.gestos[0];
    EXPECT_EQ(pedidosDe("DELETE", "/zu/mensagens/site/w3/logo").size(), c.tira ? 1u : 0u) << c.gestos[0];
    if (c.envia) {
      // The small picture went up enlarged to the logo's size.
      auto lida = servico.lerLogoDoChatDoSite("w3");
      ASSERT_TRUE(lida.has_value());
      EXPECT_EQ(lida->formato, "PNG");
      EXPECT_EQ(lida->largura, 256);
      EXPECT_EQ(lida->altura, 256);
    }
  }
}

TEST_F(EditorNaTela, ApagarPerguntaAntes) {
  servico.atenderChatsDoSite(R"([{"id": "w5", "nome": "Loja"}])");
  abrir(json{{"id", "w5"}, {"nome", "Loja"}});

  clicar("chat-site-apagar");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (d = teste::janelaChamada("chat-site-apagar-dialogo")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(achar(d, "chat-site-apagar-cancelar")));
  girar(std::chrono::milliseconds(50));
  EXPECT_TRUE(pedidosDe("DELETE", "/zu/mensagens/site/w5").empty());
  EXPECT_FALSE(corrida->fim);

  clicar("chat-site-apagar");
  ASSERT_TRUE(esperarAte([&] { return (d = teste::janelaChamada("chat-site-apagar-dialogo")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(achar(d, "chat-site-apagar-confirmar")));
  ASSERT_TRUE(fechou());
  EXPECT_EQ(pedidosDe("DELETE", "/zu/mensagens/site/w5").size(), 1u);
  EXPECT_EQ(corrida->resultado, (json{{"apagado", true}}));
  EXPECT_TRUE(servico.chatsDoSiteNaConta().empty());
}

TEST_F(EditorNaTela, ApagarQueFalhaFicaNaPaginaComOErro) {
  servico.responder("DELETE", "/zu/mensagens/site/w5", responde(403, {{"error", {{"message", "Sem permissão"}}}}));
  abrir(json{{"id", "w5"}, {"nome", "Loja"}});
  clicar("chat-site-apagar");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (d = teste::janelaChamada("chat-site-apagar-dialogo")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(achar(d, "chat-site-apagar-confirmar")));
  ASSERT_TRUE(esperarAte([&] { return visivel("chat-site-erro"); }));
  EXPECT_EQ(erro(), "Sem permissão");
  EXPECT_FALSE(corrida->fim);
}

TEST_F(EditorNaTela, FormularioAoLadoDaPreviaOuEmAbas) {
  struct Caso {
    int largura;
    bool abas;
  };
  for (const Caso c : {Caso{1280, false}, Caso{800, true}, Caso{1100, false}}) {
    gtk_window_resize(GTK_WINDOW(janela), c.largura, 900);
    girar(std::chrono::milliseconds(50));
    abrir(std::nullopt);
    ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(w("chat-site-editor-abas")) == c.abas; }))
        << c.largura;
    EXPECT_EQ(gtk_widget_get_mapped(w("chat-site-editor-lado-a-lado")), !c.abas) << c.largura;
    EXPECT_TRUE(gtk_widget_get_mapped(w("chat-site-editor-lista"))) << c.largura;
    EXPECT_EQ(gtk_widget_get_mapped(w("chat-site-previa-ao-vivo")), !c.abas) << c.largura;
    pilha->desempilhar();
    ASSERT_TRUE(fechou());
    EXPECT_FALSE(corrida->resultado.has_value());
  }
}

TEST_F(EditorNaTela, AgenteGuardadoQueNaoEstaNaListaFicaComSeuId) {
  servico.atenderChatsDoSite(R"([{"id": "w7"}])");
  abrir(json{{"id", "w7"}, {"nome", "Loja"}, {"agente", "sumido"}, {"modo", "desligado"}});
  GtkWidget* agente = w("chat-site-agente");
  ASSERT_NE(agente, nullptr);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(agente)), 0);
  EXPECT_TRUE(visivel("chat-site-aviso-anonimo"));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("chat-site-modo-automatico"))));
  // Typing elsewhere refreshes the page without losing the stored agent.
  digitar("chat-site-nome", "Loja 2");
  clicar("chat-site-salvar");
  ASSERT_TRUE(fechou());
  const auto patches = pedidosDe("PATCH", "/zu/mensagens/site/w7");
  ASSERT_EQ(patches.size(), 1u);
  const json corpo = json::parse(patches[0].corpo);
  EXPECT_EQ(corpo["agente"], "sumido");
  EXPECT_EQ(corpo["modo"], "automatico");
}

TEST_F(EditorNaTela, EscolherAgenteMostraOModoEONenhumDesligaAIa) {
  servico.atenderChatsDoSite(R"([{"id": "w8"}])");
  abrir(json{{"id", "w8"}, {"nome", "Loja"}, {"modo", "sugerir"}});
  EXPECT_FALSE(visivel("chat-site-modo"));
  EXPECT_FALSE(visivel("chat-site-dica-agente"));

  GtkWidget* agente = w("chat-site-agente");
  gtk_combo_box_set_active(GTK_COMBO_BOX(agente), 2);
  EXPECT_TRUE(visivel("chat-site-modo"));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("chat-site-modo-sugerir"))));
  EXPECT_EQ(teste::textoDe(w("chat-site-modo-explicacao")), "A IA escreve um rascunho e uma pessoa da equipe envia.");
  clicar("chat-site-modo-automatico");
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("chat-site-modo-sugerir"))));

  clicar("chat-site-salvar");
  ASSERT_TRUE(fechou());
  const json corpo = json::parse(pedidosDe("PATCH", "/zu/mensagens/site/w8").at(0).corpo);
  EXPECT_EQ(corpo["agente"], "a2");
  EXPECT_EQ(corpo["modo"], "automatico");
}

TEST_F(EditorNaTela, CorPersonalizadaSoComSeisDigitosHexadecimais) {
  struct Caso {
    const char* digitado;
    const char* cor;
  };
  const Caso casos[] = {{"#12abef", "#12ABEF"}, {"#12abe", "#4F46E5"}, {"12abef", "#4F46E5"}, {"#12abeg", "#4F46E5"}};
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    servico.atenderChatsDoSite(R"([{"id": "w2"}])");
    abrir(json{{"id", "w2"}, {"nome", "Loja"}});
    digitar("site-aparencia-primaria", c.digitado);
    clicar("chat-site-salvar");
    ASSERT_TRUE(fechou());
    EXPECT_EQ(json::parse(pedidosDe("PATCH", "/zu/mensagens/site/w2").at(0).corpo)["cor"], c.cor) << c.digitado;
  }
}

TEST_F(EditorNaTela, LimitesDeCaracteresAoDigitar) {
  abrir(std::nullopt);
  digitar("chat-site-nome", std::string(70, 'a'));
  EXPECT_EQ(gtk_entry_get_text_length(GTK_ENTRY(w("chat-site-nome"))), 60);
  EXPECT_EQ(teste::textoDe(w("chat-site-nome-contador")), "60/60");
  GtkTextBuffer* saudacao = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("chat-site-saudacao")));
  gtk_text_buffer_set_text(saudacao, std::string(490, 'b').c_str(), -1);
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(saudacao, &fim);
  gtk_text_buffer_insert(saudacao, &fim, "ççççççççççççççç", -1);
  EXPECT_EQ(gtk_text_buffer_get_char_count(saudacao), 500);
  EXPECT_EQ(teste::textoDe(w("chat-site-saudacao-contador")), "500/500");
}

} // namespace

namespace {

TEST_F(EditorNaTela, PaineisDeNotificacoesEPaginasVaoNoSalvar) {
  servico.atenderChatsDoSite(R"([{"id": "w4"}])");
  abrir(json::parse(R"({"id": "w4", "nome": "Loja", "horario": {"fuso": "Asia/Tokyo"},
                        "notificacoes": {"modo": "outro", "silencio": {"dias": [2, 6]}}})"));
  // A stored mode that is none of the options shows the first one.
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(w("chat-site-notificacoes"))), 0);
  EXPECT_FALSE(gtk_widget_is_visible(w("chat-site-silencio-dia-6")));
  gtk_switch_set_active(GTK_SWITCH(w("chat-site-silencio")), TRUE);
  GtkWidget* domingo = w("chat-site-silencio-dia-6");
  EXPECT_TRUE(gtk_widget_get_visible(gtk_widget_get_parent(gtk_widget_get_parent(domingo))));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(domingo)));
  gtk_button_clicked(GTK_BUTTON(domingo));
  gtk_button_clicked(GTK_BUTTON(w("chat-site-silencio-dia-0")));
  gtk_button_clicked(GTK_BUTTON(domingo));
  // The opening hours stay off: their zone box is hidden and still counts.
  digitar("chat-site-fuso", " Europe/Lisbon ");
  digitar("chat-site-paginas-permitidas", "  /loja/*  \n\n/blog");
  gtk_switch_set_active(GTK_SWITCH(w("chat-site-ocultar-fora")), TRUE);

  clicar("chat-site-salvar");
  ASSERT_TRUE(fechou());
  const json corpo = json::parse(pedidosDe("PATCH", "/zu/mensagens/site/w4").at(0).corpo);
  EXPECT_EQ(corpo["notificacoes"]["modo"], "outro");
  EXPECT_EQ(corpo["notificacoes"]["silencio"]["ligado"], true);
  EXPECT_EQ(corpo["notificacoes"]["silencio"]["dias"], json::parse("[2,0,6]"));
  EXPECT_EQ(corpo["notificacoes"]["silencio"]["fuso"], "Europe/Lisbon");
  EXPECT_EQ(corpo["horario"]["ligado"], false);
  EXPECT_EQ(corpo["horario"]["fuso"], "Europe/Lisbon");
  EXPECT_EQ(corpo["paginas"]["permitidas"], json::parse(R"(["/loja/*","/blog"])"));
  EXPECT_EQ(corpo["paginas"]["ocultar_fora_horario"], true);
}

TEST_F(EditorNaTela, PreviaSegueOIdiomaDaJanelaEOAparelho) {
  abrir(json{{"id", "w6"}, {"nome", "Loja"}});
  GtkWidget* idiomaDaPrevia = w("chat-site-previa-idioma");
  ASSERT_NE(idiomaDaPrevia, nullptr);
  EXPECT_TRUE(gtk_widget_is_sensitive(idiomaDaPrevia));
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(idiomaDaPrevia)), "pt");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(idiomaDaPrevia), "ja");

  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("chat-site-idioma")), "en");
  EXPECT_FALSE(gtk_widget_is_sensitive(idiomaDaPrevia));
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(idiomaDaPrevia)), "en");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("chat-site-idioma")), "auto");
  EXPECT_TRUE(gtk_widget_is_sensitive(idiomaDaPrevia));
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(idiomaDaPrevia)), "ja");

  ASSERT_NE(w("chat-site-previa-false"), nullptr);
  clicar("chat-site-previa-aparelho-true");
  EXPECT_NE(w("chat-site-previa-true"), nullptr);
  EXPECT_EQ(w("chat-site-previa-false"), nullptr);
  // The panel beside the form is wider than a phone: the preview stops at the phone's width.
  EXPECT_TRUE(esperarAte([&] {
    const int largura = gtk_widget_get_allocated_width(w("chat-site-previa-true"));
    return largura > 300 && largura <= 390;
  })) << gtk_widget_get_allocated_width(w("chat-site-previa-true"));
}

TEST_F(EditorNaTela, ControlesComNomeParaLeitorDeTela) {
  for (const char* idioma : {"pt", "en"}) {
    teste::NoIdioma no(idioma);
    abrir(json{{"id", "w6"}, {"nome", "Loja"}, {"agente", "a1"}, {"horario", {{"ligado", true}}}});
    EXPECT_EQ(teste::controlesMalNomeados(w("chat-site-editor")), std::vector<std::string>{}) << idioma;
    pilha->desempilhar();
    ASSERT_TRUE(fechou());
  }
}

} // namespace

namespace {

TEST_F(EditorNaTela, LogoGuardadaVemSoPorHttps) {
  fakes::ServicoDeConta seguro{fakes::ServicoDeConta::ComTls{}};
  seguro.responder("GET", "/logo.png", fakes::RespostaDoServico{200, pngVermelho(), {{"Content-Type", "image/png"}}});
  servico.responder("GET", "/logo.png", fakes::RespostaDoServico{200, pngVermelho(), {{"Content-Type", "image/png"}}});
  auto antes = zerezi::transporte::clienteHttp();
  zerezi::transporte::clienteHttp() = [&seguro] { return seguro.sessaoQueConfia(); };

  abrir(json{{"id", "w1"}, {"nome", "Loja"}, {"logo", true}, {"logo_url", seguro.endereco() + "/logo.png"}});
  EXPECT_TRUE(esperarAte([&] { return corNoMeioDoAvatar(w("chat-site-logo-avatar")) == 0xFF0000; }))
      << std::hex << corNoMeioDoAvatar(w("chat-site-logo-avatar"));
  pilha->desempilhar();
  ASSERT_TRUE(fechou());

  // An address without TLS is never fetched: the avatar keeps the chat's colour.
  abrir(json{{"id", "w1"}, {"nome", "Loja"}, {"logo", true}, {"logo_url", servico.endereco() + "/logo.png"}});
  girar(std::chrono::milliseconds(300));
  EXPECT_TRUE(pedidosDe("GET", "/logo.png").empty());
  EXPECT_EQ(corNoMeioDoAvatar(w("chat-site-logo-avatar")), 0x4F46E5u);
  zerezi::transporte::clienteHttp() = antes;
}

} // namespace

namespace {

TEST_F(EditorNaTela, BotoesParadosEnquantoSalva) {
  servico.atenderChatsDoSite(R"([{"id": "w2"}])");
  servico.reterRespostas("PATCH", "/zu/mensagens/site/w2");
  abrir(json{{"id", "w2"}, {"nome", "Loja"}});
  clicar("chat-site-salvar");
  ASSERT_TRUE(esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("chat-site-salvar")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("chat-site-apagar")));
  // A second press while it runs sends nothing more.
  gtk_button_clicked(GTK_BUTTON(w("chat-site-salvar")));
  servico.soltarRespostas();
  ASSERT_TRUE(fechou());
  EXPECT_EQ(pedidosDe("PATCH", "/zu/mensagens/site/w2").size(), 1u);
}

TEST_F(EditorNaTela, SalvarQueFalhaMostraOMotivoNaPagina) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::string erro;
  };
  const Caso casos[] = {
      {"recusa", [this] {
         servico.responder("PATCH", "/zu/mensagens/site/w2",
                             responde(422, {{"error", {{"message", "Domínio inválido."}}}}));
       }, "Domínio inválido."},
      {"sem conta", [] {
         zerezi::MensagensApi::usar([]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
           co_return std::nullopt;
         });
       }, "Entre na sua conta Zerezi para usar Mensagens."},
  };
  for (const auto& c : casos) {
    abrir(json{{"id", "w2"}, {"nome", "Loja"}});
    c.preparar();
    digitar("chat-site-saudacao", "Olá!");
    clicar("chat-site-salvar");
    ASSERT_TRUE(esperarAte([&] { return visivel("chat-site-erro"); })) << c.nome;
    EXPECT_EQ(erro(), c.erro) << c.nome;
    EXPECT_FALSE(corrida->fim) << c.nome;
    // What was typed stays.
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("chat-site-saudacao")));
    GtkTextIter i, f;
    gtk_text_buffer_get_bounds(b, &i, &f);
    gchar* texto = gtk_text_buffer_get_text(b, &i, &f, FALSE);
    EXPECT_STREQ(texto, "Olá!") << c.nome;
    g_free(texto);
    pilha->desempilhar();
    ASSERT_TRUE(fechou());
  }
}

} // namespace
