// The provider picker's local search against servers on the well-known
// local ports of 127.0.0.1, and the editor it opens from the settings page.
// Each case holds all three ports, answering on some; a port this machine
// already uses skips the case.
#include "ui/provedores/publico/seletor_de_provedor.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/presets/presets.hpp"
#include "llm/entorno/deteccao_local.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/provedores/publico/pagina_de_ajustes.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

// An HTTP server on one port of 127.0.0.1; 404 for every path it was not told.
class ServidorNaPorta {
public:
  explicit ServidorNaPorta(guint porta) : servidor_(soup_server_new(nullptr, nullptr)) {
    GInetAddress* local = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* endereco = g_inet_socket_address_new(local, static_cast<guint16>(porta));
    GError* erro = nullptr;
    livre_ = soup_server_listen(servidor_, endereco, static_cast<SoupServerListenOptions>(0), &erro);
    if (erro) g_error_free(erro);
    g_object_unref(endereco);
    g_object_unref(local);
  }
  ~ServidorNaPorta() {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }
  bool livre() const { return livre_; }
  void responder(const std::string& caminho, std::string corpo) {
    auto* guardado = new std::string(std::move(corpo));
    soup_server_add_handler(
        servidor_, caminho.c_str(),
        +[](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer d) {
          const auto* corpo = static_cast<std::string*>(d);
          soup_server_message_set_status(msg, 200, nullptr);
          soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, corpo->data(), corpo->size());
        },
        guardado, [](gpointer d) { delete static_cast<std::string*>(d); });
  }

private:
  SoupServer* servidor_;
  bool livre_ = false;
};

GtkWidget* painel() {
  GtkWidget* achada = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next)
    if (std::string("escolha_de_provedor") == gtk_widget_get_name(GTK_WIDGET(l->data))) achada = GTK_WIDGET(l->data);
  g_list_free(janelas);
  return achada;
}

struct SeletorDeProvedor : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    if (GtkWidget* p = painel()) gtk_widget_destroy(p);
    teste::girar(20ms);
    teste::EstadoTeste::TearDown();
  }
  // Holds 11434, 1234 and 8080; `respondem` says which answer as their server
  // would. Another run of these tests may hold them for a moment, so all three
  // are tried again together for a while before the case is skipped.
  bool ocuparPortas(const std::map<std::string, std::string>& respondem) {
    const struct {
      const char* id;
      guint porta;
      const char* caminho;
      const char* corpo;
    } alvos[] = {
        {"ollama", 11434, "/api/tags", R"({"models": [{"name": "llama3"}]})"},
        {"lmstudio", 1234, "/v1/models", R"({"data": [{"id": "qwen"}]})"},
        {"llamacpp", 8080, "/v1/models", R"({"data": [{"id": "gguf"}]})"},
    };
    const auto limite = std::chrono::steady_clock::now() + 4s;
    while (true) {
      servidores.clear();
      portaOcupada = 0;
      for (const auto& a : alvos) {
        auto s = std::make_unique<ServidorNaPorta>(a.porta);
        if (!s->livre()) {
          portaOcupada = a.porta;
          break;
        }
        if (respondem.count(a.id)) s->responder(a.caminho, a.corpo);
        servidores.push_back(std::move(s));
      }
      if (!portaOcupada) return true;
      servidores.clear();
      if (std::chrono::steady_clock::now() > limite) return false;
      teste::girar(std::chrono::milliseconds(20 + g_random_int_range(0, 60)));
    }
  }
  void abrir() {
    showProviderPicker([this](const Preset* p, const ProvedorLocalEncontrado* s) {
      escolhido = p;
      servidor = s ? std::optional<ProvedorLocalEncontrado>(*s) : std::nullopt;
      fechou = true;
    });
    ASSERT_NE(painel(), nullptr);
  }
  void procurar() {
    GtkWidget* b = achar(painel(), "seletor-detectar");
    ASSERT_NE(b, nullptr);
    gtk_button_clicked(GTK_BUTTON(b));
    EXPECT_FALSE(gtk_widget_get_sensitive(b)) << "one search at a time";
  }
  bool mensagemVisivel() {
    GtkWidget* p = painel();
    GtkWidget* m = p ? achar(p, "seletor-mensagem") : nullptr;
    return m && gtk_widget_get_visible(m);
  }

  std::vector<std::unique_ptr<ServidorNaPorta>> servidores;
  guint portaOcupada = 0;
  const Preset* escolhido = nullptr;
  std::optional<ProvedorLocalEncontrado> servidor;
  bool fechou = false;
};

