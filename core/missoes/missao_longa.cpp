// The mission records and their forms in the missions file.
#include <algorithm>
#include <array>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/missoes/missoes_longas.hpp"

namespace zerezi {
using nlohmann::ordered_json;

namespace {

constexpr std::pair<EstadoMissaoLonga, const char*> kEstadosDaMissao[] = {
    {EstadoMissaoLonga::ativa, "ativa"},
    {EstadoMissaoLonga::aguardandoTarefa, "aguardandoTarefa"},
    {EstadoMissaoLonga::aguardandoRede, "aguardandoRede"},
    {EstadoMissaoLonga::aguardandoSsh, "aguardandoSsh"},
    {EstadoMissaoLonga::aguardandoContinuacao, "aguardandoContinuacao"},
    {EstadoMissaoLonga::pausada, "pausada"},
    {EstadoMissaoLonga::concluida, "concluida"},
    {EstadoMissaoLonga::limiteAtingido, "limiteAtingido"},
    {EstadoMissaoLonga::parada, "parada"},
};

template <typename E, std::size_t N>
const char* nomeNaTabela(const std::pair<E, const char*> (&tabela)[N], E valor, const char* padrao) {
  for (const auto& [e, nome] : tabela)
    if (e == valor) return nome;
  return padrao;
}

template <typename E, std::size_t N>
E valorNaTabela(const std::pair<E, const char*> (&tabela)[N], const std::string& nome, E padrao) {
  for (const auto& [e, n] : tabela)
    if (nome == n) return e;
  return padrao;
}

// The messages name the key, never the stored value: they reach the log.
std::int64_t inteiroDaMissao(const ordered_json& j, const char* chave, std::int64_t padrao) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return padrao;
  if (!it->is_number()) throw std::invalid_argument(std::string(chave) + " não é número");
  return base::campo::comoInteiro(*it).value_or(padrao);
}

std::optional<std::int64_t> inteiroOpcionalDaMissao(const ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw std::invalid_argument(std::string(chave) + " não é número");
  return base::campo::comoInteiro(*it);
}

const ordered_json* listaDaMissao(const ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  if (!it->is_array()) throw std::invalid_argument(std::string(chave) + " não é lista");
  return &*it;
}

// Years past 275,000 are not a time any clock gives.
constexpr std::int64_t kMaiorInstante = 8'640'000'000'000'000;

std::vector<MarcoDaMissaoLonga> marcosLidos(const ordered_json& j) {
  std::vector<MarcoDaMissaoLonga> r;
  auto it = j.find("marcos");
  if (it == j.end() || !it->is_array()) return r;
  const std::size_t n = std::min(it->size(), MissaoLonga::kMaximoDeMarcos);
  for (std::size_t i = 0; i < n; ++i) {
    const ordered_json& e = (*it)[i];
    if (!e.is_object()) continue;
    auto quando = e.find("quando");
    auto ciclo = e.find("ciclo");
    if (quando == e.end() || ciclo == e.end() || !quando->is_number_integer() || !ciclo->is_number_integer()) continue;
    const auto q = base::campo::comoInteiro(*quando).value_or(-1);
    const auto c = base::campo::comoInteiro(*ciclo).value_or(-1);
    if (q < 0 || q > kMaiorInstante || c < 0) continue;
    auto marco = e.find("checkpoint");
    r.push_back({.quando = q, .ciclo = c, .checkpoint = marco != e.end() && marco->is_boolean() && marco->get<bool>()});
  }
  return r;
}

// The keys this build reads; the others of a stored mission are written back.
constexpr std::array kChavesDaMissao = {
    "id",           "conversa_id",   "pedido",   "provedor_id", "modelo",     "iniciada_em", "atualizada_em",
    "estado",       "ciclo",         "plano",    "ultima_mensagem_id",        "ultimo_checkpoint",
    "proximo_passo", "executor",     "projeto_id", "executor_id", "orcamento_maximo_centavos", "custo_centavos",
    "assinatura_progresso",          "repeticoes_sem_progresso", "falhas",    "tarefas",     "marcos"};

} // namespace

const char* nomeDoEstadoDaMissao(EstadoMissaoLonga estado) { return nomeNaTabela(kEstadosDaMissao, estado, "pausada"); }

ordered_json MarcoDaMissaoLonga::toJson() const {
  return {{"quando", quando}, {"ciclo", ciclo}, {"checkpoint", checkpoint}};
}

