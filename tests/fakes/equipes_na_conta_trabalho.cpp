// What a team keeps besides its people: tasks, the team AI's memory and the
// rooms its members create, each seen only by the team's members.
#include <algorithm>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

namespace equipes_na_conta_trabalho_detalhe {

bool estadoDeTarefa(const json& v) { return v == "aberta" || v == "fazendo" || v == "feita" || v == "cancelada"; }

bool textoCheio(const json& v) {
  return v.is_string() && !EquipesNaConta::Estado::aparado(v.get<std::string>()).empty();
}

// Channels and AI conversations are the whole team's; groups and direct
// conversations only their people's.
bool veASala(const json& sala, const std::string& usuario) {
  const std::string tipo = sala.value("tipo", "");
  if (tipo == "canal" || tipo == "ia") return true;
  const json& membros = sala.value("membros", json::array());
  return std::find(membros.begin(), membros.end(), json(usuario)) != membros.end();
}

} // namespace equipes_na_conta_trabalho_detalhe

namespace etd = equipes_na_conta_trabalho_detalhe;

// ---- tasks ----

RespostaDoServico EquipesNaConta::Estado::tarefasDaEquipe(const Pedido& p, Equipe& e) {
  if (p.bruto.metodo == "GET") return ok({{"data", e.tarefas}});
  if (p.bruto.metodo != "POST") return naoEncontrado("not_found", "not found");
  const json& c = p.corpo;
  if (!etd::textoCheio(c.value("titulo", json()))) return invalido("Escreva o que precisa ser feito.");
  json tarefa = {{"id", novoId()},         {"titulo", aparado(c["titulo"].get<std::string>())},
                 {"estado", "aberta"},     {"responsavel_id", ""},
                 {"responsavel_nome", ""}, {"criado_por", nomeDe(p.usuario)}};
  if (c.contains("responsavel_id")) {
    const json quem = c["responsavel_id"];
    if (!quem.is_string() || !membroDe(e, quem.get<std::string>())) return invalido("Essa pessoa não está na equipe.");
    tarefa["responsavel_id"] = quem;
    tarefa["responsavel_nome"] = nomeDe(quem.get<std::string>());
  }
  e.tarefas.push_back(tarefa);
  return ok(tarefa);
}

RespostaDoServico EquipesNaConta::Estado::mudarTarefa(const Pedido& p, const std::string& id) {
  for (auto& [_, e] : equipes) {
    if (!membroDe(e, p.usuario)) continue;
    for (auto& t : e.tarefas) {
      if (t.value("id", "") != id) continue;
      const json estado = p.corpo.value("estado", json());
      if (!etd::estadoDeTarefa(estado)) return invalido("Estado de tarefa inválido.");
      t["estado"] = estado;
      return ok(t);
    }
  }
  return naoEncontrado("tarefa_desconhecida", "Tarefa não encontrada.");
}

// ---- memory ----

bool EquipesNaConta::Estado::podeEditarMemoria(const Equipe& e, const std::string& usuario) const {
  auto it = e.podeEditar.find(usuario);
  return it != e.podeEditar.end() ? it->second : admin(e, usuario);
}

RespostaDoServico EquipesNaConta::Estado::memoriaDaEquipe(const Pedido& p, Equipe& e) {
  if (p.bruto.metodo == "GET") return ok({{"pode_editar", podeEditarMemoria(e, p.usuario)}, {"data", e.memoria}});
  if (p.bruto.metodo != "POST") return naoEncontrado("not_found", "not found");
  if (!podeEditarMemoria(e, p.usuario)) return soAdmin();
  const json& c = p.corpo;
  const json pergunta = c.value("pergunta", json());
  const json resposta = c.value("resposta", json());
  if (!etd::textoCheio(pergunta) || !etd::textoCheio(resposta)) return invalido("Escreva a pergunta e a resposta.");
  if (c.contains("id")) {
    for (auto& item : e.memoria)
      if (c["id"].is_string() && item.value("id", "") == c["id"].get<std::string>()) {
        item["pergunta"] = pergunta;
        item["resposta"] = resposta;
        return ok(item);
      }
    return naoEncontrado("memoria_desconhecida", "Item da memória não encontrado.");
  }
  json item = {{"id", novoId()}, {"pergunta", pergunta}, {"resposta", resposta}, {"criado_por", nomeDe(p.usuario)}};
  e.memoria.push_back(item);
  return ok(item);
}

RespostaDoServico EquipesNaConta::Estado::apagarMemoria(const Pedido& p, const std::string& id) {
  for (auto& [_, e] : equipes) {
    if (!membroDe(e, p.usuario)) continue;
    for (const auto& item : e.memoria) {
      if (item.value("id", "") != id) continue;
      if (!podeEditarMemoria(e, p.usuario)) return soAdmin();
      tirar(e.memoria, "id", id);
      return ok({{"ok", true}});
    }
  }
  return naoEncontrado("memoria_desconhecida", "Item da memória não encontrado.");
}

