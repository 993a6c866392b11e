// The signed-in devices page over the fake account service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <ctime>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "tests/fakes/sessoes_na_conta.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/sessoes_page/sessoes_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

constexpr const char* kChave = "chave-da-conta";

struct Sessoes : teste::TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    base::rodar(store->setIdAparelho("pc-aqui"));
  }
  std::int64_t agora() const { return NucleoDoEstado::nowMs() / 1000; }
  void comTresAparelhos() {
    sessoes.adicionar(kChave, {{"aparelho_id", "pc-aqui"}, {"nome", "Meu PC"}, {"plataforma", "linux"},
                               {"versao", "2.1"}, {"vista_em", agora() - 30}});
    sessoes.adicionar(kChave, {{"aparelho_id", "cel-1"}, {"nome", ""}, {"plataforma", "android"}, {"versao", ""},
                               {"vista_em", agora() - 5 * 3600}});
    sessoes.adicionar(kChave, {{"aparelho_id", "velho"}, {"nome", "Notebook"}, {"plataforma", "Linux"}});
  }
  GtkWidget* abrir() {
    GtkWidget* p = mostrar(PaginasDosAjustes::criar("sessoes", *estado, false));
    EXPECT_TRUE(teste::esperarAte([&] { return !visivel("sessoes-carregando"); }));
    return p;
  }
  std::vector<GtkWidget*> cartoes() const {
    return teste::todos(janela, [](GtkWidget* x) {
      const std::string n = gtk_widget_get_name(x);
      return n == "sessao" || n == "sessao-este";
    });
  }
  std::string em(GtkWidget* cartao, const char* nome) const { return teste::textoDe(teste::achar(cartao, nome)); }
  GtkWidget* dialogo() const { return teste::janelaChamada("dialogo-tirar-aparelho"); }

  fakes::SessoesNaConta sessoes{servico};
};

TEST_F(Sessoes, ListsTheDevicesWithThisOneMarked) {
  instalarPaginaDeSessoes();
  entrar();
  comTresAparelhos();
  abrir();
  const auto lista = cartoes();
  ASSERT_EQ(lista.size(), 3u);
  // This device: badge, primary icon, no way to take itself off.
  EXPECT_STREQ(gtk_widget_get_name(lista[0]), "sessao-este");
  EXPECT_EQ(em(lista[0], "sessao-este-selo"), "este");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(teste::achar(lista[0], "sessao-icone")),
                                          "sessao-icone-primario"));
  EXPECT_EQ(teste::achar(lista[0], "sessao-tirar"), nullptr);
  EXPECT_EQ(em(lista[0], "sessao-detalhe"), "linux · v2.1 · visto agora");
  // Unnamed, no version.
  EXPECT_EQ(em(lista[1], "sessao-nome"), "Aparelho sem nome");
  EXPECT_EQ(em(lista[1], "sessao-detalhe"), "android · visto 5 h atrás");
  EXPECT_NE(teste::achar(lista[1], "sessao-tirar"), nullptr);
  // Never seen: the subtitle ends in "visto ".
  EXPECT_EQ(em(lista[2], "sessao-detalhe"), "Linux · visto ");
  EXPECT_TRUE(visivel("sessoes-perdeu"));
  gtk_window_resize(GTK_WINDOW(janela), 900, 640);
  teste::fotografar(janela, "ZEREZI_FOTOS", "sessoes.png");
  // The device id went along, so the service could mark this one.
  bool comCabecalho = false;
  for (const auto& p : servico.pedidos())
    if (p.metodo == "GET" && p.caminho == "/zu/sessoes") comCabecalho = p.cabecalho("x-zerezi-aparelho") == "pc-aqui";
  EXPECT_TRUE(comCabecalho);
}

