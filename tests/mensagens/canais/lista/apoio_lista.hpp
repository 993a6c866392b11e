#pragma once
// The site-chat list page over the fake service's website chats, signed in
// as an account the test can switch, with the browser replaced by a recorder.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/canais/chat_do_site.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "tests/ui/habilidades_meta/apoio.hpp"

namespace teste {

// Two chats as the service lists them.
inline constexpr const char* kDoisChats = R"([
  {"id":"w0123456789abcdef","nome":"Loja","cor":"#25D366","ativo":true,"modo":"automatico",
   "dominios":["loja.example","*.loja.example"],
   "codigo":"<script src=\"https://chat.zerezi.example/w.js\" data-site=\"w0123456789abcdef\"></script>",
   "previa_url":"https://chat.zerezi.example/previa/w0123456789abcdef"},
  {"id":"wfedcba9876543210","nome":"Blog","modo":"sugerir","dominios":[],
   "codigo":"<script src=\"https://chat.zerezi.example/w.js\" data-site=\"wfedcba9876543210\"></script>",
   "previa_url":"https://chat.zerezi.example/previa/wfedcba9876543210"}
])";

class ListaDeChats : public ComMeta {
protected:
  void SetUp() override {
    ComMeta::SetUp();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (!naConta) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{servico.endereco(), contaAtual, "conta-zerezi"};
    });
    servico.atenderChatsDoSite(kDoisChats);
  }

  void TearDown() override {
    while (GtkWidget* d = dialogoVisivel("chat-site-notificacoes")) gtk_widget_destroy(d);
    ComMeta::TearDown();
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  // The page on screen, its first load over; the flow ends when it closes.
  std::shared_ptr<Corrida<bool>> abrir() {
    auto c = dispararFluxo(zerezi::abrirChatsDoSite(pagina, estado.get()));
    EXPECT_TRUE(esperarCarga());
    return c;
  }
  GtkWidget* lista() const { return achar(janela, "chats-do-site"); }
  bool mostrado(const std::string& nome) const {
    GtkWidget* w = lista() ? achar(lista(), nome) : nullptr;
    return w && gtk_widget_get_mapped(w);
  }
  bool esperarCarga() {
    return esperarAte([&] { return mostrado("chat-site-lista") && !mostrado("chat-site-lista-carregando"); });
  }
  void atualizar() {
    const std::size_t antes = pedidosDe("GET", "/zu/mensagens/site").size();
    clicar(lista(), "chat-site-atualizar");
    ASSERT_TRUE(esperarAte([&] { return pedidosDe("GET", "/zu/mensagens/site").size() > antes; }));
    ASSERT_TRUE(esperarCarga());
  }
  std::string textoEm(const std::string& nome) const { return textoDe(achar(lista(), nome)); }
  // The card ids in the order shown.
  std::vector<std::string> cartoes() const {
    std::vector<std::string> ids;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(achar(lista(), "chat-site-cartoes")));
    for (GList* l = filhos; l; l = l->next) ids.push_back(gtk_widget_get_name(GTK_WIDGET(l->data)));
    g_list_free(filhos);
    return ids;
  }
  std::size_t recargasDaCaixa() const { return pedidosDe("GET", "/zu/mensagens/").size(); }

  void trocarDeConta(const std::string& conta) {
    contaAtual = conta;
    zerezi::MensagensEstado::instance().notifyListeners();
  }

  std::string contaAtual = "u1";
};

} // namespace teste