TEST_F(SeletorDeProvedor, OneServerFoundClosesThePickerWithItsPreset) {
  if (!ocuparPortas({{"lmstudio", ""}})) GTEST_SKIP() << "port " << portaOcupada << " is in use here";
  abrir();
  procurar();
  ASSERT_TRUE(teste::esperarAte([&] { return fechou; }));
  ASSERT_NE(escolhido, nullptr);
  EXPECT_EQ(escolhido->id, "lmstudio");
  ASSERT_TRUE(servidor);
  EXPECT_EQ(servidor->baseUrl, "http://127.0.0.1:1234/v1");
  EXPECT_EQ(servidor->modelos, std::vector<std::string>{"qwen"});
  EXPECT_EQ(painel(), nullptr);
}

// Adding a provider from the settings page: the server the search found
// opens the editor with its address and first model, ready to save.
TEST_F(SeletorDeProvedor, TheEditorOpenedFromTheSearchHasTheServersModel) {
  if (!ocuparPortas({{"lmstudio", ""}})) GTEST_SKIP() << "port " << portaOcupada << " is in use here";
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  PilhaDePaginas pilha;
  gtk_container_add(GTK_CONTAINER(janela), pilha.widget());
  Navegador::definirRaiz(&pilha);
  pilha.empilhar(gtk_label_new("ajustes"));
  gtk_widget_show_all(janela);
  abrirNovoProvedor(*estado);
  ASSERT_NE(painel(), nullptr);
  procurar();
  ASSERT_TRUE(teste::esperarAte([&] { return painel() == nullptr; }));
  GtkWidget* pagina = pilha.paginaAtual();
  EXPECT_STREQ(gtk_widget_get_name(pagina), "pagina_provedor_novo");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(achar(pagina, "provedor-modelo"))), "qwen");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(achar(pagina, "provedor-url"))), "http://127.0.0.1:1234/v1");
  Navegador::definirRaiz(nullptr);
  gtk_widget_destroy(janela);
}

TEST_F(SeletorDeProvedor, TwoServersFoundAreMarkedAndThePersonPicksOne) {
  if (!ocuparPortas({{"ollama", ""}, {"llamacpp", ""}})) GTEST_SKIP() << "port " << portaOcupada << " is in use here";
  abrir();
  procurar();
  ASSERT_TRUE(teste::esperarAte([&] { return mensagemVisivel(); }));
  GtkWidget* p = painel();
  EXPECT_FALSE(fechou);
  EXPECT_EQ(textoDe(achar(p, "seletor-mensagem")), "Mais de um servidor encontrado. Escolha abaixo.");
  EXPECT_NE(achar(p, "preset-achado-ollama"), nullptr);
  EXPECT_NE(achar(p, "preset-achado-llamacpp"), nullptr);
  EXPECT_EQ(achar(p, "preset-achado-lmstudio"), nullptr);
  EXPECT_NE(achar(p, "preset-icone-lmstudio"), nullptr);
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(p, "seletor-detectar")));

  gtk_button_clicked(GTK_BUTTON(achar(p, "preset-llamacpp")));
  ASSERT_TRUE(fechou);
  ASSERT_NE(escolhido, nullptr);
  EXPECT_EQ(escolhido->id, "llamacpp");
  ASSERT_TRUE(servidor);
  EXPECT_EQ(servidor->modelos, std::vector<std::string>{"gguf"});
}

TEST_F(SeletorDeProvedor, NoServerFoundSaysSoAndMarksNothing) {
  if (!ocuparPortas({})) GTEST_SKIP() << "port " << portaOcupada << " is in use here";
  abrir();
  procurar();
  ASSERT_TRUE(teste::esperarAte([&] { return mensagemVisivel(); }));
  GtkWidget* p = painel();
  EXPECT_EQ(textoDe(achar(p, "seletor-mensagem")), "Nenhum servidor local respondeu neste computador.");
  for (const char* id : {"ollama", "lmstudio", "llamacpp"})
    EXPECT_EQ(achar(p, std::string("preset-achado-") + id), nullptr) << id;
  EXPECT_FALSE(fechou);
}

TEST_F(SeletorDeProvedor, DismissingThePickerAnswersNothing) {
  abrir();
  EXPECT_NE(achar(painel(), "preset-zerezi"), nullptr);
  EXPECT_NE(achar(painel(), "preset-custom"), nullptr);
  gtk_widget_destroy(painel());
  EXPECT_TRUE(fechou);
  EXPECT_EQ(escolhido, nullptr);
  EXPECT_FALSE(servidor);
}

} // namespace
