// Hooks made on the page, switched on there, and fired by a real turn's
// tool call against the fake provider: the notice reaches a fake desktop
// notification server on a private bus, and the command runs as a task.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/desktop/notificacoes.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/janela/navegador.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

GTestDBus* barramento = nullptr;

struct HooksNoTurno : teste::FerramentasTeste {
  static void SetUpTestSuite() {
    barramento = teste::subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  static void TearDownTestSuite() { teste::descerBarramentoPrivado(barramento); }

  void SetUp() override {
    teste::FerramentasTeste::SetUp();
    CatalogoHooksZerezi::definirPastaParaTestes(pastaDoApp());
    Tarefas::instance().definirRaizParaTestes(raiz_ + "/tarefas");
    Tarefas::instance().intervaloDoMonitor = 50ms;
    base::rodar(Permissoes::instance().aplicar(Politica::acessoCompleto));
    // As start-up does: the executors first, then the catalogue.
    trabalhoEmSegundoPlano(*estado)._registrarExecutoresDeHook();
    base::rodar(CatalogoHooksZerezi::instance().carregar());

    vista = std::make_unique<teste::VistaDeTeste>(false);
    avisos = std::make_unique<fakes::ServidorDeAvisos>(g_test_dbus_get_bus_address(barramento));
    ASSERT_TRUE(base::rodar(Notificacoes::instance().iniciar("Chat Zerezi IA")));

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 760);
    pilha = std::make_unique<PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    Navegador::definirRaiz(pilha.get());
    gtk_widget_show_all(janela);
    pilha->empilhar(AutomacoesZereziPage(*estado, false));
    teste::girar(60ms);
  }
  void TearDown() override {
    Navegador::definirRaiz(nullptr);
    pilha.reset();
    if (janela) gtk_widget_destroy(janela);
    teste::girar(30ms);
    teste::esperarAte([] {
      for (const auto& t : Tarefas::instance().lista)
        if (t.estado == EstadoTarefa::rodando) return false;
      return true;
    }, 5000ms);
    fs::remove_all(fs::path(CatalogoHooksZerezi::arquivo()).parent_path());
    base::rodar(CatalogoHooksZerezi::instance().carregar());
    CatalogoHooksZerezi::definirPastaParaTestes(std::nullopt);
    EventosZerezi::instance().removerExecutores();
    avisos.reset();
    vista.reset();
    Projetos::instance().usar(*store);
    teste::FerramentasTeste::TearDown();
  }

  GtkWidget* w(const std::string& nome) { return teste::achar(janela, nome); }

  // Fills "Novo hook" as a person would, creates it, then switches it on.
  void criarELigar(const std::string& id, const char* acao, const std::string& valor, const std::string& evento) {
    gtk_button_clicked(GTK_BUTTON(w("hooks-novo")));
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("dialogo-de-hook")) && gtk_widget_get_visible(d); }));
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "hook-identificador")), id.c_str());
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(teste::achar(d, "hook-acao")), acao);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(teste::achar(d, "hook-configuracao"))), valor.c_str(), -1);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(d, "hook-evento-" + evento)), TRUE);
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-criar")));
    ASSERT_TRUE(teste::esperarAte([&] { return w("hook-ligado-" + id) != nullptr; })) << id;
    gtk_switch_set_active(GTK_SWITCH(w("hook-ligado-" + id)), TRUE);
    ASSERT_TRUE(teste::esperarAte([&] {
      for (const auto& h : EventosZerezi::instance().hooks())
        if (h.id == id) return true;
      return false;
    })) << id << " is on the bus";
  }

  std::unique_ptr<teste::VistaDeTeste> vista;
  std::unique_ptr<fakes::ServidorDeAvisos> avisos;
  GtkWidget* janela = nullptr;
  std::unique_ptr<PilhaDePaginas> pilha;
};

TEST_F(HooksNoTurno, HooksMadeOnThePageFireOnATurnsToolCall) {
  const std::string marca = raiz_ + "/depois.txt";
  criarELigar("aviso-antes", "notificacao", "A IA vai usar uma ferramenta", "antesFerramenta");
  criarELigar("registrar-depois", "shell", "printf 'rodou\\n' >> '" + marca + "'", "depoisFerramenta");

  int vezes = 0;
  // A reading tool of the catalogue, with a body of the test's own.
  registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++vezes;
    co_return ok("42 linhas");
  });
  // A coding turn works in a project.
  Projetos::instance().usar(*store);
  Projeto projeto;
  projeto.nome = "proj";
  projeto.caminho = raiz_ + "/proj";
  fs::create_directories(projeto.caminho);
  base::rodar(Projetos::instance().abrir(projeto));
  conversa.projeto = "proj";
  conversa.codigo = true;
  base::rodar(db->upsertConversation(conversa));
  base::rodar(
      operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
  roteiro({chamadas({{"c1", "ler_arquivo", {{"caminho", "README.md"}}}}), resposta({"São 42 linhas."})});
  ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("Conte as linhas", {})), ResultadoEnvio::enviado);

  ASSERT_TRUE(teste::esperarAte([&] {
    for (const auto& a : avisos->avisos())
      if (a.corpo == "A IA vai usar uma ferramenta") return true;
    return false;
  }, 15000ms)) << "the notice hook reached the desktop";
  ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(marca) && teste::lerArquivo(marca) == "rodou\n"; }, 15000ms))
      << "the command hook's task ran";
  EXPECT_EQ(vezes, 1);
  const Tarefa* daHook = nullptr;
  for (const auto& t : Tarefas::instance().lista)
    if (t.titulo == "Hook registrar-depois") daHook = &t;
  ASSERT_NE(daHook, nullptr);
  EXPECT_EQ(daHook->conversaId, conversa.id()) << "in the conversation of the event";
  EXPECT_EQ(daHook->pasta, projeto.caminho) << "in the folder of that conversation's project";
  // The page, still open, shows how it went.
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        GtkWidget* linha = w("hook-registrar-depois");
        GtkWidget* ultima = linha ? teste::achar(linha, "hook-ultima") : nullptr;
        return ultima && teste::textoDe(ultima).find("depoisFerramenta · concluído") != std::string::npos;
      },
      15000ms));
  for (const auto& a : avisos->avisos()) EXPECT_EQ(a.resumo, "Zerezi");
}

} // namespace
