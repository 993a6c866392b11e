// "Testar arquivo" in the project's editor: shown for a page of a local
// project, it opens the open-with menu and serves what the editor holds.
#include <gio/gio.h>

#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "tests/comum/corpo_http.hpp"
#include "tests/ui/bancada/comum_da_bancada.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;

class TestarNoEditor : public teste::BancadaTeste {
protected:
  void SetUp() override {
    BancadaTeste::SetUp();
    padraoAntes = zerezi::Previa::abrirNoNavegadorPadrao();
    zerezi::Previa::abrirNoNavegadorPadrao() = [this](std::string u) -> base::Tarefa<bool> {
      noPadrao.push_back(u);
      co_return true;
    };
  }
  void TearDown() override {
    zerezi::Previa::abrirNoNavegadorPadrao() = padraoAntes;
    base::rodar(zerezi::ServidorPrevia::encerrar());
    BancadaTeste::TearDown();
  }
  GtkWidget* abrirNoEditor(GtkWidget* p, const std::string& nome) {
    if (!ativar(p, nome)) return nullptr;
    GtkWidget* codigo = nullptr;
    esperarAte([&] {
      return (codigo = achar(p, "editor-codigo")) && gtk_widget_is_visible(codigo) &&
             teste::textoDe(achar(p, "editor-nome")) == nome;
    });
    return codigo;
  }
  zerezi::Previa::AbrirNoNavegadorPadrao padraoAntes;
  std::vector<std::string> noPadrao;
};

TEST_F(TestarNoEditor, APageIsTestedAsTheEditorHoldsIt) {
  escrever("index.html", "<p>salvo</p>");
  escrever("notas.md", "# oi\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 1000, 700);
  ASSERT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));

  ASSERT_NE(abrirNoEditor(p, "notas.md"), nullptr);
  GtkWidget* testar = achar(p, "acao-previa-projeto");
  ASSERT_NE(testar, nullptr);
  EXPECT_FALSE(gtk_widget_is_visible(testar)) << "Markdown is no page";

  GtkWidget* codigo = abrirNoEditor(p, "index.html");
  ASSERT_NE(codigo, nullptr);
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(testar); }));
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(codigo)), "<p>editado</p>", -1);
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(testar); }));
  GtkWidget* menu = teste::menuAbertoPor(testar, [&] { gtk_button_clicked(GTK_BUTTON(testar)); });
  ASSERT_NE(menu, nullptr);
  GtkWidget* item = achar(menu, "abrir-com-navegadorPadrao");
  ASSERT_NE(item, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  ASSERT_TRUE(esperarAte([&] { return !noPadrao.empty(); }));
  EXPECT_TRUE(noPadrao.front().ends_with("/index.html")) << noPadrao.front();
  EXPECT_EQ(teste::corpoDoGet(noPadrao.front()), "<p>editado</p>") << "the unsaved text, not the disk's";
  EXPECT_EQ(ler("index.html"), "<p>salvo</p>");
}

// The compact bar sits in the editor's place for it and follows the open
// file with the same widgets; the editor's own controls are not doubled.
TEST_F(TestarNoEditor, TheCompactBarFollowsTheOpenFileInPlace) {
  escrever("index.html", "<p>salvo</p>");
  escrever("LEIAME", "oi\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 1000, 700);
  ASSERT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));
  auto quantos = [p](const char* nome) {
    return teste::todos(p, [nome](GtkWidget* w) { return gtk_widget_get_name(w) == std::string(nome); }).size();
  };

  ASSERT_NE(abrirNoEditor(p, "index.html"), nullptr);
  GtkWidget* lugar = achar(p, "editor-lugar-da-previa");
  ASSERT_NE(lugar, nullptr);
  GtkWidget* barra = achar(lugar, "editor-barra-compacta");
  ASSERT_NE(barra, nullptr);
  GtkWidget* selo = achar(barra, "editor-tipo");
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(selo) && teste::textoDe(selo) == "HTML"; }));
  EXPECT_TRUE(gtk_widget_get_mapped(achar(barra, "editor-icone-do-arquivo")));
  for (const char* nome : {"acao-previa-projeto", "editor-nome", "editor-salvar", "editor-alterado"})
    EXPECT_EQ(quantos(nome), 1u) << nome;
  for (const char* nome : {"acao-salvar-projeto", "editor-voltar", "editor-nome-compacto", "editor-alterado-compacto"})
    EXPECT_EQ(quantos(nome), 0u) << nome;

  GtkWidget* codigo = abrirNoEditor(p, "LEIAME");
  ASSERT_NE(codigo, nullptr);
  EXPECT_EQ(achar(lugar, "editor-barra-compacta"), barra) << "the bar is changed, not rebuilt";
  EXPECT_EQ(achar(barra, "editor-tipo"), selo);
  EXPECT_TRUE(esperarAte([&] { return teste::textoDe(selo) == "Texto"; })) << teste::textoDe(selo);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(codigo)), "editado\n", -1);
  EXPECT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(achar(p, "editor-alterado")); }));
  EXPECT_EQ(achar(lugar, "editor-barra-compacta"), barra);
  EXPECT_EQ(quantos("editor-barra-compacta"), 1u);
}

} // namespace
