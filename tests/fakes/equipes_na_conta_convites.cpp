// The team service's invitations: e-mail and link invitations of a team, the
// look-up of an invitation by its token, and accepting or refusing it.
#include <algorithm>
#include <cctype>
#include <regex>

#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

namespace equipes_na_conta_convites_detalhe {

bool papelDeConvite(const json& papel) { return papel == "membro" || papel == "admin"; }

} // namespace equipes_na_conta_convites_detalhe

namespace ecd = equipes_na_conta_convites_detalhe;

json EquipesNaConta::Estado::novoConvite(Equipe& e, const std::string& por, const std::string& tipo,
                                         const std::string& email, const std::string& papel, int horas, int maxUsos) {
  const std::string token = novoToken();
  json c = {{"id", novoId()},
            {"tipo", tipo},
            {"email", email},
            {"papel", papel},
            {"usos", 0},
            {"max_usos", maxUsos},
            {"expira_em", agora() + std::int64_t{horas} * 3600},
            {"enviado_em", tipo == "link" ? 0 : agora()},
            {"convidado_por", nomeDe(por)},
            {"link", "https://convite.invalid/" + token},
            {"token", token}};
  e.convites.push_back(c);
  if (tipo == "link")
    registrar(e, "criou_link", por);
  else
    registrar(e, "convidou", por, email);
  return c;
}

std::pair<EquipesNaConta::Estado::Equipe*, json*> EquipesNaConta::Estado::conviteDoToken(const std::string& token) {
  if (token.empty()) return {nullptr, nullptr};
  for (auto& [_, e] : equipes)
    for (auto& c : e.convites)
      if (c.value("token", "") == token) return {&e, &c};
  return {nullptr, nullptr};
}

