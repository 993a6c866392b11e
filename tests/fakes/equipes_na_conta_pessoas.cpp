// The people record of a room: who is in it with their roles and presence,
// who may join, its pending invitations and what the asker may do.
#include <algorithm>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

namespace equipes_na_conta_pessoas_detalhe {

// A personal group seats its owner and up to three more.
constexpr int kLimiteDoGrupoPessoal = 4;

} // namespace equipes_na_conta_pessoas_detalhe

namespace enpd = equipes_na_conta_pessoas_detalhe;

std::optional<RespostaDoServico> EquipesNaConta::Estado::dasPessoas(Pedido& p, Sala& s) {
  if (p.partes.size() != 3 || p.partes[2] != "pessoas") return std::nullopt;
  const Equipe* e = equipeDaSala(s);
  if (!e || !naSala(s, p.usuario)) return naoEncontrado("sala_desconhecida", "Conversa não encontrada.");
  if (p.bruto.metodo == "POST") {
    RespostaDoServico r = pessoasDaConversa(p, s);
    if (r.status != 200) return r;
    const json corpo = json::parse(r.corpo, nullptr, false);
    if (corpo.is_object() && corpo.value("saiu", false)) return r;
  } else if (p.bruto.metodo != "GET") {
    return std::nullopt;
  }
  const std::string dono = donoDaConversa(s);
  const bool pessoal = s.registro.value("pessoal", false);
  const auto dentro = pessoasDaSala(s);
  json pessoas = json::array();
  for (const auto& u : dentro) {
    json x = autorDe(u);
    const json* m = membroDe(*e, u);
    x["online"] = m && m->value("online", false);
    x["visto_em"] = m ? m->value("visto_em", json(0)) : json(0);
    x["papel_conversa"] = u == dono ? "dono" : "membro";
    x["papel_equipe"] = papelDe(*e, u);
    pessoas.push_back(std::move(x));
  }
  json candidatos = json::array();
  for (const auto& m : e->registro.at("membros")) {
    const std::string u = m.value("user_id", "");
    if (std::find(dentro.begin(), dentro.end(), u) != dentro.end()) continue;
    json x = autorDe(u);
    x["online"] = m.value("online", false);
    candidatos.push_back(std::move(x));
  }
  // Outsiders are asked in by e-mail to a personal group only.
  json convites = json::array();
  if (pessoal)
    for (const auto& c : e->convites)
      if (c.value("tipo", "") == "email") convites.push_back({{"id", c["id"]}, {"email", c["email"]}});
  const bool manda = dono == p.usuario || admin(*e, p.usuario);
  const bool ativo = s.registro.value("compartilhamento_ativo", true);
  json r = {{"pessoas", pessoas},
            {"convites", convites},
            {"candidatos", candidatos},
            {"dono", dono},
            {"tipo", s.registro.value("tipo", "")},
            {"pessoal", pessoal},
            {"toda_equipe", s.registro.value("todos", false)},
            {"pode_gerenciar", manda},
            {"compartilhamento_ativo", pessoal && ativo},
            {"pode_parar_compartilhar", pessoal && ativo && dono == p.usuario},
            {"equipe_id", s.registro.value("equipe_id", "")}};
  if (pessoal) r["limite"] = s.registro.value("limite", enpd::kLimiteDoGrupoPessoal);
  return ok(r);
}

} // namespace fakes