TarefaDaMissao TarefaDaMissao::concluir(std::int64_t quando, std::string resumoFinal, bool deuCerto) const {
  return {.id = id, .iniciadaEm = iniciadaEm, .terminouEm = quando, .ok = deuCerto, .resumo = std::move(resumoFinal)};
}

ordered_json TarefaDaMissao::toJson() const {
  ordered_json e = {{"id", id}, {"iniciada_em", iniciadaEm}};
  if (terminouEm) e["terminou_em"] = *terminouEm;
  if (ok) e["ok"] = *ok;
  if (!resumo.empty()) e["resumo"] = resumo;
  return e;
}

TarefaDaMissao TarefaDaMissao::fromJson(const ordered_json& e) {
  TarefaDaMissao t;
  t.id = base::campo::formaDeTexto(e, "id");
  t.iniciadaEm = inteiroDaMissao(e, "iniciada_em", 0);
  t.terminouEm = inteiroOpcionalDaMissao(e, "terminou_em");
  if (auto ok = e.find("ok"); ok != e.end() && !ok->is_null()) {
    if (!ok->is_boolean()) throw std::invalid_argument("ok não é booleano");
    t.ok = ok->get<bool>();
  }
  t.resumo = base::campo::formaDeTexto(e, "resumo");
  return t;
}

ordered_json FalhaDaMissao::toJson() const {
  return {{"em", em},
          {"motivo", motivo},
          {"codigo", codigo},
          {"tipo", nomeDaFalhaOperacional(tipo)},
          {"acao", nomeDaAcaoDeRecuperacao(acao)}};
}

FalhaDaMissao FalhaDaMissao::fromJson(const ordered_json& e) {
  FalhaDaMissao f;
  f.em = inteiroDaMissao(e, "em", 0);
  f.motivo = base::campo::formaDeTexto(e, "motivo");
  f.codigo = base::campo::formaDeTexto(e, "codigo", "falha_nao_classificada");
  f.tipo = tipoDeFalhaPeloNome(base::campo::formaDeTexto(e, "tipo"));
  f.acao = acaoDeRecuperacaoPeloNome(base::campo::formaDeTexto(e, "acao"));
  return f;
}

bool MissaoLonga::emAndamento() const {
  return estado == EstadoMissaoLonga::ativa || estado == EstadoMissaoLonga::aguardandoTarefa ||
         estado == EstadoMissaoLonga::aguardandoRede || estado == EstadoMissaoLonga::aguardandoSsh;
}

std::int64_t MissaoLonga::duracao(std::optional<std::int64_t> agora) const {
  const std::int64_t fim = emAndamento() ? agora.value_or(g_get_real_time() / 1000) : atualizadaEm;
  // Stored times come from other builds and devices: no overflow, no negative.
  if (fim <= iniciadaEm) return 0;
  constexpr std::int64_t kTeto = std::int64_t{1} << 62;
  if (iniciadaEm < 0 && fim > kTeto + iniciadaEm) return kTeto;
  return std::min(fim - iniciadaEm, kTeto);
}

bool MissaoLonga::podeFecharComSeguranca() const {
  if (estado != EstadoMissaoLonga::ativa) return true;
  return std::any_of(tarefas.begin(), tarefas.end(), [](const TarefaDaMissao& t) { return t.pendente(); });
}

void MissaoLonga::_registrarMarco() {
  const bool novoCheckpoint = !ultimoCheckpoint.empty() && ultimoCheckpoint != checkpointDoUltimoMarco_;
  if (ciclo == cicloDoUltimoMarco_ && !novoCheckpoint) return;
  marcos.push_back({.quando = atualizadaEm, .ciclo = ciclo, .checkpoint = novoCheckpoint});
  if (marcos.size() > kMaximoDeMarcos)
    marcos.erase(marcos.begin(), marcos.begin() + static_cast<std::ptrdiff_t>(marcos.size() - kMaximoDeMarcos));
  checkpointDoUltimoMarco_ = ultimoCheckpoint;
  cicloDoUltimoMarco_ = ciclo;
}

