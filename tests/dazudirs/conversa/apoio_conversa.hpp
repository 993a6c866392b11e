#pragma once
// The companion's conversation against the fake account service and a real
// local database in a private folder: account "a" signed in, a settings store
// in memory, the application's side given by hooks the test can read.
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/sincronizacao/conversas/duplicadas_juncao.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/dazudirs/comum/motor_na_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_conversa {

using J = nlohmann::ordered_json;

// One folder for the process: the database opens once and stays open.
inline const std::string& pastaDoProcesso() {
  static const std::string pasta = [] {
    std::string modelo = (std::filesystem::temp_directory_path() / "conversa-dazudir-XXXXXX").string();
    std::string p = g_mkdtemp(modelo.data());
    g_setenv("XDG_DATA_HOME", p.c_str(), TRUE);
    return p;
  }();
  return pasta;
}

class ConversaDaDazudir : public ::testing::Test, public teste_dazudirs::MotorNaConta {
protected:
  void SetUp() override {
    pastaDoProcesso();
    base::rodar(zerezi::Db::instance().deleteAllConversations());
    zerezi::Idioma::aplicar("pt");
    nuvem.servirRelatorios();
    entrar();
    e.contaAtual = conta;

    zerezi::conversa_da_conta::Ganchos c;
    c.contaDasConversas = [this] { return dono; };
    c.provedorAtivo = [] { return std::make_optional(std::make_pair(std::string("prov"), std::string("modelo-x"))); };
    c.conversaAberta = [this] { return aberta; };
    c.abrirConversa = [this](std::string id) -> base::Tarefa<void> {
      reaberturas.push_back(std::move(id));
      co_return;
    };
    c.conversaOcupada = [this](const std::string& id) { return ocupadas.count(id) > 0; };
    c.falaComparavel = [](const std::string& t) { return zerezi::falaComparavel(t); };
    zerezi::conversa_da_conta::usar(std::move(c));
    ouvinte = e.adicionarOuvinte([this] { ++avisos; });
  }

  void TearDown() override {
    e.removerOuvinte(ouvinte);
    teste::esvaziar();
    zerezi::conversa_da_conta::usar({});
    sair();
  }

  // A companion the account has and the engine holds.
  zerezi::Dazudir dazudir(const std::string& id, const std::string& nome, J extra = J::object()) {
    J registro = {{"id", id}, {"nome", nome}};
    for (auto& [k, v] : extra.items()) registro[k] = v;
    nuvem.adicionar(nlohmann::json::parse(registro.dump()));
    auto d = zerezi::Dazudir::fromJson(registro);
    auto lista = e.dazudirs;
    lista.push_back(d);
    e.dazudirs = lista;
    return d;
  }

  static std::optional<zerezi::Conversation> conversa(const std::string& id) {
    return base::rodar(zerezi::Db::instance().getConversation(id));
  }
  static std::vector<zerezi::Message> mensagens(const std::string& id) {
    return base::rodar(zerezi::Db::instance().listMessages(id));
  }
  static std::vector<std::string> idsDasMensagens(const std::string& id) {
    std::vector<std::string> r;
    for (const auto& m : mensagens(id)) r.push_back(m.id());
    return r;
  }
  void gravarConversa(const std::string& id, const std::string& origem = "dazudir", std::int64_t revisao = 0,
                      std::int64_t criada = 1000) {
    zerezi::Conversation c(id, dono, "prov", "modelo-x", "antiga", criada, criada);
    c.origem = origem;
    c.revision = revisao;
    base::rodar(zerezi::Db::instance().upsertConversation(c));
  }
  static void gravarMensagem(const std::string& conversaId, const std::string& id, const std::string& texto,
                             std::int64_t quando, const std::string& papel = "user") {
    zerezi::Message m(id, conversaId, papel, {zerezi::ContentPart::text(texto)}, quando, quando);
    base::rodar(zerezi::Db::instance().upsertMessage(m));
  }

  template <typename T> static std::string falhaDe(base::Tarefa<T> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  std::string dono = "dono-a";
  std::optional<std::string> aberta;
  std::vector<std::string> reaberturas;
  std::set<std::string> ocupadas;
  int avisos = 0;
  base::Ouvivel::Id ouvinte = 0;
  zerezi::DazudirsEstado& e = zerezi::DazudirsEstado::instance();
};

} // namespace teste_conversa
