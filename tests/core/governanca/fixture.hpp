#pragma once
// A settings store of its own and a clean permission state per test; the
// person is played by a script of answers.
#include <gtest/gtest.h>
#include <glib.h>

#include <deque>
#include <string>
#include <vector>

#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "tests/core/store_no_core.hpp"

namespace zerezi::teste_governanca {

struct Pedido {
  Capacidade capacidade;
  std::string texto;
  Lembranca lembranca = {}; // what the gate's question offers to keep
};

class ComPermissoes : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (Store::instance().pronto()) return;
    char* pasta = g_dir_make_tmp("governanca-XXXXXX", nullptr);
    base::rodar(Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
  }
  void SetUp() override {
    for (const char* projeto : {"", "p1", "p2"})
      base::rodar(Store::instance().gravarPermissoesDoProjeto(projeto, "{}"));
    p().carregar();
    p().aoPerguntar = [this](Capacidade c, std::string texto) -> base::Tarefa<bool> {
      const auto* aberta = Permissoes::perguntaAtual();
      pedidos.push_back({c, texto, aberta ? aberta->lembranca : Lembranca{}});
      bool sim = !respostas.empty() && respostas.front();
      if (!respostas.empty()) respostas.pop_front();
      // As the dialog's "always" button does.
      if (sim && sempreQuandoSim) {
        auto lembrar = p().lembrarSempre(c, texto);
        co_await std::move(lembrar);
      }
      co_return sim;
    };
    p().aoAprovarEdicao = [this](std::string caminho, std::string) -> base::Tarefa<bool> {
      pedidos.push_back({Capacidade::arquivos, caminho});
      bool sim = !respostas.empty() && respostas.front();
      if (!respostas.empty()) respostas.pop_front();
      co_return sim;
    };
  }
  void TearDown() override {
    // The tasks a test started are its own: none is left running or listed for the next.
    auto& tarefas = Tarefas::instance();
    std::vector<std::string> vivas;
    for (const auto& t : tarefas.lista)
      if (t.ativa() || t.estado == EstadoTarefa::pausada) vivas.push_back(t.id);
    for (const auto& id : vivas) base::rodar(tarefas.parar(id));
    tarefas.lista.clear();
    p().aoPerguntar = {};
    p().aoAprovarEdicao = {};
    p().analisarComando = {};
    p().carregar();
  }
  static Permissoes& p() { return Permissoes::instance(); }
  static void guardar(const std::string& projeto, const std::string& texto) {
    base::rodar(Store::instance().gravarPermissoesDoProjeto(projeto, texto));
    p().carregar();
  }
  static void definir(Capacidade c, Permissao v) { base::rodar(p().definir(c, v)); }
  // The text of the refusal, or "ok".
  static std::string resultado(base::Tarefa<void> t) {
    try {
      base::rodar(std::move(t));
      return "ok";
    } catch (const SemPermissao& e) {
      return e.what();
    }
  }

  std::deque<bool> respostas;
  bool sempreQuandoSim = false; // a yes is an answer of "always"
  std::vector<Pedido> pedidos;
  // The suite's store is, for each test, that of the gate and of what passes
  // it; theirs no more after.
  ::teste::StoreNoCore uso_{Store::instance()};
};

} // namespace zerezi::teste_governanca
