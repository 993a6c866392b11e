// Routes of the stand-in team service; see equipes_na_conta_estado.hpp.
// A room's own marks and fate: each person's pin, mute, archive and clearing
// (prefs), a channel archived for the team (owner or admin), an AI
// conversation taken into a team (its owner or a team admin), leaving a
// restricted room (not a direct one, not an open channel, not the owner)
// and deleting it for everyone (its creator or a team admin).
#include <algorithm>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

void EquipesNaConta::Estado::marcasSobre(json& mapa, const Sala& s, const std::string& usuario) const {
  auto it = s.marcas.find(usuario);
  const json marcas = it == s.marcas.end() ? json::object() : it->second;
  mapa["fixada"] = marcas.value("fixada", false);
  mapa["arquivada"] = marcas.value("arquivada", false);
  auto si = s.silenciada.find(usuario);
  mapa["silenciada"] = si != s.silenciada.end() && si->second;
}

json EquipesNaConta::marcasDaSala(const std::string& sala, const std::string& userId) const {
  const Estado::Sala* s = e_->salaDaConversa(sala);
  if (!s) return json::object();
  auto it = s->marcas.find(userId);
  return it == s->marcas.end() ? json::object() : it->second;
}

std::optional<RespostaDoServico> EquipesNaConta::Estado::daSalaGerida(Pedido& p, Sala& s) {
  const auto& metodo = p.bruto.metodo;
  const auto& partes = p.partes;
  const std::size_t n = partes.size();
  const std::string id = partes[1];
  const Equipe* e = equipeDaSala(s);
  const std::string tipo = s.registro.value("tipo", "");
  const bool adminDaEquipe = e && admin(*e, p.usuario);
  const json& c = p.corpo;

  if (n == 2 && metodo == "DELETE") {
    if (s.registro.value("criada_por", "") != p.usuario && !adminDaEquipe) return soAdmin();
    for (auto& [_, equipe] : equipes) tirar(equipe.salas, "id", id);
    ++versaoDaCaixa;
    conversas.erase(id);
    // Held polls of the room now answer 404.
    acordar();
    return ok({{"ok", true}});
  }
  if (n != 3 || metodo != "POST") return std::nullopt;
  const std::string& sub = partes[2];

  if (sub == "prefs") {
    json& marcas = s.marcas[p.usuario];
    if (!marcas.is_object()) marcas = json::object();
    for (const auto& [k, v] : c.items()) {
      if ((k == "fixada" || k == "arquivada") && v.is_boolean()) continue;
      if (k == "limpar" && v == true) continue;
      if (k == "silenciar_horas" && (v == 0 || v == 8 || v == 168 || v == -1)) continue;
      return invalido("Preferência inválida: " + k + ".");
    }
    if (c.empty()) return invalido("Nada para mudar.");
    for (const auto& [k, v] : c.items()) {
      if (k == "limpar") {
        marcas["limpa_ate"] = s.proximaOrdem - 1;
      } else {
        marcas[k] = v;
        if (k == "silenciar_horas") s.silenciada[p.usuario] = v != 0;
      }
    }
    mudou(s);
    return ok({{"ok", true}, {"prefs", marcas}});
  }
  if (sub == "arquivar") {
    if (tipo != "canal") return invalido("Só canais são arquivados para a equipe.");
    if (!adminDaEquipe) return soAdmin();
    if (!c.value("arquivar", json()).is_boolean()) return invalido("Valor inválido.");
    s.registro["arquivada_sala"] = c["arquivar"];
    mudou(s);
    return ok({{"ok", true}});
  }
  if (sub == "levar") {
    if (tipo != "ia" || !s.registro.value("pessoal", false)) return invalido("Só conversas pessoais de IA vão para uma equipe.");
    if (donoDaConversa(s) != p.usuario && !adminDaEquipe) return soDono();
    const json equipeId = c.value("equipe_id", json());
    Equipe* destino = equipeId.is_string() ? achar(equipeId.get<std::string>()) : nullptr;
    if (!destino || !membroDe(*destino, p.usuario)) return naoEncontrado("equipe_desconhecida", "Equipe não encontrada.");
    const json membros = c.value("membros", json::array());
    if (!membros.is_array()) return invalido("Lista inválida.");
    for (const auto& m : membros)
      if (!m.is_string() || !membroDe(*destino, m.get<std::string>())) return invalido("Essa pessoa não está na equipe.");
    for (auto& [_, equipe] : equipes) tirar(equipe.salas, "id", id);
    s.registro["equipe_id"] = equipeId;
    s.registro["pessoal"] = false;
    json quem = membros;
    if (!quem.empty() && std::find(quem.begin(), quem.end(), json(p.usuario)) == quem.end()) quem.push_back(p.usuario);
    s.registro["membros"] = quem;
    s.registro["todos"] = quem.empty();
    destino->salas.push_back(s.registro);
    mudou(s);
    return ok({{"ok", true}, {"sala", salaPara(s, p.usuario)}});
  }
  if (sub == "sair") {
    if (tipo == "direta") return conflito("Não dá para sair de uma conversa direta.");
    const bool restrita = s.registro.value("restrita", false) || tipo == "grupo" || !s.registro.value("todos", false);
    if (!restrita) return erro(403, "sem_permissao", "Ninguém sai de um canal aberto da equipe.");
    if (donoDaConversa(s) == p.usuario && tipo == "ia")
      return conflito("Passe a conversa para outra pessoa antes de sair.");
    if (s.registro.value("todos", false)) {
      s.registro["membros"] = pessoasDaSala(s);
      s.registro["todos"] = false;
    }
    std::erase(s.registro["membros"].get_ref<json::array_t&>(), json(p.usuario));
    mudou(s);
    return ok({{"ok", true}});
  }
  return std::nullopt;
}

} // namespace fakes
