#include "core/governanca/equipes/perfis_agente.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

std::int64_t perfAgora() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string perfTexto(const ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::optional<std::int64_t> perfInteiro(const ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || !it->is_number()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  const double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return static_cast<std::int64_t>(std::clamp(std::trunc(v), -9e18, 9e18));
}

std::string perfChave(const std::string& s) { return base::minusculas(base::aparar(s)); }

// Present: a list (null reads as empty), repeats dropped; absent: none.
std::optional<std::vector<std::string>> perfFerramentas(const ordered_json& j) {
  auto it = j.find("ferramentas_permitidas");
  if (it == j.end()) return std::nullopt;
  std::vector<std::string> r;
  if (it->is_null()) return r;
  if (!it->is_array()) throw std::invalid_argument("ferramentas_permitidas precisa ser uma lista.");
  for (const auto& v : *it) {
    std::string s = v.is_string() ? v.get<std::string>() : v.dump();
    if (std::find(r.begin(), r.end(), s) == r.end()) r.push_back(std::move(s));
  }
  return r;
}

ModeloPerfilAgente perfModo(const std::string& nome) {
  return nome == "fixo" ? ModeloPerfilAgente::fixo : ModeloPerfilAgente::herdar;
}
const char* perfNomeModo(ModeloPerfilAgente m) { return m == ModeloPerfilAgente::fixo ? "fixo" : "herdar"; }
const char* perfNomeEscopo(EscopoPerfilAgente e) { return e == EscopoPerfilAgente::projeto ? "projeto" : "usuario"; }

// POSIX normalisation: "." and ".." resolved, separators collapsed, no
// trailing one; an empty result is ".".
std::string perfNormalizarPosix(const std::string& caminho) {
  const bool absoluto = caminho.starts_with("/");
  std::vector<std::string> partes;
  std::size_t i = 0;
  while (i <= caminho.size()) {
    const std::size_t fim = std::min(caminho.find('/', i), caminho.size());
    const std::string p = caminho.substr(i, fim - i);
    i = fim + 1;
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (!partes.empty() && partes.back() != "..") {
        partes.pop_back();
      } else if (!absoluto) {
        partes.push_back(p);
      }
      continue;
    }
    partes.push_back(p);
  }
  std::string r = absoluto ? "/" : "";
  for (std::size_t k = 0; k < partes.size(); ++k) r += (k ? "/" : "") + partes[k];
  return r.empty() ? "." : r;
}

} // namespace

ordered_json PerfilAgenteSnapshot::toJson() const {
  ordered_json j = {{"id", id},
                    {"nome", nome},
                    {"cor", cor},
                    {"descricao", descricao},
                    {"modo_modelo", perfNomeModo(modoModelo)},
                    {"provedor_id", provedorId},
                    {"modelo", modelo}};
  if (ferramentasPermitidas) j["ferramentas_permitidas"] = *ferramentasPermitidas;
  j["system_prompt"] = systemPrompt;
  j["injetar_agents_md"] = injetarAgentsMd;
  return j;
}

PerfilAgenteSnapshot PerfilAgenteSnapshot::fromJson(const ordered_json& j) {
  PerfilAgenteSnapshot s;
  if (!j.is_object()) return s;
  s.id = perfTexto(j, "id");
  s.nome = perfTexto(j, "nome");
  s.cor = perfInteiro(j, "cor").value_or(kCorPerfilAgentePadrao);
  s.descricao = perfTexto(j, "descricao");
  s.modoModelo = perfModo(perfTexto(j, "modo_modelo"));
  s.provedorId = perfTexto(j, "provedor_id");
  s.modelo = perfTexto(j, "modelo");
  s.ferramentasPermitidas = perfFerramentas(j);
  s.systemPrompt = perfTexto(j, "system_prompt");
  const auto it = j.find("injetar_agents_md");
  s.injetarAgentsMd = !(it != j.end() && it->is_boolean() && !it->get<bool>());
  return s;
}

bool PerfilAgenteSnapshot::permiteFerramenta(const std::string& nome) const {
  return !ferramentasPermitidas ||
         std::find(ferramentasPermitidas->begin(), ferramentasPermitidas->end(), nome) != ferramentasPermitidas->end();
}

ordered_json PerfilAgente::toJson() const {
  ordered_json j = {{"id", id},
                    {"nome", nome},
                    {"cor", cor},
                    {"descricao", descricao},
                    {"modo_modelo", perfNomeModo(modoModelo)},
                    {"provedor_id", provedorId},
                    {"modelo", modelo},
                    {"escopo", perfNomeEscopo(escopo)},
                    {"projeto", projeto}};
  if (!projetoId.empty()) j["projeto_id"] = projetoId;
  if (ferramentasPermitidas) j["ferramentas_permitidas"] = *ferramentasPermitidas;
  j["system_prompt"] = systemPrompt;
  j["injetar_agents_md"] = injetarAgentsMd;
  j["conta"] = conta;
  if (!destinoDescoberto.empty()) j["destino_descoberto"] = destinoDescoberto;
  j["criado_em"] = criadoEm;
  j["atualizado_em"] = atualizadoEm;
  return j;
}

