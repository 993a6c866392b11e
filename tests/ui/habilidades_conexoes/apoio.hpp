#pragma once
// The hub's state over the fake account service, signed in, with the waits'
// clock moved by the waits themselves and the home tools' reload counted.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/habilidades/estado_habilidades.hpp"

namespace teste {

inline base::Tarefa<void> avancar(std::shared_ptr<std::int64_t> agora, std::chrono::milliseconds d) {
  *agora += d.count();
  co_return;
}

inline base::Tarefa<void> marcarFim(base::Tarefa<void> t, std::shared_ptr<bool> feito) {
  co_await std::move(t);
  *feito = true;
}

struct HubDeConexoes : TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    entrar();
    servico.atenderConexoes();
  }
  void TearDown() override {
    e.reset();
    TelaDaConta::TearDown();
  }

  // The hub's state over `catalogo`, loaded from the fake service.
  void montar(nlohmann::json catalogo, GtkWidget* busca = nullptr) {
    servico.atenderHabilidades(std::move(catalogo));
    zerezi::OpcoesHabilidadesPage o;
    o.busca = busca;
    e = std::make_unique<zerezi::EstadoHabilidades>(*estado, std::move(o));
    pagina = mostrar(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    e->raiz = pagina;
    e->relogio = {.agoraMs = [a = agora] { return *a; },
                  .esperar = [a = agora](std::chrono::milliseconds d) { return avancar(a, d); }};
    e->aoRecarregarFerramentas = [this] { ++recargasDaCasa; };
    base::rodar(e->carregar());
    servico.esquecerPedidos();
  }

  // The connections tab's content for the state's catalogue, drawn afresh.
  GtkWidget* desenhar(bool chatDoSite = false) {
    if (aba) gtk_widget_destroy(aba);
    aba = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(pagina), aba, FALSE, FALSE, 0);
    std::vector<zerezi::ValorJson> visiveis;
    for (const auto& x : e->catalogo)
      if (zerezi::categoriaDaHabilidade(x) == "conexao" &&
          e->corresponde(zerezi::textoDaHabilidade(x, "nome") + " " + zerezi::textoDaHabilidade(x, "descricao") +
                         " " + zerezi::textoDaHabilidade(x, "conta")))
        visiveis.push_back(x);
    e->preencherAbaConexoes(aba, visiveis, chatDoSite);
    gtk_widget_show_all(aba);
    return aba;
  }
  GtkWidget* naAba(const std::string& nome) const { return aba ? achar(aba, nome) : nullptr; }

  // Starts a flow of the state; the flag turns true when it has ended.
  std::shared_ptr<bool> iniciar(base::Tarefa<void> fluxo) {
    auto feito = std::make_shared<bool>(false);
    e->escopo.disparar(marcarFim(std::move(fluxo), feito), "fluxo do teste");
    return feito;
  }
  bool terminar(const std::shared_ptr<bool>& feito) {
    return esperarAte([&] { return *feito; }, std::chrono::milliseconds(10000));
  }
  // The dialog named `nome` once it is on screen.
  GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    esperarAte([&] { return (d = janelaChamada(nome)) != nullptr && gtk_widget_get_mapped(d); });
    return d;
  }
  static void clicar(GtkWidget* dentro, const std::string& nome) {
    GtkWidget* b = achar(dentro, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  std::vector<fakes::PedidoAoServico> pedidosA(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }

  std::unique_ptr<zerezi::EstadoHabilidades> e;
  GtkWidget* pagina = nullptr;
  GtkWidget* aba = nullptr;
  std::shared_ptr<std::int64_t> agora = std::make_shared<std::int64_t>(1'000'000);
  int recargasDaCasa = 0;
};

// A connection entry of the catalogue.
inline nlohmann::json conexao(const std::string& id, const std::string& grupo, bool conectado,
                              nlohmann::json extra = nlohmann::json::object()) {
  nlohmann::json j{{"id", id},   {"nome", id},           {"categoria", "conexao"},
                   {"tipo", "conectar"}, {"conectado", conectado}, {"grupo", grupo}};
  j.update(extra);
  return j;
}

} // namespace teste
