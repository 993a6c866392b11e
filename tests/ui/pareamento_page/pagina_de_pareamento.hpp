#pragma once
// The pairing page's fixture: a page on a window over one fake service's
// pairing boxes, and a second device with its own settings and secrets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "core/pareamento/pareamento.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/data/preferencias/chaveiro_de_teste.hpp"
#include "tests/fakes/pareamento_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"

#include "ui/pareamento_page/pareamento_page.hpp"

namespace teste_pareamento {

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

inline ProviderProfile perfil(const std::string& id, const std::string& nome, const std::string& base) {
  ProviderProfile p(id);
  p.name = nome;
  p.baseUrl = base;
  return p;
}

inline std::string texto(GtkWidget* raiz, const char* nome) {
  GtkWidget* w = achar(raiz, nome);
  return w && GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "";
}

struct PaginaDePareamento : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    g_setenv("ZEREZI_SERVICO_DE_PAREAMENTO", caixas.base().c_str(), TRUE);
  }
  void TearDown() override {
    for (GtkWidget* j : janelas) gtk_widget_destroy(j);
    janelas.clear();
    teste::girar(50ms);
    outro.reset();
    if (outroStore) base::rodar(outroStore->persistido());
    outroStore.reset();
    g_unsetenv("ZEREZI_SERVICO_DE_PAREAMENTO");
    teste::EstadoTeste::TearDown();
  }
  GtkWidget* mostrar(AppState& app) {
    GtkWidget* j = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(j), 700, 900);
    GtkWidget* p = PareamentoPage(app);
    gtk_container_add(GTK_CONTAINER(j), p);
    gtk_widget_show_all(j);
    janelas.push_back(j);
    return p;
  }
  // A second device: its own settings and secret store, the same database.
  AppState& segundo(std::unique_ptr<CofreSeguro> cofreDele) {
    outroStore = std::make_unique<Store>(std::move(cofreDele));
    base::rodar(outroStore->init(pastaDoApp() + "/outro.json"));
    outro = std::make_unique<AppState>(*outroStore, *db);
    return *outro;
  }
  void salvar(AppState& app, const ProviderProfile& p, const std::string& chave) {
    base::rodar(provedoresEMotores(app).saveProvider(p, chave));
  }
  std::string chaveDe(AppState& app, const std::string& id) { return base::rodar(provedoresEMotores(app).keyOf(id)); }
  // The code shown on the sending page, once published.
  std::string codigoMostrado(GtkWidget* p) {
    EXPECT_TRUE(teste::esperarAte([&] { return !texto(p, "pareamento-codigo").empty(); }, 15s));
    return texto(p, "pareamento-codigo");
  }
  void receberCom(GtkWidget* p, const std::string& codigo) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(p, "pareamento-lado-1")), TRUE);
    ASSERT_TRUE(teste::esperarAte([&] { return achar(p, "pareamento-campo-codigo") != nullptr; }));
    GtkWidget* campo = achar(p, "pareamento-campo-codigo");
    gtk_entry_set_text(GTK_ENTRY(campo), codigo.c_str());
    g_signal_emit_by_name(campo, "activate");
  }

  fakes::ServicoDeConta servico;
  fakes::PareamentoNaConta caixas{servico};
  std::vector<GtkWidget*> janelas;
  std::unique_ptr<Store> outroStore;
  std::unique_ptr<AppState> outro;
};

} // namespace teste_pareamento
