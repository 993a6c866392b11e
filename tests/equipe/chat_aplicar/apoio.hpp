#pragma once
// The shared-chat service over a real database in a private folder, signed
// in as Ana on the stand-in team service, with the application's hooks
// recorded instead of run and a clock the test moves.
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/comum/store_nos_servicos.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_aplicar {

using nlohmann::json;

struct Ajuste {
  std::string id;
  std::optional<std::vector<std::string>> mcps;
  std::optional<std::string> modelo;
  std::optional<std::string> raciocinio;
  std::optional<std::string> web;
};

class NaSala : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
    store = teste::storeSemArquivo();
    db = std::make_unique<zerezi::Db>();

    equipes = std::make_unique<fakes::EquipesNaConta>(servico);
    equipes->conta("chave-ana", "u-ana", "Ana", "ana@x.com");
    equipes->conta("chave-bia", "u-bia", "Bia", "bia@x.com");
    equipe = equipes->criarEquipe("u-bia", "Time");
    equipes->membro(equipe, "u-ana");
    salaDoServico = equipes->criarSala(equipe, "ia", "Sala da Bia", "u-bia");
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    zerezi::EquipeApi::usarChave([this](std::string) -> base::Tarefa<std::string> {
      co_return conta.empty() ? std::string() : std::string("chave-ana");
    });
    zerezi::EquipeApi::esquecer();
    ligarGanchos();
    chat.usarRelogio({.agoraMs = [this] { return agora; },
                      .esperar = [](std::chrono::milliseconds d) -> base::Tarefa<void> {
                        co_await base::esperar(std::min(d, std::chrono::milliseconds(20)));
                      }});
  }

  void TearDown() override {
    chat.reiniciarParaTeste();
    chat.usar({});
    zerezi::CaixaDaEquipe::instance().definirConversas({});
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    base::rodar(db->fechar());
    db.reset();
    equipes.reset();
  }

  void ligarGanchos() {
    zerezi::ChatCompartilhado::Ganchos g;
    g.db = db.get();
    g.store = store.get();
    g.pessoa = [this]() -> std::pair<std::string, std::string> {
      if (conta.empty()) return {};
      return {conta, "Ana"};
    };
    g.email = [this] { return conta.empty() ? std::string() : std::string("ana@x.com"); };
    g.conversaAberta = [this] { return aberta; };
    g.notificarApp = [this] { ++avisosDoApp; };
    g.recarregarConversaExterna = [this](std::string id) -> base::Tarefa<void> {
      recarregadas.push_back(id);
      co_return;
    };
    g.atualizarConversas = [this]() -> base::Tarefa<void> {
      ++listasAtualizadas;
      co_return;
    };
    g.renomear = [this](std::string id, std::string titulo) -> base::Tarefa<void> {
      renomeadas.emplace_back(id, titulo);
      co_return;
    };
    g.ajustarConversa = [this](std::string id, std::optional<std::vector<std::string>> mcps,
                               std::optional<std::string> modelo, std::optional<std::string> raciocinio,
                               std::optional<std::string> web) -> base::Tarefa<void> {
      ajustes.push_back({id, mcps, modelo, raciocinio, web});
      co_return;
    };
    g.provedorDaConta = [] {
      return std::optional<zerezi::ChatCompartilhado::Ganchos::Provedor>({"conta-zerezi", "http://x", "zu-1"});
    };
    g.provedorAtivo = [] { return std::optional<zerezi::ChatCompartilhado::Ganchos::Provedor>({"p1", "", "m1"}); };
    chat.usar(std::move(g));
  }

  // A guest's copy of the room, stored.
  zerezi::Conversation copia(const std::string& sala, const std::string& titulo = "Sala") {
    zerezi::Conversation c("sala_" + sala, "ana@x.com", "conta-zerezi", "zu-1", titulo, 1000, 1000);
    c.sincroniza = false;
    base::rodar(db->upsertConversation(c));
    return c;
  }

  // An owner's conversation of her own, linked to the room.
  zerezi::Conversation daDona(const std::string& id, const std::string& sala) {
    zerezi::Conversation c(id, "ana@x.com", "p1", "m1", "Minha", 1000, 1000);
    base::rodar(db->upsertConversation(c));
    chat._vincular(id, sala);
    return c;
  }

  void gravar(zerezi::Message m) { base::rodar(db->upsertMessage(std::move(m))); }

  void aplicar(const std::string& sala, json resposta) { base::rodar(chat.aplicar(sala, std::move(resposta))); }

  std::vector<zerezi::Message> locais(const std::string& conversa) { return base::rodar(db->listMessages(conversa)); }

  std::optional<zerezi::Message> local(const std::string& conversa, const std::string& id) {
    for (auto& m : locais(conversa))
      if (m.id() == id) return m;
    return std::nullopt;
  }

  std::vector<fakes::PedidoAoServico> pedidosDeAnexo() const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho.ends_with("/anexo")) r.push_back(p);
    return r;
  }

  teste::PastaTemporaria pasta;
  const std::string raiz = pasta.caminho();
  std::unique_ptr<zerezi::Store> store;
  std::unique_ptr<zerezi::Db> db;
  fakes::ServicoDeConta servico;
  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::string equipe;
  std::string salaDoServico;
  std::string endereco;
  std::string conta = "u-ana";
  std::optional<std::string> aberta;
  std::int64_t agora = 1'700'000'000'000;

  zerezi::ChatCompartilhado chat;
  int avisosDoApp = 0;
  int listasAtualizadas = 0;
  std::vector<std::string> recarregadas;
  std::vector<std::pair<std::string, std::string>> renomeadas;
  std::vector<Ajuste> ajustes;
};

// A response that holds the room from its first message on.
inline json completa(json mensagens, json sala = json::object()) {
  return {{"sala", std::move(sala)}, {"mensagens", std::move(mensagens)}, {"completo", true}, {"seq", 1}};
}

} // namespace teste_aplicar
