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
std::string ConversaDaCaixa::equipeNome() const { return cdd::lr::texto(json(), "equipe_nome"); }
std::string ConversaDaCaixa::descricao() const { return cdd::lr::texto(json(), "descricao"); }
std::string ConversaDaCaixa::foto() const { return cdd::lr::texto(json(), "foto"); }
bool ConversaDaCaixa::pessoal() const { return cdd::lr::flag(json(), "pessoal"); }
const nlohmann::json* ConversaDaCaixa::ultima() const {
  auto it = json().find("ultima");
  return it != json().end() && it->is_object() ? &*it : nullptr;
}
std::vector<nlohmann::json> ConversaDaCaixa::pessoas() const { return {}; }
bool ConversaDaCaixa::silenciada() const { return cdd::lr::flag(json(), "silenciada"); }
std::string ConversaDaCaixa::modo() const { return cdd::lr::texto(json(), "modo"); }
std::int64_t ConversaDaCaixa::quando() const { return atividade(); }
bool ConversaDaCaixa::compartilhamentoAtivo() const {
  auto it = json().find("compartilhamento_ativo");
  return !(it != json().end() && it->is_boolean() && !it->get<bool>());
}
std::string ConversaDaCaixa::origem() const { return cdd::lr::texto(json(), "origem"); }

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

void CaixaDaEquipe::reiniciar() { ++geracao_; }

// Placeholders until the long poll lands.
void CaixaDaEquipe::usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }
void CaixaDaEquipe::usarRelogio(Relogio relogio) { relogio_ = std::move(relogio); }
void CaixaDaEquipe::ligar() { ligada_ = true; }
void CaixaDaEquipe::parar() { ligada_ = false; }
const std::vector<nlohmann::json>& CaixaDaEquipe::convites() const { return convites_; }
std::optional<ConversaDaCaixa> CaixaDaEquipe::compartilhadaDe(std::string_view) const { return std::nullopt; }
void CaixaDaEquipe::aplicar(const nlohmann::json&) {}
void CaixaDaEquipe::didChangeAppLifecycleState(bool e) { emPrimeiroPlano_ = e; }

namespace caixa_equipe {
std::string textoSemMarcacao(std::string_view texto) { return std::string(texto); }
} // namespace caixa_equipe

namespace foto_do_aviso {
base::Tarefa<std::optional<std::string>> fotoDaEquipeParaAviso(std::string) { co_return std::nullopt; }
} // namespace foto_do_aviso

} // namespace zerezi
