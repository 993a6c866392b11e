#pragma once
// Signed in as Ana on the stand-in team service, with the team state's hooks
// over the fixture, a window whose root navigator is a page stack, and the
// helpers the team page's tests share.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace teste_pagina {

using nlohmann::json;

// The team client's key and the team state's hooks over a test's signed-in
// account (Ana's key while anyone is signed in, none when `conta` is empty)
// and its active-team preference.
inline void ligarAEquipe(std::string& conta, std::optional<std::string>& preferencia) {
  zerezi::EquipeApi::usarChave([&conta](std::string) -> base::Tarefa<std::string> {
    co_return conta.empty() ? std::string() : std::string("chave-ana");
  });
  zerezi::EquipeApi::esquecer();
  zerezi::EquipeEstado::instance().usar({
      .contaAtual = [&conta]() -> std::optional<std::string> {
        if (conta.empty()) return std::nullopt;
        return conta;
      },
      .ouvirConta = [](std::function<void()>) {},
      .lerEquipeAtiva = [&preferencia] { return preferencia; },
      .gravarEquipeAtiva = [&preferencia](std::string id) -> base::Tarefa<void> {
        preferencia = id;
        co_return;
      },
  });
}

// Undoes ligarAEquipe and empties the process's team state and inbox.
inline void desligarAEquipe() {
  auto& estado = zerezi::EquipeEstado::instance();
  estado.dispose();
  estado.definirEquipes({});
  estado.usar({});
  zerezi::CaixaDaEquipe::instance().definirConversas({});
  zerezi::EquipeApi::esquecer();
  zerezi::EquipeApi::usarChave({});
}

class ComEquipes : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    equipes = std::make_unique<fakes::EquipesNaConta>(servico);
    equipes->conta("chave-ana", "u-ana", "Ana", "ana@x.com");
    equipes->conta("chave-bia", "u-bia", "Bia", "bia@x.com");
    equipes->pessoa("u-caio", "Caio", "caio@x.com");
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    ligarAEquipe(conta, preferencia);

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 760);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(pagina, "pagina-de-teste");
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::girar(std::chrono::milliseconds(20));
  }

  void TearDown() override {
    for (const char* nome :
         {"equipe-convite-dialogo", "equipe-entrar-com-convite", "equipe-novo-grupo", "equipe-nova-sala"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
    teste::girar(std::chrono::milliseconds(30));
    zerezi::Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    pilha.reset();
    teste::esvaziar();
    desligarAEquipe();
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  GtkWidget* w(const std::string& nome) const { return teste::achar(janela, nome); }
  bool visivel(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  void clicar(GtkWidget* raiz, const std::string& nome) const {
    GtkWidget* b = raiz ? teste::achar(raiz, nome) : nullptr;
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  static GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) != nullptr && gtk_widget_get_mapped(d); });
    return d;
  }
  // Requests of `metodo` on the team service's `caminho` ("/convite"), in order.
  std::vector<fakes::PedidoAoServico> pedidos(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == "/zu/equipe" + caminho) r.push_back(p);
    return r;
  }
  std::size_t pedidosDaEquipe() const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho.starts_with("/zu/equipe");
    return n;
  }
  bool mostra(const std::string& aviso) const { return teste::mostraAviso(janela, aviso); }

  fakes::ServicoDeConta servico;
  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::string endereco;
  std::string conta = "u-ana";
  std::optional<std::string> preferencia;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  GtkWidget* pagina = nullptr;
};

} // namespace teste_pagina
