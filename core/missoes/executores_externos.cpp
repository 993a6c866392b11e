#include "core/missoes/executores_externos.hpp"

#include <glib.h>

#include <stdexcept>

namespace zerezi {

void ConfiguracaoExecutorExterno::validar() const {
  if (id.empty()) throw std::invalid_argument("external executor without id");
  GUri* uri = g_uri_parse(baseUrl.c_str(), G_URI_FLAGS_NONE, nullptr);
  bool ok = false;
  if (uri) {
    const char* esquema = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    ok = esquema && (g_ascii_strcasecmp(esquema, "https") == 0 || g_ascii_strcasecmp(esquema, "http") == 0) &&
         host && *host;
    g_uri_unref(uri);
  }
  if (!ok) throw std::invalid_argument("external executor address is not http(s): " + baseUrl);
}

ClienteExecutorExterno::ClienteExecutorExterno(ConfiguracaoExecutorExterno configuracao, LerSegredo lerSegredo)
    : configuracao_(std::move(configuracao)), lerSegredo_(std::move(lerSegredo)) {}

base::Tarefa<std::optional<std::string>> ClienteExecutorExterno::token() {
  if (!lerSegredo_ || configuracao_.chaveDoSegredo.empty()) co_return std::nullopt;
  co_return co_await lerSegredo_(configuracao_.chaveDoSegredo);
}

// ---- long-missions page block: stands until the executor protocol lands ----
base::Tarefa<DiagnosticoExecutorExterno> ClienteExecutorExterno::diagnosticar() {
  DiagnosticoExecutorExterno d;
  d.erro = "Executor não respondeu.";
  co_return d;
}

CatalogoExecutoresExternos& CatalogoExecutoresExternos::instance() {
  static CatalogoExecutoresExternos c;
  return c;
}

// Executors the person added are stored once the executors page lands.
base::Tarefa<void> CatalogoExecutoresExternos::carregar() { co_return; }

void CatalogoExecutoresExternos::registrarNuvemDaCasa(const std::string& baseUrl) {
  for (auto& e : executores) {
    if (e.id != kNuvemDaCasa) continue;
    e.baseUrl = baseUrl;
    return;
  }
  executores.push_back({kNuvemDaCasa, "Nuvem Tamsel", baseUrl, kNuvemDaCasa});
}

const ConfiguracaoExecutorExterno* CatalogoExecutoresExternos::porId(const std::string& id) const {
  for (const auto& e : executores)
    if (e.id == id) return &e;
  return nullptr;
}

ExecucoesExternas& ExecucoesExternas::instance() {
  static ExecucoesExternas e;
  return e;
}

base::Tarefa<void> ExecucoesExternas::carregar() { co_return; }

// No runs are recorded yet, so there is nothing to ask the executors.
base::Tarefa<void> ExecucoesExternas::reconciliar(const CatalogoExecutoresExternos&) {
  ++reconciliacoes_;
  co_return;
}

} // namespace zerezi
