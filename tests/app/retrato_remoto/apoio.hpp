#pragma once
// Server conversations written as the service sends them, and a state whose
// library folder and account service are private to the test.
#include <glib.h>

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aplicacao_remota.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste {

inline nlohmann::json falaDoServidor(const std::string& id, const std::string& papel, const std::string& texto,
                                     std::int64_t criada = 0) {
  nlohmann::json m = {{"id", id}, {"role", papel}, {"content", texto}};
  if (criada > 0) m["created_at"] = criada;
  return m;
}

inline zerezi::ZuConversation conversaDoServidor(const std::string& id, std::int64_t revisao,
                                                 const nlohmann::json& falas, const std::string& clientId = "",
                                                 const std::string& titulo = "Do servidor") {
  nlohmann::json c = {{"id", id},           {"title", titulo},        {"revision", revisao},
                      {"created_at", 1000}, {"updated_at", 2000},     {"messages", falas}};
  if (!clientId.empty()) c["client_id"] = clientId;
  return zerezi::ZuConversation::fromJson(c);
}

class RetratoTeste : public EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    g_setenv("HOME", raiz_.c_str(), TRUE);
    base::rodar(store->setContaLocal("ana@x.com"));
    perfil.baseUrl = servico.endereco();
    perfil.model = "modelo-padrao";
    perfil.ziVidu = true;
    {
      std::lock_guard<std::mutex> t(trava());
      guardadas().clear();
    }
    // Workers log too: the lines are kept under a lock.
    anterior_ = g_log_set_default_handler(
        +[](const gchar*, GLogLevelFlags, const gchar* m, gpointer) {
          std::lock_guard<std::mutex> t(trava());
          guardadas().push_back(m ? m : "");
        },
        nullptr);
  }
  void TearDown() override {
    g_log_set_default_handler(anterior_, nullptr);
    EstadoTeste::TearDown();
  }

  // The lines logged so far, copied.
  static std::vector<std::string> linhas() {
    std::lock_guard<std::mutex> t(trava());
    return guardadas();
  }
  static bool registrou(const std::string& linha) {
    for (const auto& l : linhas())
      if (l == linha) return true;
    return false;
  }

  void aplicar(const zerezi::ZuConversation& c) {
    base::rodar(aplicacaoRemota(*estado).aplicarConversaDaConta(&perfil, c));
  }
  std::optional<zerezi::Conversation> porRemoto(const std::string& id) { return base::rodar(db->byRemoteId(id)); }
  std::vector<zerezi::Message> falas(const std::string& idLocal) { return base::rodar(db->listMessages(idLocal)); }
  std::vector<fakes::PedidoAoServico> downloads() const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho.rfind("/zu/library/files/", 0) == 0) r.push_back(p);
    return r;
  }

  fakes::ServicoDeConta servico;
  zerezi::ProviderProfile perfil{"conta"};
  GLogFunc anterior_ = nullptr;

private:
  static std::mutex& trava() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& guardadas() {
    static std::vector<std::string> l;
    return l;
  }
};

} // namespace teste
