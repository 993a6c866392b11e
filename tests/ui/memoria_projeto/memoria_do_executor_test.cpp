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
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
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
    Permissoes::instance().aoPerguntar = {};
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

  // The text a paged memory text shows: its one text view.
  static std::string textoPaginado(GtkWidget* vista) {
    const auto vistas = teste::todos(vista, [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); });
    return vistas.empty() ? "" : teste::textoDe(vistas.back());
  }
  // With ZEREZI_CAPTURA_DA_MEMORIA set, the window as a PNG there.
  void capturar() {
    const char* destino = g_getenv("ZEREZI_CAPTURA_DA_MEMORIA");
    if (!destino) return;
    teste::girar(std::chrono::milliseconds(200));
    GdkWindow* w = gtk_widget_get_window(janela);
    GdkPixbuf* p = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
    ASSERT_NE(p, nullptr);
    gdk_pixbuf_savev(p, destino, "png", nullptr, nullptr, nullptr);
    g_object_unref(p);
  }

  std::unique_ptr<PilhaDePaginas> navegador;
};

TEST_F(MemoriaNaBancada, DoChipSobABarraAoAgentsMdPelaPreviaDoDiff) {
  teste::saidaDoGit(pastaDoProjeto, "init -q -b principal");
  teste::saidaDoGit(pastaDoProjeto, "config user.email ana@exemplo.com");
  teste::saidaDoGit(pastaDoProjeto, "config user.name Ana");
  escrever("LEIAME.md", "# app\n");
  teste::saidaDoGit(pastaDoProjeto, "add -A");
  teste::saidaDoGit(pastaDoProjeto, "commit -q -m inicial");
  // The person grants the file capability on the project when asked.
  Permissoes::instance().aoPerguntar = [](Capacidade, std::string) -> base::Tarefa<bool> { co_return true; };
  entrar("ana");
  abrirConversa("A");
  GtkWidget* painel = ProjetoPainel(*estado, {.conversaId = nucleo(*estado).current->id()});
  mostrarNoNavegador(painel);
  GtkWidget* indicador = achar(painel, "memoria-indicador");
  ASSERT_TRUE(esperarAte([&] { return GTK_IS_BUTTON(achar(indicador, "memoria-chip-estado")); }));
  gtk_button_clicked(GTK_BUTTON(achar(indicador, "memoria-chip-estado")));
  ASSERT_TRUE(esperarAte([&] { return navegador->quantidade() == 2; }));
  GtkWidget* v = navegador->paginaAtual();
  ASSERT_TRUE(esperarAte([&] { return ativo(v, "memoria-editar"); }, std::chrono::seconds(15))) << aviso(v);
  EXPECT_EQ(teste::textoDe(achar(v, "memoria-agents-vazio")), "Nenhuma memória criada.");
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(achar(v, "memoria-automatica")))) << "unset: no automatic update";
  gtk_button_clicked(GTK_BUTTON(achar(v, "memoria-aba-2")));
  ASSERT_NE(achar(v, "memoria-checkpoints-automaticos"), nullptr) << "the project is a git work tree";
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(achar(v, "memoria-checkpoints-automaticos")))) << "unset counts as on";
  EXPECT_EQ(teste::textoDe(achar(v, "memoria-vazio")), "Nenhum checkpoint disponível.");
  gtk_switch_set_active(GTK_SWITCH(achar(v, "memoria-checkpoints-automaticos")), FALSE);
  const std::string identidade = Projetos::instance().porNome("app")->identidadeNoCatalogo();
  ASSERT_TRUE(esperarAte([&] { return !store->preferenciasMemoriaProjeto(identidade).checkpoints; }));
  ASSERT_TRUE(esperarAte([&] { return !gtk_widget_is_visible(achar(v, "memoria-ocupada")); }));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(achar(v, "memoria-checkpoints-automaticos"))));
  gtk_button_clicked(GTK_BUTTON(achar(v, "memoria-aba-0")));

  gtk_button_clicked(GTK_BUTTON(achar(v, "memoria-editar")));
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(v, "memoria-editor"))),
                           "Os testes rodam com ctest.", -1);
  gtk_button_clicked(GTK_BUTTON(achar(v, "memoria-previa")));
  ASSERT_TRUE(esperarAte([&] { return ativo(v, "memoria-aceitar"); }, std::chrono::seconds(15))) << aviso(v);
  const std::string diff = textoPaginado(achar(v, "memoria-previa-texto"));
  EXPECT_NE(diff.find("+Os testes rodam com ctest."), std::string::npos) << diff;
  EXPECT_NE(diff.find("AGENTS.md"), std::string::npos) << diff;
  EXPECT_EQ(teste::textoDe(achar(indicador, "memoria-chip-texto")), "Proposta pendente")
      << "the chip under the bar hears of the proposal at once";
  EXPECT_FALSE(std::filesystem::exists(pastaDoProjeto + "/AGENTS.md")) << "nothing is written before the person accepts";
  capturar();

  gtk_button_clicked(GTK_BUTTON(achar(v, "memoria-aceitar")));
  ASSERT_TRUE(esperarAte([&] { return ler("AGENTS.md").find("Os testes rodam com ctest.") != std::string::npos; },
                         std::chrono::seconds(15)))
      << aviso(v);
  ASSERT_TRUE(esperarAte([&] { return achar(v, "memoria-agents") && ativo(v, "memoria-editar"); }));
  EXPECT_NE(textoPaginado(achar(v, "memoria-agents")).find("Os testes rodam com ctest."), std::string::npos)
      << "the page shows the memory as reloaded";
  EXPECT_FALSE(achar(v, "memoria-previa-texto"));
  ASSERT_TRUE(esperarAte([&] { return teste::textoDe(achar(indicador, "memoria-chip-texto")).starts_with("Atualizada em"); }));

  // Signing out empties the page, and signing back in does not refill it.
  entrar("");
  EXPECT_EQ(achar(v, "memoria-agents"), nullptr);
  EXPECT_FALSE(ativo(v, "memoria-editar"));
  EXPECT_FALSE(gtk_widget_get_visible(indicador));
  entrar("ana");
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_EQ(achar(v, "memoria-agents"), nullptr);
  EXPECT_FALSE(ativo(v, "memoria-editar"));
  EXPECT_FALSE(ativo(v, "memoria-automatica"));
}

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
