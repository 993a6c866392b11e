#pragma once
// The site-chat editor's shared state on a page of its own, its four panels
// built on it, over a signed-in inbox with one own website chat on the fake
// service; the browser replaced by a recorder.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/abertura_de_urls.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/canais/chat_do_site_paineis.hpp"
#include "motor/canal.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace teste {

inline constexpr const char* kChatDosPaineis = "w00112233445566aa";

class PaineisDoChat : public CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "painel"; }
  nlohmann::json contasDaCaixa() const override {
    return nlohmann::json::array(
        {{{"id", std::string("site:") + kChatDosPaineis}, {"canal", "site"}, {"papel", "dono"}, {"apelido", "Loja"}}});
  }
  void prepararServico() override { chaves = &servico.atenderCredenciaisDoSite(kChatDosPaineis); }

  void SetUp() override {
    CaixaNaTela::SetUp();
    auto [nativo, app] = motor::Mensageiro::par();
    navegador = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
    navegador->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
      const motor::Valor* url = chamada.argumento.em("url");
      abertas.push_back(url ? url->texto() : "");
      r.sucesso();
    });
    zerezi::AberturaDeUrls::instance().usarMensageiro(app);
    // Notices land on the nearest overlay around the screen that shows them.
    GtkWidget* sobreposicao = gtk_overlay_new();
    pagina = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(sobreposicao), pagina);
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
  }

  void antesDeFecharAJanela() override {
    fecharDialogos();
    if (e) e->raiz = nullptr;
  }
  void depoisDeFecharAJanela() override {
    e.reset();
    navegador.reset();
  }

  // The editor's block as a new chat's or a stored one's, and the panels on it.
  void montar(nlohmann::ordered_json avancado = padrao(), bool salvo = true) {
    e = std::make_unique<zerezi::chat_do_site::EditorDoChatSite>();
    e->avancado = std::move(avancado);
    if (salvo) e->id = kChatDosPaineis;
    e->aoMudar = [this] { ++refrescos; };
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(caixa, "paineis");
    for (auto* conteudo : {&zerezi::chat_do_site::conteudoDoPrechat, &zerezi::chat_do_site::conteudoDoLogin,
                           &zerezi::chat_do_site::conteudoDeSetores, &zerezi::chat_do_site::conteudoDeWebhooks}) {
      GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
      conteudo(*e, painel);
      gtk_box_pack_start(GTK_BOX(caixa), painel, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(pagina), caixa);
    e->raiz = caixa;
    gtk_widget_show_all(janela);
    esvaziar();
  }

  static nlohmann::ordered_json padrao() {
    return {{"prechat", zerezi::chat_do_site::padraoDoPrechat()},
            {"identidade", {{"ligado", false}, {"obrigatoria", false}, {"tipo", "jwt"}}},
            {"departamentos", nlohmann::ordered_json::array()},
            {"roteamento", {{"departamento_padrao", ""}, {"sem_equipe", "fila"}, {"email", ""}}},
            {"webhooks", nlohmann::ordered_json::array()}};
  }
  nlohmann::ordered_json& bloco(const char* chave) { return e->avancado[chave]; }

  GtkWidget* controle(const std::string& nome) {
    GtkWidget* x = w(nome);
    EXPECT_NE(x, nullptr) << nome;
    return x;
  }
  void ligar(const std::string& nome, bool ligado) { gtk_switch_set_active(GTK_SWITCH(controle(nome)), ligado); }
  bool ligado(const std::string& nome) { return gtk_switch_get_active(GTK_SWITCH(controle(nome))); }
  void clicar(const std::string& nome) { gtk_button_clicked(GTK_BUTTON(controle(nome))); }
  static void digitar(GtkWidget* campo, const std::string& texto) {
    if (GTK_IS_ENTRY(campo)) gtk_entry_set_text(GTK_ENTRY(campo), texto.c_str());
    else gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), texto.c_str(), -1);
  }
  static void escolher(GtkWidget* lista, int indice) { gtk_combo_box_set_active(GTK_COMBO_BOX(lista), indice); }

  // The shown top-level window named `nome`, waited for; none after the wait.
  static GtkWidget* dialogoAberto(const std::string& nome) {
    GtkWidget* d = nullptr;
    esperarAte([&] { return (d = dialogoVisivel(nome)) != nullptr; }, std::chrono::milliseconds(5000));
    return d;
  }
  static GtkWidget* dialogoVisivel(const std::string& nome) {
    GtkWidget* d = janelaChamada(nome);
    return d && gtk_widget_get_visible(d) ? d : nullptr;
  }
  static void clicarEm(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = raiz ? achar(raiz, nome) : nullptr;
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  // Presses the dialog's confirm button; true when it closed.
  static bool confirmar(GtkWidget* d, const std::string& botao) {
    const std::string nome = gtk_widget_get_name(d);
    clicarEm(d, botao);
    esvaziar();
    girar(std::chrono::milliseconds(30));
    return dialogoVisivel(nome) == nullptr;
  }
  static void fecharDialogos() {
    for (const char* nome : {"chat-site-campo-personalizado", "chat-site-setor", "chat-site-webhook",
                             "chat-site-chave-confirmar", "chat-site-chave"})
      while (GtkWidget* d = dialogoVisivel(nome)) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
    esvaziar();
  }

  std::vector<fakes::PedidoAoServico> pedidosPara(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }

  std::unique_ptr<zerezi::chat_do_site::EditorDoChatSite> e;
  GtkWidget* pagina = nullptr;
  int refrescos = 0;
  fakes::ServicoDeConta::CredenciaisDoSite* chaves = nullptr;
  std::unique_ptr<motor::CanalDeMetodo> navegador;
  std::vector<std::string> abertas;
};

} // namespace teste
