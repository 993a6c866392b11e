#include "core/governanca/equipes/equipes_agentes.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

// JavaScript's date range, in ms either side of the epoch.
constexpr double kEqaLimiteDeData = 8.64e15;

std::string eqaTexto(const ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// A number truncated to an integer; absent is 0.
std::int64_t eqaInteiro(const ordered_json& j, const char* chave, bool data) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return 0;
  if (!it->is_number()) throw std::invalid_argument(std::string(chave) + " precisa ser um número.");
  const double v = it->get<double>();
  if (!std::isfinite(v) || (data && std::fabs(v) > kEqaLimiteDeData) || std::fabs(v) > 9.2e18)
    throw std::invalid_argument(std::string(chave) + " fora do intervalo.");
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return static_cast<std::int64_t>(std::trunc(v));
}

// Sorted by UTF-16 code units, as peers sort them.
bool eqaMenorUtf16(const std::string& a, const std::string& b) {
  const std::string la = base::utf8Leniente(a), lb = base::utf8Leniente(b);
  gunichar2* ua = g_utf8_to_utf16(la.c_str(), static_cast<glong>(la.size()), nullptr, nullptr, nullptr);
  gunichar2* ub = g_utf8_to_utf16(lb.c_str(), static_cast<glong>(lb.size()), nullptr, nullptr, nullptr);
  bool menor = a < b;
  if (ua && ub) {
    const gunichar2* x = ua;
    const gunichar2* y = ub;
    while (*x && *y && *x == *y) ++x, ++y;
    menor = *x < *y;
  }
  g_free(ua);
  g_free(ub);
  return menor;
}

ordered_json eqaOrdenado(std::vector<std::string> v) {
  std::stable_sort(v.begin(), v.end(), eqaMenorUtf16);
  return ordered_json(v);
}

bool eqaIdValido(const std::string& id) {
  if (id.empty() || id.size() > 80) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    const bool base = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!base && (i == 0 || (c != '.' && c != '_' && c != '-'))) return false;
  }
  return true;
}

std::string eqaNormalizar(std::string c) {
  c = base::aparar(c);
  std::replace(c.begin(), c.end(), '\\', '/');
  std::string r;
  for (char ch : c)
    if (!(ch == '/' && !r.empty() && r.back() == '/')) r += ch;
  if (r.starts_with("./")) r.erase(0, 2);
  if (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}

} // namespace

const char* nomeDe(EstadoFrenteAgente estado) {
  switch (estado) {
    case EstadoFrenteAgente::pendente: return "pendente";
    case EstadoFrenteAgente::pronta: return "pronta";
    case EstadoFrenteAgente::rodando: return "rodando";
    case EstadoFrenteAgente::pausada: return "pausada";
    case EstadoFrenteAgente::concluida: return "concluida";
    case EstadoFrenteAgente::falhou: return "falhou";
    case EstadoFrenteAgente::cancelada: return "cancelada";
  }
  return "pendente";
}

EstadoFrenteAgente estadoFrenteAgenteDeNome(const std::string& nome) {
  for (auto e : {EstadoFrenteAgente::pendente, EstadoFrenteAgente::pronta, EstadoFrenteAgente::rodando,
                 EstadoFrenteAgente::pausada, EstadoFrenteAgente::concluida, EstadoFrenteAgente::falhou,
                 EstadoFrenteAgente::cancelada})
    if (nome == nomeDe(e)) return e;
  return EstadoFrenteAgente::pendente;
}

const char* nomeDe(TipoMensagemEquipe tipo) {
  switch (tipo) {
    case TipoMensagemEquipe::progresso: return "progresso";
    case TipoMensagemEquipe::pergunta: return "pergunta";
    case TipoMensagemEquipe::decisao: return "decisao";
    case TipoMensagemEquipe::artefato: return "artefato";
    case TipoMensagemEquipe::handoff: return "handoff";
  }
  return "progresso";
}

std::optional<TipoMensagemEquipe> tipoMensagemEquipeDeNome(const std::string& nome) {
  for (auto t : kTiposMensagemEquipe)
    if (nome == nomeDe(t)) return t;
  return std::nullopt;
}

std::int64_t agoraEmMsEquipes() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string limitarTextoEquipe(const std::string& texto, std::size_t n) {
  std::string t = base::aparar(texto);
  if (base::comprimentoUtf16(t) <= n) return t;
  return base::cortarUtf16(t, n) + "…";
}

