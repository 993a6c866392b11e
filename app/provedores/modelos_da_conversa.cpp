#include "app/estado/familias/modelos_da_conversa.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/valor_json.hpp"
#include "llm/transportes/raciocinio_provedor.hpp"

namespace zerezi {

namespace {

std::string normal(std::string_view texto) { return base::minusculasAscii(base::aparar(texto)); }

bool contem(const std::vector<std::string>& lista, const std::string& v) {
  return std::find(lista.begin(), lista.end(), v) != lista.end();
}

} // namespace

const nlohmann::ordered_json* ModelosDaConversa::informacaoDoModelo(const ProviderProfile& perfil,
                                                                    const std::string& modelo) {
  const auto& todas = perfil.modelInfo.json();
  if (!todas.is_object()) return nullptr;
  auto it = todas.find(modelo);
  if (it == todas.end() || !it->is_object()) return nullptr;
  return &*it;
}

std::optional<std::pair<std::string, std::string>> ModelosDaConversa::statusDoModelo(const ProviderProfile& perfil,
                                                                                    const std::string& modelo) {
  const auto* info = informacaoDoModelo(perfil, modelo);
  if (!info) return std::nullopt;
  const std::string status = base::campo::formaDeTexto(*info, "status");
  if (status.empty()) return std::nullopt;
  std::string dica = base::campo::formaDeTexto(*info, "status_hint");
  if (dica.empty()) dica = base::campo::formaDeTexto(*info, "routes_to");
  return std::make_pair(status, dica);
}

std::vector<std::string> ModelosDaConversa::motoresDoModo(std::vector<std::string> modelos, ModoDoMotor modo) {
  if (!modo.daCasa) return modelos;
  const std::string daOutra = base::minusculasAscii(modo.modoCodigo ? kMotorConversa : kMotorCodigo);
  std::erase_if(modelos, [&](const std::string& m) { return normal(m) == daOutra; });
  return modelos;
}

const Conversation* ModelosDaConversa::_conversaOuAberta(const Conversation* conversa) const {
  if (conversa) return conversa;
  const auto& s = app();
  return nucleo(s).current ? &*nucleo(s).current : nullptr;
}

std::string ModelosDaConversa::modeloEfetivoDe(const Conversation* conversa) const {
  const auto& s = app();
  conversa = _conversaOuAberta(conversa);
  if (conversa && !base::aparar(conversa->model).empty()) return conversa->model;
  const ProviderProfile* p = provedoresEMotores(s).provedorDaConversa(conversa);
  return p ? p->model : std::string();
}

bool ModelosDaConversa::capacidadeDoModeloEm(const Conversation* conversa, const std::string& capacidade) const {
  const auto& s = app();
  conversa = _conversaOuAberta(conversa);
  const ProviderProfile* p = provedoresEMotores(s).provedorDaConversa(conversa);
  if (!p) return true;
  const auto* info = informacaoDoModelo(*p, modeloEfetivoDe(conversa));
  if (!info) return true;
  auto caps = info->find("capacidades");
  if (caps == info->end() || !caps->is_object()) return true;
  auto c = caps->find(capacidade);
  return c == caps->end() || (c->is_boolean() && c->get<bool>());
}

std::vector<std::string> ModelosDaConversa::thinkingLevelsDe(const Conversation* conversa) const {
  const auto& s = app();
  conversa = _conversaOuAberta(conversa);
  const ProviderProfile* p = provedoresEMotores(s).provedorDaConversa(conversa);
  const std::string modelo = modeloEfetivoDe(conversa);
  if (p && p->usaContaOficial() && !base::aparar(p->runtimeId).empty()) {
    if (auto niveis = raciocinio_provedor::niveisDoRuntimeOficial(normal(p->runtimeId), modelo)) return *niveis;
  }
  if (p) {
    if (const auto* info = informacaoDoModelo(*p, modelo)) {
      auto lv = info->find("levels");
      if (lv != info->end() && lv->is_array()) {
        std::vector<std::string> niveis;
        for (const auto& v : *lv) {
          const std::string n = normal(v.is_string() ? v.get<std::string>() : v.dump());
          if (!n.empty() && !contem(niveis, n)) niveis.push_back(n);
        }
        if (!niveis.empty()) return niveis;
      }
    }
    if (projetosRemotos(s).ehDaCasa(*p)) return {"off", "low", "medium", "xhigh"};
  }
  return {"auto", "off", "low", "medium", "high", "xhigh", "max"};
}

std::string ModelosDaConversa::nivelRaciocinioPadraoDe(const Conversation* conversa) const {
  const auto& s = app();
  conversa = _conversaOuAberta(conversa);
  const auto niveis = thinkingLevelsDe(conversa);
  if (const ProviderProfile* p = provedoresEMotores(s).provedorDaConversa(conversa)) {
    if (const auto* info = informacaoDoModelo(*p, modeloEfetivoDe(conversa))) {
      auto d = info->find("default");
      if (d != info->end() && d->is_string()) {
        const std::string padrao = normal(d->get<std::string>());
        if (contem(niveis, padrao)) return padrao;
      }
    }
  }
  for (const char* n : {"auto", "medium"})
    if (contem(niveis, n)) return n;
  return niveis.empty() ? "auto" : niveis.front();
}

std::string ModelosDaConversa::nivelRaciocinioDe(const Conversation* conversa) const {
  const auto& s = app();
  conversa = _conversaOuAberta(conversa);
  std::string nivel = conversa ? conversa->thinking : std::string();
  if (base::aparar(nivel).empty()) nivel = nucleo(s).store.defaultThinking();
  nivel = normal(nivel);
  if (nivel != "auto" && contem(thinkingLevelsDe(conversa), nivel)) return nivel;
  return nivelRaciocinioPadraoDe(conversa);
}

} // namespace zerezi
