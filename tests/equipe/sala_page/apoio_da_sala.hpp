#pragma once
// Ana signed in with Messages on screen over the stand-in team service,
// with a team channel of hers and Bia's; Bia is played over HTTP with her
// own key.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/avisos_da_equipe.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "equipe/telas/sala/sala_page.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/equipe/apoio/equipe_na_tela.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/equipe/fake/pedidos_ao_servico.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace estrada_da_sala_teste {

using namespace std::chrono_literals;
using nlohmann::json;

class EstradaDaSala : public teste::EquipeNaTela {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    entrarComoAna("Ana Souza", "Bia Reis");
    equipe = equipes.criarEquipe("conta-bia", "Time");
    equipes.membro(equipe, "conta-ana");
    // A channel of some of the team, so a member may leave it.
    sala = equipes.criarSala(equipe, "canal", "# geral", "conta-bia", {"conta-ana", "conta-bia"}, {{"restrita", true}});
    ligarAEquipe();
    base::rodar(zerezi::EquipeEstado::instance().carregar());
    abrirJanela(1400, 900, zerezi::MensagensPage(*estado));
  }

  void clicar(const std::string& nome) {
    GtkWidget* b = esperar(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  // Presses `botao` (or runs `gesto`) until its menu shows, then picks the entry named `chave`.
  void escolherNoMenu(GtkWidget* botao, const std::string& chave, std::function<void()> gesto = {},
                      GtkWidget* ancora = nullptr) {
    ASSERT_NE(botao, nullptr) << chave;
    if (!gesto) gesto = [botao] { gtk_button_clicked(GTK_BUTTON(botao)); };
    GtkWidget* menu = teste::menuAbertoPor(ancora ? ancora : botao, gesto);
    ASSERT_TRUE(menu) << "no menu for " << chave;
    GtkWidget* item = teste::achar(menu, chave);
    ASSERT_TRUE(item) << chave;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
  }
  // What Ana's app sent to `caminho`, in order (Bia's own requests left out).
  std::vector<json> corpos(const std::string& metodo, const std::string& caminho) const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == "/zu/equipe" + caminho &&
          p.cabecalho("Authorization").value_or("") == "Bearer chave-ana")
        r.push_back(p.corpo.empty() ? json() : json::parse(p.corpo));
    return r;
  }
  // The newest message of the room written by `autor`.
  json ultimaDe(const std::string& autor) {
    json r;
    for (const auto& m : equipes.mensagensDaSala(sala))
      if (m.value("autor_id", "") == autor) r = m;
    return r;
  }
  // A mapped widget named `nome` in a window other than the main one.
  GtkWidget* emDialogo(const std::string& nome) const {
    GtkWidget* r = nullptr;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l && !r; l = l->next)
      if (GTK_WIDGET(l->data) != janela && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
        r = teste::achar(GTK_WIDGET(l->data), nome);
    g_list_free(janelas);
    return r;
  }
  zerezi::EstadoDaSala* estadoDaSala() { return zerezi::estadoDaSalaPage(naTela("sala-page-" + sala)); }

};

} // namespace estrada_da_sala_teste
