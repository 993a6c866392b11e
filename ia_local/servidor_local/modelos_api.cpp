#include "ia_local/servidor_local/modelos_api.hpp"

#include <glib.h>

#include <algorithm>
#include <deque>
#include <regex>
#include <utility>

#include "base/sinal.hpp"

namespace zerezi {

FalhaApiLocal::FalhaApiLocal(int s, std::string c, std::string m)
    : std::runtime_error(std::move(m)), status(s), code(std::move(c)) {}

namespace falhas_api {
FalhaApiLocal serverStopped() { return {503, "server_stopped", "Server stopped."}; }
FalhaApiLocal modelNotFound() { return {404, "model_not_found", "Choose a model from GET /v1/models."}; }
FalhaApiLocal insufficientMemory() { return {503, "insufficient_memory", "Model exceeds the safe memory budget."}; }
FalhaApiLocal memoryGone() { return {503, "insufficient_memory", "Memory or model is no longer available."}; }
FalhaApiLocal modelsBusy() { return {429, "models_busy", "Loaded models are busy. Try again later."}; }
FalhaApiLocal invalidBackend() { return {503, "invalid_backend", "Local backend unavailable."}; }
FalhaApiLocal modelBusy() { return {429, "model_busy", "This model is busy. Try again later."}; }
FalhaApiLocal modelChanged() {
  return {503, "model_changed", "Restart the local server after switching the main model."};
}
FalhaApiLocal modelChangedAoEncaminhar() {
  return {503, "model_changed", "The shared model changed. Restart the local server."};
}
FalhaApiLocal ipDenied() { return {403, "ip_denied", "Address not allowed."}; }
FalhaApiLocal originDenied() { return {403, "origin_denied", "Browser access is disabled."}; }
FalhaApiLocal invalidApiKey() { return {401, "invalid_api_key", "Invalid API key."}; }
FalhaApiLocal notFound() { return {404, "not_found", "Unknown endpoint."}; }
FalhaApiLocal methodNotAllowed() { return {405, "method_not_allowed", "Method not allowed."}; }
FalhaApiLocal serverBusy() { return {429, "server_busy", "Too many active requests."}; }
FalhaApiLocal invalidContentType() { return {415, "invalid_content_type", "Use application/json."}; }
FalhaApiLocal bodyTooLarge() { return {413, "body_too_large", "Request too large."}; }
FalhaApiLocal timeout() { return {408, "timeout", "Request timed out."}; }
FalhaApiLocal invalidJson() { return {400, "invalid_json", "Invalid JSON object."}; }
FalhaApiLocal invalidModel() { return {400, "invalid_model", "The model field is required."}; }
FalhaApiLocal modelEndpointMismatch() {
  return {400, "model_endpoint_mismatch",
          "Choose the matching generation or embedding profile from GET /v1/models."};
}
FalhaApiLocal backendRedirect() { return {502, "backend_redirect", "Backend redirect refused."}; }
FalhaApiLocal backendUnavailable() { return {502, "backend_unavailable", "Local backend unavailable."}; }
} // namespace falhas_api

namespace modelos_api_pool {

struct Carregado {
  ModeloApiLocal perfil;
  DestinoApiLocal destino;
  int emUso = 0;
  std::uint64_t ultimoUso = 0; // a clock of loads and releases: older is smaller
};

bool handleAceitavel(const DestinoApiLocal& d) {
  if (d.chave.empty()) return false;
  GUri* uri = g_uri_parse(d.base.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ok = esquema != nullptr && std::string_view(esquema) == "http" && host != nullptr &&
                  std::string_view(host) == "127.0.0.1" && std::string_view(g_uri_get_path(uri)) == "/v1" &&
                  g_uri_get_query(uri) == nullptr && g_uri_get_userinfo(uri) == nullptr &&
                  g_uri_get_fragment(uri) == nullptr;
  g_uri_unref(uri);
  return ok;
}

base::Tarefa<void> fecharDestino(DestinoApiLocal d) {
  if (d.fechar) {
    auto t = d.fechar();
    co_await std::move(t);
  }
}

} // namespace modelos_api_pool

struct ModelosApiLocal::Interno {
  Iniciar iniciar;
  std::vector<ModeloApiLocal> perfis;
  std::int64_t ram = 0;
  std::int64_t vram = 0;
  std::vector<std::pair<std::string, std::shared_ptr<modelos_api_pool::Carregado>>> carregados;
  std::uint64_t relogio = 0;
  bool fechado = false;
  bool ocupado = false;
  std::deque<std::shared_ptr<base::Sinal>> fila;

  // The serial queue: one task at a time, in call order.
  base::Tarefa<void> entrar() {
    if (!ocupado) {
      ocupado = true;
      co_return;
    }
    struct Lugar {
      Interno* d;
      std::shared_ptr<base::Sinal> vez = std::make_shared<base::Sinal>();
      bool chegou = false;
      // A waiter dropped in the queue gives its place (or its turn) away.
      ~Lugar() {
        if (chegou) return;
        if (vez->disparado()) {
          d->sair();
        } else {
          std::erase(d->fila, vez);
        }
      }
    } lugar{this};
    fila.push_back(lugar.vez);
    co_await lugar.vez->esperar();
    lugar.chegou = true;
  }
  void sair() {
    if (fila.empty()) {
      ocupado = false;
      return;
    }
    auto proximo = fila.front();
    fila.pop_front();
    proximo->disparar(); // the turn passes on; ocupado stays set
  }