MensagemEquipeAgentes::MensagemEquipeAgentes(std::string de_, std::string para_, TipoMensagemEquipe tipo_,
                                             std::string resumo_, std::optional<std::int64_t> quando_)
    : de(std::move(de_)), para(std::move(para_)), tipo(tipo_), resumo(limitarTextoEquipe(resumo_, 2000)),
      quando(quando_ ? *quando_ : agoraEmMsEquipes()) {}

ordered_json MensagemEquipeAgentes::toJson() const {
  return {{"de", de}, {"para", para}, {"tipo", nomeDe(tipo)}, {"resumo", resumo}, {"quando", quando}};
}

MensagemEquipeAgentes MensagemEquipeAgentes::fromJson(const ordered_json& j) {
  const auto tipo = tipoMensagemEquipeDeNome(eqaTexto(j, "tipo"));
  return MensagemEquipeAgentes(eqaTexto(j, "de"), eqaTexto(j, "para"), tipo.value_or(TipoMensagemEquipe::progresso),
                               eqaTexto(j, "resumo"), eqaInteiro(j, "quando", true));
}

std::vector<std::string> conjuntoDeTextosEquipe(const ordered_json& objeto, const char* chave) {
  std::vector<std::string> r;
  if (!objeto.is_object()) return r;
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return r;
  if (!it->is_array()) throw std::invalid_argument(std::string(chave) + " precisa ser uma lista.");
  for (const auto& v : *it) {
    std::string s = base::aparar(v.is_string() ? v.get<std::string>() : v.dump());
    if (!s.empty() && std::find(r.begin(), r.end(), s) == r.end()) r.push_back(std::move(s));
  }
  return r;
}

ordered_json FrenteAgente::toJson() const {
  ordered_json j = {{"id", id}, {"titulo", titulo}};
  if (!perfilId.empty()) j["perfil_id"] = perfilId;
  j["dependencias"] = eqaOrdenado(dependencias);
  j["ownership"] = eqaOrdenado(ownership);
  j["orcamento_tokens"] = orcamentoTokens;
  j["estado"] = nomeDe(estado);
  if (!tarefaId.empty()) j["tarefa_id"] = tarefaId;
  if (!resumo.empty()) j["resumo"] = resumo;
  return j;
}

FrenteAgente FrenteAgente::fromJson(const ordered_json& j) {
  FrenteAgente f;
  f.id = eqaTexto(j, "id");
  f.titulo = eqaTexto(j, "titulo");
  f.perfilId = eqaTexto(j, "perfil_id");
  f.tarefaId = eqaTexto(j, "tarefa_id");
  f.resumo = eqaTexto(j, "resumo");
  f.dependencias = conjuntoDeTextosEquipe(j, "dependencias");
  f.ownership = conjuntoDeTextosEquipe(j, "ownership");
  f.orcamentoTokens = eqaInteiro(j, "orcamento_tokens", false);
  f.estado = estadoFrenteAgenteDeNome(eqaTexto(j, "estado"));
  return f;
}

std::string ResultadoValidacaoEquipe::texto() const {
  std::string r;
  for (const auto& e : erros) r += (r.empty() ? "" : " ") + e;
  return r;
}

bool escoposSobrepostosEquipe(const std::string& a, const std::string& b) {
  const std::string x = eqaNormalizar(a), y = eqaNormalizar(b);
  if (x.empty() || y.empty()) return false;
  return x == y || y.starts_with(x + "/") || x.starts_with(y + "/");
}

PlanoEquipeAgentes::PlanoEquipeAgentes(std::string conversaId_, std::vector<FrenteAgente> frentes_, std::string id_,
                                       std::vector<MensagemEquipeAgentes> mensagens_,
                                       std::optional<std::int64_t> criadoEm_,
                                       std::optional<std::int64_t> atualizadoEm_)
    : id(std::move(id_)), conversaId(std::move(conversaId_)), frentes(std::move(frentes_)),
      mensagens(std::move(mensagens_)), criadoEm(criadoEm_ ? *criadoEm_ : agoraEmMsEquipes()),
      atualizadoEm(atualizadoEm_ ? *atualizadoEm_ : criadoEm) {}

ordered_json PlanoEquipeAgentes::toJson() const {
  ordered_json fs = ordered_json::array();
  for (const auto& f : frentes) fs.push_back(f.toJson());
  ordered_json ms = ordered_json::array();
  for (const auto& m : mensagens) ms.push_back(m.toJson());
  ordered_json j = {{"schema", kSchema},   {"id", id},       {"conversa_id", conversaId}, {"frentes", std::move(fs)},
                    {"mensagens", std::move(ms)}, {"criado_em", criadoEm}, {"atualizado_em", atualizadoEm}};
  if (!permissoesHerdadas.empty()) j["permissoes_herdadas"] = permissoesHerdadas;
  return j;
}

