#include "data/registros/geracao_midia.hpp"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

namespace zerezi::geracao_midia {

namespace {

using ojson = nlohmann::ordered_json;

bool umDe(const ojson& v, std::initializer_list<const char*> aceitos) {
  if (!v.is_string()) return false;
  const auto& t = v.get_ref<const std::string&>();
  for (const char* a : aceitos) {
    if (t == a) return true;
  }
  return false;
}

// A whole number within [minimo, maximo].
std::optional<std::int64_t> inteiroEntre(const ojson& o, const char* chave, std::int64_t minimo, std::int64_t maximo) {
  auto it = o.find(chave);
  if (it == o.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v) || std::floor(v) != v || v < static_cast<double>(minimo) || v > static_cast<double>(maximo))
    return std::nullopt;
  return static_cast<std::int64_t>(v);
}

} // namespace

std::optional<ValorJson> normalizarGeracaoMidia(const ojson& valor) {
  if (!valor.is_object()) return std::nullopt;
  const ojson& kind = valor.contains("kind") ? valor["kind"] : ojson();
  const ojson& provenance = valor.contains("provenance") ? valor["provenance"] : ojson();
  const ojson& state = valor.contains("state") ? valor["state"] : ojson();
  if (!umDe(kind, {"image", "video"}) || !umDe(provenance, {"house_gpu", "external", "unknown"}) ||
      !umDe(state, {"queued", "running", "finalizing", "completed", "failed", "cancelled", "expired"}))
    return std::nullopt;
  ojson r = {{"kind", kind}, {"provenance", provenance}, {"state", state}};
  const std::string& estado = state.get_ref<const std::string&>();
  if (estado == "queued") {
    if (auto p = inteiroEntre(valor, "queuePosition", 1, 1000000)) r["queuePosition"] = *p;
  }
  if (estado == "queued" || estado == "running" || estado == "finalizing") {
    if (auto s = inteiroEntre(valor, "estimatedSeconds", 1, 604800)) r["estimatedSeconds"] = *s;
  }
  return ValorJson(std::move(r));
}

} // namespace zerezi::geracao_midia
