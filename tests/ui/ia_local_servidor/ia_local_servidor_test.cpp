// The local server tab: the switch and what a bad setting does, the
// confirmation before the server goes on the network, the address that
// follows the port, the failure text, and a whole start with the key copied
// and the request log, over the stand-in engine.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <libsoup/soup.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/servidor_local/controlador_servidor.hpp"
#include "ia_local/servidor_local/servidor_api.hpp"
#include "tests/comum/portas.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ia_local/computador_de_teste.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/ia_local_page.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace servidor_painel_teste {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zerezi::t;

const std::string kInvalido = "Use porta de 1024 a 65535 e IPs IPv4 privados separados por vírgula.";
const std::string kFalhou = "Não foi possível ligar o servidor. Confira o motor, os modelos e a porta da API.";

struct PainelDoServidor : teste::JanelaDosAjustes {
  std::unique_ptr<zerezi::IaLocal> ia;
  fs::path pasta;
  GtkWidget* painel = nullptr;

  void SetUp() override {
    JanelaDosAjustes::SetUp();
    pasta = fs::temp_directory_path() / ("ia-local-servidor-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta / "modelos");
    ia = std::make_unique<zerezi::IaLocal>();
    ia->fabricaDoAnalisador = &teste::computadorDeTeste;
    ia->fabricaDoMotor = [] {
      zerezi::MotorLocal::Opcoes o;
      o.executavelForcado = fakes::caminhoDoLlamaServer();
      o.portaPreferida = 0;
      o.passoDaCarga = 50ms;
      o.esperaDoTerm = 2s;
      o.esperaDoKill = 2s;
      return std::make_unique<zerezi::MotorLocal>(o);
    };
    ia->pastasConhecidas = zerezi::PastasConhecidas{(pasta / "casa").string(), {}};
    base::rodar(ia->iniciar((pasta / "suporte").string()));
    ia->config().pastaDeModelos = (pasta / "modelos").string();
  }
  void TearDown() override {
    JanelaDosAjustes::TearDown();
    if (ia) base::rodar(ia->encerrar());
    ia.reset();
    fs::remove_all(pasta);
  }
  void abrir() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 1400);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    painel = zerezi::ServidorLocalPainel(*ia);
    gtk_container_add(GTK_CONTAINER(rolagem), painel);
    gtk_container_add(GTK_CONTAINER(janela), rolagem);
    gtk_widget_show_all(janela);
    teste::esvaziar();
  }
  GtkWidget* w(const std::string& nome) { return teste::achar(janela, nome); }
  bool mostra(const std::string& texto) {
    return !teste::todos(janela, [&](GtkWidget* x) {
              return GTK_IS_LABEL(x) && gtk_widget_is_visible(x) && teste::textoDe(x) == texto;
            }).empty();
  }
  std::string erro() {
    GtkWidget* e = w("servidor-erro");
    return e ? teste::textoDe(e) : std::string();
  }
  void chave(const char* nome, bool ligada) {
    gtk_switch_set_active(GTK_SWITCH(w(nome)), ligada);
    teste::esvaziar();
  }
  void porta(const std::string& texto) {
    gtk_entry_set_text(GTK_ENTRY(w("servidor-porta")), texto.c_str());
    teste::esvaziar();
  }
  // Answers the exposure question and waits for the tab to show the outcome.
  void responderExposicao(int resposta) {
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("servidor-confirmar-exposicao")) != nullptr; }));
    gtk_dialog_response(GTK_DIALOG(d), resposta);
    teste::esvaziar();
  }
  // The local-AI page on its server tab, as the settings open it.
  void abrirPagina() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    zerezi::instalarPaginaDeIaLocal();
    pagina = zerezi::IaLocalPage(*estado, false, ia.get(), zerezi::AbaDaIaLocal::servidor, false);
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::esvaziar();
  }
  // From now on, counts the tab's widgets destroyed: a rebuild destroys them all.
  void vigiarODestruido() {
    destruidos = 0;
    for (GtkWidget* x : teste::todos(w("ia-local-servidor-painel"), [](GtkWidget*) { return true; }))
      g_signal_connect(x, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { ++*static_cast<int*>(d); }), &destruidos);
  }
  // A GET of the running server's model list, with its key; the status.
  unsigned pedirModelos() {
    auto& c = ia->servidorLocal();
    base::ObjetoG<SoupSession> s(soup_session_new());
    base::ObjetoG<SoupMessage> m(soup_message_new("GET", (c.baseUrl() + "/models").c_str()));
    const std::string a = "Bearer " + c.servidor()->chave();
    soup_message_headers_replace(soup_message_get_request_headers(m.get()), "Authorization", a.c_str());
    bool pronto = false;
    soup_session_send_and_read_async(
        s.get(), m.get(), G_PRIORITY_DEFAULT, nullptr,
        [](GObject* o, GAsyncResult* r, gpointer d) {
          if (GBytes* b = soup_session_send_and_read_finish(SOUP_SESSION(o), r, nullptr)) g_bytes_unref(b);
          *static_cast<bool*>(d) = true;
        },
        &pronto);
    EXPECT_TRUE(teste::esperarAte([&] { return pronto; }, 10000ms));
    return soup_message_get_status(m.get());
  }
  std::string texto(const char* nome) { return gtk_entry_get_text(GTK_ENTRY(w(nome))); }
  int destruidos = 0;
  void gguf(const std::string& nome) {
    std::ofstream f(pasta / "modelos" / nome, std::ios::binary);
    f << "GGUF" << std::string(4092, '\0');
  }
};

