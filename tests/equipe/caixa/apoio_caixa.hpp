#pragma once
// The team inbox against the fake account service on loopback: the account
// signed in and out by the test, the application's changes and the window's
// coming and going raised by hand, the waits of the poll recorded and let
// through at once, and the notices it raises kept.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_caixa {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kCaixa = "/zu/equipe/caixa";

// A conversation of an answer, its last message `ultima` by Ana ("u2").
inline json conversa(const std::string& id, const std::string& ultima, json campos = json::object()) {
  json c = {{"id", id},
            {"tipo", "grupo"},
            {"nome", "Grupo " + id},
            {"equipe_id", "e1"},
            {"equipe_nome", "Acme"},
            {"nao_lidas", 1},
            {"pessoas", json::array({{{"id", "u2"}, {"foto", "/zu/equipe/foto/ana.png"}}, "solta"})},
            {"ultima", {{"id", ultima}, {"autor", "Ana"}, {"autor_id", "u2"}, {"texto", "**oi** _lá_"}, {"quando", 1700000000}}}};
  c.update(campos);
  return c;
}

inline json resposta(std::vector<json> conversas, std::optional<int> seq = std::nullopt) {
  json r = {{"conversas", conversas}, {"convites", json::array()}, {"nao_lidas", conversas.size()}};
  if (seq) r["seq"] = *seq;
  return r;
}

// Over any fixture base (a plain test, or one holding an application state).
template <typename Base>
class BaseDaCaixaSobre : public Base {
protected:
  // One answer of GET /caixa; `antes` runs when its request arrives, that
  // is after the answer before it was applied.
  struct Passo {
    fakes::RespostaDoServico resposta;
    std::function<void()> antes;
  };

  void SetUp() override {
    Base::SetUp();
    zerezi::Idioma::aplicar("pt");
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{servico.endereco(), conta, "conta-zerezi"};
    });
    zerezi::EquipeApi::usarChave([this](std::string) -> base::Tarefa<std::string> { co_return "chave-" + conta; });
    zerezi::EquipeApi::esquecer();
    auto& caixa = zerezi::CaixaDaEquipe::instance();
    caixa.usar({
        .contaAtual = [this]() -> std::optional<std::string> {
          if (conta.empty()) return std::nullopt;
          return conta;
        },
        .ouvirApp = [this](std::function<void()> f) -> std::function<void()> {
          const auto id = app.adicionarOuvinte(std::move(f));
          return [this, id] { app.removerOuvinte(id); };
        },
        .ouvirPrimeiroPlano = [this](std::function<void(bool)> f) -> std::function<void()> {
          plano = std::move(f);
          return [this] { plano = nullptr; };
        },
        .avisarNoDesktop = [this](zerezi::AvisoDaCaixa a) -> base::Tarefa<void> {
          noDesktop.push_back(std::move(a));
          co_return;
        },
        .tocarNoAviso = [this] { ++toquesDoApp; },
        .fotoParaAviso = [this](std::string endereco) -> base::Tarefa<std::optional<std::string>> {
          fotosPedidas.push_back(endereco);
          while (!fotoSolta) co_await base::esperar(5ms);
          co_return std::optional<std::string>("png-de-" + endereco);
        },
    });
    caixa.usarRelogio({.esperar = [this](std::chrono::milliseconds d) -> base::Tarefa<void> {
      pausas.push_back(d);
      co_return;
    }});
    caixa.aoChegar = [this](const zerezi::ChegadaNaCaixa& c) { naTela.push_back(c); };
    caixa.aoAbrir = [this](const zerezi::ChegadaNaCaixa& c) { abertas.push_back(c.conversa.id()); };
  }

  void TearDown() override {
    auto& caixa = zerezi::CaixaDaEquipe::instance();
    caixa.parar();
    caixa.usar({});
    caixa.usarRelogio({});
    caixa.aoChegar = nullptr;
    caixa.aoAbrir = nullptr;
    teste::esvaziar(200ms);
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    Base::TearDown();
  }

  // A test that scripts no answer leaves the inbox to the team service's stand-in.
  void passo(json corpo, std::function<void()> antes = {}) {
    roteirizar();
    roteiro.push_back({{200, corpo.dump()}, std::move(antes)});
  }
  void falha(unsigned status, std::function<void()> antes = {}) {
    roteirizar();
    roteiro.push_back({{status, R"({"error":{"message":"falhou"}})"}, std::move(antes)});
  }
  void roteirizar() {
    if (roteirizada_) return;
    roteirizada_ = true;
    // After the script, the service refuses: the loop ends there.
    servico.responder("GET", kCaixa, [this](const fakes::PedidoAoServico&) {
      if (roteiro.empty()) return fakes::RespostaDoServico{401, R"({"error":{"type":"nao_autorizado"}})"};
      Passo p = std::move(roteiro.front());
      roteiro.pop_front();
      if (p.antes) p.antes();
      return p.resposta;
    });
  }

  std::vector<fakes::PedidoAoServico> pedidosDaCaixa() const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho == kCaixa) r.push_back(p);
    return r;
  }
  // The (desde, espera) of each request to the inbox.
  std::vector<std::pair<std::string, std::string>> consultas() const {
    std::vector<std::pair<std::string, std::string>> r;
    for (const auto& p : pedidosDaCaixa()) {
      auto campos = fakes::camposDaConsulta(p.consulta);
      r.emplace_back(campos["desde"], campos["espera"]);
    }
    return r;
  }
  // Runs until the script is used and the refusal after it came (none when
  // the script ends the loop itself), then a little longer: nothing more
  // may be asked.
  void ateOFim(bool oRoteiroTermina = false) {
    const std::size_t n = pedidosDaCaixa().size() + roteiro.size() + (oRoteiroTermina ? 0 : 1);
    ASSERT_TRUE(teste::esperarAte([&] { return pedidosDaCaixa().size() >= n; }, 10s)) << pedidosDaCaixa().size();
    teste::girar(60ms);
    EXPECT_EQ(pedidosDaCaixa().size(), n) << "the loop went on after a 401 or 404";
  }

  fakes::ServicoDeConta servico;
  std::string conta = "u1";
  base::Ouvivel app;
  std::function<void(bool)> plano;
  std::deque<Passo> roteiro;
  std::vector<std::chrono::milliseconds> pausas;
  std::vector<zerezi::ChegadaNaCaixa> naTela;
  std::vector<zerezi::AvisoDaCaixa> noDesktop;
  std::vector<std::string> fotosPedidas;
  std::vector<std::string> abertas;
  int toquesDoApp = 0;
  // While false, a notice's photo is still on its way.
  bool fotoSolta = true;

private:
  bool roteirizada_ = false;
};

using BaseDaCaixa = BaseDaCaixaSobre<::testing::Test>;

} // namespace teste_caixa