PlanoEquipeAgentes PlanoEquipeAgentes::fromJson(const ordered_json& j) {
  if (!j.is_object() || eqaTexto(j, "schema") != kSchema)
    throw std::invalid_argument("Contrato de equipe incompatível.");
  const auto lista = [&](const char* chave) {
    std::vector<const ordered_json*> r;
    auto it = j.find(chave);
    if (it == j.end() || it->is_null()) return r;
    if (!it->is_array()) throw std::invalid_argument(std::string(chave) + " precisa ser uma lista.");
    for (const auto& e : *it)
      if (e.is_object()) r.push_back(&e);
    return r;
  };
  std::vector<FrenteAgente> frentes;
  for (const auto* e : lista("frentes")) frentes.push_back(FrenteAgente::fromJson(*e));
  std::vector<MensagemEquipeAgentes> mensagens;
  for (const auto* e : lista("mensagens")) mensagens.push_back(MensagemEquipeAgentes::fromJson(*e));
  PlanoEquipeAgentes p(eqaTexto(j, "conversa_id"), std::move(frentes), eqaTexto(j, "id"), std::move(mensagens),
                       eqaInteiro(j, "criado_em", true), eqaInteiro(j, "atualizado_em", true));
  if (auto it = j.find("permissoes_herdadas"); it != j.end() && it->is_object()) {
    for (const auto& [k, v] : it->items())
      if (v.is_string()) p.permissoesHerdadas[k] = v.get<std::string>();
  }
  return p;
}

const FrenteAgente* PlanoEquipeAgentes::porId(const std::string& frenteId) const {
  for (const auto& f : frentes)
    if (f.id == frenteId) return &f;
  return nullptr;
}

FrenteAgente* PlanoEquipeAgentes::porId(const std::string& frenteId) {
  for (auto& f : frentes)
    if (f.id == frenteId) return &f;
  return nullptr;
}

bool PlanoEquipeAgentes::temCiclo() const {
  std::set<std::string> noCaminho, visitados;
  const auto visitar = [&](auto&& self, const std::string& fid) -> bool {
    if (noCaminho.count(fid)) return true;
    if (visitados.count(fid)) return false;
    visitados.insert(fid);
    noCaminho.insert(fid);
    if (const FrenteAgente* f = porId(fid)) {
      for (const auto& d : f->dependencias)
        if (porId(d) && self(self, d)) return true;
    }
    noCaminho.erase(fid);
    return false;
  };
  for (const auto& f : frentes)
    if (visitar(visitar, f.id)) return true;
  return false;
}

bool PlanoEquipeAgentes::alcanca(const std::string& de, const std::string& ate) const {
  std::vector<std::string> pilha = {de};
  std::set<std::string> vistos;
  while (!pilha.empty()) {
    const std::string atual = pilha.back();
    pilha.pop_back();
    if (!vistos.insert(atual).second) continue;
    if (atual == ate && atual != de) return true;
    if (const FrenteAgente* f = porId(atual))
      for (const auto& d : f->dependencias) pilha.push_back(d);
  }
  return false;
}

ResultadoValidacaoEquipe PlanoEquipeAgentes::validar() const {
  ResultadoValidacaoEquipe r;
  auto& e = r.erros;
  if (base::aparar(id).empty() || base::aparar(conversaId).empty()) e.push_back("Equipe sem identidade ou conversa.");
  if (frentes.size() < 2 || frentes.size() > 4) e.push_back("A equipe precisa ter de 2 a 4 frentes.");
  std::set<std::string> vistos;
  for (const auto& f : frentes) {
    if (!eqaIdValido(f.id)) e.push_back("ID de frente inválido: " + f.id + ".");
    if (!vistos.insert(f.id).second) e.push_back("Frente duplicada: " + f.id + ".");
    if (base::aparar(f.titulo).empty()) e.push_back("Frente sem título: " + f.id + ".");
    if (f.orcamentoTokens < 0) e.push_back("Orçamento inválido: " + f.id + ".");
    if (f.ownership.empty()) e.push_back("Ownership ausente: " + f.id + ".");
  }
  for (const auto& f : frentes) {
    for (const auto& d : f.dependencias) {
      if (!porId(d)) e.push_back("Dependência ausente: " + f.id + " -> " + d + ".");
      if (d == f.id) e.push_back("Frente depende dela mesma: " + f.id + ".");
    }
  }
  if (temCiclo()) e.push_back("O plano possui dependência circular.");
  for (std::size_t i = 0; i < frentes.size(); ++i) {
    for (std::size_t k = i + 1; k < frentes.size(); ++k) {
      const auto& a = frentes[i];
      const auto& b = frentes[k];
      std::vector<std::string> pares;
      for (const auto& x : a.ownership)
        for (const auto& y : b.ownership) {
          if (!escoposSobrepostosEquipe(x, y)) continue;
          std::string par = base::aparar(x) + " ↔ " + base::aparar(y);
          if (std::find(pares.begin(), pares.end(), par) == pares.end()) pares.push_back(std::move(par));
        }
      if (pares.empty() || alcanca(a.id, b.id) || alcanca(b.id, a.id)) continue;
      std::string lista;
      for (const auto& p : pares) lista += (lista.empty() ? "" : ", ") + p;
      e.push_back("Ownership paralelo em conflito: " + a.id + " e " + b.id + " (" + lista + ").");
    }
  }
  return r;
}

