// The automations as the account keeps them, and who may run them here.
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

std::string formaDe(const nlohmann::json& m, const char* chave) { return base::campo::formaDeTexto(m, chave); }

// The record as the service gets it; the period stays on the device.
nlohmann::json paraOServico(const Automacao& a, const std::string& aparelhoDaLoja) {
  nlohmann::json j = a.toJson();
  j.erase("intervalo_minutos");
  j["aparelho_id"] = a.aparelhoId.empty() ? aparelhoDaLoja : a.aparelhoId;
  return j;
}

// Whether the answer changes what the person decided about the automation:
// such a record has to be switched on here again before it runs here.
bool mudouOQueAPessoaEscolheu(const Automacao& local, const Automacao& recebida) {
  return local.titulo != recebida.titulo || local.instrucao != recebida.instrucao ||
         local.conversaId != recebida.conversaId || local.frequencia != recebida.frequencia ||
         local.proximaExecucao != recebida.proximaExecucao || local.perfil != recebida.perfil ||
         local.provedorId != recebida.provedorId || local.modelo != recebida.modelo ||
         local.ativa != recebida.ativa || local.dazudirId != recebida.dazudirId;
}

// What one request carried: each record as sent, and each tombstone.
struct EnvioLembrado {
  bool conhecido = false;
  std::map<std::string, nlohmann::json> registros;
  std::map<std::string, std::int64_t> apagadas;

  explicit EnvioLembrado(const nlohmann::json& lista) {
    if (!lista.is_array()) return;
    conhecido = true;
    for (const auto& e : lista) {
      if (!e.is_object()) continue;
      const std::string id = formaDe(e, "id");
      auto ap = e.find("apagada");
      if (ap != e.end() && ap->is_boolean() && ap->get<bool>())
        apagadas[id] = base::campo::inteiro(e, "revisao").value_or(0);
      else
        registros[id] = e;
    }
  }
};

} // namespace

void Automacoes::usar(Store& s) { store_.usar(s); }

Store& Automacoes::store() const { return *store_; }

nlohmann::json Automacoes::paraSincronia() const {
  auto r = nlohmann::json::array();
  for (const auto& a : lista_) r.push_back(paraOServico(a, aparelhoId));
  for (const auto& [id, revisao] : apagadas)
    r.push_back({{"id", id}, {"revisao", revisao}, {"apagada", true}, {"aparelho_id", aparelhoId}});
  return r;
}

base::Tarefa<std::vector<std::string>> Automacoes::aplicarSincronia(nlohmann::json lista, std::string idDoAparelho) {
  return aplicarSincronia(std::move(lista), std::move(idDoAparelho), nlohmann::json());
}

