// The automations as the account keeps them, and who may run them here.
#include <algorithm>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "core/automacoes/automacoes.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

namespace campo = base::campo;
using campo::texto;

} // namespace

nlohmann::json Automacao::toJson() const {
  return {{"id", id},
          {"dazudir_id", dazudirId},
          {"titulo", titulo},
          {"prompt", prompt},
          {"conversa_id", conversaId},
          {"perfil", perfil},
          {"provedor_id", provedorId},
          {"modelo", modelo},
          {"ultima_tarefa_id", ultimaTarefaId},
          {"revisao", revisao},
          {"aparelho_id", aparelhoId},
          {"pendente_sync", pendenteSync},
          {"intervalo_minutos", intervaloMinutos},
          {"pedido_execucao_em", pedidoDeExecucaoEm},
          {"execucao_confirmada_em", execucaoConfirmadaEm}};
}

Automacao Automacao::fromJson(const nlohmann::json& m) {
  Automacao a;
  if (!m.is_object()) return a;
  a.id = texto(m, "id");
  a.dazudirId = texto(m, "dazudir_id");
  a.titulo = texto(m, "titulo");
  a.prompt = texto(m, "prompt");
  a.conversaId = texto(m, "conversa_id");
  a.perfil = texto(m, "perfil");
  a.provedorId = texto(m, "provedor_id");
  a.modelo = texto(m, "modelo");
  a.ultimaTarefaId = texto(m, "ultima_tarefa_id");
  a.revisao = campo::inteiro(m, "revisao").value_or(0);
  a.aparelhoId = texto(m, "aparelho_id");
  if (auto it = m.find("pendente_sync"); it != m.end() && it->is_boolean()) a.pendenteSync = it->get<bool>();
  a.intervaloMinutos = static_cast<int>(campo::inteiro(m, "intervalo_minutos").value_or(60));
  a.pedidoDeExecucaoEm = campo::inteiro(m, "pedido_execucao_em").value_or(0);
  a.execucaoConfirmadaEm = campo::inteiro(m, "execucao_confirmada_em").value_or(0);
  return a;
}

void Automacoes::usar(Store& s) { store_.usar(s); }

Store& Automacoes::store() const { return *store_; }

nlohmann::json Automacoes::paraSincronia() const {
  auto r = nlohmann::json::array();
  for (const auto& a : lista) {
    auto j = a.toJson();
    j.erase("intervalo_minutos");
    j["aparelho_id"] = a.aparelhoId.empty() ? idAparelho : a.aparelhoId;
    r.push_back(std::move(j));
  }
  for (const auto& [id, revisao] : apagadas)
    r.push_back({{"id", id}, {"revisao", revisao}, {"apagada", true}, {"aparelho_id", idAparelho}});
  return r;
}

std::vector<std::string> Automacoes::aplicarSincronia(const nlohmann::json& recebida, const std::string& idDoAparelho) {
  idAparelho = idDoAparelho;
  std::vector<std::string> pedidas;
  if (!recebida.is_array()) return pedidas;
  for (const auto& e : recebida) {
    if (!e.is_object() || texto(e, "aparelho_id") != idDoAparelho) continue;
    const std::string id = texto(e, "id");
    if (id.empty()) continue;
    auto local = std::find_if(lista.begin(), lista.end(), [&](const Automacao& a) { return a.id == id; });
    if (auto it = e.find("apagada"); it != e.end() && it->is_boolean() && it->get<bool>()) {
      if (local != lista.end()) lista.erase(local);
      apagadas.erase(id);
      continue;
    }
    if (apagadas.contains(id)) continue; // deleted here; the service hears of it next time
    Automacao nova = Automacao::fromJson(e);
    nova.pendenteSync = false;
    nova.intervaloMinutos = local != lista.end() ? local->intervaloMinutos : 60;
    const std::int64_t confirmada = local != lista.end() ? local->execucaoConfirmadaEm : 0;
    nova.execucaoConfirmadaEm = std::max(nova.execucaoConfirmadaEm, confirmada);
    if (nova.pedidoDeExecucaoEm > nova.execucaoConfirmadaEm) {
      nova.execucaoConfirmadaEm = nova.pedidoDeExecucaoEm;
      pedidas.push_back(id);
    }
    if (local != lista.end()) *local = std::move(nova);
    else lista.push_back(std::move(nova));
  }
  return pedidas;
}

bool Automacoes::ligadaAqui(const std::string& id) const { return store().automacoesLigadasAqui().contains(id); }

base::Tarefa<void> Automacoes::ligarAqui(std::string id, bool ligada) {
  auto marcas = store().automacoesLigadasAqui();
  if (ligada) marcas.insert(id);
  else marcas.erase(id);
  co_await store().setAutomacoesLigadasAqui(marcas);
}

base::Tarefa<bool> Automacoes::executarAgora(std::string id) {
  auto it = std::find_if(lista.begin(), lista.end(), [&](const Automacao& a) { return a.id == id; });
  if (it == lista.end() || !executor) co_return false;
  if (!ligadaAqui(id)) {
    g_debug("[automacoes] %s não foi ligada neste computador; não rodo", id.c_str());
    co_return false;
  }
  const Automacao a = *it;
  auto inicio = executor(a);
  const std::string tarefa = co_await std::move(inicio);
  for (auto& x : lista)
    if (x.id == id) x.ultimaTarefaId = tarefa;
  co_return true;
}

} // namespace zerezi
