// What a person does first with teams, screen after screen: from the Messages
// page's team entry to a new team with its logo and first invitation, a
// member made admin, an invitation link copied, the ownership passed on and
// the team left, each step checked on the stand-in team service.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class EstradaDaEquipe : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "dona"; }
  std::pair<int, int> tamanhoDaJanela() const override { return {1200, 860}; }

  void prepararServico() override {
    equipes = std::make_unique<fakes::EquipesNaConta>(servico);
    equipes->conta("chave-da-conta", conta, "Ana Dona", "ana@loja.example");
    equipes->conta("chave-bia", "u-bia", "Bia Souza", "bia@loja.example");
  }

  void SetUp() override {
    CaixaNaTela::SetUp();
    zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-da-conta"; });
    zerezi::EquipeEstado::instance().usar(
        zerezi::EquipeEstado::Ganchos{.contaAtual = [this]() -> std::optional<std::string> { return conta; },
                                      .ouvirConta = [](std::function<void()>) {},
                                      .lerEquipeAtiva = [this]() -> std::optional<std::string> { return ativa; },
                                      .gravarEquipeAtiva = [this](std::string id) -> base::Tarefa<void> {
                                        ativa = std::move(id);
                                        co_return;
                                      }});
    base::rodar(zerezi::EquipeEstado::instance().carregar());

    gchar* feita = g_dir_make_tmp("estrada-equipe-XXXXXX", nullptr);
    ASSERT_NE(feita, nullptr);
    pasta = feita;
    g_free(feita);
    imagem = pasta + "/logo.png";
    std::ofstream(imagem, std::ios::binary) << teste::pngDeUmaCor(1024, 768, 0x16A34AFF);
    zerezi::logo_da_equipe::escolhaDeArquivo() = [this](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
      co_return imagem;
    };

    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pilha->empilhar(zerezi::MensagensPage(*estado));
    gtk_widget_show_all(janela);
  }

  void antesDeFecharAJanela() override {
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      if (GTK_WIDGET(l->data) != janela && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(janelas);
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
  }

  void depoisDeFecharAJanela() override {
    pilha.reset();
    zerezi::logo_da_equipe::escolhaDeArquivo() = {};
    zerezi::EquipeEstado::instance().limpar();
    zerezi::EquipeEstado::instance().usar({});
    zerezi::EquipeApi::usarChave({});
    g_remove(imagem.c_str());
    g_rmdir(pasta.c_str());
  }

  // The widget named `nome` on screen in any of the application's windows.
  static GtkWidget* naTela(const std::string& nome) {
    GtkWidget* achado = nullptr;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l && !achado; l = l->next) {
      GtkWidget* w = teste::achar(GTK_WIDGET(l->data), nome);
      if (w && gtk_widget_get_mapped(w)) achado = w;
    }
    g_list_free(janelas);
    return achado;
  }
  static GtkWidget* esperar(const std::string& nome) {
    GtkWidget* w = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (w = naTela(nome)) != nullptr; }, 30s)) << nome;
    return w;
  }
  static void tocar(const std::string& nome) {
    GtkWidget* w = esperar(nome);
    ASSERT_NE(w, nullptr) << nome;
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_sensitive(w); })) << nome;
    if (GTK_IS_BUTTON(w))
      gtk_button_clicked(GTK_BUTTON(w));
    else if (GTK_IS_MENU_ITEM(w))
      gtk_menu_shell_activate_item(GTK_MENU_SHELL(gtk_widget_get_parent(w)), w, TRUE);
    else
      gtk_widget_activate(w);
  }
  static void escrever(const std::string& nome, const std::string& texto) {
    GtkWidget* w = esperar(nome);
    ASSERT_TRUE(w && GTK_IS_ENTRY(w)) << nome;
    gtk_entry_set_text(GTK_ENTRY(w), texto.c_str());
  }
  std::string membroPapel(const std::string& equipe, const std::string& id) const {
    const json* m = equipes->membroDa(equipe, id);
    return m ? m->value("papel", "") : "";
  }

  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  std::optional<std::string> ativa;
  std::string pasta;
  std::string imagem;
};

