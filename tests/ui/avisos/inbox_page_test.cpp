// The notices page against the fake account service: what it shows, what
// it marks, and that a change of account never shows one person's notices
// to the next.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/avisos_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/janela_com_pilha.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos/inbox_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using nlohmann::json;
using namespace teste;

std::int64_t agora() { return g_get_real_time() / G_USEC_PER_SEC; }

json aviso(const std::string& titulo, std::int64_t idade, bool lida, const std::string& tipo = "anuncio") {
  return {{"titulo", titulo}, {"texto", "Sobre " + titulo}, {"tipo", tipo}, {"criado_em", agora() - idade},
          {"lida", lida}};
}

struct CaixaDeAvisos : EstadoTeste, JanelaComPilha {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    abrirJanela();
    adicionarProvedorDaConta(servico.endereco(), fakes::AvisosNaConta::kChave);
    entrarComo("u-ana", "Ana", "ana@exemplo.com");
    lerContaDoEstado();
  }
  void TearDown() override {
    if (GtkWidget* p = janelaChamada("aviso-painel")) gtk_widget_destroy(p);
    zerezi::ContextoDaContaApi::definirLeitor({});
    fecharJanela();
    EstadoTeste::TearDown();
  }

  void abrir() {
    pagina = zerezi::InboxPage(*estado);
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
  }
  bool pronta() const {
    GtkWidget* s = achar(pagina, "avisos-carregando");
    return !s || !gtk_widget_get_visible(s);
  }
  // Opens the page and waits for its load, the marks it sends included.
  void abrirEEsperar() {
    abrir();
    ASSERT_TRUE(esperarAte([&] { return pronta(); }));
  }
  std::size_t pedidos(const std::string& metodo, const std::string& caminho) const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == metodo && p.caminho == caminho;
    return n;
  }
  std::vector<GtkWidget*> linhas() const {
    return todos(pagina, [](GtkWidget* w) {
      return GTK_IS_LIST_BOX_ROW(w) && std::string(gtk_widget_get_name(w)).rfind("aviso-", 0) == 0;
    });
  }
  std::vector<std::string> textos(const std::string& nome) const {
    std::vector<std::string> r;
    for (GtkWidget* w : todos(pagina, [&](GtkWidget* x) { return nome == gtk_widget_get_name(x); }))
      r.push_back(textoDe(w));
    return r;
  }
  bool visivel(const std::string& nome) const {
    GtkWidget* w = achar(pagina, nome);
    return w && gtk_widget_get_visible(w);
  }
  static bool novo(GtkWidget* linha) {
    return gtk_style_context_has_class(gtk_widget_get_style_context(linha), "aviso-nao-lido");
  }
  // Activates the notice's row and waits for its panel.
  GtkWidget* abrirAviso(const std::string& id) {
    GtkWidget* linha = achar(pagina, "aviso-" + id);
    if (!linha) return nullptr;
    g_signal_emit_by_name(gtk_widget_get_parent(linha), "row-activated", linha);
    GtkWidget* painel = nullptr;
    esperarAte([&] { return (painel = janelaChamada("aviso-painel")) != nullptr; });
    return painel;
  }
  // Another person signs in on this computer: another account and key.
  void trocarDeConta() {
    base::rodar(store->writeKey("conta-zerezi", "chave-da-bia"));
    entrarComo("u-bia", "Bia", "bia@exemplo.com");
  }

  fakes::ServicoDeConta servico;
  fakes::AvisosNaConta avisos{servico};
  GtkWidget* pagina = nullptr;
};