PerfilAgente PerfilAgente::fromJson(const ordered_json& j) {
  PerfilAgente p;
  const auto s = PerfilAgenteSnapshot::fromJson(j);
  p.id = s.id;
  p.nome = s.nome;
  p.cor = s.cor;
  p.descricao = s.descricao;
  p.modoModelo = s.modoModelo;
  p.provedorId = s.provedorId;
  p.modelo = s.modelo;
  p.ferramentasPermitidas = s.ferramentasPermitidas;
  p.systemPrompt = s.systemPrompt;
  p.injetarAgentsMd = s.injetarAgentsMd;
  p.escopo = perfTexto(j, "escopo") == "projeto" ? EscopoPerfilAgente::projeto : EscopoPerfilAgente::usuario;
  p.projeto = perfTexto(j, "projeto");
  p.projetoId = perfTexto(j, "projeto_id");
  p.conta = perfTexto(j, "conta");
  if (auto it = j.find("destino_descoberto"); it != j.end() && it->is_object()) {
    for (const char* chave : {"projeto_id", "mcp_slug", "origem"}) {
      auto v = it->find(chave);
      if (v != it->end() && v->is_string()) p.destinoDescoberto[chave] = v->get<std::string>();
    }
  }
  const std::int64_t agora = perfAgora();
  p.criadoEm = perfInteiro(j, "criado_em").value_or(agora);
  p.atualizadoEm = perfInteiro(j, "atualizado_em").value_or(agora);
  return p;
}

PerfilAgente PerfilAgente::copiar(std::string novoProjetoId) const {
  PerfilAgente c = *this;
  c.projetoId = std::move(novoProjetoId);
  c.atualizadoEm = perfAgora();
  return c;
}

bool PerfilAgente::aplicavel(const std::string& contaPedida, const std::string& projetoIdPedido) const {
  if (perfChave(conta) != perfChave(contaPedida)) return false;
  if (escopo == EscopoPerfilAgente::usuario) return true;
  return !projetoId.empty() && projetoId == projetoIdPedido;
}

PerfilAgenteSnapshot PerfilAgente::snapshot() const {
  return {.id = id,
          .nome = nome,
          .cor = cor,
          .descricao = descricao,
          .modoModelo = modoModelo,
          .provedorId = provedorId,
          .modelo = modelo,
          .ferramentasPermitidas = ferramentasPermitidas,
          .systemPrompt = systemPrompt,
          .injetarAgentsMd = injetarAgentsMd};
}

std::string identidadeEstavelPerfilProjeto(const Projeto& projeto) {
  std::string caminho = base::aparar(projeto.caminho);
  const bool windows = caminhoPareceWindows(caminho);
  if (projeto.onde == OndeMora::local && !caminho.empty() && !windows) {
    gchar* atual = g_get_current_dir();
    gchar* c = g_canonicalize_filename(caminho.c_str(), atual);
    caminho = c;
    g_free(c);
    g_free(atual);
  } else {
    caminho = perfNormalizarPosix(caminho);
    std::replace(caminho.begin(), caminho.end(), '\\', '/');
  }
  if (windows) caminho = base::minusculas(caminho);
  const char* onde = projeto.onde == OndeMora::ssh ? "ssh" : projeto.onde == OndeMora::rede ? "rede" : "local";
  const std::string sep = "\x1f";
  const std::string texto = std::string(onde) + sep + perfChave(projeto.dono) + sep + perfChave(projeto.host) + sep +
                            perfChave(projeto.usuario) + sep + std::to_string(projeto.porta) + sep + caminho;
  return Store::hash(texto);
}

PerfisAgente& PerfisAgente::instance() {
  static PerfisAgente p;
  return p;
}

std::optional<std::string> PerfisAgente::identidadeUnicaPorNome(const std::string& nome) {
  const std::string alvo = base::aparar(nome);
  if (alvo.empty()) return std::nullopt;
  std::set<std::string> ids;
  const auto ver = [&](const Projeto& p) {
    if (base::aparar(p.nome) == alvo) ids.insert(identidadeEstavelPerfilProjeto(p));
  };
  const auto& projetos = Projetos::instance();
  if (projetos.atual && !Permissoes::naCercaDaDazudir()) ver(*projetos.atual);
  for (const auto& p : projetos.recentes) ver(p);
  for (const auto& [_, p] : projetos.conhecidos) ver(p);
  if (ids.size() != 1) return std::nullopt;
  return *ids.begin();
}

std::string PerfisAgente::contaLocal() const {
  return store_->pronto() ? perfChave(store_->contaLocal()) : std::string();
}

void PerfisAgente::soltar() {
  store_.soltar();
  lista_.clear();
}

