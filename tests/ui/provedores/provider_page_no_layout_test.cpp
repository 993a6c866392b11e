// A new provider's editor opened from the settings as the window opens
// screens: in the layout area beside the chat, or as a page of the root
// navigator. A test that fails leaves Save working, and Save closes the
// editor from where it stands.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/estado/familias/provedores.hpp"
#include "app/presets/presets.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/provedores/publico/provider_page.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using fakes::RoteiroDaResposta;
using teste::achar;

namespace {

struct EditorNasTelas : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    navegador = std::make_unique<PilhaDePaginas>();
    Navegador::definirRaiz(navegador.get());
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    chat = gtk_label_new("chat");
    navegador->empilhar(HospedeDasTelas(chat));
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    TelasNoLayout::fechar();
    navegador.reset();
    gtk_widget_destroy(janela);
    Navegador::definirRaiz(nullptr);
    teste::girar(30ms);
    teste::EstadoTeste::TearDown();
  }
  GtkWidget* w(const char* nome) { return achar(janela, nome); }

  GtkWidget* janela = nullptr;
  GtkWidget* chat = nullptr;
  std::unique_ptr<PilhaDePaginas> navegador;
  fakes::ProvedorDeIa provedor;
};

TEST_F(EditorNasTelas, AFailedTestLeavesSaveWorkingAndSaveClosesTheEditorWhereverItStands) {
  // The chat route refuses: the test ends with the model list and a failed
  // certification, no tool call ever coming.
  provedor.responder("GET", "/v1/models", RoteiroDaResposta::inteira(200, R"({"data": [{"id": "m1"}]})"));
  provedor.responder("POST", "/v1/chat/completions",
                     RoteiroDaResposta::inteira(400, R"({"error": {"message": "tools not supported"}})"));
  for (const bool noLayout : {true, false}) {
    SCOPED_TRACE(noLayout ? "in the layout area" : "as a page");
    TelasNoLayout::instance().definirHospedaTelas(noLayout);
    abrirTela(
        "provedor-novo",
        [this] { return ProviderPage(*estado, presets::presetById("custom"), nullptr); }, *navegador,
        DestinoDoTrilho::ajustes);
    ASSERT_TRUE(teste::esperarAte([&] { return w("provedor-salvar") != nullptr; }));
    gtk_entry_set_text(GTK_ENTRY(w("provedor-url")), (provedor.endereco() + "/v1").c_str());
    gtk_entry_set_text(GTK_ENTRY(w("provedor-chave")), "sk-ensaio");
    gtk_entry_set_text(GTK_ENTRY(w("provedor-modelo")), "m1");

    gtk_button_clicked(GTK_BUTTON(w("provedor-testar")));
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(w("provedor-salvar")); }, 10s));
    GtkWidget* faixa = w("provedor-mensagem-ok");
    ASSERT_NE(faixa, nullptr) << "the test's verdict is shown";
    EXPECT_TRUE(gtk_widget_get_visible(faixa));
    EXPECT_FALSE(gtk_widget_get_visible(w("provedor-testar-giro")));

    const std::size_t antes = store->loadProviders().size();
    gtk_button_clicked(GTK_BUTTON(w("provedor-salvar")));
    EXPECT_TRUE(teste::esperarAte([&] { return w("provedor-salvar") == nullptr; }, 10s))
        << "the saved editor closes";
    EXPECT_EQ(store->loadProviders().size(), antes + 1);
    EXPECT_NE(w("hospede-das-telas"), nullptr) << "the chat under the editor stays";
    EXPECT_EQ(navegador->paginaAtual(), gtk_widget_get_parent(chat));
    teste::girar(30ms);
  }
}

} // namespace
