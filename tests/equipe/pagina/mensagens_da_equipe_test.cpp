// Messages and the team: the header's team button, the team kinds of the
// new-conversation menu, a team room asked for, and the team links, for a
// person signed in on the stand-in team service and for nobody.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "inicio/arranque_privado.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace mensagens_da_equipe_teste {
namespace {

using nlohmann::json;

// A root navigator that keeps what is pushed on it.
class NavegadorQueGuarda : public zerezi::Navegador {
public:
  ~NavegadorQueGuarda() override {
    for (GtkWidget* p : paginas) {
      gtk_widget_destroy(p);
      g_object_unref(p);
    }
  }
  GtkWindow* janela() const override { return nullptr; }
  bool temTelaAtual() const override { return true; }
  GtkWidget* sobreposicao() const override { return nullptr; }
  void empilhar(GtkWidget* p) override { paginas.push_back(GTK_WIDGET(g_object_ref_sink(p))); }
  void desempilhar() override {}
  void substituir(GtkWidget* p) override { empilhar(p); }
  void voltarAoPrimeiro() override {}
  std::vector<std::string> nomes() const {
    std::vector<std::string> r;
    for (GtkWidget* p : paginas) r.emplace_back(gtk_widget_get_name(p));
    return r;
  }
  std::vector<GtkWidget*> paginas;
};

class MensagensDaEquipe : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "eq"; }
  std::pair<int, int> tamanhoDaJanela() const override { return {1100, 760}; }

  void prepararServico() override {
    equipes = std::make_unique<fakes::EquipesNaConta>(servico);
    equipes->conta("chave-ana", "u-ana", "Ana", "ana@x.com");
    equipes->conta("chave-bia", "u-bia", "Bia", "bia@x.com");
    zerezi::EquipeApi::usarChave([this](std::string) -> base::Tarefa<std::string> {
      co_return conta.empty() ? std::string() : std::string("chave-ana");
    });
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeEstado::instance().usar({
        .contaAtual = [this]() -> std::optional<std::string> {
          if (conta.empty()) return std::nullopt;
          return conta;
        },
        .ouvirConta = [](std::function<void()>) {},
        .lerEquipeAtiva = [this] { return preferencia; },
        .gravarEquipeAtiva = [this](std::string id) -> base::Tarefa<void> {
          preferencia = id;
          co_return;
        },
    });
    zerezi::Navegador::definirRaiz(&navegador);
    zerezi::usarEstadoDasSalas(estado.get());
  }

  void antesDeFecharAJanela() override {
    for (const char* nome : {"equipe-novo-grupo", "equipe-nova-sala"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
  }

  void depoisDeFecharAJanela() override {
    zerezi::Navegador::definirRaiz(nullptr);
    zerezi::usarEstadoDasSalas(nullptr);
    zerezi::ganchosDaBandeja().abrirDestinoDoLink = {};
    auto& e = zerezi::EquipeEstado::instance();
    e.dispose();
    e.definirEquipes({});
    e.usar({});
    zerezi::CaixaDaEquipe::instance().definirConversas({});
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
  }

  // The Messages page in the window, after the team state loaded.
  GtkWidget* mostrarPagina(zerezi::OpcoesMensagensPage o = {}) {
    base::rodar(zerezi::EquipeEstado::instance().carregar());
    GtkWidget* p = zerezi::MensagensPage(*estado, std::move(o));
    // The notices' overlay, as the main window has one.
    GtkWidget* sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobreposicao), p);
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
    teste::esperarAte([&] { return gtk_widget_get_mapped(p); });
    return p;
  }
  std::string textoDoBotao() const {
    GtkWidget* b = w("mensagens-equipe");
    if (!b || !gtk_widget_is_visible(b)) return {};
    for (GtkWidget* l : teste::todos(b, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) return teste::textoDe(l);
    return {};
  }
  std::size_t pedidosDaEquipe() const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho.starts_with("/zu/equipe");
    return n;
  }

  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::optional<std::string> preferencia;
  NavegadorQueGuarda navegador;
};

TEST_F(MensagensDaEquipe, OBotaoDaEquipeMostraAEquipeAtivaEAbreAPaginaDela) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  mostrarPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return textoDoBotao() == "Loja"; })) << textoDoBotao();
  gtk_button_clicked(GTK_BUTTON(w("mensagens-equipe")));
  EXPECT_EQ(navegador.nomes(), std::vector<std::string>{"equipe-page"});

  // Without teams but with the feature visible, the button still leads to the page.
  for (const bool visivel : {true, false}) {
    SCOPED_TRACE(visivel);
    equipes->equipe(loja)["membros"] = json::array();
    equipes->visivel(visivel);
    base::rodar(zerezi::EquipeEstado::instance().carregar());
    EXPECT_TRUE(teste::esperarAte([&] { return textoDoBotao() == (visivel ? "Equipe" : ""); })) << textoDoBotao();
  }
}

TEST_F(MensagensDaEquipe, SemContaNadaDaEquipeAparecereNenhumPedidoSai) {
  equipes->criarEquipe("u-ana", "Loja");
  const std::string conversa = std::string(32, 'a');
  mostrarPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return !textoDoBotao().empty(); }));
  conta.clear();
  nucleo(*estado).notifyListeners();
  const std::size_t antes = pedidosDaEquipe();
  EXPECT_TRUE(teste::esperarAte([&] { return textoDoBotao().empty(); }));
  zerezi::OpcoesMensagensPage o;
  o.equipeId = std::string(32, 'b');
  o.salaId = conversa;
  zerezi::abrirMensagens(*estado, o);
  o.salaId.clear();
  o.convite = "abcdefghijklmnopq";
  zerezi::abrirMensagens(*estado, o);
  teste::girar(std::chrono::milliseconds(300));
  EXPECT_EQ(pedidosDaEquipe(), antes);
  EXPECT_TRUE(navegador.nomes().empty());
  EXPECT_TRUE(textoDoBotao().empty());
}

