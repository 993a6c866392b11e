#pragma once
// A signed-in inbox with one own website chat on the fake service, a window
// with a page to hang the chat's dialogs and notices on, and the requests the
// chat's routes received.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace teste {

inline constexpr const char* kSiteId = "w0123456789abcdef";
inline constexpr const char* kCaixaDoSite = "site:w0123456789abcdef";

class ChatDoSiteNaTela : public CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "site"; }
  nlohmann::json contasDaCaixa() const override {
    return nlohmann::json::array(
        {{{"id", kCaixaDoSite}, {"canal", "site"}, {"papel", "responder"}, {"apelido", "Loja no site"}}});
  }
  void prepararServico() override { site = &servico.atenderSiteNoRelatorio(kSiteId); }

  void SetUp() override {
    CaixaNaTela::SetUp();
    // Notices go to the overlay above the screen that raised them.
    GtkWidget* sobreposicao = gtk_overlay_new();
    pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(pagina, "pagina-de-teste");
    gtk_container_add(GTK_CONTAINER(sobreposicao), pagina);
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
    esvaziar();
  }

  // The requests of `metodo` to the chat's `recurso` ("notificacoes", "analytics"), in order.
  std::vector<fakes::PedidoAoServico> pedidosAo(const std::string& metodo, const std::string& recurso) const {
    std::vector<fakes::PedidoAoServico> r;
    const std::string caminho = "/zu/mensagens/site/" + std::string(kSiteId) + "/" + recurso;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }
  std::string caminhoDo(const std::string& recurso) const {
    return "/zu/mensagens/site/" + std::string(kSiteId) + "/" + recurso;
  }
  static fakes::RespostaDoServico falha(unsigned status, const std::string& mensagem) {
    return {status, nlohmann::json{{"error", {{"message", mensagem}}}}.dump()};
  }

  // A task run on the loop; `fim` turns true once it ended.
  std::shared_ptr<bool> correr(base::Tarefa<void> tarefa) {
    auto fim = std::make_shared<bool>(false);
    base::disparar(marcarFim(std::move(tarefa), fim), "tarefa do teste");
    return fim;
  }

  fakes::ServicoDeConta::SiteNoRelatorio* site = nullptr;
  GtkWidget* pagina = nullptr;

private:
  static base::Tarefa<void> marcarFim(base::Tarefa<void> tarefa, std::shared_ptr<bool> fim) {
    co_await std::move(tarefa);
    *fim = true;
  }
};

} // namespace teste
