#pragma once
// The ground of the team's screen tests: Ana signed in with the stand-in
// account and team services, Messages' store read, what start-up wires after
// the first frame, one window with the root page stack, and all of it taken
// down again so the next test of the program starts clean.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/avisos_da_equipe.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "equipe/telas/tiques_do_compartilhado.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/tique_da_mensagem.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace teste {

class EquipeNaTela : public TurnosTeste {
protected:
  static void SetUpTestSuite() {
    // A private bus with no secret service: the messages store's key lives in its side file.
    barramento = subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  static void TearDownTestSuite() { descerBarramentoPrivado(barramento); }

  // Ana ("conta-ana", key "chave-ana") and Bia ("conta-bia", "chave-bia")
  // on the team service, Ana signed in and Messages' store read; holds last
  // a twentieth of their time.
  void entrarComoAna(const std::string& nomeDaAna, const std::string& nomeDaBia) {
    zerezi::Idioma::aplicar("pt");
    base::rodar(store->setContaLocal("ana@exemplo.com"));
    adicionarProvedorDaConta(servico.endereco(), "chave-ana");
    lerContaDoEstado();
    zerezi::boot::darContaAEquipe(*estado);
    zerezi::EquipeApi::esquecer();
    entrarComo("conta-ana", "Ana", "ana@exemplo.com");

    // Messages lists the team's conversations beside the inbox's, once its store is read.
    servico.atenderMensagens({"chave-ana"}).contas = "[]";
    zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      co_return zerezi::MensagensApi::Credencial{servico.endereco(), "chave-ana"};
    });
    base::rodar(zerezi::MensagensEstado::instance().carregar());

    equipes.conta("chave-ana", "conta-ana", nomeDaAna, "ana@exemplo.com");
    equipes.conta("chave-bia", "conta-bia", nomeDaBia, "bia@exemplo.com");
    equipes.escalaDasEsperas(0.05);
  }

  // What start-up wires after the first frame: rooms, ticks and the inbox.
  void ligarAEquipe() {
    zerezi::boot::ligarChatDaSala(*estado);
    zerezi::usarEstadoDasSalas(estado.get());
    zerezi::instalarTiquesDoCompartilhado();
    auto& caixa = zerezi::CaixaDaEquipe::instance();
    caixa.usar(zerezi::avisos_da_equipe::ganchosDoApp(*estado));
    caixa.ligar();
  }

  // The window, with `pagina` first on the root page stack.
  void abrirJanela(int largura, int altura, GtkWidget* pagina) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
  }

  void TearDown() override {
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      if (GTK_WIDGET(l->data) != janela && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(janelas);
    zerezi::ChatCompartilhado::instance().reiniciarParaTeste();
    zerezi::CaixaDaEquipe::instance().parar();
    zerezi::CaixaDaEquipe::instance().usar({});
    girar(std::chrono::milliseconds(50));
    zerezi::Navegador::definirRaiz(nullptr);
    if (janela) gtk_widget_destroy(janela);
    pilha.reset();
    girar(std::chrono::milliseconds(30));
    zerezi::filasDoEstado(*estado).desligarChatCompartilhado();
    zerezi::MensagensEstado::instance().parar();
    zerezi::MensagensEstado::instance().instalar({});
    esvaziar();
    base::rodar(zerezi::BancoMensagens::fechar());
    zerezi::MensagensApi::esquecer();
    zerezi::MensagensApi::usar({});
    zerezi::usarEstadoDasSalas(nullptr);
    zerezi::tiqueDaMensagemCompartilhada() = {};
    zerezi::EquipeEstado::instance().limpar();
    zerezi::EquipeEstado::instance().usar({});
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    TurnosTeste::TearDown();
  }

  // The main window's widget named `nome`, once it is on screen.
  GtkWidget* naTela(const std::string& nome) const {
    GtkWidget* w = achar(janela, nome);
    return w && gtk_widget_get_mapped(w) ? w : nullptr;
  }
  GtkWidget* esperar(const std::string& nome) const {
    GtkWidget* w = nullptr;
    EXPECT_TRUE(esperarAte([&] { return (w = naTela(nome)) != nullptr; }, std::chrono::seconds(30))) << nome;
    return w;
  }

  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes{servico};
  std::string equipe;
  std::string sala;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  static inline GTestDBus* barramento = nullptr;
};

} // namespace teste