TEST_F(CaixaDeAvisos, AbrirMarcaTudoNoServicoMasAListaAindaMostraOsNovos) {
  avisos.adicionar(aviso("Presente", 600, false, "presente"));
  avisos.adicionar(aviso("Recado", 1200, false, "tamsel"));
  avisos.adicionar(aviso("Antigo", 2 * 86400, true));
  zerezi::sincronizacaoDaConta(*estado).naoLidas = 9;
  abrirEEsperar();

  EXPECT_EQ(pedidos("POST", "/zu/inbox/lidas"), 1u);
  for (const auto& a : avisos.avisos()) EXPECT_EQ(a["lida"], true) << a.dump();
  // The application's count follows the service's.
  EXPECT_EQ(zerezi::sincronizacaoDaConta(*estado).naoLidas, 0);
  const auto l = linhas();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_TRUE(novo(l[0]));
  EXPECT_TRUE(novo(l[1]));
  EXPECT_FALSE(novo(l[2]));
  EXPECT_EQ(std::string(gtk_label_get_label(GTK_LABEL(achar(l[0], "aviso-titulo")))), "<b>Presente</b>");
  EXPECT_EQ(std::string(gtk_label_get_label(GTK_LABEL(achar(l[2], "aviso-titulo")))), "Antigo");
  EXPECT_TRUE(achar(l[0], "aviso-selo-novo"));
  EXPECT_TRUE(achar(l[2], "aviso-selo-lido"));
  EXPECT_TRUE(visivel("avisos-so-nao-lidas"));
  EXPECT_TRUE(visivel("avisos-marcar-tudo"));
  EXPECT_TRUE(controlesMalNomeados(pagina).empty()) << controlesMalNomeados(pagina).front();
}

TEST_F(CaixaDeAvisos, SemNaoLidasNaoHaFiltroNemMarcarTudoNemMarcaNoServico) {
  avisos.adicionar(aviso("Lido", 600, true));
  abrirEEsperar();
  EXPECT_EQ(linhas().size(), 1u);
  EXPECT_FALSE(visivel("avisos-so-nao-lidas"));
  EXPECT_FALSE(visivel("avisos-marcar-tudo"));
  EXPECT_EQ(pedidos("POST", "/zu/inbox/lidas"), 0u);
}

TEST_F(CaixaDeAvisos, CabecalhosPorIdadeNaOrdemRecebidaEIconesPorTipo) {
  avisos.adicionar(aviso("a", 23 * 3600, false, "presente"));
  avisos.adicionar(aviso("b", 36 * 3600, true, "tamsel"));
  avisos.adicionar(aviso("c", 3 * 86400, true, "outro"));
  avisos.adicionar(aviso("d", 29 * 86400, true));
  avisos.adicionar(aviso("e", 30 * 86400, true));
  // Out of date order: today gets a second heading.
  avisos.adicionar(aviso("f", 30, true)); // "0 min" even on a slow start
  abrirEEsperar();
  EXPECT_EQ(textos("avisos-grupo"),
            (std::vector<std::string>{"HOJE", "ONTEM", "ESTA SEMANA", "ESTE MÊS", "MAIS ANTIGOS", "HOJE"}));
  EXPECT_EQ(textos("aviso-quando").back(), "há 0 min");
  std::vector<std::string> icones;
  for (GtkWidget* l : linhas()) {
    const gchar* nome = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(achar(l, "aviso-icone")), &nome, nullptr);
    icones.push_back(nome ? nome : "");
  }
  EXPECT_EQ(icones, (std::vector<std::string>{"starred-symbolic", "audio-headset-symbolic", "audio-volume-high-symbolic",
                                              "audio-volume-high-symbolic", "audio-volume-high-symbolic",
                                              "audio-volume-high-symbolic"}));
}

TEST_F(CaixaDeAvisos, FiltroDasNaoLidasEVoltaParaTodas) {
  avisos.adicionar(aviso("novo 1", 60, false));
  avisos.adicionar(aviso("velho", 120, true));
  avisos.adicionar(aviso("novo 2", 180, false));
  abrirEEsperar();
  GtkWidget* filtro = achar(pagina, "avisos-so-nao-lidas");
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(filtro)), "Só as não lidas");
  gtk_button_clicked(GTK_BUTTON(filtro));
  EXPECT_EQ(textos("aviso-titulo"), (std::vector<std::string>{"novo 1", "novo 2"}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(filtro)));
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(filtro)), "Ver todas");
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "avisos-so-nao-lidas")));
  EXPECT_EQ(textos("aviso-titulo").size(), 3u);
}