TEST_F(MensagensDaEquipe, UmaSalaPedidaVemDoServicoOuARecusaViraAviso) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  const std::string canal = std::string(32, 'c');
  equipes->salas(loja).push_back({{"id", canal}, {"tipo", "canal"}, {"nome", "geral"}, {"equipe_id", loja}});
  const std::string recusada = std::string(32, 'd');
  servico.responder("GET", "/zu/equipe/sala/" + recusada,
                    fakes::RespostaDoServico{403, R"({"error":{"type":"sem_permissao","message":"Sem acesso à sala."}})"});
  mostrarPagina();
  zerezi::OpcoesMensagensPage o;
  o.equipeId = loja;
  o.salaId = canal;
  zerezi::abrirMensagens(*estado, o);
  EXPECT_TRUE(teste::esperarAte([&] { return w("mensagens-sala-" + canal) != nullptr; }));
  EXPECT_EQ(preferencia, loja);

  // Not in the inbox and refused by the service: it is tried as a people room
  // and the refusal is told.
  auto fim = std::make_shared<bool>(false);
  auto correr = [](std::shared_ptr<bool> f, base::Tarefa<void> t) -> base::Tarefa<void> {
    co_await std::move(t);
    *f = true;
  };
  base::disparar(correr(fim, zerezi::abrirSalaDaEquipe(w("mensagens-page"), recusada, loja)), "abrir sala");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Sem acesso à sala."); }));
  EXPECT_TRUE(*fim);
}

TEST_F(MensagensDaEquipe, OLinkDaEquipeAbreMensagensParaAEquipeOuOConvite) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  const std::string time = equipes->criarEquipe("u-ana", "Time");
  mostrarPagina();
  EXPECT_FALSE(zerezi::arranque::abrirLinkDaEquipe(*estado, "zerezi://avisos"));
  EXPECT_FALSE(zerezi::arranque::abrirLinkDaEquipe(*estado, "zerezi://equipe/nao-e-um-id"));
  ASSERT_TRUE(zerezi::arranque::abrirLinkDaEquipe(*estado, "zerezi://equipe/" + time));
  EXPECT_TRUE(teste::esperarAte([&] { return preferencia == time && textoDoBotao() == "Time"; }));
  EXPECT_TRUE(navegador.nomes().empty());

  // Through the tray's link hook, as a clicked notice arrives.
  zerezi::arranque::ligarEquipe(*estado);
  ASSERT_TRUE(zerezi::ganchosDaBandeja().abrirDestinoDoLink);
  EXPECT_TRUE(zerezi::ganchosDaBandeja().abrirDestinoDoLink("zerezi://equipe/convite/abcdefghijklmnopq"));
  EXPECT_TRUE(teste::esperarAte([&] { return navegador.nomes() == std::vector<std::string>{"equipe-page"}; }));
  (void)loja;
}

TEST_F(MensagensDaEquipe, ONovoMenuOfereceOQueAEquipePermite) {
  const std::string loja = equipes->criarEquipe("u-bia", "Loja", {{"permissoes", {{"cria_grupo", "admins"}}}});
  equipes->membro(loja, "u-ana");
  mostrarPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return textoDoBotao() == "Loja"; }));
  GtkWidget* botao = w("mensagens-nova-conversa");
  GtkWidget* menu = teste::menuAbertoPor(botao, [&] { gtk_button_clicked(GTK_BUTTON(botao)); });
  ASSERT_NE(menu, nullptr);
  for (const char* chave : {"mensagens-nova-cliente", "mensagens-nova-direta", "mensagens-nova-ia"})
    EXPECT_NE(teste::achar(menu, chave), nullptr) << chave;
  for (const char* chave : {"mensagens-nova-grupo", "mensagens-nova-canal"})
    EXPECT_EQ(teste::achar(menu, chave), nullptr) << chave;
  GtkWidget* ia = teste::achar(menu, "mensagens-nova-ia");
  ASSERT_NE(ia, nullptr);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), ia, TRUE);
  EXPECT_TRUE(teste::esperarAte([] { return teste::janelaChamada("equipe-nova-sala") != nullptr; }));
}

TEST_F(MensagensDaEquipe, ComMaisDeTresEquipesPerguntaAEquipeAntes) {
  std::vector<std::string> ids;
  for (const char* nome : {"A", "B", "C", "D"}) ids.push_back(equipes->criarEquipe("u-ana", nome));
  mostrarPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return !textoDoBotao().empty(); }));
  GtkWidget* botao = w("mensagens-nova-conversa");
  GtkWidget* menu = teste::menuAbertoPor(botao, [&] { gtk_button_clicked(GTK_BUTTON(botao)); });
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(teste::achar(menu, "mensagens-nova-direta"), nullptr);
  GtkWidget* d = teste::achar(menu, "mensagens-nova-equipe-" + ids[3]);
  ASSERT_NE(d, nullptr);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), d, TRUE);
  EXPECT_TRUE(teste::esperarAte([&] { return preferencia == ids[3]; }));
  // Then the kinds, for that team.
  GtkWidget* tipos = nullptr;
  EXPECT_TRUE(teste::esperarAte([&] {
    for (GList* l = gtk_menu_get_for_attach_widget(botao); l; l = l->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(l->data)) && teste::achar(GTK_WIDGET(l->data), "mensagens-nova-direta"))
        tipos = GTK_WIDGET(l->data);
    return tipos != nullptr;
  }));
}

} // namespace
} // namespace mensagens_da_equipe_teste
