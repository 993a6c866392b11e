#pragma once
// A room page's state over the stand-in team service: Ana and Bia in one
// team with a channel, the page's hooks recording what it would show, and a
// clock the test moves by hand.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/estado/apoio_equipe.hpp"
#include "tests/fakes/equipes_na_conta.hpp"

namespace teste_sala_estado {

using nlohmann::json;
using namespace std::chrono_literals;

// Time that moves only when the test says so; each wait is recorded. In
// `imediato` mode a wait ends on the next turn of the loop instead.
class RelogioDeTeste {
public:
  std::int64_t agora = 1'700'000'000'000;
  bool imediato = false;
  std::vector<std::chrono::milliseconds> esperas;

  zerezi::EstadoDaSala::Relogio relogio() {
    return {.agoraMs = [this] { return agora; },
            .esperar = [this](std::chrono::milliseconds q) { return esperar(q); }};
  }
  // Moves time on and lets what was due run.
  void avancar(std::chrono::milliseconds quanto) {
    agora += quanto.count();
    // The waits look at the time every 2 ms.
    teste::girar(10ms);
    teste::esvaziar(200ms);
  }

private:
  base::Tarefa<void> esperar(std::chrono::milliseconds quanto) {
    esperas.push_back(quanto);
    const std::int64_t ate = agora + quanto.count();
    if (imediato) {
      co_await base::esperar(1ms);
      co_return;
    }
    while (agora < ate) co_await base::esperar(2ms);
  }
};

class BaseDaSala : public teste_equipe::BaseDaEquipe {
protected:
  void SetUp() override {
    BaseDaEquipe::SetUp();
    equipes.conta("chave-1", "u1", "Ana", "ana@exemplo.com");
    equipes.conta("chave-2", "u2", "Bia", "bia@exemplo.com");
    equipe = equipes.criarEquipe("u1", "Loja");
    equipes.membro(equipe, "u2");
    sala = equipes.criarSala(equipe, "canal", "geral", "u1");
    // A 20 s hold lasts 2 s: seen held, and over soon enough.
    equipes.escalaDasEsperas(0.1);
    zerezi::SalaPage::usarRelogio([this] { return relogio.agora; });
    zerezi::SalaPage::_pedidoEm() = 0;
    zerezi::SalaPage::pedidoDeDados().definir(std::nullopt);
  }

  void TearDown() override {
    pagina.reset();
    teste::esvaziar(300ms);
    zerezi::SalaPage::usarRelogio({});
    auto& caixa = zerezi::CaixaDaEquipe::instance();
    caixa.salaAberta.reset();
    BaseDaEquipe::TearDown();
  }

  zerezi::EstadoDaSala::Ganchos ganchos() {
    zerezi::EstadoDaSala::Ganchos g;
    g.avisar = [this](const std::string& t) { avisos.push_back(t); };
    g.depoisDoQuadro = [](std::function<void()> fn) { fn(); };
    g.larguraDaJanela = [this] { return larguraDaJanela; };
    g.sairDaRota = [this] { ++saidasDaRota; };
    g.mostrarPerfil = [this](zerezi::MidiasDaConversa, zerezi::RecarregarSala,
                             json s) -> base::Tarefa<std::optional<std::string>> {
      perfis.push_back(s);
      co_return respostaDoPerfil;
    };
    g.abrirChatCompartilhado = [this](std::string id) { entregues.push_back(id); };
    g.pessoa = [this]() -> std::pair<std::string, std::string> {
      if (conta.empty()) return {};
      return {conta, conta == "u1" ? "Ana" : "Bia"};
    };
    g.geracao = [this] { return geracao; };
    return g;
  }

  // A page of the channel, opened unless told otherwise.
  zerezi::EstadoDaSala& abrirPagina(bool abrir = true, bool embutida = true) {
    pagina = std::make_unique<zerezi::EstadoDaSala>(sala, equipe, embutida, [this] { ++fechamentos; }, ganchos(),
                                                    relogio.relogio());
    if (abrir) pagina->abrir();
    return *pagina;
  }

  bool carregada() { return teste::esperarAte([&] { return pagina->_carregada; }); }
  bool retida() { return teste::esperarAte([&] { return equipes.esperasRetidas("/sala/" + sala) == 1; }); }

  // The requests the service received on a path under /zu/equipe.
  std::vector<fakes::PedidoAoServico> pedidosEm(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == "/zu/equipe" + caminho) r.push_back(p);
    return r;
  }
  std::vector<json> corposEm(const std::string& metodo, const std::string& caminho) const {
    std::vector<json> r;
    for (const auto& p : pedidosEm(metodo, caminho)) r.push_back(json::parse(p.corpo, nullptr, false));
    return r;
  }

  fakes::EquipesNaConta equipes{servico};
  std::string equipe;
  std::string sala;
  RelogioDeTeste relogio;
  std::int64_t geracao = 1;
  std::unique_ptr<zerezi::EstadoDaSala> pagina;
  std::vector<std::string> avisos;
  std::vector<json> perfis;
  std::optional<std::string> respostaDoPerfil;
  std::vector<std::string> entregues;
  double larguraDaJanela = 1200;
  int saidasDaRota = 0;
  int fechamentos = 0;
};

} // namespace teste_sala_estado