base::Tarefa<std::vector<std::string>> Automacoes::aplicarSincronia(nlohmann::json lista, std::string idDoAparelho,
                                                                    nlohmann::json enviado) {
  // Read as empty it would drop every confirmed automation of this device.
  if (!lista.is_array()) throw std::invalid_argument("a resposta da sincronia de automações não é uma lista");
  aparelhoId = idDoAparelho;
  const EnvioLembrado foi(enviado);

  // Changed here after the request went: the answer was made without it.
  auto mudouDepoisDoEnvio = [&](const Automacao& a) {
    if (!foi.conhecido) return false;
    auto it = foi.registros.find(a.id);
    if (it == foi.registros.end()) return true;
    nlohmann::json agora = paraOServico(a, aparelhoId), antes = it->second;
    agora.erase("aparelho_id");
    antes.erase("aparelho_id");
    return agora != antes;
  };
  auto apagadaDepoisDoEnvio = [&](const std::string& id) {
    const std::int64_t* r = apagadas.revisao(id);
    if (!foi.conhecido || !r) return false;
    auto it = foi.apagadas.find(id);
    return it == foi.apagadas.end() || it->second != *r;
  };
  auto local = [&](const std::string& id) -> Automacao* {
    auto it = std::find_if(lista_.begin(), lista_.end(), [&](const Automacao& a) { return a.id == id; });
    return it == lista_.end() ? nullptr : &*it;
  };

  // Each confirmation made here, with the value it replaced.
  std::map<std::string, std::int64_t> antesDeConfirmar;
  std::set<std::string> marcasAntes;
  if (store_.entregue()) marcasAntes = store().automacoesLigadasAqui();
  std::set<std::string> desligar;

  std::vector<std::string> pedidas;
  std::vector<std::string> ordemRecebida;
  std::map<std::string, Automacao> recebidas;
  std::set<std::string> mantidas; // changed here since the request went
  for (const auto& e : lista) {
    if (!e.is_object() || formaDe(e, "aparelho_id") != idDoAparelho) continue;
    const std::string id = base::aparar(formaDe(e, "id"));
    if (id.empty()) continue;
    Automacao* daqui = local(id);
    if (daqui && mudouDepoisDoEnvio(*daqui)) {
      // Kept as it is now, in the answer's place; a run-now request in the
      // answer still counts.
      Automacao mantida = *daqui;
      auto pedido = base::campo::inteiro(e, "executar_agora_em").value_or(0);
      if (pedido > mantida.executarAgoraConfirmadoEm) {
        antesDeConfirmar.emplace(id, mantida.executarAgoraConfirmadoEm);
        mantida.executarAgoraEm = std::max(mantida.executarAgoraEm, pedido);
        mantida.executarAgoraConfirmadoEm = pedido;
        if (std::find(pedidas.begin(), pedidas.end(), id) == pedidas.end()) pedidas.push_back(id);
      }
      mantida.pendenteSync = true;
      mantidas.insert(id);
      if (!recebidas.contains(id)) ordemRecebida.push_back(id);
      recebidas.insert_or_assign(id, std::move(mantida));
      continue;
    }
    if (auto ap = e.find("apagada"); ap != e.end() && ap->is_boolean() && ap->get<bool>()) {
      std::erase_if(lista_, [&](const Automacao& a) { return a.id == id; });
      apagadas.erase(id);
      recebidas.erase(id);
      std::erase(ordemRecebida, id);
      std::erase(pedidas, id);
      desligar.insert(id);
      continue;
    }
    if (apagadaDepoisDoEnvio(id) || mantidas.contains(id)) continue;
    nlohmann::json copia = e;
    copia["pendente_sync"] = false;
    if (auto d = e.find("dazudir_id"); d == e.end() || d->is_null()) copia["dazudir_id"] = daqui ? daqui->dazudirId : "";
    copia["intervalo_minutos"] = daqui ? daqui->intervaloMinutos : 60;
    auto lida = Automacao::fromJson(copia, false);
    if (!lida) continue;
    if (daqui) lida->atrasada = daqui->atrasada; // never sent: only this device knows
    if (lida->executarAgoraConfirmadoEm < lida->executarAgoraEm) {
      antesDeConfirmar.emplace(id, lida->executarAgoraConfirmadoEm);
      lida->executarAgoraConfirmadoEm = lida->executarAgoraEm;
      if (std::find(pedidas.begin(), pedidas.end(), id) == pedidas.end()) pedidas.push_back(id);
    }
    if (!recebidas.contains(id)) ordemRecebida.push_back(id);
    recebidas.insert_or_assign(id, std::move(*lida));
  }

  // Pending: changed here and not in the answer (made since it went, too).
  std::vector<Automacao> pendentes;
  std::set<std::string> idsPendentes;
  for (const auto& a : lista_) {
    if (recebidas.contains(a.id)) continue;
    const bool mudou = mudouDepoisDoEnvio(a);
    if ((a.pendenteSync || mudou) && idsPendentes.insert(a.id).second) {
      Automacao p = a;
      p.pendenteSync = true;
      pendentes.push_back(std::move(p));
    }
  }

  std::vector<Automacao> nova;
  std::set<std::string> postas;
  for (const auto& a : lista_) {
    if (a.aparelhoId.empty() || a.aparelhoId == idDoAparelho || idsPendentes.contains(a.id) ||
        recebidas.contains(a.id))
      continue;
    if (postas.insert(a.id).second) nova.push_back(a);
  }
  for (const auto& id : ordemRecebida) {
    if (!postas.insert(id).second) continue;
    Automacao& r = recebidas.at(id);
    const Automacao* antes = local(id);
    if (!mantidas.contains(id) && (!antes || mudouOQueAPessoaEscolheu(*antes, r))) desligar.insert(id);
    nova.push_back(std::move(r));
  }
  for (auto& p : pendentes) {
    if (!postas.insert(p.id).second) continue;
    p.aparelhoId = idDoAparelho;
    nova.push_back(std::move(p));
  }
  for (const auto& a : lista_)
    if (!postas.contains(a.id)) desligar.insert(a.id); // gone: its mark goes too
  for (const auto& id : ordemRecebida) apagadas.erase(id);
  lista_ = std::move(nova);

  // The marks change before anything waits, so no check in between runs a
  // record that came from elsewhere.
  std::optional<base::Tarefa<void>> gravarMarcas;
  if (store_.entregue()) {
    auto marcas = marcasAntes;
    for (const auto& id : desligar) marcas.erase(id);
    if (marcas != marcasAntes) gravarMarcas.emplace(store().setAutomacoesLigadasAqui(marcas));
  }
  std::exception_ptr falha;
  try {
    co_await _persistir();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    // Nothing runs when the pass fails here: the requests must come back
    // with the next answer instead of going as confirmed.
    for (auto& a : lista_)
      if (auto it = antesDeConfirmar.find(a.id);
          it != antesDeConfirmar.end() && std::find(pedidas.begin(), pedidas.end(), a.id) != pedidas.end())
        a.executarAgoraConfirmadoEm = it->second;
  }
  notifyListeners();
  if (falha) std::rethrow_exception(falha);
  if (gravarMarcas) co_await std::move(*gravarMarcas);
  co_return pedidas;
}

