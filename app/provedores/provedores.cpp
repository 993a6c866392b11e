#include "app/estado/familias/provedores.hpp"

#include <algorithm>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "ia_local/ia_local.hpp"
#include "llm/entorno/ditado.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kIaLocal = IaLocal::kProvedor;

ProviderProfile* porId(std::vector<ProviderProfile>& lista, const std::string& id) {
  for (auto& p : lista) {
    if (p.id() == id) return &p;
  }
  return nullptr;
}

} // namespace

std::map<std::string, std::string>& ProvedoresEMotores::chavesDaSessao() {
  static std::map<std::string, std::string> chaves;
  return chaves;
}

base::Tarefa<std::string> ProvedoresEMotores::keyOf(std::string id) {
  const auto& sessao = chavesDaSessao();
  if (auto it = sessao.find(id); it != sessao.end()) co_return it->second;
  auto chave = co_await app().store.readKey(id);
  co_return chave.value_or("");
}

const ProviderProfile* ProvedoresEMotores::activeProvider() const {
  const auto& s = app();
  std::optional<std::string> procurado;
  if (s.current && !s.current->providerId.empty()) {
    procurado = s.current->providerId;
  } else {
    procurado = s.store.activeProviderId();
  }
  if (procurado) {
    for (const auto& p : providers) {
      if (p.id() == *procurado) return &p;
    }
  }
  // A conversation whose provider was removed falls to the first profile.
  return providers.empty() ? nullptr : &providers.front();
}

const ProviderProfile* ProvedoresEMotores::provedorDaConversa(const Conversation* conversa) const {
  const std::string id = conversa ? conversa->providerId : std::string();
  for (const auto& p : providers) {
    if (p.id() == id) return &p;
  }
  return activeProvider();
}

base::Tarefa<void> ProvedoresEMotores::saveProvider(ProviderProfile perfil, std::optional<std::string> apiKey) {
  auto& s = app();
  const std::string id = perfil.id();
  const bool daConta = perfil.ziVidu;
  // Its conversations then go to the reserve engine once the profile leaves.
  if (id == kIaLocal) MotorDeTurnos::provedoresQueSaemDoAr().insert(id);
  if (ProviderProfile* existente = porId(providers, id)) {
    *existente = std::move(perfil);
  } else {
    providers.push_back(std::move(perfil));
  }
  co_await s.store.saveProviders(providers);
  if (apiKey) {
    // A blank key removes the stored one; a failing store raises CofreIndisponivel.
    co_await s.store.writeKey(id, base::aparar(*apiKey));
  }
  if (!s.store.activeProviderId()) co_await s.store.setActiveProvider(id);
  s.notifyListeners();
  if (!daConta) co_return;
  if (s.store.autoSync() && !s.sincronizando) {
    escopo_.disparar(_sincronizarAposSalvar(), "sincronizar a conta do provedor salvo");
  } else if (s.store.tempoReal()) {
    escopo_.disparar(s.ligarEventos(), "ligar os eventos da conta");
  }
}

base::Tarefa<void> ProvedoresEMotores::_sincronizarAposSalvar() {
  auto& s = app();
  // A failed account load ends here; the sync below then does not run.
  auto conta = s.carregarConta(true);
  co_await std::move(conta);
  co_await s.sincronizarMcps();
  co_await s.sincronizar(2);
  co_await s.ligarEventos();
}

base::Tarefa<void> ProvedoresEMotores::removeProvider(std::string id) {
  auto& s = app();
  std::erase_if(providers, [&](const ProviderProfile& p) { return p.id() == id; });
  co_await s.store.saveProviders(providers);
  co_await s.store.deleteKey(id);
  s.notifyListeners();
}

base::Tarefa<void> ProvedoresEMotores::setActiveProvider(std::string id) {
  auto& s = app();
  co_await s.store.setActiveProvider(id);
  s.notifyListeners();
}

base::Tarefa<void> ProvedoresEMotores::salvarProvedores() {
  auto& s = app();
  co_await s.store.saveProviders(providers);
  s.notifyListeners();
}