  bool cabe(const ModeloApiLocal& p) const {
    if (carregados.size() >= kMaxCarregados) return false;
    std::int64_t r = p.bytesRam, v = p.bytesVram;
    for (const auto& [_, c] : carregados) {
      r += c->perfil.bytesRam;
      v += c->perfil.bytesVram;
    }
    return r <= ram && v <= vram;
  }
};

namespace modelos_api_pool {

struct Vez {
  std::shared_ptr<ModelosApiLocal::Interno> d;
  ~Vez() { d->sair(); }
};

base::Tarefa<UsoModeloApi> adquirirNaFila(std::shared_ptr<ModelosApiLocal::Interno> d, std::string nome) {
  auto entrada = d->entrar();
  co_await std::move(entrada);
  Vez vez{d};
  if (d->fechado) throw falhas_api::serverStopped();
  const auto perfil = std::find_if(d->perfis.begin(), d->perfis.end(), [&](const auto& p) { return p.nome == nome; });
  if (perfil == d->perfis.end()) throw falhas_api::modelNotFound();
  auto achar = [&] {
    return std::find_if(d->carregados.begin(), d->carregados.end(), [&](const auto& e) { return e.first == nome; });
  };
  if (achar() == d->carregados.end()) {
    if (d->ram < perfil->bytesRam || d->vram < perfil->bytesVram) throw falhas_api::insufficientMemory();
    while (!d->cabe(*perfil)) {
      auto vitima = d->carregados.end();
      for (auto it = d->carregados.begin(); it != d->carregados.end(); ++it) {
        if (it->second->emUso != 0) continue;
        if (vitima == d->carregados.end() || it->second->ultimoUso < vitima->second->ultimoUso) vitima = it;
      }
      if (vitima == d->carregados.end()) throw falhas_api::modelsBusy();
      auto destino = vitima->second->destino;
      d->carregados.erase(vitima);
      auto f = fecharDestino(std::move(destino));
      co_await std::move(f);
    }
    auto inicio = d->iniciar(*perfil);
    DestinoApiLocal destino = co_await std::move(inicio);
    if (!handleAceitavel(destino)) {
      auto f = fecharDestino(destino);
      co_await std::move(f);
      throw falhas_api::invalidBackend();
    }
    if (d->fechado) {
      auto f = fecharDestino(destino);
      co_await std::move(f);
      throw falhas_api::serverStopped();
    }
    auto c = std::make_shared<Carregado>();
    c->perfil = *perfil;
    c->destino = std::move(destino);
    c->ultimoUso = ++d->relogio;
    d->carregados.emplace_back(nome, std::move(c));
  }
  auto carregado = achar()->second;
  if (carregado->emUso > 0) throw falhas_api::modelBusy();
  ++carregado->emUso;
  auto usado = std::make_shared<bool>(false);
  std::weak_ptr<ModelosApiLocal::Interno> fraco = d;
  UsoModeloApi uso;
  uso.destino = carregado->destino;
  uso.liberar = [carregado, usado, fraco] {
    if (std::exchange(*usado, true)) return;
    --carregado->emUso;
    if (auto d = fraco.lock()) carregado->ultimoUso = ++d->relogio;
  };
  co_return uso;
}

base::Tarefa<void> fecharNaFila(std::shared_ptr<ModelosApiLocal::Interno> d) {
  auto entrada = d->entrar();
  co_await std::move(entrada);
  Vez vez{d};
  auto todos = std::move(d->carregados);
  d->carregados.clear();
  for (auto& [_, c] : todos) {
    try {
      auto f = fecharDestino(c->destino);
      co_await std::move(f);
    } catch (...) {
      // one engine that fails to stop must not keep the others running
    }
  }
}

} // namespace modelos_api_pool

ModelosApiLocal::ModelosApiLocal(Iniciar iniciar, std::vector<ModeloApiLocal> perfis, std::int64_t ram,
                                 std::int64_t vram)
    : perfis_(std::move(perfis)), orcamentoRam_(ram), orcamentoVram_(vram), d_(std::make_shared<Interno>()) {
  static const std::regex padrao("^[a-z0-9][a-z0-9._:-]{0,179}$");
  std::vector<std::string> vistos;
  for (const auto& p : perfis_) {
    if (!std::regex_match(p.nome, padrao) || p.bytesRam < 0 || p.bytesVram < 0 ||
        std::find(vistos.begin(), vistos.end(), p.nome) != vistos.end()) {
      throw std::invalid_argument("Invalid model descriptor");
    }
    vistos.push_back(p.nome);
  }
  d_->iniciar = std::move(iniciar);
  d_->perfis = perfis_;
  d_->ram = ram;
  d_->vram = vram;
}

ModelosApiLocal::~ModelosApiLocal() { d_->fechado = true; }

base::Tarefa<UsoModeloApi> ModelosApiLocal::adquirir(std::string nome) {
  return modelos_api_pool::adquirirNaFila(d_, std::move(nome));
}

base::Tarefa<void> ModelosApiLocal::fechar() {
  d_->fechado = true;
  return modelos_api_pool::fecharNaFila(d_);
}

std::vector<std::string> ModelosApiLocal::carregados() const {
  std::vector<std::string> nomes;
  for (const auto& [n, _] : d_->carregados) nomes.push_back(n);
  return nomes;
}

std::string nomeSeguroDoModeloApi(std::string_view texto) {
  std::string s;
  for (char ch : texto) {
    if ((static_cast<unsigned char>(ch) & 0xC0) == 0x80) continue; // one hyphen per character
    const auto c = static_cast<unsigned char>(g_ascii_tolower(ch));
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    s.push_back(ok ? static_cast<char>(c) : '-');
  }
  const auto inicio = s.find_first_of("abcdefghijklmnopqrstuvwxyz0123456789");
  if (inicio == std::string::npos) return "modelo-local";
  s.erase(0, inicio);
  if (s.size() > 145) s.resize(145);
  return s;
}

} // namespace zerezi