MissaoLonga MissaoLonga::fromJson(const ordered_json& j) {
  MissaoLonga m;
  // Only what this build does not read is kept aside: every write copies it.
  ordered_json outras = ordered_json::object();
  for (const auto& [chave, valor] : j.items())
    if (std::find(kChavesDaMissao.begin(), kChavesDaMissao.end(), chave) == kChavesDaMissao.end()) outras[chave] = valor;
  m.guardado_ = ValorJson(std::move(outras));
  m.id = base::campo::formaDeTexto(j, "id");
  m.conversaId = base::campo::formaDeTexto(j, "conversa_id");
  m.pedido = base::campo::formaDeTexto(j, "pedido");
  m.provedorId = base::campo::formaDeTexto(j, "provedor_id");
  m.modelo = base::campo::formaDeTexto(j, "modelo");
  m.iniciadaEm = inteiroDaMissao(j, "iniciada_em", 0);
  m.atualizadaEm = inteiroDaMissao(j, "atualizada_em", 0);
  m.estado = valorNaTabela(kEstadosDaMissao, base::campo::formaDeTexto(j, "estado"), EstadoMissaoLonga::pausada);
  m.ciclo = inteiroDaMissao(j, "ciclo", 0);
  if (const ordered_json* plano = listaDaMissao(j, "plano")) {
    for (const auto& e : *plano) {
      std::string criterio = base::campo::comoTexto(e);
      if (!base::aparar(criterio).empty()) m.plano.push_back(std::move(criterio));
    }
  }
  m.ultimaMensagemId = base::campo::formaDeTexto(j, "ultima_mensagem_id");
  m.ultimoCheckpoint = base::campo::formaDeTexto(j, "ultimo_checkpoint");
  m.marcos = marcosLidos(j);
  m.proximoPasso = base::campo::formaDeTexto(j, "proximo_passo");
  m.executor = base::campo::formaDeTexto(j, "executor");
  m.projetoId = base::campo::formaDeTexto(j, "projeto_id");
  m.executorId = base::campo::formaDeTexto(j, "executor_id");
  m.orcamentoMaximoCentavos = inteiroOpcionalDaMissao(j, "orcamento_maximo_centavos");
  m.custoCentavos = inteiroDaMissao(j, "custo_centavos", 0);
  m.assinaturaProgresso = base::campo::formaDeTexto(j, "assinatura_progresso");
  m.repeticoesSemProgresso = inteiroDaMissao(j, "repeticoes_sem_progresso", 0);
  if (const ordered_json* falhas = listaDaMissao(j, "falhas"))
    for (const auto& e : *falhas)
      if (e.is_object()) m.falhas.push_back(FalhaDaMissao::fromJson(e));
  if (const ordered_json* tarefas = listaDaMissao(j, "tarefas")) {
    for (const auto& e : *tarefas) {
      if (!e.is_object()) continue;
      TarefaDaMissao t = TarefaDaMissao::fromJson(e);
      if (!t.id.empty()) m.tarefas.push_back(std::move(t));
    }
  }
  m.checkpointDoUltimoMarco_ = m.ultimoCheckpoint;
  m.cicloDoUltimoMarco_ = m.ciclo;
  return m;
}

ordered_json MissaoLonga::toJson() const {
  ordered_json j = ordered_json::object();
  j["id"] = id;
  j["conversa_id"] = conversaId;
  j["pedido"] = pedido;
  j["provedor_id"] = provedorId;
  j["modelo"] = modelo;
  j["iniciada_em"] = iniciadaEm;
  j["atualizada_em"] = atualizadaEm;
  j["estado"] = nomeDoEstadoDaMissao(estado);
  j["ciclo"] = ciclo;
  j["plano"] = plano;
  j["ultima_mensagem_id"] = ultimaMensagemId;
  j["ultimo_checkpoint"] = ultimoCheckpoint;
  j["proximo_passo"] = proximoPasso;
  j["executor"] = executor;
  j["projeto_id"] = projetoId;
  j["executor_id"] = executorId;
  if (orcamentoMaximoCentavos) j["orcamento_maximo_centavos"] = *orcamentoMaximoCentavos;
  j["custo_centavos"] = custoCentavos;
  j["assinatura_progresso"] = assinaturaProgresso;
  j["repeticoes_sem_progresso"] = repeticoesSemProgresso;
  ordered_json& falhasJ = j["falhas"] = ordered_json::array();
  for (const auto& f : falhas) falhasJ.push_back(f.toJson());
  ordered_json& tarefasJ = j["tarefas"] = ordered_json::array();
  for (const auto& t : tarefas) tarefasJ.push_back(t.toJson());
  ordered_json& marcosJ = j["marcos"] = ordered_json::array();
  for (const auto& m : marcos) marcosJ.push_back(m.toJson());
  // What a newer build stored is written back after the keys read here.
  if (const ordered_json& guardado = guardado_.json(); guardado.is_object())
    for (const auto& [chave, valor] : guardado.items()) j[chave] = valor;
  return j;
}

} // namespace zerezi
