// Routes of the stand-in team service; see equipes_na_conta_estado.hpp.
// One room message: reactions (a second one with the same emoji takes it
// back), pins, forwarding into another room of the person's, reports and
// deletion for everyone (the author, or an owner or admin of the team); and
// taking a prompt out of the AI queue (only its asker, while it waits).
#include <algorithm>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

namespace equipes_na_conta_mensagens_detalhe {

bool ofereceRecurso(const json& registro, const std::string& recurso) {
  const json lista = registro.value("recursos_mensagens", json());
  // Without a list of its own the room offers every feature.
  if (!lista.is_array()) return true;
  return std::find(lista.begin(), lista.end(), json(recurso)) != lista.end();
}

} // namespace equipes_na_conta_mensagens_detalhe

namespace enm = equipes_na_conta_mensagens_detalhe;

std::optional<RespostaDoServico> EquipesNaConta::Estado::daMensagem(Pedido& p) {
  const auto& metodo = p.bruto.metodo;
  const auto& partes = p.partes;
  const std::size_t n = partes.size();
  if (n < 2) return std::nullopt;

  if (partes[0] == "fila") {
    if (n != 2 || metodo != "DELETE") return std::nullopt;
    auto it = itens.find(partes[1]);
    if (it == itens.end() || (it->second.estado != "na_fila" && it->second.estado != "pausada"))
      return naoEncontrado("fila_desconhecida", "Pedido não encontrado na fila.");
    ItemDaFila& item = it->second;
    Sala* s = salaDaConversa(item.sala);
    if (!s || !naSala(*s, p.usuario)) return naoEncontrado("fila_desconhecida", "Pedido não encontrado na fila.");
    if (item.autor != p.usuario) return erro(403, "sem_permissao", "Só quem pediu pode cancelar.");
    item.estado = "cancelado";
    for (auto& m : s->mensagens)
      if (m.value("id", "") == item.pedidoId) m["apagada"] = true;
    mudou(*s);
    return ok({{"ok", true}});
  }

  // The room of the message, as long as the person is in it.
  Sala* s = nullptr;
  json* m = nullptr;
  for (auto& [_, sala] : conversas)
    for (auto& x : sala.mensagens)
      if (x.value("id", "") == partes[1]) {
        s = &sala;
        m = &x;
      }
  if (!s || !naSala(*s, p.usuario) || m->value("apagada", false))
    return naoEncontrado("mensagem_desconhecida", "Mensagem não encontrada.");
  const Equipe* e = equipeDaSala(*s);
  const std::string sub = n > 2 ? partes[2] : std::string();
  const json& c = p.corpo;

  if (n == 2 && metodo == "DELETE") {
    if (m->value("autor_id", "") != p.usuario && !(e && admin(*e, p.usuario))) return soAdmin();
    (*m)["apagada"] = true;
    (*m)["texto"] = "";
    (*m)["anexos"] = json::array();
    mudou(*s);
    return ok({{"ok", true}});
  }
  if (n != 3 || metodo != "POST") return std::nullopt;
  if (sub == "reacao") {
    const json emoji = c.value("emoji", json());
    if (!emoji.is_string() || aparado(emoji.get<std::string>()).empty()) return invalido("Emoji inválido.");
    json& reacoes = (*m)["reacoes"];
    if (!reacoes.is_object()) reacoes = json::object();
    json& quem = reacoes[emoji.get<std::string>()];
    if (!quem.is_array()) quem = json::array();
    auto eu = std::find(quem.begin(), quem.end(), json(p.usuario));
    if (eu == quem.end())
      quem.push_back(p.usuario);
    else
      quem.erase(eu);
    if (quem.empty()) reacoes.erase(emoji.get<std::string>());
    mudou(*s);
    return ok(*m);
  }
  if (sub == "fixar") {
    if (!enm::ofereceRecurso(s->registro, "fixar"))
      return erro(403, "recurso_indisponivel", "Esta conversa não fixa mensagens.");
    if (!c.value("fixada", json()).is_boolean()) return invalido("Valor inválido.");
    json& extra = (*m)["extra"];
    if (!extra.is_object()) extra = json::object();
    extra["fixada"] = c["fixada"];
    mudou(*s);
    return ok(*m);
  }
  if (sub == "encaminhar") {
    if (!enm::ofereceRecurso(s->registro, "encaminhar"))
      return erro(403, "recurso_indisponivel", "Esta conversa não encaminha mensagens.");
    const json destino = c.value("destino", json());
    Sala* alvo = destino.is_string() ? salaDaConversa(destino.get<std::string>()) : nullptr;
    if (!alvo || !naSala(*alvo, p.usuario)) return naoEncontrado("sala_desconhecida", "Conversa não encontrada.");
    const json autor = autorDe(p.usuario);
    json copia = {{"tipo", m->value("tipo", "texto")},
                  {"estado", "ok"},
                  {"texto", m->value("texto", "")},
                  {"anexos", m->value("anexos", json::array())},
                  {"autor_id", p.usuario},
                  {"autor_nome", autor["nome"]},
                  {"autor_foto", autor["foto"]},
                  {"cid", c.value("cid", json(""))},
                  {"extra", {{"encaminhada", true}}}};
    // The copy's attachments are served by the room it went to.
    for (const auto& a : copia["anexos"])
      if (a.is_object())
        if (auto b = s->anexos.find(a.value("id", "")); b != s->anexos.end()) alvo->anexos[b->first] = b->second;
    copia = adicionar(*alvo, std::move(copia));
    mudou(*alvo);
    return ok(copia);
  }
  if (sub == "denunciar") {
    // Kept by the service only; ServicoDeConta::pedidos() has the request.
    return ok({{"ok", true}});
  }
  return std::nullopt;
}

} // namespace fakes