TEST_F(Sessoes, TakesAnotherDeviceOffOnlyWhenConfirmed) {
  entrar();
  comTresAparelhos();
  instalarPaginaDeSessoes();
  abrir();
  // Cancelling sends nothing and keeps the list.
  gtk_button_clicked(GTK_BUTTON(teste::achar(cartoes()[1], "sessao-tirar")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo(), "dialogo-botao-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() == nullptr; }));
  teste::girar(30ms);
  EXPECT_EQ(sessoes.remocoes(), 0);
  EXPECT_EQ(cartoes().size(), 3u);

  gtk_button_clicked(GTK_BUTTON(teste::achar(cartoes()[1], "sessao-tirar")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  teste::fotografar(dialogo(), "ZEREZI_FOTOS", "sessoes_tirar.png");
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo(), "dialogo-botao-tirar")));
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 2u; }));
  EXPECT_EQ(sessoes.remocoes(), 1);
  EXPECT_EQ(sessoes.aparelhos(kChave).size(), 2u);

  // A refused deletion: the list is read again and the entry stays.
  sessoes.falhar(500);
  const int antes = sessoes.listagens();
  gtk_button_clicked(GTK_BUTTON(teste::achar(cartoes()[1], "sessao-tirar")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo(), "dialogo-botao-tirar")));
  ASSERT_TRUE(teste::esperarAte([&] { return sessoes.listagens() > antes && !visivel("sessoes-carregando"); }));
  EXPECT_EQ(cartoes().size(), 2u);
  EXPECT_FALSE(visivel("sessoes-erro"));
}

TEST_F(Sessoes, ShowsWhyThereIsNoList) {
  instalarPaginaDeSessoes();
  // Signed out.
  abrir();
  EXPECT_EQ(texto("sessoes-erro"), "Entre na sua conta para ver onde ela está sendo usada.");
  EXPECT_EQ(sessoes.listagens(), 0);
  pilha->desempilhar();

  entrar();
  sessoes.falhar(500);
  abrir();
  EXPECT_EQ(texto("sessoes-erro"), "Não deu para ler os aparelhos.");
  EXPECT_TRUE(gtk_widget_is_sensitive(w("sessoes-atualizar")));
  // The refresh action reads again; a list holding a non-object is a failure too.
  sessoes.responderLista({{"data", json::array({{{"aparelho_id", "a"}}, 7})}});
  gtk_button_clicked(GTK_BUTTON(w("sessoes-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return sessoes.listagens() == 2 && visivel("sessoes-erro"); }));
  EXPECT_EQ(texto("sessoes-erro"), "O serviço respondeu algo que não entendi.");
  EXPECT_TRUE(cartoes().empty());
  gtk_button_clicked(GTK_BUTTON(w("sessoes-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return sessoes.listagens() == 3 && visivel("sessoes-vazio"); }));
}

TEST_F(Sessoes, AnAccountChangedMidRequestShowsOnlyTheNewAccountsDevices) {
  instalarPaginaDeSessoes();
  entrar();
  comTresAparelhos();
  sessoes.adicionar("chave-da-bia", {{"aparelho_id", "tablet-bia"}, {"nome", "Tablet da Bia"}, {"plataforma", "web"}});
  std::string contaAtual = "ana";
  ContextoDaContaApi::definirLeitor([&] { return ContaEmUso{servico.endereco(), contaAtual, "conta-zerezi"}; });
  sessoes.aoListar([&] {
    if (contaAtual != "ana") return;
    contaAtual = "bia";
    base::disparar(store->writeKey("conta-zerezi", "chave-da-bia"), "trocar a chave");
  });
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return cartoes().size() == 1u; }));
  EXPECT_EQ(sessoes.listagens(), 2);
  EXPECT_EQ(em(cartoes()[0], "sessao-nome"), "Tablet da Bia");
}

TEST(QuandoVisto, TellsHowLongAgo) {
  const std::int64_t agora = 1'800'000'000;
  struct Caso {
    std::int64_t atras;
    const char* texto;
  };
  const Caso casos[] = {{90, "agora"},           {-300, "agora"},          {120, "2 min atrás"},
                        {59 * 60, "59 min atrás"}, {5 * 3600, "5 h atrás"}, {29 * 86400, "29 dias atrás"}};
  for (const auto& c : casos) EXPECT_EQ(sessoes::quandoVisto(agora - c.atras, agora), c.texto) << c.atras;
  EXPECT_EQ(sessoes::quandoVisto(0, agora), "");
  const std::time_t antigo = std::time_t(agora - 45 * 86400);
  std::tm local{};
  localtime_r(&antigo, &local);
  char esperado[32];
  std::snprintf(esperado, sizeof esperado, "%02d/%02d/%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  EXPECT_EQ(sessoes::quandoVisto(agora - 45 * 86400, agora), esperado);
  EXPECT_STREQ(sessoes::icone("Linux"), sessoes::icone("tv"));
  EXPECT_STRNE(sessoes::icone("linux"), sessoes::icone("tv"));
}

} // namespace