base::Tarefa<std::vector<std::string>> ProvedoresEMotores::fetchModels(ProviderProfile* perfil) {
  if (!perfil) co_return std::vector<std::string>{};
  auto& s = app();
  // A profile of the list may move while we wait (the list can grow), so it
  // is found again by id; the work runs on a copy.
  const bool daLista = !providers.empty() && perfil >= providers.data() && perfil < providers.data() + providers.size();
  ProviderProfile copia = *perfil;
  const std::string id = copia.id();

  std::string chave = co_await keyOf(id);
  auto transporte = registry::transportFor(copia);
  auto pedido = transporte->models(chave, copia);
  std::vector<std::string> nomes = co_await std::move(pedido);
  copia.models = nomes;
  co_await s.detectarCapacidades(copia, chave);

  ProviderProfile* alvo = daLista ? porId(providers, id) : perfil;
  if (alvo) {
    alvo->models = copia.models;
    alvo->modelInfo = copia.modelInfo;
    // An installed tool's list may move the profile to its account's default.
    if (alvo->usaContaOficial()) alvo->model = copia.model;
    alvo->ziVidu = copia.ziVidu;
    alvo->guestAccess = copia.guestAccess;
    alvo->supportsWeb = copia.supportsWeb;
    alvo->supportsImageGeneration = copia.supportsImageGeneration;
  }
  co_await s.store.saveProviders(providers);
  s.notifyListeners();
  if (copia.ziVidu && s.store.tempoReal()) escopo_.disparar(s.ligarEventos(), "ligar os eventos da conta");
  co_return nomes;
}

base::Tarefa<void> ProvedoresEMotores::updateConversationModel(std::string id, std::string model,
                                                               std::string providerId) {
  auto& s = app();
  auto conversa = co_await s.db.getConversation(id);
  if (!conversa) co_return;
  conversa->providerId = providerId;
  conversa->model = model;
  conversa->updatedAt = AppState::nowMs();
  co_await s.db.upsertConversation(*conversa);
  if (s.current && s.current->id() == id) {
    s.current->providerId = providerId;
    s.current->model = model;
    s.current->updatedAt = conversa->updatedAt;
  }
  co_await s.refreshConversations();
  s.notifyListeners();
  s._sincronizarModeloDaConversa(*conversa);
}

base::Tarefa<int> ProvedoresEMotores::realocarConversasDoProvedor(std::string avisoCasa, std::string avisoSemMotor) {
  auto& s = app();
  std::vector<Conversation> coletadas;
  for (const auto& c : s.conversations) {
    if (c.providerId != kIaLocal) continue;
    auto ja = std::find_if(coletadas.begin(), coletadas.end(), [&](const Conversation& o) { return o.id() == c.id(); });
    if (ja == coletadas.end()) coletadas.push_back(c);
  }
  if (s.current && s.current->providerId == kIaLocal) {
    auto ja = std::find_if(coletadas.begin(), coletadas.end(),
                           [&](const Conversation& o) { return o.id() == s.current->id(); });
    if (ja != coletadas.end()) {
      *ja = *s.current;
    } else {
      coletadas.push_back(*s.current);
    }
  }
  int movidas = 0;
  for (auto& c : coletadas) {
    if (co_await _realocarConversa(c, avisoCasa, avisoSemMotor)) ++movidas;
  }
  s.notifyListeners();
  co_return movidas;
}

base::Tarefa<bool> ProvedoresEMotores::_realocarConversa(Conversation conversa, std::string avisoCasa,
                                                         std::string avisoSemMotor) {
  auto& s = app();
  const ProviderProfile* reserva = s.motorDeReserva();
  if (!reserva) {
    s.avisosDoMotor[conversa.id()] = avisoSemMotor;
    co_return false;
  }
  // Copied: the profile may move while we wait below.
  const std::string provedor = reserva->id();
  const std::string modelo = reserva->model;
  const bool daCasa = reserva->presetId == "zerezi";
  const std::string nome = reserva->name;

  auto mover = [&](Conversation& c) {
    c.providerId = provedor;
    c.model = modelo;
  };
  mover(conversa);
  if (s.current && s.current->id() == conversa.id()) mover(*s.current);
  for (auto& c : s.conversations) {
    if (c.id() == conversa.id()) mover(c);
  }
  s.avisosDoMotor[conversa.id()] =
      daCasa ? avisoCasa : preencher(t("IA local desligada — continuando em {nome}."), {{"nome", nome}});

  auto guardada = co_await s.db.getConversation(conversa.id());
  if (guardada) {
    mover(*guardada);
    co_await s.db.upsertConversation(*guardada);
  }
  co_return true;
}

bool ProvedoresEMotores::usoGerenciadoPeloZerezi() const {
  const ProviderProfile* p = activeProvider();
  return p && app().ehDaCasa(*p);
}

base::Tarefa<void> ProvedoresEMotores::conferirServidorDoDitado() {
  auto& s = app();
  const ProviderProfile* p = s.syncProvider();
  if (!p) p = activeProvider();
  if (!p) co_return;
  ProviderProfile perfil = *p;
  std::string chave = co_await keyOf(perfil.id());
  co_await Ditado::instance().conferirServidor(perfil, chave);
}

} // namespace zerezi