TEST_F(PainelDoServidor, OffItShowsTheTypedPortsAddressTheDefaultModelAndNamedControls) {
  abrir();
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(w("servidor-porta"))), std::string("1234"));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("servidor-ligar"))));
  EXPECT_EQ(w("servidor-ips"), nullptr);
  EXPECT_EQ(teste::textoDe(w("servidor-endereco")), "http://127.0.0.1:1234/v1");
  EXPECT_TRUE(mostra(t("Os nomes da API aparecem ao ligar o servidor.")));
  EXPECT_TRUE(mostra(t("Ative a IA local e baixe um modelo antes de ligar o servidor.")));
  EXPECT_TRUE(mostra(t("Velocidade ainda não medida")));
  EXPECT_EQ(w("servidor-copiar-chave"), nullptr);

  porta("4321");
  EXPECT_EQ(teste::textoDe(w("servidor-endereco")), "http://127.0.0.1:4321/v1");
  // The examples follow the address and, with no profile, use the placeholder model.
  const auto curl = teste::todos(janela, [](GtkWidget* x) {
    return GTK_IS_LABEL(x) && teste::textoDe(x).starts_with("curl http://127.0.0.1:4321/v1/models");
  });
  ASSERT_EQ(curl.size(), 1u);
  EXPECT_NE(teste::textoDe(curl[0]).find("\"model\":\"modelo-local\""), std::string::npos);
  EXPECT_TRUE(teste::textoDe(curl[0]).ends_with("}' "));
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST_F(PainelDoServidor, ABadPortNeverReachesTheControllerAndAGoodOneClearsTheText) {
  abrir();
  auto& c = ia->servidorLocal();
  for (const std::string p : {"1023", "65536", "12a4", "", "-2000", "99999999999"}) {
    const auto antes = c.geracao();
    porta(p);
    chave("servidor-ligar", true);
    EXPECT_EQ(erro(), t(kInvalido)) << p;
    EXPECT_EQ(c.geracao(), antes) << p;
    EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("servidor-ligar")))) << p;
  }
  // 1024 is a valid port: the controller is asked, and fails here for want of a model.
  porta("1024");
  const auto antes = c.geracao();
  chave("servidor-ligar", true);
  ASSERT_TRUE(teste::esperarAte([&] { return !c.ocupado() && erro() == t(kFalhou); }, 10000ms));
  EXPECT_EQ(c.geracao(), antes + 1);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("servidor-ligar"))));
  // The failure stays until the next attempt; a bad one shows its own text.
  porta("80");
  chave("servidor-ligar", true);
  EXPECT_EQ(erro(), t(kInvalido));
}

TEST_F(PainelDoServidor, ExposureAsksFirstAndSaysTheTrafficIsUnencrypted) {
  abrir();
  chave("servidor-expor", true);
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("servidor-confirmar-exposicao")) != nullptr; }));
  EXPECT_FALSE(teste::todos(d, [](GtkWidget* x) {
                  return GTK_IS_LABEL(x) &&
                         teste::textoDe(x) == t("A chave e as conversas viajam pela rede sem criptografia. Use só em uma "
                                                "rede em que você confia.");
                }).empty());
  // Not on until the person agrees.
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("servidor-expor"))));
  responderExposicao(GTK_RESPONSE_CANCEL);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("servidor-expor"))));
  EXPECT_EQ(w("servidor-ips"), nullptr);

  chave("servidor-expor", true);
  responderExposicao(GTK_RESPONSE_ACCEPT);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("servidor-expor"))));
  ASSERT_NE(w("servidor-ips"), nullptr);
  EXPECT_TRUE(mostra(t("Na outra máquina, substitua 127.0.0.1 pelo IP deste PC.")));
  // Switching it off asks nothing.
  chave("servidor-expor", false);
  EXPECT_EQ(teste::janelaChamada("servidor-confirmar-exposicao"), nullptr);
  EXPECT_EQ(w("servidor-ips"), nullptr);
}