bool Automacoes::ligadaAqui(const std::string& id) const {
  return !store_.entregue() || store().automacoesLigadasAqui().contains(id);
}

base::Tarefa<void> Automacoes::ligarAqui(std::string id, bool ligada) {
  if (!store_.entregue()) co_return;
  auto marcas = store().automacoesLigadasAqui();
  const bool mudou = ligada ? marcas.insert(id).second : marcas.erase(id) > 0;
  if (!mudou) co_return;
  auto gravar = store().setAutomacoesLigadasAqui(marcas);
  notifyListeners();
  co_await std::move(gravar);
}

base::Tarefa<void> Automacoes::adicionarDaDazudir(Automacao automacao) {
  if (porId(automacao.id)) co_return;
  const std::string id = automacao.id;
  lista_.push_back(std::move(automacao));
  // Made on this computer by its own companion.
  auto marca = ligarAqui(id, true);
  co_await std::move(marca);
  co_await _concluirMudanca();
}

base::Tarefa<void> Automacoes::trocarConversaDaDazudir(std::string antiga, std::string nova) {
  if (antiga == nova) co_return;
  bool moveu = false;
  for (auto& a : lista_) {
    if (a.dazudirId.empty() || a.conversaId != antiga || a.executando) continue;
    nlohmann::json j = a.toJson();
    j["conversa_id"] = nova;
    j["pendente_sync"] = true;
    auto copia = Automacao::fromJson(j, false);
    if (!copia) continue;
    copia->atrasada = a.atrasada;
    a = std::move(*copia);
    moveu = true;
  }
  if (moveu) co_await _concluirMudanca();
}

void Automacoes::esquecerAtraso(const std::string& id) {
  if (Automacao* a = _achar(id)) a->atrasada = false;
}

} // namespace zerezi
