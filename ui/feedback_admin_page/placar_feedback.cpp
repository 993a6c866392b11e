#include "ui/feedback_admin_page/placar_feedback.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"

namespace zerezi::placar_feedback {

using nlohmann::json;

const Quebra kQuebras[5] = {{"models", "Modelos"},
                            {"providers", "Provedores"},
                            {"platforms", "Plataformas"},
                            {"modes", "Modos"},
                            {"reasons", "Motivos"}};

double numero(const json& mapa, const char* chave) {
  if (!mapa.is_object()) return 0;
  const auto it = mapa.find(chave);
  if (it == mapa.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : 0;
}

std::string inteiro(double valor) { return std::to_string(static_cast<long long>(std::trunc(valor))); }

// to_chars, not printf: the point must not follow the process's locale.
std::string textoDaTaxa(double total, double taxa) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, taxa * 100, std::chars_format::fixed, total != 0 ? 1 : 0);
  std::string texto(buf, r.ptr);
  if (texto == "-0" || texto == "-0.0") texto.erase(0, 1);
  return texto + "%";
}

AdminTone tomDaTaxa(double taxa) {
  const double pct = taxa * 100;
  if (pct >= 80) return AdminTone::success;
  if (pct > 0) return AdminTone::warning;
  return AdminTone::neutral;
}

AdminTone tomDasNegativas(double negativas) { return negativas <= 0 ? AdminTone::neutral : AdminTone::warning; }

std::vector<json> linhas(const json& resposta, const std::string& chave) {
  std::vector<json> r;
  if (!resposta.is_object()) return r;
  const auto it = resposta.find(chave);
  if (it == resposta.end() || !it->is_array()) return r;
  for (const json& item : *it)
    if (item.is_object()) r.push_back(item);
  return r;
}

std::string nomeDoGrupo(const std::string& nome) {
  static const std::pair<const char*, const char*> kMotivos[] = {
      {"incorrect", "Incorreta"},
      {"ignored_request", "Não seguiu o pedido"},
      {"looped", "Travou ou repetiu"},
      {"tool_failed", "Ferramentas falharam"},
      {"unclear", "Confusa ou incompleta"},
      {"offensive", "Ofensiva ou inadequada"},
      {"without_reason", "Sem motivo informado"},
      {"unknown", "Não informado"},
  };
  if (nome.empty()) return t("Não informado");
  for (const auto& [codigo, texto] : kMotivos)
    if (nome == codigo) return t(texto);
  return nome;
}

double preenchimento(const json& linha) {
  if (numero(linha, "total") == 0) return 0;
  return std::clamp(numero(linha, "positive_rate"), 0.0, 1.0);
}

} // namespace zerezi::placar_feedback