TEST_F(CaixaDeAvisos, MarcarTudoRecarregaComTudoLidoMesmoComOFiltroLigado) {
  avisos.adicionar(aviso("novo", 60, false));
  avisos.adicionar(aviso("velho", 600, true));
  abrirEEsperar();
  ASSERT_TRUE(novo(linhas().at(0)));
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "avisos-so-nao-lidas")));
  ASSERT_EQ(linhas().size(), 1u);
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "avisos-marcar-tudo")));
  ASSERT_TRUE(esperarAte([&] { return pedidos("GET", "/zu/inbox") >= 3 && pronta() && !linhas().empty(); }));
  EXPECT_EQ(pedidos("POST", "/zu/inbox/lidas"), 2u);
  // Nothing unread is left: the filter went with its button and shows them all.
  EXPECT_EQ(textos("aviso-titulo"), (std::vector<std::string>{"novo", "velho"}));
  EXPECT_FALSE(novo(linhas().at(0)));
  EXPECT_FALSE(visivel("avisos-marcar-tudo"));
  EXPECT_FALSE(visivel("avisos-so-nao-lidas"));
}

TEST_F(CaixaDeAvisos, MarcarTudoQueFalhaDeixaAListaComoEstava) {
  avisos.adicionar(aviso("novo", 60, false));
  abrirEEsperar();
  avisos.falhar("POST", "/lidas", 503);
  const auto leituras = pedidos("GET", "/zu/inbox");
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "avisos-marcar-tudo")));
  ASSERT_TRUE(esperarAte([&] { return pedidos("POST", "/zu/inbox/lidas") == 2; }));
  esvaziar();
  EXPECT_EQ(pedidos("GET", "/zu/inbox"), leituras) << "no reload after a failed mark";
  EXPECT_TRUE(novo(linhas().at(0)));
  EXPECT_EQ(achar(pagina, "avisos-erro"), nullptr);
}

TEST_F(CaixaDeAvisos, AbrirUmNaoLidoMarcaEleERecarregaQuandoOPainelFecha) {
  const std::string id = avisos.adicionar(aviso("Seu presente", 60, false, "presente"));
  abrirEEsperar();
  const auto leituras = pedidos("GET", "/zu/inbox");
  GtkWidget* painel = abrirAviso(id);
  ASSERT_TRUE(painel);
  EXPECT_EQ(textoDe(achar(painel, "aviso-aberto-texto")), "Sobre Seu presente");
  EXPECT_EQ(textoDe(achar(painel, "aviso-aberto-quando")), "há 1 min");
  EXPECT_EQ(pedidos("POST", "/zu/inbox/" + id), 0u) << "marked only once the panel closes";
  gtk_window_close(GTK_WINDOW(painel));
  ASSERT_TRUE(esperarAte([&] { return pedidos("GET", "/zu/inbox") > leituras && pronta(); }));
  EXPECT_EQ(pedidos("POST", "/zu/inbox/" + id), 1u);
}

TEST_F(CaixaDeAvisos, AbrirUmLidoNaoEnviaNadaNemRecarrega) {
  const std::string id = avisos.adicionar(aviso("Velho", 600, true));
  abrirEEsperar();
  const auto antes = servico.pedidos().size();
  GtkWidget* painel = abrirAviso(id);
  ASSERT_TRUE(painel);
  gtk_window_close(GTK_WINDOW(painel));
  ASSERT_TRUE(esperarAte([] { return janelaChamada("aviso-painel") == nullptr; }));
  esvaziar();
  EXPECT_EQ(servico.pedidos().size(), antes);
}

