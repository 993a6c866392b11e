#pragma once
// The Meta and bot-channel flows on the fake account service; a test that
// needs a signed-in account it can switch has the account guard read one.
#include <gtk/gtk.h>

#include <string>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/ui/habilidades_meta/apoio.hpp"

namespace teste {

// The program's own session bus, without a secret service, up before any
// test looks the bus up: a signed-in inbox opens its local store, whose key
// then lives in a side file instead of waiting on a keyring prompt.
class BarramentoDoPrograma : public ::testing::Environment {
public:
  void SetUp() override { barramento_ = subirBarramentoPrivado(); }
  void TearDown() override { descerBarramentoPrivado(barramento_); }

private:
  GTestDBus* barramento_ = nullptr;
};

class CanaisNaConta : public ComMeta {
protected:
  // From now on the guard reads `contaAtual` while signed in (the inbox
  // state then keeps its local store in the profile folder). A new account
  // each time: the inbox state keeps its caches per account.
  void lerAConta() {
    static int vez = 0;
    contaAtual = "u" + std::to_string(++vez);
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (!naConta) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{servico.endereco(), contaAtual, "conta-zerezi"};
    });
  }

  void TearDown() override {
    for (const char* nome : {"canal-bot-dialogo", "canal-bot-desconectar"})
      while (GtkWidget* d = dialogoVisivel(nome)) gtk_widget_destroy(d);
    ComMeta::TearDown();
    base::rodar(zerezi::BancoMensagens::fechar());
    zerezi::MensagensApi::esquecer();
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  // Another account signs in; the inbox state tells its listeners, as it
  // does on every switch of the application's account.
  void trocarDeConta(const std::string& conta) {
    contaAtual = conta;
    zerezi::MensagensEstado::instance().notifyListeners();
  }

  std::string contaAtual;
};

} // namespace teste
