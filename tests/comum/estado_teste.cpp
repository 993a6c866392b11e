#include "tests/comum/estado_teste.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "core/casa_zerezi/casa_zerezi.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/log_local.hpp"
#include "data/registros/provider_profile.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace teste {

EstadoTeste::EstadoTeste() = default;
EstadoTeste::~EstadoTeste() = default;

void EstadoTeste::SetUp() {
  catalogo_.emplace();
  char* r = g_dir_make_tmp("estado-XXXXXX", nullptr);
  ASSERT_NE(r, nullptr);
  raiz_ = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz_.c_str(), TRUE);
  // Start-up writes the home folder's starter files; never into the real one.
  zerezi::CasaZerezi::definirRaizParaTestes(raiz_ + "/casa/.zerezi");
  fs::create_directories(pastaDoApp());
  // Missions left going by an earlier test of the same program would hold
  // this one's mission slots; the new folder has none.
  base::rodar(zerezi::MissoesLongas::instance().salvamentoPendente());
  base::rodar(zerezi::MissoesLongas::instance().carregar());
  abrir();
}

void EstadoTeste::abrir() {
  store = std::make_unique<zerezi::Store>(std::make_unique<CofreNaMemoria>(cofre));
  base::rodar(store->init(pastaDoApp() + "/configuracoes.json"));
  db = std::make_unique<zerezi::Db>();
  db->esperasDeNovaTentativa = {0ms, 5ms, 5ms, 5ms, 5ms, 5ms};
  estado = std::make_unique<zerezi::AppState>(*store, *db);
}

void EstadoTeste::reabrir() {
  estado.reset();
  if (db) base::rodar(db->fechar());
  if (store) base::rodar(store->persistido());
  db.reset();
  store.reset();
  abrir();
}

void EstadoTeste::TearDown() {
  zerezi::CasaZerezi::definirRaizParaTestes(std::nullopt);
  estado.reset();
  if (db) base::rodar(db->fechar());
  if (store) base::rodar(store->persistido());
  db.reset();
  store.reset();
  base::rodar(zerezi::LogLocal::instance().esvaziar());
  std::error_code ec;
  fs::remove_all(raiz_, ec);
  // The process's checkpoint vault stays in the folder of the test that first
  // used it; the turns this test journaled there go, so a later test that
  // reuses a turn id finds only its own files.
  const std::string& cofre = zerezi::Checkpoints::instance().raiz();
  if (cofre.starts_with((fs::path(g_get_tmp_dir()) / "estado-").string())) fs::remove_all(cofre, ec);
  catalogo_.reset();
}

bool EstadoTeste::algoAndando() const { return estado->_algoAndando(); }

std::vector<nlohmann::json> EstadoTeste::eventos(const std::string& nome) {
  base::rodar(zerezi::LogLocal::instance().esvaziar());
  std::vector<nlohmann::json> r;
  std::ifstream in(pastaDoApp() + "/logs/zerezi.jsonl");
  std::string linha;
  while (std::getline(in, linha)) {
    auto j = nlohmann::json::parse(linha, nullptr, false);
    if (!j.is_object()) continue;
    if (nome.empty() || j.value("evento", "") == nome) r.push_back(j);
  }
  return r;
}

zerezi::Conversation EstadoTeste::gravarConversa(const std::string& titulo, std::int64_t updatedAt,
                                                 const std::string& projeto) {
  zerezi::Conversation c(zerezi::AppState::newId(), estado->contaDasConversas(), "", "", titulo, updatedAt,
                         updatedAt);
  c.projeto = projeto;
  base::rodar(db->upsertConversation(c));
  return c;
}

} // namespace teste

namespace teste {

zerezi::Conversation EstadoTeste::gravarConversaComMensagem(const std::string& titulo, std::int64_t updatedAt,
                                                            const std::string& projeto) {
  auto c = gravarConversa(titulo, updatedAt, projeto);
  zerezi::Message m(zerezi::AppState::newId(), c.id(), "user", {zerezi::ContentPart::text("oi")}, updatedAt,
                    updatedAt);
  base::rodar(db->upsertMessage(m));
  return c;
}

} // namespace teste

namespace teste {

void EstadoTeste::adicionarProvedorDaConta(const std::string& endereco, const std::string& chave) {
  zerezi::ProviderProfile p("conta-zerezi");
  p.name = "Zerezi";
  p.baseUrl = endereco;
  p.model = "zerezi-1";
  p.ziVidu = true;
  p.presetId = "zerezi";
  estado->providers.push_back(p);
  base::rodar(store->writeKey(p.id(), chave));
}

zerezi::ContaEmUso EstadoTeste::contaDoEstado() const {
  zerezi::ContaEmUso agora;
  if (!estado) return agora;
  if (const zerezi::ProviderProfile* p = zerezi::sincronizacaoDaConta(*estado).syncProvider()) {
    agora.baseUrl = p->baseUrl;
    agora.provedor = p->id();
  }
  if (const auto& c = zerezi::sincronizacaoDaConta(*estado).conta) agora.conta = c->id;
  return agora;
}

void EstadoTeste::lerContaDoEstado() {
  zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
}

void EstadoTeste::entrarComo(const std::string& id, const std::string& nome, const std::string& email) {
  zerezi::ZuAccount conta;
  conta.id = id;
  conta.nome = nome;
  conta.email = email;
  zerezi::sincronizacaoDaConta(*estado).conta = conta;
}

} // namespace teste
