// The staff pages that so far only load their reply: each asks its own
// route, says what arrived, shows the service's refusal with a way to try
// again, and never draws a reply meant for another account.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "sync/zi_vidu.hpp"
#include "ui/admin_ui/pagina_admin_minima.hpp"

namespace teste_paginas_admin_minimas {
namespace {

using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";

struct Caso {
  const char* prefixo;
  std::function<GtkWidget*(zerezi::AppState&)> abrir;
  const char* titulo;
  const char* caminho;
  std::map<std::string, std::string> consulta;
  // The reply, and what the page says of it; then a second one for a reload.
  const char* resposta;
  const char* resumo;
  const char* outraResposta;
  const char* outroResumo;
};

std::vector<Caso> casos() {
  using zerezi::AppState;
  return {
      // No page uses the frame now: one made here over a staff route keeps it covered.
      {"analytics",
       [](AppState& e) {
         return zerezi::paginaAdminMinima({
             .nome = "analytics",
             .titulo = "Analytics",
             .largura = 1220,
             .tarefa = "carregar uma aba de analytics",
             .carregar = zerezi::pedirComClienteDaConta(
                 e, [](const zerezi::ZiVidu& c) { return c.adminAnalytics("custos", "", "", 30); }),
             .resumir = [](const json& r) { return "Campos recebidos: " + std::to_string(r.is_object() ? r.size() : 0); },
         });
       },
       "Analytics",
       "/zu/admin/analytics", {{"aba", "custos"}, {"dias", "30"}}, R"({"custos": [], "moeda": "BRL"})",
       "Campos recebidos: 2", R"({"custos": []})", "Campos recebidos: 1"},
  };
}

class PaginasAdminMinimas : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 700);
    zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
    entrarComo("ana", "Ana", "ana@exemplo.com");
  }

  void TearDown() override {
    fechar();
    gtk_widget_destroy(janela);
    teste::esvaziar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    teste::EstadoTeste::TearDown();
  }

  // The route of a case answers staff with `resposta` and refuses anyone else.
  void responder(const Caso& c, const char* resposta) {
    servico.responder("GET", c.caminho, [r = std::string(resposta)](const fakes::PedidoAoServico& p) {
      if (p.cabecalho("authorization") != std::string("Bearer ") + kEquipe)
        return fakes::RespostaDoServico{403, R"({"error": {"message": "Acesso restrito à equipe."}})"};
      return fakes::RespostaDoServico{200, r};
    });
  }

  void abrir(const Caso& c) {
    fechar();
    pagina = c.abrir(*estado);
    prefixo = c.prefixo;
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
  }
  void fechar() {
    if (pagina) gtk_widget_destroy(pagina);
    pagina = nullptr;
  }
  bool carregou() {
    return teste::esperarAte([&] {
      return !gtk_widget_get_visible(w("carregando")) && gtk_widget_get_sensitive(w("atualizar"));
    });
  }

  GtkWidget* w(const std::string& nome) const { return teste::achar(pagina, prefixo + "-" + nome); }
  std::string visivel(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x) ? teste::textoDe(x) : "";
  }
  int pedidosA(const Caso& c) const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho == c.caminho;
    return n;
  }

  fakes::ServicoDeConta servico;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::string prefixo;
};

TEST_F(PaginasAdminMinimas, EachPageAsksItsRouteOnceAndSaysWhatArrived) {
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  for (const Caso& c : casos()) {
    SCOPED_TRACE(c.prefixo);
    responder(c, c.resposta);
    servico.esquecerPedidos();
    abrir(c);
    ASSERT_TRUE(carregou());
    ASSERT_EQ(servico.pedidos().size(), 1u);
    EXPECT_EQ(servico.pedidos()[0].metodo, "GET");
    EXPECT_EQ(servico.pedidos()[0].caminho, c.caminho);
    EXPECT_EQ(fakes::camposDaConsulta(servico.pedidos()[0].consulta), c.consulta);
    EXPECT_EQ(servico.pedidos()[0].cabecalho("authorization"), std::string("Bearer ") + kEquipe);
    EXPECT_EQ(teste::textoDe(w("titulo")), c.titulo);
    EXPECT_EQ(visivel("resumo"), c.resumo);
    EXPECT_EQ(visivel("erro"), "");
    EXPECT_FALSE(gtk_widget_get_visible(w("tentar")));
    EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
    teste::fotografar(janela, "ZEREZI_FOTOS", prefixo + ".png");
  }
}

TEST_F(PaginasAdminMinimas, AKeyThatIsNotStaffSeesTheRefusalAndMayTryAgain) {
  adicionarProvedorDaConta(servico.endereco(), "chave-comum");
  for (const Caso& c : casos()) {
    SCOPED_TRACE(c.prefixo);
    responder(c, c.resposta);
    abrir(c);
    ASSERT_TRUE(carregou());
    EXPECT_NE(visivel("erro").find("Acesso restrito à equipe."), std::string::npos) << visivel("erro");
    EXPECT_EQ(visivel("resumo"), "");
    ASSERT_TRUE(gtk_widget_get_visible(w("tentar")));
    const int antes = pedidosA(c);
    gtk_button_clicked(GTK_BUTTON(w("tentar")));
    ASSERT_TRUE(teste::esperarAte([&] { return pedidosA(c) == antes + 1; }));
    ASSERT_TRUE(carregou());
    EXPECT_NE(visivel("erro").find("Acesso restrito à equipe."), std::string::npos);
  }
}

TEST_F(PaginasAdminMinimas, SignedOutEachPageAsksToSignInWithoutAskingTheService) {
  for (const Caso& c : casos()) {
    SCOPED_TRACE(c.prefixo);
    abrir(c);
    ASSERT_TRUE(carregou());
    EXPECT_EQ(visivel("erro"), "Entre na sua conta Zerezi.");
  }
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(PaginasAdminMinimas, AReplyForAnotherAccountOrAClosedPageIsDropped) {
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  for (const Caso& c : casos()) {
    SCOPED_TRACE(c.prefixo);
    entrarComo("ana", "Ana", "ana@exemplo.com");
    responder(c, c.resposta);
    servico.reterRespostas("GET", c.caminho);
    abrir(c);
    ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
    // The held reply was made for Ana; Bia signs in before it arrives.
    responder(c, c.outraResposta);
    const int antes = pedidosA(c);
    entrarComo("bia", "Bia", "bia@exemplo.com");
    servico.soltarRespostas();
    ASSERT_TRUE(teste::esperarAte([&] { return pedidosA(c) == antes + 1; })) << "asked again for Bia";
    ASSERT_TRUE(carregou());
    EXPECT_EQ(visivel("resumo"), c.outroResumo);

    // A page closed while its reply is on the way is left alone.
    servico.reterRespostas("GET", c.caminho);
    gtk_button_clicked(GTK_BUTTON(w("atualizar")));
    ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
    fechar();
    servico.soltarRespostas();
    teste::esvaziar();
  }
}

} // namespace
} // namespace teste_paginas_admin_minimas
