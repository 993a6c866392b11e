#include "data/preferencias/store.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/preferencias/store_entregue.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/preferencias/store_privado.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace preferencias_detalhe {

std::string normalizar(const std::string& texto) {
  auto aparado = base::utf8Leniente(base::aparar(texto));
  gchar* baixo = g_utf8_strdown(aparado.c_str(), static_cast<gssize>(aparado.size()));
  std::string r = baixo;
  g_free(baixo);
  return r;
}

std::string textoDe(const nlohmann::json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  return valor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> analisar(const std::string& texto) {
  auto j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

std::vector<nlohmann::json> objetosDaLista(const std::optional<std::string>& texto) {
  if (!texto || texto->empty()) return {};
  auto j = analisar(*texto);
  if (!j || !j->is_array()) return {};
  std::vector<nlohmann::json> r;
  for (const auto& item : *j)
    if (item.is_object()) r.push_back(item);
  return r;
}

std::string emJson(const nlohmann::json& valor) {
  return valor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::int64_t> inteiroDe(const nlohmann::json& valor) {
  if (valor.is_number_integer()) {
    if (valor.is_number_unsigned() &&
        valor.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::numeric_limits<std::int64_t>::max();
    return valor.get<std::int64_t>();
  }
  if (valor.is_number_float()) {
    double d = std::trunc(valor.get<double>());
    if (!std::isfinite(d)) return std::nullopt;
    if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

} // namespace preferencias_detalhe

using namespace preferencias_detalhe;

namespace {

const char* const kArquivo = "configuracoes.json";
const char* const kPrefixoDoDono = "zerezi-tarefa-owner-v1:";

} // namespace

Store& Store::instance() {
  // Lives until the process ends; never destroyed under a pending write.
  static Store* unico = new Store();
  return *unico;
}

Store::Store(std::unique_ptr<CofreSeguro> cofre) : cofre_(cofre ? std::move(cofre) : criarCofreDaPlataforma()) {}

Store::~Store() {
  for (StoreEntregue* e : entregas_) e->store_ = nullptr;
}

void Store::definirRelogio(std::function<std::int64_t()> agoraEmSegundos) { relogio_ = std::move(agoraEmSegundos); }

std::int64_t Store::agora() const {
  if (relogio_) return relogio_();
  return g_get_real_time() / 1000000;
}

const ArmazemDePreferencias& Store::a() const {
  if (!armazem_) throw std::logic_error("preferências usadas antes de Store::init");
  return *armazem_;
}

ArmazemDePreferencias& Store::a() {
  if (!armazem_) throw std::logic_error("preferências usadas antes de Store::init");
  return *armazem_;
}

ArmazemDePreferencias& Store::preferencias() { return a(); }

base::Tarefa<void> Store::persistido() { return a().persistido(); }

std::string Store::hash(const std::string& texto) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()),
                                         texto.size());
  std::string r = h;
  g_free(h);
  return r;
}

std::string Store::comDono(const std::string& dono, const std::string& texto) {
  if (dono.empty()) return texto;
  return dono + std::string(1, '\0') + texto;
}

// ---- life cycle ----

base::Tarefa<void> Store::init(std::optional<std::string> caminho) {
  ++geracao_;
  std::string arquivo;
  if (caminho) {
    arquivo = *caminho;
  } else {
    auto pasta = plataforma::pastaDeSuporteDoAplicativo();
    if (pasta.empty()) throw std::runtime_error("sem pasta de suporte do aplicativo para as configurações");
    arquivo = pasta + "/" + kArquivo;
  }
  // A second start rereads the file; what the first copy still holds goes to disk first.
  if (armazem_) {
    try {
      auto pendentes = armazem_->persistido();
      co_await std::move(pendentes);
    } catch (const std::exception& e) {
      g_warning("[preferencias] configurações não gravadas antes de reabrir: %s", e.what());
    }
  }
  auto abertura = ArmazemDePreferencias::abrir(arquivo);
  armazem_ = co_await std::move(abertura);

  // Measured once per process, whichever store asks first.
  static std::optional<HardwareTarefaLonga> medido;
  if (!medido) {
    medido = co_await base::emTrabalhador([] { return detectarHardwareTarefaLonga(); });
  }
  hardware_ = *medido;

  if (!a().contem("tarefa_longa_perfil_v1")) {
    auto perfil = migrarPerfilTarefaLonga(a().todos());
    co_await gravar("tarefa_longa_perfil_v1", std::string(nomeDoPerfil(perfil)));
  }
  co_await migrarPermissoes();
  co_await migrarPersonalidade();
  co_await migrarECarregarTokensMcp();
}

base::Tarefa<void> Store::migrarPermissoes() {
  auto legado = a().texto("permissoes");
  if (!legado) co_return;
  if (lerBool("permissoes_legado_adotado", false)) co_return;
  auto chave = chaveDasPermissoes("");
  if (!a().contem(chave)) co_await gravar(chave, *legado);
  co_await gravar("permissoes_legado_adotado", true);
}

base::Tarefa<void> Store::migrarPersonalidade() {
  if (lerBool("personalidade_migrada_v1", false)) co_return;
  const auto prompt = base::aparar(lerTexto("system_prompt"));
  if (!a().contem("personalidade"))
    co_await gravar("personalidade", std::string(prompt.empty() ? "amigavel" : "personalizada"));
  if (!prompt.empty() && !a().contem("personalidade_prompt")) co_await gravar("personalidade_prompt", prompt);
  co_await gravar("personalidade_migrada_v1", true);
}

// ---- typed reads and writes ----

bool Store::lerBool(const std::string& chave, bool padrao) const { return a().booleano(chave).value_or(padrao); }

std::int64_t Store::lerInt(const std::string& chave, std::int64_t padrao) const {
  return a().inteiro(chave).value_or(padrao);
}

std::string Store::lerTexto(const std::string& chave, const std::string& padrao) const {
  return a().texto(chave).value_or(padrao);
}

std::string Store::lerEnumerado(const std::string& chave, std::initializer_list<const char*> valores,
                                const std::string& padrao) const {
  auto v = a().texto(chave);
  if (!v) return padrao;
  for (const char* permitido : valores)
    if (*v == permitido) return *v;
  return padrao;
}

base::Tarefa<void> Store::gravar(const std::string& chave, ValorDePreferencia valor) {
  return a().gravar(chave, std::move(valor));
}

base::Tarefa<void> Store::remover(const std::string& chave) { return a().remover(chave); }

std::map<std::string, std::int64_t> Store::lerMapa(const std::string& chave) const {
  auto texto = a().texto(chave);
  if (!texto || texto->empty()) return {};
  auto j = analisar(*texto);
  if (!j || !j->is_object()) return {};
  std::map<std::string, std::int64_t> r;
  for (const auto& [nome, valor] : j->items()) {
    auto n = inteiroDe(valor);
    if (!n) return {};
    r[nome] = *n;
  }
  return r;
}

base::Tarefa<void> Store::gravarMapa(const std::string& chave, const std::map<std::string, std::int64_t>& mapa) {
  return gravar(chave, emJson(nlohmann::json(mapa)));
}

std::map<std::string, std::vector<std::string>> Store::lerListasPorConversa(const std::string& chave) const {
  auto texto = a().texto(chave);
  if (!texto || texto->empty()) return {};
  auto j = analisar(*texto);
  if (!j || !j->is_object()) return {};
  std::map<std::string, std::vector<std::string>> r;
  for (const auto& [conversa, valor] : j->items()) {
    auto& ids = r[conversa];
    if (valor.is_null()) continue;
    if (!valor.is_array()) return {};
    for (const auto& item : valor) ids.push_back(textoDe(item));
  }
  return r;
}

base::Tarefa<void> Store::gravarListasPorConversa(const std::string& chave,
                                                  const std::map<std::string, std::vector<std::string>>& mapa) {
  return gravar(chave, emJson(nlohmann::json(mapa)));
}

std::optional<nlohmann::json> Store::lerObjeto(const std::string& chave) const {
  auto texto = a().texto(chave);
  if (!texto) return std::nullopt;
  auto j = analisar(*texto);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

// ---- account and per-account keys ----

std::string Store::contaLocal() const { return lerTexto("conta_local"); }

base::Tarefa<void> Store::setContaLocal(const std::string& conta) {
  const bool mudou = normalizar(conta) != normalizar(contaLocal());
  auto escrita = gravar("conta_local", conta);
  if (mudou) ++geracaoDaConta_;
  return escrita;
}

std::string Store::chaveDasTarefasDaConta(const std::string& conta) {
  return hash(kPrefixoDoDono + normalizar(conta));
}

std::string Store::chaveDoDonoDasTarefas() {
  auto conta = pronto() ? normalizar(contaLocal()) : std::string();
  if (conta != ultimaConta_) {
    chaveDoDono_ = hash(kPrefixoDoDono + conta);
    ultimaConta_ = conta;
  }
  return chaveDoDono_;
}

std::string Store::donoDasPermissoes() const { return pronto() ? normalizar(contaLocal()) : std::string(); }

std::string Store::chaveDasPermissoes(const std::string& projeto) const {
  return "permissoes_v2_" + hash(donoDasPermissoes() + std::string(1, '\0') + projeto);
}

std::optional<std::string> Store::lerPermissoesDoProjeto(const std::string& projeto) const {
  if (!pronto()) return std::nullopt;
  if (auto proprio = a().texto(chaveDasPermissoes(projeto))) return proprio;
  if (!projeto.empty()) return a().texto(chaveDasPermissoes(""));
  return std::nullopt;
}

base::Tarefa<void> Store::gravarPermissoesDoProjeto(const std::string& projeto, const std::string& texto) {
  return gravar(chaveDasPermissoes(projeto), texto);
}

namespace {
std::string chaveMemoriaProjeto(const std::string& conta, const std::string& projeto) {
  return "memoria_projeto_v1_" + Store::hash(conta + std::string(1, '\0') + projeto);
}
} // namespace

PreferenciasMemoriaProjeto Store::preferenciasMemoriaProjeto(const std::string& projeto) const {
  PreferenciasMemoriaProjeto r;
  auto texto = a().texto(chaveMemoriaProjeto(normalizar(contaLocal()), projeto));
  if (!texto) return r;
  auto j = analisar(*texto);
  if (!j || !j->is_object()) return r;
  if (auto it = j->find("automatica"); it != j->end() && it->is_boolean()) r.automatica = it->get<bool>();
  if (auto it = j->find("checkpoints"); it != j->end() && it->is_boolean()) r.checkpoints = it->get<bool>();
  return r;
}

base::Tarefa<void> Store::setPreferenciaMemoriaProjeto(const std::string& projeto, const std::string& nome,
                                                       bool valor) {
  if (nome != "automatica" && nome != "checkpoints") throw ErroDeFormato("invalid_project_memory_preference");
  auto atuais = preferenciasMemoriaProjeto(projeto);
  (nome == "automatica" ? atuais.automatica : atuais.checkpoints) = valor;
  nlohmann::json j{{"automatica", atuais.automatica}, {"checkpoints", atuais.checkpoints}};
  return gravar(chaveMemoriaProjeto(normalizar(contaLocal()), projeto), emJson(j));
}

std::set<std::string> Store::conversasArquivadas() {
  auto lista = a().lista("conversas_arquivadas_v1_" + chaveDoDonoDasTarefas()).value_or(std::vector<std::string>{});
  return {lista.begin(), lista.end()};
}

base::Tarefa<void> Store::definirConversaArquivada(const std::string& id, bool arquivada) {
  auto ids = conversasArquivadas();
  if (arquivada)
    ids.insert(id);
  else
    ids.erase(id);
  return gravar("conversas_arquivadas_v1_" + chaveDoDonoDasTarefas(), std::vector<std::string>(ids.begin(), ids.end()));
}

std::set<std::string> Store::mensagensFixadas(const std::string& sala) {
  if (!pronto()) return {};
  auto lista = a().lista("mensagens_fixadas_" + hash(chaveDoDonoDasTarefas() + "|" + sala))
                   .value_or(std::vector<std::string>{});
  return {lista.begin(), lista.end()};
}

base::Tarefa<void> Store::salvarMensagensFixadas(const std::string& sala, const std::vector<std::string>& ids) {
  std::vector<std::string> unicos;
  std::set<std::string> vistos;
  for (const auto& id : ids)
    if (vistos.insert(id).second) unicos.push_back(id);
  return gravar("mensagens_fixadas_" + hash(chaveDoDonoDasTarefas() + "|" + sala), std::move(unicos));
}

std::string Store::filaPromptsSalva(const std::string& conversa) {
  return lerTexto("prompt_queue_" + chaveDoDonoDasTarefas() + "_" + conversa);
}

base::Tarefa<void> Store::salvarFilaPrompts(const std::string& conversa, const std::string& texto) {
  return gravar("prompt_queue_" + chaveDoDonoDasTarefas() + "_" + conversa, texto);
}

std::string Store::historicoFilaPrompts() { return lerTexto("prompt_queue_history_" + chaveDoDonoDasTarefas()); }

base::Tarefa<void> Store::salvarHistoricoFilaPrompts(const std::string& texto) {
  return gravar("prompt_queue_history_" + chaveDoDonoDasTarefas(), texto);
}

std::optional<std::string> Store::lerDiarioConexoes(const std::string& conta) const {
  return a().texto("diario_conexoes_local_" + hash(conta));
}

base::Tarefa<void> Store::gravarDiarioConexoes(const std::string& conta, const std::string& texto) {
  return gravar("diario_conexoes_local_" + hash(conta), texto);
}

// ---- providers and web search ----

std::vector<ProviderProfile> Store::loadProviders() const {
  auto texto = a().texto("providers");
  if (!texto || texto->empty()) return {};
  // One item that cannot be read hides the whole list; the text stays until the next save.
  try {
    auto j = nlohmann::ordered_json::parse(*texto);
    if (!j.is_array()) return {};
    std::vector<ProviderProfile> r;
    for (const auto& item : j) {
      if (!item.is_object()) return {};
      r.push_back(ProviderProfile::fromJson(item));
    }
    return r;
  } catch (const std::exception&) {
    return {};
  }
}

base::Tarefa<void> Store::saveProviders(const std::vector<ProviderProfile>& lista) {
  auto j = nlohmann::ordered_json::array();
  for (const auto& p : lista) j.push_back(p.toJson());
  return gravar("providers", j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<std::string> Store::activeProviderId() const { return a().texto("active_provider"); }

base::Tarefa<void> Store::setActiveProvider(const std::string& id) { return gravar("active_provider", id); }

std::vector<nlohmann::json> Store::loadSearchServers() const {
  return objetosDaLista(a().texto("search_servers"));
}

base::Tarefa<void> Store::saveSearchServers(const std::vector<nlohmann::json>& lista) {
  return gravar("search_servers", emJson(nlohmann::json(lista)));
}

std::optional<std::string> Store::activeSearchServerId() const { return a().texto("active_search_server"); }

base::Tarefa<void> Store::setActiveSearchServer(const std::string& id) { return gravar("active_search_server", id); }

// ---- dados da conta ----
namespace {
std::set<std::string> conjuntoDaConta(const std::optional<std::vector<std::string>>& lista) {
  std::set<std::string> r;
  for (const auto& x : lista.value_or(std::vector<std::string>{}))
    if (!x.empty()) r.insert(x);
  return r;
}
} // namespace

bool Store::compartilharAvaliacoes() const { return lerBool("compartilhar_avaliacoes", false); }
base::Tarefa<void> Store::setCompartilharAvaliacoes(bool v) { return gravar("compartilhar_avaliacoes", v); }
std::set<std::string> Store::mcpsLigadosAqui() const { return conjuntoDaConta(a().lista("mcp_ligados_aqui")); }
std::set<std::string> Store::automacoesLigadasAqui() const { return conjuntoDaConta(a().lista("automacoes_ligadas_aqui")); }
base::Tarefa<void> Store::setAutomacoesLigadasAqui(const std::set<std::string>& ids) {
  return gravar("automacoes_ligadas_aqui", std::vector<std::string>(ids.begin(), ids.end()));
}

} // namespace zerezi
