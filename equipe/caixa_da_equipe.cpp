#include "equipe/caixa_da_equipe.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "mensagens/estado/leitura_registros.hpp"

namespace zerezi {

namespace caixa_da_equipe_detalhe {

namespace lr = leitura_registros;

const nlohmann::json& vazio() {
  static const nlohmann::json j = nlohmann::json::object();
  return j;
}

// Unix seconds from a number or an ISO 8601 text; none when neither reads.
std::optional<std::int64_t> instante(const nlohmann::json& j, const char* chave) {
  const auto* v = lr::campo(j, chave);
  if (!v) return std::nullopt;
  if (v->is_number()) return lr::numero(j, chave);
  if (!v->is_string()) return std::nullopt;
  GDateTime* d = g_date_time_new_from_iso8601(v->get_ref<const std::string&>().c_str(), nullptr);
  if (!d) return std::nullopt;
  const auto r = g_date_time_to_unix(d);
  g_date_time_unref(d);
  return r;
}

} // namespace caixa_da_equipe_detalhe

namespace cdd = caixa_da_equipe_detalhe;

ConversaDaCaixa::ConversaDaCaixa() = default;
ConversaDaCaixa::ConversaDaCaixa(const nlohmann::json& objeto)
    : dados_(std::make_shared<const nlohmann::json>(objeto)) {}

const nlohmann::json& ConversaDaCaixa::json() const { return dados_ ? *dados_ : cdd::vazio(); }

std::string ConversaDaCaixa::id() const { return cdd::lr::texto(json(), "id"); }
std::string ConversaDaCaixa::tipo() const { return cdd::lr::texto(json(), "tipo"); }
std::string ConversaDaCaixa::equipeId() const { return cdd::lr::texto(json(), "equipe_id"); }
std::string ConversaDaCaixa::nome() const { return cdd::lr::texto(json(), "nome"); }
std::int64_t ConversaDaCaixa::naoLidas() const { return cdd::lr::numero(json(), "nao_lidas"); }

std::int64_t ConversaDaCaixa::atividade() const {
  if (auto a = cdd::instante(json(), "atividade")) return *a;
  if (auto a = cdd::instante(cdd::lr::objeto(json(), "ultima"), "quando")) return *a;
  if (auto a = cdd::instante(json(), "criada_em")) return *a;
  return 0;
}

bool ConversaDaCaixa::arquivada() const {
  return cdd::lr::flag(json(), "arquivada") || cdd::lr::flag(json(), "arquivada_sala");
}
bool ConversaDaCaixa::fixada() const { return cdd::lr::flag(json(), "fixada"); }

CaixaDaEquipe& CaixaDaEquipe::instance() {
  static CaixaDaEquipe c;
  return c;
}

std::optional<ConversaDaCaixa> CaixaDaEquipe::porId(std::string_view id) const {
  for (const auto& c : conversas_)
    if (c.id() == id) return c;
  return std::nullopt;
}

void CaixaDaEquipe::definirConversas(std::vector<ConversaDaCaixa> conversas) {
  conversas_ = std::move(conversas);
  notifyListeners();
}

void CaixaDaEquipe::reiniciar() { ++geracaoDaEspera_; }

} // namespace zerezi