RespostaDoServico EquipesNaConta::Estado::convitesDaEquipe(const Pedido& p, Equipe& e) {
  const auto& m = p.bruto.metodo;
  if (m != "GET" && m != "POST") return naoEncontrado("not_found", "not found");
  if (!admin(e, p.usuario)) return soAdmin();
  if (m == "GET") return ok({{"data", e.convites}});
  const json& c = p.corpo;
  const json papel = c.value("papel", json("membro"));
  if (!ecd::papelDeConvite(papel)) return invalido("Papel inválido.");
  if (papel == "admin" && papelDe(e, p.usuario) != "dono") return soDono();
  if (c.value("link", json()) == true) {
    const json horas = c.value("horas", json(72));
    const json usos = c.value("max_usos", json(0));
    if (!horas.is_number_integer() || horas.get<int>() < 1 || !usos.is_number_integer() || usos.get<int>() < 0)
      return invalido("Validade ou número de usos inválido.");
    return ok(novoConvite(e, p.usuario, "link", {}, papel.get<std::string>(), horas.get<int>(), usos.get<int>()));
  }
  const json bruto = c.value("email", json());
  if (!bruto.is_string()) return invalido("Informe um e-mail ou peça um link.");
  std::string email = aparado(bruto.get<std::string>());
  std::transform(email.begin(), email.end(), email.begin(), [](unsigned char x) { return std::tolower(x); });
  static const std::regex padrao(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
  if (!std::regex_match(email, padrao)) return invalido("Informe um e-mail válido.");
  for (const auto& membro : e.registro["membros"]) {
    auto pessoa = pessoas.find(membro.value("user_id", ""));
    if (pessoa != pessoas.end() && pessoa->second.email == email) return conflito("Essa pessoa já está na equipe.");
  }
  for (const auto& x : e.convites)
    if (x.value("tipo", "") != "link" && x.value("email", "") == email)
      return conflito("Já há um convite esperando essa pessoa.");
  json r = detalhe(e, p.usuario);
  r["convite"] = novoConvite(e, p.usuario, "email", email, papel.get<std::string>(), 14 * 24, 0);
  return ok(r);
}

RespostaDoServico EquipesNaConta::Estado::conviteDaEquipe(const Pedido& p, Equipe& e, const std::string& id) {
  const auto& m = p.bruto.metodo;
  const std::size_t n = p.partes.size();
  const bool reenviar = n == 4 && p.partes[3] == "reenviar" && m == "POST";
  if (!reenviar && !(n == 3 && m == "DELETE")) return naoEncontrado("not_found", "not found");
  if (!admin(e, p.usuario)) return soAdmin();
  auto it = std::find_if(e.convites.begin(), e.convites.end(), [&](const json& c) { return c.value("id", "") == id; });
  if (it == e.convites.end()) return naoEncontrado("convite_desconhecido", "Convite não encontrado.");
  if (reenviar) {
    if (it->value("tipo", "") == "link") return invalido("Convite por link não se reenvia.");
    (*it)["enviado_em"] = agora();
  } else {
    const std::string email = it->value("email", "");
    e.convites.erase(it);
    registrar(e, "cancelou_convite", p.usuario, email);
  }
  return ok(detalhe(e, p.usuario));
}

RespostaDoServico EquipesNaConta::Estado::conviteAberto(const Pedido& p) {
  const auto campos = camposDaConsulta(p.bruto.consulta);
  auto token = campos.find("token");
  auto [e, c] = conviteDoToken(token == campos.end() ? std::string() : token->second);
  if (!c || c->value("expira_em", std::int64_t{0}) <= agora())
    return naoEncontrado("convite_desconhecido", "Convite não encontrado ou vencido.");
  const int max = c->value("max_usos", 0);
  if (max >= 1 && c->value("usos", 0) >= max) return conflito("Este link já foi usado o máximo de vezes.");
  return ok({{"id", (*c)["id"]},
             {"equipe_id", e->registro["id"]},
             {"equipe_nome", e->registro.value("nome", "")},
             {"convidado_por", c->value("convidado_por", "")},
             {"papel", c->value("papel", "membro")},
             {"tipo", c->value("tipo", "email")}});
}

RespostaDoServico EquipesNaConta::Estado::aceitar(const Pedido& p) {
  const json token = p.corpo.value("token", json());
  auto [e, c] = conviteDoToken(token.is_string() ? token.get<std::string>() : std::string());
  if (!c || c->value("expira_em", std::int64_t{0}) <= agora())
    return naoEncontrado("convite_desconhecido", "Convite não encontrado ou vencido.");
  const std::string equipeId = e->registro.value("id", "");
  const bool link = c->value("tipo", "") == "link";
  if (!link && c->value("email", "") != pessoas.at(p.usuario).email)
    return erro(403, "sem_permissao", "Este convite é para outro e-mail.");
  if (membroDe(*e, p.usuario)) return ok({{"ok", true}, {"equipe_id", equipeId}});
  const int max = c->value("max_usos", 0);
  if (link && max >= 1 && c->value("usos", 0) >= max) return conflito("Este link já foi usado o máximo de vezes.");
  e->registro["membros"].push_back(json{{"user_id", p.usuario},
                                        {"papel", c->value("papel", "membro")},
                                        {"online", false},
                                        {"visto_em", 0},
                                        {"ultimo_uso", 0},
                                        {"entrou_em", agora()}});
  if (link) {
    (*c)["usos"] = c->value("usos", 0) + 1;
  } else {
    const std::string id = c->value("id", "");
    tirar(e->convites, "id", id);
  }
  registrar(*e, "entrou", p.usuario, {}, link ? "link" : "email");
  return ok({{"ok", true}, {"equipe_id", equipeId}});
}

RespostaDoServico EquipesNaConta::Estado::recusar(const Pedido& p) {
  const json token = p.corpo.value("token", json());
  auto [e, c] = conviteDoToken(token.is_string() ? token.get<std::string>() : std::string());
  if (!c) return naoEncontrado("convite_desconhecido", "Convite não encontrado ou vencido.");
  // A link stays for the others; an invitation by address ends with its answer.
  if (c->value("tipo", "") != "link") {
    if (c->value("email", "") != pessoas.at(p.usuario).email)
      return erro(403, "sem_permissao", "Este convite é para outro e-mail.");
    const std::string id = c->value("id", "");
    tirar(e->convites, "id", id);
    registrar(*e, "recusou", p.usuario);
  }
  return ok({{"ok", true}});
}

} // namespace fakes