// ---- rooms ----

RespostaDoServico EquipesNaConta::Estado::salasDaEquipe(const Pedido& p, Equipe& e) {
  if (p.bruto.metodo == "GET") {
    json visiveis = json::array();
    for (const auto& s : e.salas)
      if (etd::veASala(s, p.usuario)) visiveis.push_back(s);
    return ok({{"data", visiveis}});
  }
  if (p.bruto.metodo != "POST") return naoEncontrado("not_found", "not found");
  const json& c = p.corpo;
  const std::string tipo = c.value("tipo", json("")).is_string() ? c.value("tipo", "") : std::string();
  const std::string equipeId = e.registro.value("id", "");
  json sala = {{"id", ""},
               {"tipo", tipo},
               {"nome", ""},
               {"equipe_id", equipeId},
               {"membros", json::array()},
               {"com", ""},
               {"titulo", ""},
               {"criada_por", p.usuario}};
  if (tipo == "canal" || tipo == "grupo") {
    if (!pode(e, p.usuario, tipo == "canal" ? "cria_canal" : "cria_grupo")) return soAdmin();
    if (!etd::textoCheio(c.value("nome", json()))) return invalido("Dê um nome à conversa.");
    sala["nome"] = aparado(c["nome"].get<std::string>());
    if (tipo == "grupo") {
      const json escolhidos = c.value("membros", json());
      if (!escolhidos.is_array() || escolhidos.empty()) return invalido("Escolha quem entra no grupo.");
      sala["membros"].push_back(p.usuario);
      for (const auto& quem : escolhidos) {
        if (!quem.is_string() || !membroDe(e, quem.get<std::string>()))
          return invalido("Essa pessoa não está na equipe.");
        if (quem != p.usuario) sala["membros"].push_back(quem);
      }
    }
    registrar(e, tipo == "canal" ? "criou_canal" : "criou_grupo", p.usuario, sala["nome"]);
  } else if (tipo == "direta") {
    const json com = c.value("com", json());
    if (!com.is_string() || (com != "ia" && !membroDe(e, com.get<std::string>())))
      return invalido("Essa pessoa não está na equipe.");
    const std::string outro = com.get<std::string>();
    sala["com"] = outro;
    sala["nome"] = outro == "ia" ? std::string("IA da equipe") : nomeDe(outro);
    sala["membros"].push_back(p.usuario);
    if (outro != "ia" && outro != p.usuario) sala["membros"].push_back(outro);
    // One direct conversation per pair: asking again opens the same one.
    for (const auto& s : e.salas) {
      if (s.value("tipo", "") != "direta") continue;
      const bool mesma = (s.value("criada_por", "") == p.usuario && s.value("com", "") == outro) ||
                         (s.value("criada_por", "") == outro && s.value("com", "") == p.usuario);
      if (mesma) return ok({{"id", s["id"]}, {"sala", s}});
    }
  } else if (tipo == "ia") {
    if (!pode(e, p.usuario, "compartilha")) return soAdmin();
    if (!etd::textoCheio(c.value("titulo", json()))) return invalido("Dê um assunto à conversa.");
    sala["titulo"] = aparado(c["titulo"].get<std::string>());
    sala["nome"] = sala["titulo"];
    // Chosen members see it with the person; none chosen, the whole team.
    const json escolhidos = c.value("membros", json::array());
    if (!escolhidos.is_array()) return invalido("Lista inválida.");
    json& membros = sala["membros"];
    for (const auto& quem : escolhidos) {
      if (!quem.is_string() || !membroDe(e, quem.get<std::string>()))
        return invalido("Essa pessoa não está na equipe.");
      if (quem != p.usuario && std::find(membros.begin(), membros.end(), quem) == membros.end())
        membros.push_back(quem);
    }
    if (!membros.empty()) membros.insert(membros.begin(), p.usuario);
    sala["todos"] = membros.empty();
    if (!historicoValido(c.value("mensagens", json::array()))) return invalido("Histórico inválido.");
    auto texto = [&](const char* chave) {
      const json v = c.value(chave, json());
      return v.is_string() ? v.get<std::string>() : std::string();
    };
    sala["origem"] = texto("origem");
    sala["modo"] = texto("modo") == "code" ? "code" : "chat";
    sala["modelo"] = texto("modelo");
    sala["dono_conversa"] = p.usuario;
    sala["pessoal"] = false;
    sala["compartilhamento_ativo"] = true;
    registrar(e, "compartilhou", p.usuario, sala["nome"]);
  } else {
    return invalido("Tipo de conversa desconhecido.");
  }
  const std::string id = novoId();
  sala["id"] = id;
  sala["criada_em"] = agora();
  e.salas.push_back(sala);
  Sala& nova = novaSala(sala);
  if (tipo == "ia") {
    historicoNaSala(nova, p.usuario, c.value("mensagens", json::array()));
    mudou(nova);
  }
  return ok({{"id", id}, {"sala", sala}});
}

} // namespace fakes
