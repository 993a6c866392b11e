// The engine of a conversation: fallback, house-model correction, notices
// and labels.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/oficial/conta/nome_do_modelo_oficial.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

namespace {

std::string normalizado(std::string_view texto) { return base::minusculasAscii(base::aparar(texto)); }

// The model information of `modelo` in `perfil`, or null.
const nlohmann::ordered_json* informacaoDe(const ProviderProfile* perfil, const std::string& modelo) {
  if (!perfil) return nullptr;
  const auto& todas = perfil->modelInfo.json();
  if (!todas.is_object()) return nullptr;
  auto it = todas.find(modelo);
  if (it == todas.end() || !it->is_object()) return nullptr;
  return &*it;
}

} // namespace

const ProviderProfile* MotorDeTurnos::motorDeReserva() const {
  const auto& s = app();
  auto usavel = [](const ProviderProfile& p) {
    return !provedoresQueSaemDoAr().count(p.id()) && !base::aparar(p.model).empty();
  };
  for (const auto& p : provedoresEMotores(s).providers) {
    if (usavel(p) && p.presetId == "zerezi") return &p;
  }
  if (auto ativo = nucleo(s).store.activeProviderId()) {
    for (const auto& p : provedoresEMotores(s).providers) {
      if (p.id() == *ativo && usavel(p)) return &p;
    }
  }
  for (const auto& p : provedoresEMotores(s).providers) {
    if (usavel(p)) return &p;
  }
  return nullptr;
}

bool MotorDeTurnos::conversaSemMotor(const Conversation* conversa) const {
  if (!conversa || !provedoresQueSaemDoAr().count(conversa->providerId)) return false;
  const auto& lista = provedoresEMotores(app()).providers;
  return std::none_of(lista.begin(), lista.end(), [&](const ProviderProfile& p) { return p.id() == conversa->providerId; });
}

base::Tarefa<void> MotorDeTurnos::_acertarMotorDe(Conversation& conversa, std::optional<bool> modoCodigo) {
  auto& s = app();
  const bool codigo = modoCodigo.value_or(projetosDasConversas(s).modoCodigoDe(&conversa));
  auto corrigido = ProjetosDasConversas::motorDaCasaCorrigido(conversa.model, codigo);
  if (!corrigido) co_return;
  // Changed at once: the turn does not wait for the write below.
  conversa.model = *corrigido;
  std::string provedor = conversa.providerId;
  if (provedor.empty()) {
    if (const auto* ativo = provedoresEMotores(s).activeProvider()) provedor = ativo->id();
  }
  const std::string id = conversa.id();
  co_await provedoresEMotores(s).updateConversationModel(id, *corrigido, provedor);
}

std::optional<std::string> MotorDeTurnos::avisoDoMotor(const std::optional<std::string>& id) const {
  if (!id) return std::nullopt;
  auto it = avisosDoMotor.find(*id);
  if (it == avisosDoMotor.end()) return std::nullopt;
  return it->second;
}

void MotorDeTurnos::dispensarAvisoDoMotor(const std::string& id) {
  if (avisosDoMotor.erase(id)) nucleo(app()).notifyListeners();
}

std::string MotorDeTurnos::rotuloDoModelo(const std::string& model, const std::optional<std::string>& provedorPreset) const {
  if (model.empty()) return {};
  const auto& s = app();
  const ProviderProfile* ativo = provedoresEMotores(s).activeProvider();
  const std::string preset = provedorPreset ? *provedorPreset : (ativo && ativo->presetId ? *ativo->presetId : "");
  const ProviderProfile* perfil = ativo;
  if (provedorPreset && !provedorPreset->empty()) {
    perfil = nullptr;
    for (const auto& p : provedoresEMotores(s).providers) {
      if (p.presetId == *provedorPreset) {
        perfil = &p;
        break;
      }
    }
  }
  const std::string id = base::aparar(model);
  const auto* info = informacaoDe(perfil, id);
  std::string rotulo;
  if (info) {
    if (auto r = info->find("rotulo"); r != info->end() && r->is_string()) rotulo = base::aparar(r->get<std::string>());
  }
  if (rotulo.empty()) {
    if (id == "tamsel_operador.tamsel-operador" || id == "tamsel_operador" || id == "zerezi-zu") {
      rotulo = "Brenlo";
    } else if (id == "zerezi-web") {
      rotulo = "Zerezi";
    } else {
      rotulo = nomeLegivelDeModeloOficial(id);
      if (rotulo.empty()) rotulo = model;
    }
  }
  if (preset != "zerezi") return rotulo;
  if (sincronizacaoDaConta(s).souAdmin()) return rotulo;
  if (info) {
    if (auto n = info->find("nome_publico"); n != info->end() && n->is_boolean() && n->get<bool>()) return rotulo;
  }
  const std::string baixo = normalizado(rotulo);
  if (baixo == "zerezi" || baixo == "zerezi 1.0" || baixo == "zu suporte" || baixo == "brenlo") return rotulo;
  return "Zerezi 1.0";
}

} // namespace zerezi
