// Routes of the stand-in team service; see equipes_na_conta_estado.hpp.
// GET /conhecidos lists the people who share a team with the person;
// POST /compartilhar makes a personal AI room in the person's own hidden
// team (made on first use, never listed by /acesso), with the chosen people
// as its members and the history as its first messages.
#include <algorithm>
#include <set>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

namespace equipes_na_conta_compartilhar_detalhe {

constexpr int kLimiteDoPessoal = 4;

} // namespace equipes_na_conta_compartilhar_detalhe

namespace eccd = equipes_na_conta_compartilhar_detalhe;

std::optional<RespostaDoServico> EquipesNaConta::Estado::doCompartilhar(Pedido& p) {
  const auto& m = p.bruto.metodo;
  const auto& s = p.partes;
  if (s.size() != 1) return std::nullopt;

  // People of the person's teams, the personal ones included, in a stable order.
  std::set<std::string> conhecidos;
  for (const auto& [_, e] : equipes) {
    if (!membroDe(e, p.usuario)) continue;
    for (const auto& mb : e.registro.at("membros")) {
      const std::string id = mb.value("user_id", "");
      if (!id.empty() && id != p.usuario) conhecidos.insert(id);
    }
  }

  if (s[0] == "conhecidos" && m == "GET") {
    json lista = json::array();
    for (const auto& id : conhecidos) {
      json pessoa = autorDe(id);
      pessoa["online"] = false;
      lista.push_back(std::move(pessoa));
    }
    return ok({{"data", lista}});
  }
  if (s[0] != "compartilhar" || m != "POST") return std::nullopt;

  const json& c = p.corpo;
  auto texto = [&](const char* chave) {
    const json v = c.value(chave, json());
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  const json escolhidas = c.value("pessoas", json::array());
  const json historico = c.value("mensagens", json::array());
  if (!escolhidas.is_array()) return invalido("Pedido inválido.");
  if (!historicoValido(historico)) return invalido("Histórico inválido.");
  std::vector<std::string> pessoasDoGrupo;
  for (const auto& q : escolhidas) {
    if (!q.is_string() || !conhecidos.contains(q.get<std::string>()))
      return invalido("Essa pessoa não está entre as suas.");
    if (std::find(pessoasDoGrupo.begin(), pessoasDoGrupo.end(), q.get<std::string>()) == pessoasDoGrupo.end())
      pessoasDoGrupo.push_back(q.get<std::string>());
  }
  if (static_cast<int>(pessoasDoGrupo.size()) + 1 > eccd::kLimiteDoPessoal)
    return invalido("Uma conversa compartilhada tem até 4 pessoas.");

  Equipe* pessoal = nullptr;
  for (auto& [_, e] : equipes) {
    if (e.registro.value("pessoal", false) && papelDe(e, p.usuario) == "dono") pessoal = &e;
  }
  if (!pessoal) {
    const std::string id = criar(p.usuario, nomeDe(p.usuario), {{"pessoal", true}});
    std::erase(ordem, id);
    pessoal = achar(id);
  }
  const std::string equipeId = pessoal->registro.value("id", "");
  for (const auto& q : pessoasDoGrupo) {
    if (membroDe(*pessoal, q)) continue;
    pessoal->registro["membros"].push_back(
        {{"user_id", q}, {"papel", "membro"}, {"online", false}, {"visto_em", 0}, {"ultimo_uso", 0},
         {"entrou_em", agora()}});
  }

  json membros = json::array({p.usuario});
  for (const auto& q : pessoasDoGrupo) membros.push_back(q);
  const std::string titulo = aparado(texto("titulo"));
  const std::string id = novoId();
  json registro = {{"id", id},
                   {"tipo", "ia"},
                   {"nome", titulo},
                   {"titulo", titulo},
                   {"descricao", ""},
                   {"equipe_id", equipeId},
                   {"membros", membros},
                   {"todos", false},
                   {"criada_por", p.usuario},
                   {"dono_conversa", p.usuario},
                   {"criada_em", agora()},
                   {"origem", texto("origem")},
                   {"compartilhamento_ativo", true},
                   {"pessoal", true},
                   {"limite", eccd::kLimiteDoPessoal},
                   {"modo", texto("modo") == "code" ? "code" : "chat"},
                   {"modelo", texto("modelo")},
                   {"onde", "nuvem"},
                   {"ajustes", json::object()}};
  pessoal->salas.push_back(registro);
  Sala& sala = novaSala(registro);
  historicoNaSala(sala, p.usuario, historico);
  registrar(*pessoal, "compartilhou", p.usuario, titulo);
  mudou(sala);
  return ok({{"sala", salaPara(sala, p.usuario)}, {"equipe_id", equipeId}});
}

bool EquipesNaConta::Estado::historicoValido(const json& historico) {
  if (!historico.is_array()) return false;
  for (const auto& h : historico) {
    if (!h.is_object()) return false;
    for (const char* chave : {"papel", "texto", "cid"})
      if (!h.value(chave, json()).is_string()) return false;
    const std::string papel = h["papel"];
    if (papel != "user" && papel != "assistant") return false;
  }
  return true;
}

void EquipesNaConta::Estado::historicoNaSala(Sala& s, const std::string& usuario, const json& historico) {
  const json autor = autorDe(usuario);
  for (const auto& h : historico) {
    const bool daIa = h.value("papel", "") == "assistant";
    json msg = {{"tipo", daIa ? "ia" : "texto"}, {"texto", h.value("texto", "")}, {"cid", h.value("cid", "")}};
    if (!daIa) {
      msg["autor_id"] = usuario;
      msg["autor_nome"] = autor["nome"];
      msg["autor_foto"] = autor["foto"];
    }
    adicionar(s, std::move(msg));
  }
}

} // namespace fakes
