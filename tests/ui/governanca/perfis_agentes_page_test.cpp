// The agent-profiles page as the settings open it: the account's profiles,
// the form that creates one and what it refuses, removal in place.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "base/tarefa.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/governanca/perfis_agentes_page.hpp"

namespace {

using teste::achar;
using zerezi::PerfisAgente;

class PaginaDosPerfis : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    base::rodar(store->setContaLocal("Ana"));
    base::rodar(PerfisAgente::instance().carregar(*store));
    zerezi::Projeto loja;
    loja.nome = "loja";
    loja.caminho = raiz_ + "/loja";
    zerezi::Projetos::instance().recentes = {loja};
    zerezi::instalarPaginaDosPerfisDeAgentes();
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    zerezi::Projetos::instance().recentes.clear();
    PerfisAgente::instance().soltar();
    EstadoTeste::TearDown();
  }
  void abrir() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* pagina = zerezi::PaginasDosAjustes::criar("agentes", *estado, true);
    ASSERT_NE(pagina, nullptr) << "the settings entry opens it";
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
  }
  void escrever(const char* campo, const std::string& texto) {
    gtk_entry_set_text(GTK_ENTRY(achar(janela, campo)), texto.c_str());
  }
  void salvar() { gtk_button_clicked(GTK_BUTTON(achar(janela, "salvar-perfil-agente"))); }
  std::string erro() {
    GtkWidget* e = achar(janela, "perfil-agente-erro");
    return gtk_widget_get_visible(e) ? teste::textoDe(e) : "";
  }

  GtkWidget* janela = nullptr;
};

TEST_F(PaginaDosPerfis, ItCreatesTheAccountsProfilesRefusesWhatCannotApplyAndRemovesInPlace) {
  zerezi::PerfilAgente alheio;
  alheio.id = "alheio";
  alheio.nome = "De outra conta";
  alheio.conta = "bia";
  base::rodar(PerfisAgente::instance().salvar(alheio));
  abrir();
  EXPECT_NE(achar(janela, "perfis-agentes-vazio"), nullptr) << "another account's profile does not show";
  EXPECT_EQ(achar(janela, "perfil-agente-alheio"), nullptr);

  salvar();
  EXPECT_EQ(erro(), "Informe um nome.");
  escrever("perfil-agente-nome", " QA ");
  escrever("perfil-agente-descricao", "roda a suíte");
  gtk_combo_box_set_active(GTK_COMBO_BOX(achar(janela, "perfil-agente-escopo")), 1);
  salvar();
  EXPECT_EQ(erro(), "Escolha um projeto para este perfil.");
  gtk_combo_box_set_active(GTK_COMBO_BOX(achar(janela, "perfil-agente-projeto")), 0);
  gtk_switch_set_active(GTK_SWITCH(achar(janela, "perfil-agente-injetar-agents")), FALSE);
  salvar();
  ASSERT_TRUE(teste::esperarAte([&] { return PerfisAgente::instance().todos().size() == 2; }));
  const zerezi::PerfilAgente criado = PerfisAgente::instance().todos()[1];
  EXPECT_EQ(criado.nome, "QA");
  EXPECT_EQ(criado.conta, "ana");
  EXPECT_EQ(criado.projeto, "loja");
  EXPECT_EQ(criado.projetoId, zerezi::identidadeEstavelPerfilProjeto(zerezi::Projetos::instance().recentes[0]));
  EXPECT_FALSE(criado.injetarAgentsMd);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "perfil-agente-" + criado.id) != nullptr; }));
  GtkWidget* linha = achar(janela, "perfil-agente-" + criado.id);
  EXPECT_EQ(teste::textoDe(achar(linha, "perfil-agente-resumo")),
            "Projeto: loja · Modelo herdado · Todas as ferramentas herdadas");
  EXPECT_EQ(achar(janela, "perfis-agentes-vazio"), nullptr);
  EXPECT_EQ(erro(), "");

  teste::girar(std::chrono::milliseconds(5)); // a new id is the time in ms
  escrever("perfil-agente-nome", "qa");
  salvar();
  ASSERT_TRUE(teste::esperarAte([&] { return !erro().empty(); }));
  EXPECT_EQ(erro(), "Já existe um perfil com este nome neste escopo.");
  EXPECT_EQ(PerfisAgente::instance().todos().size(), 2u);

  gtk_button_clicked(GTK_BUTTON(achar(linha, "perfil-agente-excluir")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "perfil-agente-" + criado.id) == nullptr; }));
  EXPECT_EQ(PerfisAgente::instance().todos().size(), 1u);
  EXPECT_NE(achar(janela, "perfis-agentes-vazio"), nullptr);
}

} // namespace