TEST_F(EstradaDaEquipe, FromTheMessagesPageToATeamMadeRunAndLeft) {
  // The Messages page's team entry leads to the team page, empty at first.
  tocar("mensagens-equipe");
  tocar("equipe-nova");

  // The wizard: a name, a cropped logo, one invitation.
  escrever("equipe-campo-nome", "  Loja Centro ");
  tocar("equipe-proximo");
  tocar("equipe-enviar-logo");
  tocar("equipe-recorte-pronto");
  ASSERT_TRUE(teste::esperarAte([] { return naTela("equipe-tirar-logo") != nullptr; }, 20s));
  tocar("equipe-proximo");
  escrever("equipe-campo-convidado", "Bia@Loja.example");
  tocar("equipe-criar");
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("equipe-nova-dialogo") == nullptr; }, 30s));

  ASSERT_EQ(equipes->equipes().size(), 1u);
  const std::string id = equipes->equipes()[0];
  EXPECT_EQ(equipes->equipe(id).value("nome", ""), "Loja Centro");
  EXPECT_EQ(membroPapel(id, conta), "dono");
  const auto logo = equipes->lerLogo(id);
  ASSERT_TRUE(logo.has_value()) << "the logo reached the service";
  EXPECT_EQ(logo->formato, "PNG");
  EXPECT_EQ(logo->largura, 512);
  EXPECT_EQ(logo->altura, 512);
  bool convidada = false;
  for (const json& c : equipes->convites(id)) convidada |= c.value("email", "") == "bia@loja.example";
  EXPECT_TRUE(convidada);
  EXPECT_TRUE(teste::esperarAte([this] { return avisou("Equipe criada. 1 convite(s) enviado(s)."); }));
  EXPECT_TRUE(teste::esperarAte([&] {
    const auto* a = zerezi::EquipeEstado::instance().ativa();
    return a && a->id == id;
  })) << "the new team is the active one";

  // Bia joins; the members tab, reloaded, makes her admin.
  equipes->membro(id, "u-bia", "membro");
  ASSERT_NE(esperar("equipe-membro-" + conta), nullptr);
  GtkWidget* membros = naTela("equipe-membro-" + conta);
  gtk_widget_grab_focus(membros);
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        if (naTela("equipe-membro-u-bia")) return true;
        gtk_test_widget_send_key(membros, GDK_KEY_F5, GdkModifierType(0));
        teste::girar(300ms);
        return naTela("equipe-membro-u-bia") != nullptr;
      },
      30s));
  tocar("membro-mais-u-bia");
  tocar("membro-menu-admin");
  ASSERT_TRUE(teste::esperarAte([&] { return membroPapel(id, "u-bia") == "admin"; }, 20s));

  // A link invitation, on the clipboard as the service made it.
  tocar("equipe-criar-link");
  tocar("equipe-gerar-link");
  std::string link;
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        for (const json& c : equipes->convites(id))
          if (c.value("tipo", "") == "link") link = c.value("link", "");
        return !link.empty();
      },
      20s));
  ASSERT_TRUE(teste::esperarAte([&] {
    gchar* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    const bool igual = copiado && link == copiado;
    g_free(copiado);
    return igual;
  }));

  // The ownership goes to Bia, then Ana leaves.
  tocar("membro-mais-u-bia");
  tocar("membro-menu-transferir");
  tocar("equipe-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return membroPapel(id, "u-bia") == "dono"; }, 20s));
  tocar("equipe-guia-ajustes");
  tocar("equipe-sair");
  tocar("equipe-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return equipes->membroDa(id, conta) == nullptr; }, 20s));
  EXPECT_EQ(membroPapel(id, "u-bia"), "dono");
  EXPECT_TRUE(teste::esperarAte([] { return zerezi::EquipeEstado::instance().equipes().empty(); }))
      << "the team is gone from the person's teams";
}

} // namespace
