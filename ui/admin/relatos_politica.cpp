#include "ui/admin/relatos_politica.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace zerezi::relatos_politica {

namespace {

using nlohmann::json;

const json* membro(const json& relato, std::string_view chave) {
  if (!relato.is_object()) return nullptr;
  auto it = relato.find(std::string(chave));
  if (it == relato.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string textoDoValor(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

bool estadoFinalDaPlataforma(const json& entrada) {
  if (!entrada.is_object()) return false;
  auto it = entrada.find("estado");
  if (it == entrada.end() || !it->is_string()) return false;
  const auto& e = it->get_ref<const std::string&>();
  return e == "corrigido_publicado" || e == "nao_afeta" || e == "nao_sera_feito";
}

std::string textoDeMembro(const json& relato, std::string_view chave) {
  const json* v = membro(relato, chave);
  return v ? textoDoValor(*v) : std::string();
}

// An idea, a defect, or a report the service already follows through a fix
// cycle or per platform.
bool temCicloDeConserto(const json& relato) {
  const std::string natureza = textoDeMembro(relato, "natureza");
  if (natureza == "ideia" || natureza == "defeito") return true;
  if (const json* c = membro(relato, "ciclo_status"); c && !textoDoValor(*c).empty()) return true;
  const json* p = membro(relato, "plataformas");
  return p && (!p->is_object() || !p->empty());
}

bool conferidoComoResolvido(const json& relato) {
  const json* c = membro(relato, "conferencia");
  if (!c || !c->is_object()) return false;
  const std::string decisao = texto(*c, "decisao");
  return decisao == "resolvido" || decisao == "obsoleto";
}

bool passaNoStatus(const json& r, std::string_view status) {
  if (status == "abertos") return !relatoConcluido(r) && !ideiaDoRelato(r);
  if (status == "parciais") return !relatoConcluido(r) && texto(r, "ciclo_status") == "parcial";
  if (status == "ideias") return !relatoConcluido(r) && ideiaDoRelato(r);
  if (status == "aguardando") return esperaAval(r);
  if (status == "aprovados") return aprovadoPeloDono(r) && !relatoConcluido(r);
  if (status == "encerrados") return relatoConcluido(r);
  if (status == "conferência") return fechadoPelaConferencia(r);
  return true;
}

std::string textoDeBusca(const json& r) {
  std::string s;
  for (const char* chave : {"titulo", "descricao", "solicitante", "origem", "ideia_motivo"}) {
    if (chave != std::string_view("titulo")) s += ' ';
    s += texto(r, chave);
  }
  return base::minusculas(s);
}

} // namespace

std::string texto(const json& relato, std::string_view chave) {
  const json* v = membro(relato, chave);
  return v ? textoDoValor(*v) : std::string();
}

std::string prioridade(const json& relato) {
  const json* v = membro(relato, "prioridade");
  return v ? base::minusculas(textoDoValor(*v)) : std::string("normal");
}

bool ideiaDoRelato(const json& relato) { return texto(relato, "natureza") == "ideia"; }

bool aprovadoPeloDono(const json& relato) {
  const json* v = membro(relato, "aprovado_pelo_dono");
  if (!v) v = membro(relato, "aprovado");
  return v && v->is_boolean() && v->get<bool>();
}

bool relatoConcluido(const json& relato) {
  const json* ciclo = membro(relato, "ciclo_status");
  const std::string cicloStatus = ciclo ? textoDoValor(*ciclo) : std::string();
  if (ciclo && !cicloStatus.empty() && cicloStatus != "concluido") return false;
  const json* p = membro(relato, "plataformas");
  if (p && !p->is_object()) return false;
  if (p && !p->empty())
    return std::all_of(p->begin(), p->end(), [](const json& e) { return estadoFinalDaPlataforma(e); });
  if (cicloStatus == "concluido") return true;
  if (temCicloDeConserto(relato) && !ideiaDoRelato(relato)) return false;
  const std::string status = texto(relato, "status");
  return status == "done" || status == "failed";
}

bool relatoPermiteDecisaoManual(const json& relato) {
  if (relatoConcluido(relato)) return false;
  return ideiaDoRelato(relato) || !temCicloDeConserto(relato);
}

bool esperaAval(const json& relato) { return !aprovadoPeloDono(relato) && relatoPermiteDecisaoManual(relato); }

bool fechadoPelaConferencia(const json& relato) { return relatoConcluido(relato) && conferidoComoResolvido(relato); }

std::vector<json> filtrarRelatos(const std::vector<json>& relatos, std::string_view status,
                                 std::string_view prioridadeBuscada, std::string_view busca) {
  const std::string termo = base::minusculas(base::aparar(busca));
  std::vector<json> visiveis;
  for (const json& r : relatos) {
    if (!passaNoStatus(r, status)) continue;
    if (prioridadeBuscada != "todas" && prioridade(r) != prioridadeBuscada) continue;
    if (!termo.empty() && textoDeBusca(r).find(termo) == std::string::npos) continue;
    visiveis.push_back(r);
  }
  return visiveis;
}

} // namespace zerezi::relatos_politica