std::vector<const FrenteAgente*> PlanoEquipeAgentes::prontas() const {
  std::set<std::string> concluidas;
  for (const auto& f : frentes)
    if (f.estado == EstadoFrenteAgente::concluida) concluidas.insert(f.id);
  std::vector<const FrenteAgente*> r;
  for (const auto& f : frentes) {
    if (f.estado != EstadoFrenteAgente::pendente && f.estado != EstadoFrenteAgente::pronta) continue;
    if (std::all_of(f.dependencias.begin(), f.dependencias.end(), [&](const auto& d) { return concluidas.count(d); }))
      r.push_back(&f);
  }
  return r;
}

void PlanoEquipeAgentes::iniciar(const std::string& frenteId, const std::string& tarefaId) {
  if (const auto v = validar(); !v.valido()) throw std::runtime_error(v.texto());
  FrenteAgente* f = porId(frenteId);
  if (!f) throw std::runtime_error("Frente não encontrada: " + frenteId + ".");
  const auto p = prontas();
  if (std::find(p.begin(), p.end(), f) == p.end())
    throw std::runtime_error("Dependências ainda não concluídas: " + frenteId + ".");
  f->estado = EstadoFrenteAgente::rodando;
  f->tarefaId = tarefaId;
  tocar();
}

void PlanoEquipeAgentes::concluir(const std::string& frenteId, const std::string& resumo) {
  FrenteAgente* f = porId(frenteId);
  if (!f) throw std::runtime_error("Frente não encontrada: " + frenteId + ".");
  if (f->estado != EstadoFrenteAgente::rodando && f->estado != EstadoFrenteAgente::pausada)
    throw std::runtime_error("Frente não está em execução: " + frenteId + ".");
  f->estado = EstadoFrenteAgente::concluida;
  f->resumo = limitarTextoEquipe(resumo, 4000);
  for (const FrenteAgente* p : prontas()) {
    auto* liberada = const_cast<FrenteAgente*>(p);
    if (liberada->estado == EstadoFrenteAgente::pendente) liberada->estado = EstadoFrenteAgente::pronta;
  }
  tocar();
}

void PlanoEquipeAgentes::registrarMensagem(MensagemEquipeAgentes mensagem) {
  if (!porId(mensagem.de) || (mensagem.para != "coordenador" && !porId(mensagem.para)))
    throw std::runtime_error("Mensagem possui remetente ou destino fora da equipe.");
  mensagens.push_back(std::move(mensagem));
  if (mensagens.size() > kMaxMensagens)
    mensagens.erase(mensagens.begin(), mensagens.begin() + static_cast<long>(mensagens.size() - kMaxMensagens));
  tocar();
}

bool PlanoEquipeAgentes::ativo() const {
  return std::any_of(frentes.begin(), frentes.end(), [](const FrenteAgente& f) {
    return f.estado == EstadoFrenteAgente::rodando || f.estado == EstadoFrenteAgente::pausada;
  });
}

bool PlanoEquipeAgentes::finalizado() const {
  return !frentes.empty() && std::all_of(frentes.begin(), frentes.end(), [](const FrenteAgente& f) {
    return f.estado == EstadoFrenteAgente::concluida || f.estado == EstadoFrenteAgente::falhou ||
           f.estado == EstadoFrenteAgente::cancelada;
  });
}

std::string PlanoEquipeAgentes::sinteseFinal() const {
  if (!finalizado()) return {};
  std::string r;
  for (const auto& f : frentes) {
    const std::string resumo = base::aparar(f.resumo);
    r += (r.empty() ? "" : "\n") + f.titulo + " [" + nomeDe(f.estado) + "]: " + (resumo.empty() ? "sem resumo" : resumo);
  }
  return r;
}

} // namespace zerezi
