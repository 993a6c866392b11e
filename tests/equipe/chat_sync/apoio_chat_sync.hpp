#pragma once
// The shared-chat service over the fake account service, a database and a
// settings file of its own: the signed-in account, the open conversation and
// the application's notifications are the test's, and so is the clock the
// service's waits go through.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/equipe/estado/apoio_equipe.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_chat_sync {

using nlohmann::json;
using namespace std::chrono_literals;

class ChatSync : public teste_equipe::BaseDaEquipe {
protected:
  void SetUp() override {
    BaseDaEquipe::SetUp();
    xdgAntes_ = g_getenv("XDG_DATA_HOME") ? std::optional<std::string>(g_getenv("XDG_DATA_HOME")) : std::nullopt;
    g_setenv("XDG_DATA_HOME", pasta.caminho().c_str(), TRUE);
    store = std::make_unique<zerezi::Store>(std::make_unique<teste::CofreNaMemoria>(cofre));
    base::rodar(store->init(pasta.caminho() + "/configuracoes.json"));
    db = std::make_unique<zerezi::Db>();
    chat = std::make_unique<zerezi::ChatCompartilhado>();
    ligarGanchos(*chat);
  }

  void TearDown() override {
    chat.reset();
    auto& caixa = zerezi::CaixaDaEquipe::instance();
    caixa.definirConversas({});
    caixa.salaAberta.reset();
    if (db) base::rodar(db->fechar());
    if (store) base::rodar(store->persistido());
    db.reset();
    store.reset();
    if (xdgAntes_) {
      g_setenv("XDG_DATA_HOME", xdgAntes_->c_str(), TRUE);
    } else {
      g_unsetenv("XDG_DATA_HOME");
    }
    BaseDaEquipe::TearDown();
  }

  void ligarGanchos(zerezi::ChatCompartilhado& c) {
    zerezi::ChatCompartilhado::Ganchos g;
    g.db = db.get();
    g.store = store.get();
    g.pessoa = [this]() -> std::pair<std::string, std::string> {
      if (conta.empty()) return {};
      return {conta, "Pessoa " + conta};
    };
    g.conversaAberta = [this] { return aberta; };
    g.ouvirApp = [this](std::function<void()> f) -> std::function<void()> {
      const auto id = app.adicionarOuvinte(std::move(f));
      return [this, id] { app.removerOuvinte(id); };
    };
    g.apagarConversa = [this](std::string id) { return apagar(std::move(id)); };
    c.usar(std::move(g));
    c.usarRelogio({
        .agoraMs = [this] { return agora; },
        .esperar = [this](std::chrono::milliseconds quanto) { return esperarNoRelogio(quanto); },
    });
  }

  // Opens a conversation (none closes it) as the application state would tell it.
  void abrir(std::optional<std::string> id) {
    aberta = std::move(id);
    app.notifyListeners();
  }

  void ligar() { base::rodar(chat->ligar()); }

  zerezi::Conversation gravarConversa(const std::string& id) {
    zerezi::Conversation c(id, conta, "", "", "Sala", agora, agora);
    base::rodar(db->upsertConversation(c));
    return c;
  }

  // The requests the service received on a path under /zu/equipe.
  std::vector<fakes::PedidoAoServico> pedidosEm(const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho == "/zu/equipe" + caminho) r.push_back(p);
    return r;
  }
  static std::map<std::string, std::string> consulta(const fakes::PedidoAoServico& p) {
    return fakes::camposDaConsulta(p.consulta);
  }

  std::optional<std::string> ajuste(const char* chave) const { return store->textoDoChatCompartilhado(chave); }

  teste::PastaTemporaria pasta;
  std::shared_ptr<teste::CofreNaMemoria::Estado> cofre = std::make_shared<teste::CofreNaMemoria::Estado>();
  std::unique_ptr<zerezi::Store> store;
  std::unique_ptr<zerezi::Db> db;
  std::unique_ptr<zerezi::ChatCompartilhado> chat;
  std::optional<std::string> aberta;
  std::int64_t agora = 1'700'000'000'000;
  std::vector<std::chrono::milliseconds> esperas;
  std::vector<std::string> apagadas;

private:
  base::Tarefa<void> esperarNoRelogio(std::chrono::milliseconds quanto) {
    esperas.push_back(quanto);
    co_await base::esperar(0ms);
  }
  base::Tarefa<bool> apagar(std::string id) {
    apagadas.push_back(id);
    auto apagar = db->deleteConversation(id);
    co_await std::move(apagar);
    co_return true;
  }

  std::optional<std::string> xdgAntes_;
};

} // namespace teste_chat_sync
