#pragma once
// Signed in as Ana on the stand-in team service (team "Time" with Bia, Caio
// and Dani), the browser replaced by a recorder, and the helpers the panel
// and people-screen tests share.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/abertura_de_urls.hpp"
#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "motor/canal.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/equipe/pagina/apoio_pagina.hpp"

namespace teste_painel {

using nlohmann::json;

// The end of an awaited profile and its answer.
struct Resultado {
  bool fim = false;
  std::optional<std::string> valor;
};

inline base::Tarefa<void> esperarPerfil(std::shared_ptr<Resultado> r, base::Tarefa<std::optional<std::string>> t) {
  r->valor = co_await std::move(t);
  r->fim = true;
}

class ComSala : public teste_pagina::ComEquipes {
protected:
  void SetUp() override {
    ComEquipes::SetUp();
    equipes->pessoa("u-dani", "Dani", "dani@x.com");
    equipe = equipes->criarEquipe("u-ana", "Time");
    for (const char* u : {"u-bia", "u-caio", "u-dani"}) equipes->membro(equipe, u);
    auto [nativo, app] = motor::Mensageiro::par();
    navegador = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
    navegador->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
      const motor::Valor* url = chamada.argumento.em("url");
      abertas.push_back(url ? url->texto() : "");
      r.sucesso();
    });
    zerezi::AberturaDeUrls::instance().usarMensageiro(app);
    zerezi::EquipeApi::esquecer();
    // The cached credential the thumbnails and photos use.
    base::rodar(zerezi::EquipeApi::credencial());
  }
  void TearDown() override {
    for (const char* nome : {"pessoas-da-conversa", "perfil-da-conversa", "pessoas-escolher", "pessoas-convidar-dialogo",
                             "equipe-confirmacao", "equipe-pedir-texto"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
    ComEquipes::TearDown();
    navegador.reset();
  }

  void comoBia() {
    conta = "u-bia";
    zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-bia"; });
    zerezi::EquipeApi::esquecer();
  }
  // The room map as the signed-in person's room answer carries it.
  json mapaDe(const std::string& sala) {
    auto pedido = zerezi::EquipeApi::pedir("GET", zerezi::caminhoCodificado({"sala", sala}), nullptr,
                                           zerezi::Consulta{{"desde", "0"}, {"espera", "0"}});
    json m = base::rodar(std::move(pedido)).value("sala", json::object());
    if (!m.contains("id")) m["id"] = sala;
    return m;
  }
  std::vector<json> corpos(const std::string& metodo, const std::string& caminho) {
    std::vector<json> r;
    for (const auto& p : pedidos(metodo, caminho)) r.push_back(json::parse(p.corpo, nullptr, false));
    return r;
  }
  // Every label's text under `raiz`, joined by "|".
  static std::string textos(GtkWidget* raiz) {
    std::string r;
    for (GtkWidget* l : teste::todos(raiz, [](GtkWidget* w) { return GTK_IS_LABEL(w) && gtk_widget_get_visible(w); }))
      r += (r.empty() ? "" : "|") + std::string(gtk_label_get_text(GTK_LABEL(l)));
    return r;
  }
  // Puts `w` on the test page.
  GtkWidget* naPagina(GtkWidget* w) {
    gtk_box_pack_start(GTK_BOX(pagina), w, TRUE, TRUE, 0);
    gtk_widget_show_all(pagina);
    teste::girar(std::chrono::milliseconds(10));
    return w;
  }

  std::string equipe;
  std::unique_ptr<motor::CanalDeMetodo> navegador;
  std::vector<std::string> abertas;
};

} // namespace teste_painel
