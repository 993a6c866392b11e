// The "Dados do visitante" panel: what it shows for each kind of identity,
// that it goes blank once the view lets the conversation go, and that its
// record link reaches the browser only as an https address with a host.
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
#include "mensagens/canais/perfil_visitante_painel.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_gravado.hpp"
#include "tests/mensagens/telas/vista/controle_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace perfil_painel_teste {

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::PerfilVisitanteSite;

PerfilVisitanteSite perfil(const std::string& kind) {
  json m{{"nome", "Rita Souza"},
         {"email", "rita@loja.exemplo"},
         {"telefone", "+55 11 4000-1234"},
         {"id_cliente", "c-7"},
         {"cadastro_url", "https://loja.exemplo/clientes/7"},
         {"kind", kind},
         {"asof", 1700000000},
         {"source_ref", std::string(64, 'a')}};
  if (kind == "unverified")
    for (const char* k : {"nome", "email", "telefone", "id_cliente", "cadastro_url"}) m[k] = "";
  return *PerfilVisitanteSite::_ler(m, 3);
}

class PainelDoVisitante : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    navegador = std::make_unique<teste::NavegadorGravado>();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pilha->empilhar(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_widget_show_all(janela);
    teste::esvaziar();
  }

  void TearDown() override {
    while (GtkWidget* d = teste::janelaChamada("mensagens-perfil-visitante-dialogo")) gtk_widget_destroy(d);
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    pilha.reset();
    navegador.reset();
    teste::esvaziar();
  }

  // The panel inside a window of its own, as the dialog panel holds it.
  GtkWidget* mostrar(const PerfilVisitanteSite& p) {
    GtkWidget* w = gtk_offscreen_window_new();
    GtkWidget* painel = zerezi::PainelPerfilVisitante(p, controle, [this] { return guarda; });
    gtk_container_add(GTK_CONTAINER(w), painel);
    gtk_widget_show_all(w);
    soltas.push_back(w);
    return painel;
  }
  static std::string texto(GtkWidget* painel, const char* nome) {
    GtkWidget* w = teste::achar(painel, nome);
    if (!w) return {};
    return GTK_IS_BUTTON(w) ? std::string(gtk_button_get_label(GTK_BUTTON(w))) : teste::textoDe(w);
  }

  std::unique_ptr<teste::NavegadorGravado> navegador;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  std::shared_ptr<vista_conversa_teste::ControleDeTeste> controle =
      std::make_shared<vista_conversa_teste::ControleDeTeste>("site:cw.2.3", "41");
  bool guarda = true;
  struct Soltas {
    std::vector<GtkWidget*> w;
    void push_back(GtkWidget* x) { w.push_back(x); }
    ~Soltas() {
      for (GtkWidget* x : w) gtk_widget_destroy(x);
    }
  } soltas;
};

TEST_F(PainelDoVisitante, EachKindShowsItsLineAndOnlyASignedInCustomerShowsTheCustomerIdAndTheLink) {
  struct Caso {
    const char* kind;
    const char* linha;
    bool comDados, comData, comCliente;
  };
  const Caso casos[] = {
      {"site_login", "Identificação recebida do site na data abaixo.", true, true, true},
      {"guest_informado", "Dados informados pelo visitante.", true, true, false},
      {"unverified", "Sem identificação confirmada pelo site.", false, false, false},
  };
  for (const auto& c : casos) {
    GtkWidget* p = mostrar(perfil(c.kind));
    EXPECT_EQ(texto(p, "mensagens-perfil-visitante-titulo"), "Dados do visitante") << c.kind;
    EXPECT_EQ(texto(p, "mensagens-perfil-visitante-tipo"), c.linha) << c.kind;
    EXPECT_EQ(texto(p, "mensagens-perfil-visitante-aviso"),
              "Este registro não confirma uma sessão atual nem concede acesso ao Zerezi.")
        << c.kind;
    EXPECT_EQ(texto(p, "mensagens-perfil-visitante-nome"), c.comDados ? "Nome: Rita Souza" : "") << c.kind;
    EXPECT_EQ(texto(p, "mensagens-perfil-visitante-email"), c.comDados ? "E-mail: rita@loja.exemplo" : "") << c.kind;
    EXPECT_EQ(texto(p, "mensagens-perfil-visitante-telefone"), c.comDados ? "Telefone: +55 11 4000-1234" : "")
        << c.kind;
    EXPECT_EQ(!texto(p, "mensagens-perfil-visitante-data").empty(), c.comData) << c.kind;
    EXPECT_EQ(texto(p, "mensagens-perfil-visitante-id-cliente"), c.comCliente ? "ID do cliente no site: c-7" : "")
        << c.kind;
    EXPECT_EQ(texto(p, "mensagens-perfil-visitante-cadastro"), c.comCliente ? "Abrir cadastro no site" : "")
        << c.kind;
    if (GtkWidget* nome = teste::achar(p, "mensagens-perfil-visitante-nome")) {
      EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(nome)));
    }
    EXPECT_TRUE(teste::controlesMalNomeados(p).empty()) << c.kind;
  }

  // An empty value shows no row; a login without a link shows no button.
  auto semTelefone = perfil("site_login");
  semTelefone.telefone.clear();
  semTelefone.cadastroUrl.clear();
  GtkWidget* p = mostrar(semTelefone);
  EXPECT_FALSE(teste::achar(p, "mensagens-perfil-visitante-telefone"));
  EXPECT_FALSE(teste::achar(p, "mensagens-perfil-visitante-cadastro"));
}

