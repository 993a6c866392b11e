// The team inbox on the stand-in service: every room a person is in, with
// its last message and her unread count, newest activity first, held until
// something changes.
#include <algorithm>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

json EquipesNaConta::Estado::convitesPara(const std::string& usuario) const {
  json convites = json::array();
  const auto eu = pessoas.find(usuario);
  const std::string meuEmail = eu == pessoas.end() ? std::string() : eu->second.email;
  if (meuEmail.empty()) return convites;
  for (const auto& id : ordem) {
    const Equipe& e = equipes.at(id);
    for (const auto& c : e.convites)
      if (c.value("tipo", "") != "link" && c.value("email", "") == meuEmail &&
          c.value("expira_em", std::int64_t{0}) > agora())
        convites.push_back({{"id", c["id"]},
                            {"equipe_nome", e.registro.value("nome", "")},
                            {"convidado_por", c.value("convidado_por", "")},
                            {"token", c["token"]}});
  }
  return convites;
}

json EquipesNaConta::Estado::conversaDaCaixa(const Sala& s, const std::string& usuario) const {
  const json sala = salaPara(s, usuario);
  json c = json::object();
  for (const char* chave : {"id", "tipo", "nome", "descricao", "equipe_id", "equipe_nome", "pessoal", "nao_lidas",
                            "pessoas", "silenciada", "compartilhamento_ativo", "origem", "sou_dono_conversa",
                            "dono_conversa", "criada_por", "criada_em", "modelo", "onde", "ajustes", "modo", "foto",
                            "sou_host", "host_id", "host_nome", "fixada", "arquivada", "arquivada_sala"})
    if (sala.contains(chave)) c[chave] = sala[chave];
  std::int64_t atividade = s.registro.value("criada_em", std::int64_t{0});
  for (auto it = s.mensagens.rbegin(); it != s.mensagens.rend(); ++it) {
    const json& m = *it;
    if (m.value("apagada", false)) continue;
    const std::string autor = m.value("autor_id", "");
    atividade = m.value("criada_em", atividade);
    c["ultima"] = {{"id", m.value("id", "")},
                   {"autor", m.value("autor_nome", "")},
                   {"autor_id", autor},
                   {"texto", m.value("texto", "")},
                   {"quando", atividade},
                   {"minha", !autor.empty() && autor == usuario && m.value("tipo", "") != "ia"}};
    break;
  }
  c["atividade"] = atividade;
  if (s.registro.value("tipo", "") == "direta")
    for (const auto& u : pessoasDaSala(s))
      if (u != usuario) c["contato"] = autorDe(u);
  return c;
}

json EquipesNaConta::Estado::caixaPara(const std::string& usuario) const {
  json conversasDela = json::array();
  std::int64_t total = 0;
  for (const auto& [_, s] : conversas) {
    const Equipe* e = equipeDaSala(s);
    if (!e || !membroDe(*e, usuario) || !naSala(s, usuario)) continue;
    json c = conversaDaCaixa(s, usuario);
    if (!c.value("silenciada", false)) total += c.value("nao_lidas", std::int64_t{0});
    conversasDela.push_back(std::move(c));
  }
  std::stable_sort(conversasDela.begin(), conversasDela.end(), [](const json& a, const json& b) {
    return a.value("atividade", std::int64_t{0}) > b.value("atividade", std::int64_t{0});
  });
  return {{"conversas", conversasDela},
          {"convites", convitesPara(usuario)},
          {"nao_lidas", total},
          {"seq", versaoDaCaixa}};
}

std::optional<RespostaDoServico> EquipesNaConta::Estado::caixa(
    const Pedido& p, const std::shared_ptr<ServicoDeConta::RespostaPendente>& pendente) {
  const auto q = camposDaConsulta(p.bruto.consulta);
  const auto numero = [&](const char* chave) {
    auto it = q.find(chave);
    return it == q.end() ? std::int64_t{0} : std::int64_t{g_ascii_strtoll(it->second.c_str(), nullptr, 10)};
  };
  const std::int64_t desde = numero("desde");
  const std::int64_t espera = numero("espera");
  const std::string usuario = p.usuario;
  return esperar("/caixa", desde > 0 ? static_cast<double>(espera) : 0.0, pendente,
                 [this, usuario, desde](bool fim) -> std::optional<RespostaDoServico> {
                   if (!fim && versaoDaCaixa <= desde) return std::nullopt;
                   return ok(caixaPara(usuario));
                 });
}

} // namespace fakes