base::Tarefa<void> PerfisAgente::carregar(Store& store) {
  store_.usar(store);
  lista_.clear();
  const auto salvo = store.perfisAgente();
  if (!salvo || base::aparar(*salvo).empty()) co_return;
  bool mudou = false;
  try {
    const ordered_json j = ordered_json::parse(*salvo);
    if (!j.is_array()) throw std::invalid_argument("perfis_agente precisa ser uma lista.");
    std::vector<PerfilAgente> lidos;
    for (const auto& e : j) {
      if (!e.is_object()) continue;
      PerfilAgente p = PerfilAgente::fromJson(e);
      if (p.id.empty() || p.nome.empty()) continue;
      // Stored before profiles knew where their project lives.
      if (p.escopo == EscopoPerfilAgente::projeto && p.projetoId.empty()) {
        if (auto id = identidadeUnicaPorNome(p.projeto)) {
          p = p.copiar(*id);
          mudou = true;
        }
      }
      lidos.push_back(std::move(p));
    }
    lista_ = std::move(lidos);
  } catch (const std::exception& e) {
    g_warning("[perfis] lista ilegível: %s", e.what());
    lista_.clear();
    co_return;
  }
  if (mudou) base::disparar(gravar(), "regravar os perfis de agente");
}

base::Tarefa<void> PerfisAgente::gravar() {
  Store& store = *store_;
  ordered_json j = ordered_json::array();
  for (const auto& p : lista_) j.push_back(p.toJson());
  co_await store.setPerfisAgente(j.dump());
}

base::Tarefa<void> PerfisAgente::salvar(PerfilAgente perfil) {
  if (base::aparar(perfil.nome).empty()) throw std::invalid_argument("nome vazio");
  const bool doProjeto = perfil.escopo == EscopoPerfilAgente::projeto;
  if (doProjeto && base::aparar(perfil.projeto).empty()) throw std::invalid_argument("projeto vazio");
  std::string identidade;
  if (doProjeto) {
    identidade = base::aparar(perfil.projetoId);
    if (identidade.empty()) {
      const auto unica = identidadeUnicaPorNome(perfil.projeto);
      if (!unica) throw std::invalid_argument("projeto ambíguo");
      identidade = *unica;
    }
  }
  if (perfil.modoModelo == ModeloPerfilAgente::fixo &&
      (base::aparar(perfil.provedorId).empty() || base::aparar(perfil.modelo).empty()))
    throw std::invalid_argument("modelo fixo incompleto");
  perfil = perfil.copiar(identidade);
  for (const auto& o : lista_) {
    if (o.id != perfil.id && perfChave(o.conta) == perfChave(perfil.conta) && o.escopo == perfil.escopo &&
        o.projetoId == perfil.projetoId && perfChave(o.nome) == perfChave(perfil.nome))
      throw std::invalid_argument("nome duplicado");
  }
  auto mesmo = std::find_if(lista_.begin(), lista_.end(), [&](const PerfilAgente& o) { return o.id == perfil.id; });
  if (mesmo != lista_.end()) {
    *mesmo = std::move(perfil);
  } else {
    lista_.push_back(std::move(perfil));
  }
  co_await gravar();
  notifyListeners();
}

base::Tarefa<bool> PerfisAgente::remover(std::string id) {
  const auto antes = lista_.size();
  std::erase_if(lista_, [&](const PerfilAgente& p) { return p.id == id; });
  if (lista_.size() == antes) co_return false;
  co_await gravar();
  notifyListeners();
  co_return true;
}

std::vector<PerfilAgente> PerfisAgente::paraContexto(const std::string& conta, const std::string& projeto) const {
  const std::string identidade = identidadeUnicaPorNome(projeto).value_or("");
  std::vector<PerfilAgente> r;
  for (const auto& p : lista_)
    if (p.aplicavel(conta, identidade)) r.push_back(p);
  return r;
}

std::optional<PerfilAgente> PerfisAgente::resolver(const std::string& nomeOuId, const std::string& conta,
                                                    const std::string& projeto) const {
  const std::string pedido = perfChave(nomeOuId);
  if (pedido.empty()) return std::nullopt;
  for (const auto& p : paraContexto(conta, projeto))
    if (base::minusculas(p.id) == pedido || perfChave(p.nome) == pedido) return p;
  return std::nullopt;
}

std::string PerfisAgente::instrucaoPara(const std::string& conta, const std::string& projeto) const {
  const auto perfis = paraContexto(conta, projeto);
  if (perfis.empty()) return {};
  std::string linhas;
  for (const auto& p : perfis) {
    std::string linha = "- " + p.nome + " (perfil: " + p.id + ")";
    if (const std::string d = base::aparar(p.descricao); !d.empty()) linha += ": " + d;
    linhas += (linhas.empty() ? "" : "\n") + linha;
  }
  return "Perfis de trabalhadores disponíveis para esta conversa:\n" + linhas +
         "\nQuando a pessoa pedir um deles, envie o nome ou id no campo `perfil` de `delegar_em_segundo_plano`. Sem "
         "pedido explícito, delegue sem perfil.";
}

} // namespace zerezi
