#pragma once
// A signed-in state on the fake account service with its Meta and connection
// routes, a page on screen for the flows to hang their dialogs and notices
// on, the browser replaced by a recorder and the waits made short.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "mensagens/canais/conectar_meta.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "motor/canal.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace teste {

// A task run on the loop, its value kept when it ends.
template <typename T>
struct Corrida {
  bool fim = false;
  std::optional<T> valor;
};

template <typename T>
base::Tarefa<void> correr(std::shared_ptr<Corrida<T>> c, base::Tarefa<T> tarefa) {
  c->valor = co_await std::move(tarefa);
  c->fim = true;
}

inline base::Tarefa<void> correrSemValor(std::shared_ptr<Corrida<bool>> c, base::Tarefa<void> tarefa) {
  co_await std::move(tarefa);
  c->valor = true;
  c->fim = true;
}

class ComMeta : public ComServico {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    ComServico::SetUp();
    entrarNaConta();
    auto* self = this;
    zerezi::MensagensApi::instance().usar(
        [self]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
          if (!self->naConta) co_return std::nullopt;
          co_return zerezi::MensagensApi::Credencial{self->servico.endereco(), "chave-1"};
        });
    auto [nativo, app] = motor::Mensageiro::par();
    navegador = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
    navegador->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
      const motor::Valor* url = chamada.argumento.em("url");
      abertas.push_back(url ? url->texto() : "");
      if (abre) r.sucesso();
      else r.erro("falhou", "nenhum navegador");
    });
    zerezi::AberturaDeUrls::instance().usarMensageiro(app);
    zerezi::ConectarMeta::ritmo().intervalo = std::chrono::milliseconds(10);

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 800);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(pagina, "pagina-de-teste");
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    girar(std::chrono::milliseconds(20));

    meta = &servico.atenderMeta();
    servico.atenderConexoes();
  }

  void TearDown() override {
    for (const char* nome : kDialogos)
      while (GtkWidget* d = dialogoVisivel(nome)) gtk_widget_destroy(d);
    girar(std::chrono::milliseconds(30));
    zerezi::Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    pilha.reset();
    navegador.reset();
    zerezi::ConectarMeta::ritmo() = {};
    zerezi::MensagensApi::instance().usar({});
    zerezi::MensagensEstado::instance().limpar();
    girar(std::chrono::milliseconds(20));
    ComServico::TearDown();
  }

  static constexpr const char* kDialogos[] = {"meta-esperando", "meta-escolher-paginas", "whatsapp-como",
                                              "whatsapp-api", "desconectar-meta", "desconectar-meta-confirmar"};

  static GtkWidget* dialogoVisivel(const std::string& nome) {
    GtkWidget* achada = nullptr;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      if (nome == gtk_widget_get_name(GTK_WIDGET(l->data)) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        achada = GTK_WIDGET(l->data);
    g_list_free(janelas);
    return achada;
  }
  static GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    esperarAte([&] { return (d = dialogoVisivel(nome)) != nullptr; });
    return d;
  }
  static void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = raiz ? achar(raiz, nome) : nullptr;
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  bool mostra(const std::string& aviso) const { return mostraAviso(janela, aviso); }

  // Requests of `metodo` whose path is `caminho`, in order.
  std::vector<fakes::PedidoAoServico> pedidosDe(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }

  template <typename T>
  std::shared_ptr<Corrida<T>> disparar(base::Tarefa<T> tarefa) {
    auto c = std::make_shared<Corrida<T>>();
    base::disparar(correr<T>(c, std::move(tarefa)), "tarefa do teste");
    return c;
  }
  std::shared_ptr<Corrida<bool>> dispararFluxo(base::Tarefa<void> tarefa) {
    auto c = std::make_shared<Corrida<bool>>();
    base::disparar(correrSemValor(c, std::move(tarefa)), "fluxo do teste");
    return c;
  }

  bool naConta = true;
  bool abre = true;
  std::vector<std::string> abertas;
  std::unique_ptr<motor::CanalDeMetodo> navegador;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  GtkWidget* pagina = nullptr;
  fakes::ServicoDeConta::MetaDaConta* meta = nullptr;
};

} // namespace teste
