// The executor's memory view and the memory chip under the project bar, over
// a real project folder: a project this device cannot run waits for its
// executor, a sign-out empties the view for good, and the chip takes no
// room without an account.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "data/preferencias/store.hpp"
#include "tests/ui/bancada/comum_da_bancada.hpp"
#include "ui/memoria_projeto_executor/memoria_do_executor.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using teste::achar;
using teste::esperarAte;
using namespace zerezi;

class MemoriaNaBancada : public teste::BancadaTeste {
protected:
  void SetUp() override {
    BancadaTeste::SetUp();
    navegador = std::make_unique<PilhaDePaginas>();
    Navegador::definirRaiz(navegador.get());
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    Navegador::definirRaiz(nullptr);
    navegador.reset();
    CoordenadorMemoriaProjeto::instance().limpar();
    BancadaTeste::TearDown();
  }
  void entrar(const std::string& conta) {
    base::rodar(store->setContaLocal(conta));
    nucleo(*estado).notifyListeners();
  }
  // `primeira` as the navigator's first page, in a window of its own.
  void mostrarNoNavegador(GtkWidget* primeira) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 800);
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    navegador->empilhar(primeira);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(primeira); }));
  }
  bool ativo(GtkWidget* raiz, const char* nome) {
    GtkWidget* x = achar(raiz, nome);
    return x && gtk_widget_is_visible(x) && gtk_widget_is_sensitive(x);
  }
  std::string aviso(GtkWidget* raiz) {
    GtkWidget* a = achar(raiz, "memoria-aviso");
    return a && gtk_widget_is_visible(a) ? teste::textoDe(a) : "";
  }

  std::unique_ptr<PilhaDePaginas> navegador;
};

TEST_F(MemoriaNaBancada, UmProjetoDeOutroAparelhoAguardaSeuExecutorEASaidaDaContaEsvaziaDeVez) {
  entrar("ana");
  Projeto alheio = *Projetos::instance().porNome("app");
  alheio.nome = "alheio";
  alheio.dono = "outro-aparelho";
  abrirConversa("A", "alheio");
  mostrarNoNavegador(_MemoriaDoExecutor(*estado, alheio, *nucleo(*estado).current));
  GtkWidget* v = navegador->paginaAtual();
  EXPECT_EQ(teste::textoDe(achar(v, "pagina-titulo")), "alheio") << "titled with the project's visible name";
  ASSERT_TRUE(esperarAte([&] { return aviso(v) == "Aguardando executor do projeto."; }));
  EXPECT_NE(achar(v, "memoria-aguardando"), nullptr);
  EXPECT_FALSE(ativo(v, "memoria-editar"));
  EXPECT_FALSE(ativo(v, "memoria-automatica"));

  entrar("");
  EXPECT_EQ(aviso(v), "") << "signing out leaves nothing of the account on screen";
  entrar("ana");
  gtk_button_clicked(GTK_BUTTON(achar(v, "memoria-recarregar")));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(aviso(v), "") << "the same account again does not revive the view";
  EXPECT_FALSE(gtk_widget_is_visible(achar(v, "memoria-ocupada")));
}

TEST_F(MemoriaNaBancada, OChipDaMemoriaSoTemLugarComContaEAbreAPaginaDoProjeto) {
  abrirConversa("A");
  GtkWidget* painel = ProjetoPainel(*estado, {.conversaId = nucleo(*estado).current->id()});
  mostrarNoNavegador(painel);
  GtkWidget* indicador = achar(painel, "memoria-indicador");
  ASSERT_NE(indicador, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(indicador)) << "no local account, no room";

  entrar("ana");
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_visible(indicador); }));
  // The open conversation belongs to nobody: the chip opens the project's
  // memory over a conversation kept in memory only.
  ASSERT_TRUE(esperarAte([&] { return GTK_IS_BUTTON(achar(indicador, "memoria-chip-estado")); }));
  EXPECT_EQ(teste::textoDe(achar(indicador, "memoria-chip-texto")), "Ainda não atualizada");
  const auto chave = chaveDaMemoriaProjeto("ana", Projetos::instance().porNome("app")->identidadeNoCatalogo());
  CoordenadorMemoriaProjeto::instance().propostas.insert_or_assign(
      chave, PropostaMemoriaProjeto(std::nullopt, "ana", "texto", "app"));
  CoordenadorMemoriaProjeto::instance().avisar();
  EXPECT_EQ(teste::textoDe(achar(indicador, "memoria-chip-texto")), "Proposta pendente")
      << "the coordinator's news repaints the chip at once";
  gtk_button_clicked(GTK_BUTTON(achar(indicador, "memoria-chip-estado")));
  ASSERT_TRUE(esperarAte([&] { return navegador->quantidade() == 2; }));
  EXPECT_STREQ(gtk_widget_get_name(navegador->paginaAtual()), "memoria-do-executor");
}

} // namespace
