#include "core/memoria_projeto/plano_do_turno.hpp"

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kTetoDaParte = 200000;
constexpr std::size_t kTetoDoTexto = 32000;

// A heading line for one of the plan's sections: "## Passos", "**Riscos**:", "Files:".
bool temSecao(const std::string& texto, const char* nomes) {
  const base::Regex r(std::string(R"(^[ \t]*(?:#{1,6}[ \t]*)?(?:\*\*)?(?:)") + nomes +
                          R"()(?:\*\*)?[ \t]*(?:[:：]|\r?$))",
                      {.ignorarCaixa = true, .multilinha = true});
  return r.testar(texto);
}

} // namespace

std::string PlanoDoTurno::codificar() const {
  nlohmann::ordered_json j;
  j["texto"] = texto;
  j["estado"] = estado;
  if (!executor.empty()) j["executor"] = executor;
  if (!aprovacaoId.empty()) j["aprovacao_id"] = aprovacaoId;
  // A model's text may hold a broken byte; the plan is kept, not lost.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<PlanoDoTurno> PlanoDoTurno::ler(const std::optional<std::string>& texto) {
  if (!texto || base::comprimentoUtf16(*texto) > kTetoDaParte) return std::nullopt;
  const auto j = nlohmann::json::parse(*texto, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto t = j.find("texto");
  if (t == j.end() || !t->is_string()) return std::nullopt;
  PlanoDoTurno p;
  p.texto = t->get<std::string>();
  if (base::comprimentoUtf16(p.texto) > kTetoDoTexto) return std::nullopt;
  const auto e = j.find("estado");
  p.estado = e != j.end() && e->is_string() ? e->get<std::string>() : std::string();
  if (p.estado != "pedido" && p.estado != "rascunho" && p.estado != "aprovado") return std::nullopt;
  if (auto x = j.find("executor"); x != j.end() && x->is_string()) p.executor = x->get<std::string>();
  if (auto x = j.find("aprovacao_id"); x != j.end() && x->is_string()) p.aprovacaoId = x->get<std::string>();
  return p;
}

bool PlanoDoTurno::estruturaValida() const {
  return temSecao(texto, "passos|steps|手順") && temSecao(texto, "arquivos|files|ファイル") &&
         temSecao(texto, "riscos|risks|リスク");
}

} // namespace zerezi