TEST_F(CaixaDeAvisos, FalhasMostramAMensagemNoLugarDaLista) {
  struct Caso {
    const char* metodo;
    const char* sufixo;
  } casos[] = {{"GET", "/inbox"}, {"POST", "/lidas"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sufixo);
    avisos.adicionar(aviso(std::string("novo ") + c.sufixo, 60, false));
    avisos.falhar(c.metodo, c.sufixo, 500, 1, "A caixa caiu.");
    abrirEEsperar();
    EXPECT_NE(textoDe(achar(pagina, "avisos-erro")).find("A caixa caiu."), std::string::npos);
    EXPECT_FALSE(visivel("avisos-atualizar")) << "no refresh in place of a failed list";
    pilha->desempilhar();
  }
}

TEST_F(CaixaDeAvisos, SemPerfilDaContaPedeParaEntrar) {
  zerezi::provedoresEMotores(*estado).providers.clear();
  abrirEEsperar();
  EXPECT_EQ(textoDe(achar(pagina, "avisos-erro")), "Entre na sua conta para ver a caixa.");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(CaixaDeAvisos, VaziaExplicaOQueAparecePorAqui) {
  abrirEEsperar();
  EXPECT_EQ(textoDe(achar(pagina, "avisos-vazio-texto")),
            "Nada por aqui ainda. É onde a Tamsel avisa o que você ganhou e o que mudou na sua conta.");
}

// A list, or the mark sent during a load, that finishes after another person
// signed in is dropped; the page loads the new account's notices instead.
TEST_F(CaixaDeAvisos, RespostaQueChegaDepoisDaTrocaDeContaNaoMostraOsAvisosDaAnterior) {
  avisos.adicionar(aviso("da Bia", 60, true), "chave-da-bia");
  for (const char* retida : {"/zu/inbox", "/zu/inbox/lidas"}) {
    SCOPED_TRACE(retida);
    servico.esquecerPedidos();
    base::rodar(store->writeKey("conta-zerezi", fakes::AvisosNaConta::kChave));
    entrarComo("u-ana", "Ana", "ana@exemplo.com");
    avisos.adicionar(aviso(std::string("da Ana ") + retida, 60, false));
    servico.reterRespostas(retida == std::string("/zu/inbox") ? "GET" : "POST", retida);
    abrir();
    ASSERT_TRUE(esperarAte([&] { return servico.respostasRetidas() == 1; }));
    trocarDeConta();
    servico.soltarRespostas();
    ASSERT_TRUE(esperarAte([&] { return pronta() && !textos("aviso-titulo").empty(); }));
    esvaziar();
    EXPECT_EQ(textos("aviso-titulo"), std::vector<std::string>{"da Bia"});
    pilha->desempilhar();
  }
}

TEST_F(CaixaDeAvisos, AvisoAbertoAntesDaTrocaNaoEMarcadoNaContaSeguinte) {
  const std::string id = avisos.adicionar(aviso("da Ana", 60, false));
  avisos.adicionar(json{{"id", std::stoi(id)}, {"titulo", "da Bia"}, {"lida", false}}, "chave-da-bia");
  abrirEEsperar();
  GtkWidget* painel = abrirAviso(id);
  ASSERT_TRUE(painel);
  trocarDeConta();
  gtk_window_close(GTK_WINDOW(painel));
  ASSERT_TRUE(esperarAte([] { return janelaChamada("aviso-painel") == nullptr; }));
  esvaziar();
  EXPECT_EQ(pedidos("POST", "/zu/inbox/" + id), 0u);
  EXPECT_EQ(avisos.avisos("chave-da-bia").at(0)["lida"], false);
}

TEST_F(CaixaDeAvisos, TrocaDeContaComAPaginaAbertaTiraOsAvisosDaAnterior) {
  avisos.adicionar(aviso("da Ana", 60, true));
  avisos.adicionar(aviso("da Bia", 60, true), "chave-da-bia");
  abrirEEsperar();
  ASSERT_EQ(textos("aviso-titulo"), std::vector<std::string>{"da Ana"});
  trocarDeConta();
  zerezi::nucleo(*estado).notifyListeners();
  ASSERT_TRUE(esperarAte([&] { return textos("aviso-titulo") == std::vector<std::string>{"da Bia"}; }));
}

} // namespace