TEST_F(PainelDoVisitante, UnderSpanishTheTextsComeFromTheEnglishColumn) {
  teste::NoIdioma espanhol("es");
  GtkWidget* p = mostrar(perfil("site_login"));
  EXPECT_EQ(texto(p, "mensagens-perfil-visitante-titulo"), "Visitor details");
  EXPECT_EQ(texto(p, "mensagens-perfil-visitante-tipo"), "Identity received from the website on the date below.");
  EXPECT_EQ(texto(p, "mensagens-perfil-visitante-email"), "Email: rita@loja.exemplo");
  EXPECT_EQ(texto(p, "mensagens-perfil-visitante-id-cliente"), "Customer ID on the website: c-7");
  EXPECT_EQ(texto(p, "mensagens-perfil-visitante-cadastro"), "Open customer record on the website");
}

TEST_F(PainelDoVisitante, ThePanelOpensOnlyUnderCustodyAndGoesBlankWhenTheViewLetsTheConversationGo) {
  guarda = false;
  auto recusada = std::make_shared<bool>(false);
  base::disparar(
      [](std::shared_ptr<bool> fim, PerfilVisitanteSite p, std::shared_ptr<zerezi::ControleConversaMensagens> c,
         bool* g) -> base::Tarefa<void> {
        auto t = zerezi::perfil_visitante_painel::abrirPerfilVisitanteComCustodia(p, c, [g] { return *g; });
        co_await std::move(t);
        *fim = true;
      }(recusada, perfil("site_login"), controle, &guarda),
      "painel recusado");
  EXPECT_TRUE(teste::esperarAte([&] { return *recusada; }, 5s));
  EXPECT_FALSE(teste::janelaChamada("mensagens-perfil-visitante-dialogo"));

  guarda = true;
  auto fechado = std::make_shared<bool>(false);
  base::disparar(
      [](std::shared_ptr<bool> fim, PerfilVisitanteSite p, std::shared_ptr<zerezi::ControleConversaMensagens> c,
         bool* g) -> base::Tarefa<void> {
        auto t = zerezi::perfil_visitante_painel::abrirPerfilVisitanteComCustodia(p, c, [g] { return *g; });
        co_await std::move(t);
        *fim = true;
      }(fechado, perfil("site_login"), controle, &guarda),
      "painel aberto");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("mensagens-perfil-visitante-dialogo")); }, 10s));
  ASSERT_TRUE(teste::achar(d, "mensagens-perfil-visitante-nome"));
  EXPECT_FALSE(*fechado);

  guarda = false;
  controle->mudar();
  EXPECT_FALSE(teste::achar(d, "mensagens-perfil-visitante-nome"));
  EXPECT_FALSE(teste::achar(d, "mensagens-perfil-visitante-cadastro"));
  gtk_widget_destroy(d);
  EXPECT_TRUE(teste::esperarAte([&] { return *fechado; }, 5s));
}

TEST_F(PainelDoVisitante, TheRecordLinkOpensOnlyAnHttpsAddressWithAHostAndOnlyUnderCustody) {
  GtkWidget* p = mostrar(perfil("site_login"));
  gtk_button_clicked(GTK_BUTTON(teste::achar(p, "mensagens-perfil-visitante-cadastro")));
  ASSERT_TRUE(teste::esperarAte([&] { return navegador->abertas.size() == 1; }, 5s));
  EXPECT_EQ(navegador->abertas[0], "https://loja.exemplo/clientes/7");

  // Lost custody after the panel was built: the press does nothing.
  guarda = false;
  gtk_button_clicked(GTK_BUTTON(teste::achar(p, "mensagens-perfil-visitante-cadastro")));
  teste::esvaziar();
  EXPECT_EQ(navegador->abertas.size(), 1u);
  guarda = true;

  // Addresses that a stored record would never hold, handed straight in.
  for (const char* url : {"http://loja.exemplo/c/7", "file:///etc/passwd", "loja-app://cliente/7",
                          "javascript:alert(1)", "https://eu:senha@loja.exemplo/c/7", "https:///c/7"}) {
    auto ruim = perfil("site_login");
    ruim.cadastroUrl = url;
    GtkWidget* q = mostrar(ruim);
    gtk_button_clicked(GTK_BUTTON(teste::achar(q, "mensagens-perfil-visitante-cadastro")));
    teste::esvaziar();
    EXPECT_EQ(navegador->abertas.size(), 1u) << url;
    EXPECT_TRUE(teste::mostraAviso(janela, "Este endereço não pode ser aberto.")) << url;
  }

  // Nothing could open it: the person is told.
  navegador->abre = false;
  GtkWidget* semNavegador = teste::achar(mostrar(perfil("site_login")), "mensagens-perfil-visitante-cadastro");
  gtk_button_clicked(GTK_BUTTON(semNavegador));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Não consegui abrir o navegador."); }, 5s));
}

} // namespace perfil_painel_teste