TEST_F(PainelDoServidor, AnExposedStartNeedsPrivateAddresses) {
  ASSERT_TRUE(zerezi::ServidorApiLocal::ipPrivado("192.168.1.20"));
  abrir();
  auto& c = ia->servidorLocal();
  chave("servidor-expor", true);
  responderExposicao(GTK_RESPONSE_ACCEPT);
  porta(std::to_string(teste::portaTcpLivre()));
  for (const std::string ips : {"", "8.8.8.8", "127.0.0.1", "192.168.1.20, 8.8.8.8"}) {
    const auto antes = c.geracao();
    gtk_entry_set_text(GTK_ENTRY(w("servidor-ips")), ips.c_str());
    chave("servidor-ligar", true);
    EXPECT_EQ(erro(), t(kInvalido)) << ips;
    EXPECT_EQ(c.geracao(), antes) << ips;
  }
}

TEST_F(PainelDoServidor, OnItCopiesTheServersKeyLocksTheSettingsAndLogsARequest) {
  ASSERT_FALSE(zerezi::ServidorApiLocal::gerarChave().empty());
  gguf("qwen-teste-q4_k_m.gguf");
  ia->config().ativo = true;
  abrir();
  auto& c = ia->servidorLocal();
  const int p = teste::portaTcpLivre();
  porta(std::to_string(p));
  chave("servidor-ligar", true);
  ASSERT_TRUE(teste::esperarAte([&] { return c.ligado() && !c.ocupado(); }, 20000ms)) << c.mensagem();
  teste::esvaziar();
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("servidor-ligar"))));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("servidor-porta")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("servidor-expor")));
  EXPECT_EQ(teste::textoDe(w("servidor-endereco")), c.baseUrl());
  EXPECT_NE(w("servidor-perfis"), nullptr);

  // The key is copied, never shown.
  GtkWidget* copiar = w("servidor-copiar-chave");
  ASSERT_NE(copiar, nullptr);
  gtk_button_clicked(GTK_BUTTON(copiar));
  gchar* copiada = gtk_clipboard_wait_for_text(gtk_widget_get_clipboard(copiar, GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(copiada, nullptr);
  const std::string chaveDoServidor = c.servidor()->chave();
  EXPECT_EQ(std::string(copiada), chaveDoServidor);
  g_free(copiada);
  EXPECT_TRUE(teste::todos(janela, [&](GtkWidget* x) {
                return GTK_IS_LABEL(x) && teste::textoDe(x).find(chaveDoServidor) != std::string::npos;
              }).empty());

  // One request: its line appears, with no key and no content.
  base::ObjetoG<SoupSession> s(soup_session_new());
  base::ObjetoG<SoupMessage> m(soup_message_new("GET", (c.baseUrl() + "/models").c_str()));
  const std::string a = "Bearer " + chaveDoServidor;
  soup_message_headers_replace(soup_message_get_request_headers(m.get()), "Authorization", a.c_str());
  bool pronto = false;
  soup_session_send_and_read_async(
      s.get(), m.get(), G_PRIORITY_DEFAULT, nullptr,
      [](GObject* o, GAsyncResult* r, gpointer d) {
        if (GBytes* b = soup_session_send_and_read_finish(SOUP_SESSION(o), r, nullptr)) g_bytes_unref(b);
        *static_cast<bool*>(d) = true;
      },
      &pronto);
  ASSERT_TRUE(teste::esperarAte([&] { return pronto; }, 10000ms));
  ASSERT_TRUE(teste::esperarAte([&] { return w("servidor-registro") != nullptr; }, 5000ms));
  EXPECT_TRUE(teste::textoDe(w("servidor-registro")).starts_with("200  "));
  teste::fotografar(janela, "ZEREZI_FOTO_DA_IA_LOCAL", "shot-servidor.png");

  chave("servidor-ligar", false);
  ASSERT_TRUE(teste::esperarAte([&] { return !c.ligado() && !c.ocupado(); }, 20000ms));
}

// On the local-AI page, what is typed and not yet applied stays through the
// local AI's notifications and the server's own, and the start takes it; a
// request to the running server only adds its log line.
TEST_F(PainelDoServidor, WhatIsTypedOutlivesNotificationsAndRequestsAndTheStartTakesIt) {
  ASSERT_FALSE(zerezi::ServidorApiLocal::gerarChave().empty());
  ASSERT_TRUE(zerezi::ServidorApiLocal::ipPrivado("192.168.1.20"));
  gguf("qwen-teste-q4_k_m.gguf");
  ia->config().ativo = true;
  abrirPagina();
  auto& c = ia->servidorLocal();
  const std::string p = std::to_string(teste::portaTcpLivre());
  porta(p);
  chave("servidor-expor", true);
  responderExposicao(GTK_RESPONSE_ACCEPT);
  gtk_entry_set_text(GTK_ENTRY(w("servidor-ips")), "192.168.1.20, 10.0.0.7");
  teste::esvaziar();

  // The engine, the downloads and the server notify all the time.
  vigiarODestruido();
  for (int i = 0; i < 5; ++i) {
    ia->notifyListeners();
    c.notifyListeners();
    teste::esvaziar();
  }
  EXPECT_EQ(destruidos, 0);
  EXPECT_EQ(texto("servidor-porta"), p);
  EXPECT_EQ(texto("servidor-ips"), "192.168.1.20, 10.0.0.7");
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("servidor-expor"))));
  EXPECT_EQ(teste::textoDe(w("servidor-endereco")), "http://127.0.0.1:" + p + "/v1");

  chave("servidor-ligar", true);
  ASSERT_TRUE(teste::esperarAte([&] { return c.ligado() && !c.ocupado(); }, 20000ms)) << c.mensagem();
  teste::esvaziar();
  ASSERT_NE(c.servidor()->config(), nullptr);
  EXPECT_EQ(std::to_string(c.servidor()->porta()), p);
  EXPECT_TRUE(c.servidor()->config()->exporNaRede());
  EXPECT_EQ(c.servidor()->config()->ipsPermitidos(), (std::set<std::string>{"10.0.0.7", "192.168.1.20"}));
  // What the start brought shows: the profiles and the key's button.
  ASSERT_NE(w("servidor-perfil"), nullptr);
  EXPECT_TRUE(gtk_widget_is_visible(w("servidor-perfil")));
  EXPECT_FALSE(gtk_widget_is_visible(w("servidor-sem-perfis")));

  vigiarODestruido();
  for (unsigned n = 1; n <= 3; ++n) {
    EXPECT_EQ(pedirModelos(), 200u);
    ASSERT_TRUE(teste::esperarAte([&] { return teste::todos(janela, [](GtkWidget* x) {
                                             return gtk_widget_get_name(x) == std::string("servidor-registro");
                                           }).size() == n; }, 5000ms)) << n;
  }
  EXPECT_EQ(destruidos, 0);
  EXPECT_TRUE(teste::textoDe(w("servidor-registro")).starts_with("200  "));
  EXPECT_EQ(texto("servidor-porta"), p);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("servidor-expor"))));
  EXPECT_TRUE(gtk_widget_is_visible(w("servidor-copiar-chave")));

  chave("servidor-ligar", false);
  ASSERT_TRUE(teste::esperarAte([&] { return !c.ligado() && !c.ocupado(); }, 20000ms));
  // Off again, the settings are the person's to change, still as typed.
  EXPECT_TRUE(gtk_widget_get_sensitive(w("servidor-porta")));
  EXPECT_EQ(texto("servidor-porta"), p);
  EXPECT_EQ(texto("servidor-ips"), "192.168.1.20, 10.0.0.7");
}

TEST_F(PainelDoServidor, TheLocalAiPagesLastTabIsThisPanel) {
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
  pilha = std::make_unique<zerezi::PilhaDePaginas>();
  gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
  zerezi::Navegador::definirRaiz(pilha.get());
  zerezi::instalarPaginaDeIaLocal();
  pagina = zerezi::IaLocalPage(*estado, false, ia.get(), zerezi::AbaDaIaLocal::servidor, false);
  pilha->empilhar(pagina);
  gtk_widget_show_all(janela);
  teste::esvaziar();
  GtkWidget* ligar = w("servidor-ligar");
  ASSERT_NE(ligar, nullptr);
  EXPECT_TRUE(gtk_widget_is_visible(ligar));
  EXPECT_NE(w("ia-local-conteudo-servidor"), nullptr);
  teste::fotografar(janela, "ZEREZI_FOTO_DA_IA_LOCAL", "shot-servidor.png");
}

} // namespace servidor_painel_teste
