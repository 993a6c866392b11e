#include "core/oficial/conta/status_do_runtime.hpp"

#include <nlohmann/json.hpp>
#include <vector>

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// The first non-blank text among `chaves`; an object gives its email, name or type.
std::string campoDoStatus(const nlohmann::json& o, std::initializer_list<const char*> chaves) {
  for (const char* chave : chaves) {
    const auto it = o.find(chave);
    if (it == o.end()) continue;
    if (it->is_string()) {
      std::string v = base::aparar(it->get<std::string>());
      if (!v.empty()) return v;
    } else if (it->is_object()) {
      for (const char* membro : {"email", "name", "type"}) {
        const auto m = it->find(membro);
        if (m != it->end() && m->is_string()) {
          std::string v = base::aparar(m->get<std::string>());
          if (!v.empty()) return v;
        }
      }
    }
  }
  return {};
}

} // namespace

std::string nomeDoPlanoOficial(std::string_view plano) {
  const std::string aparado = base::aparar(plano);
  const std::string p = base::minusculasAscii(aparado);
  if (p.empty()) return {};
  if (p == "max5" || p == "max_5x" || p == "max-5x") return "Max 5x";
  if (p == "max20" || p == "max_20x" || p == "max-20x") return "Max 20x";
  for (const char* nome : {"zuv", "max", "team", "enterprise", "free", "plus"})
    if (p == nome) {
      std::string r = nome;
      r[0] = static_cast<char>(r[0] - 'a' + 'A');
      return r;
    }
  std::string r = aparado;
  if (r[0] >= 'a' && r[0] <= 'z') r[0] = static_cast<char>(r[0] - 'a' + 'A');
  return r;
}

std::string resumoDaContaOficial(const std::string& email, const std::string& plano, const std::string& organizacao,
                                 const std::string& metodo, bool claude) {
  std::vector<std::string> partes;
  partes.push_back(email.empty() ? std::string(t("Conectado")) : std::string(t("Conectado como")) + " " + email);
  const std::string nome = nomeDoPlanoOficial(plano);
  if (!nome.empty()) partes.push_back(std::string(t("plano")) + " " + nome);
  if (claude && nome.empty() && !organizacao.empty()) partes.push_back(organizacao);
  if (claude && email.empty() && nome.empty()) {
    if (metodo.find('.') != std::string::npos) partes.push_back(std::string(t("conta ")) + metodo);
    else if (metodo == "oauth_token") partes.push_back(t("token de assinatura"));
    else if (metodo == "api_key" || metodo == "apiKey") partes.push_back(t("chave de API"));
  }
  std::string r;
  for (const auto& p : partes) r += (r.empty() ? "" : " · ") + p;
  return r;
}

StatusDaContaOficial lerStatusClaude(std::string_view saida, int codigo) {
  const std::string texto = base::aparar(saida);
  const auto inicio = texto.find('{');
  const auto fim = texto.rfind('}');
  if (inicio != std::string::npos && fim != std::string::npos && inicio < fim) {
    const auto o = nlohmann::json::parse(texto.substr(inicio, fim - inicio + 1), nullptr, false);
    if (o.is_object()) {
      const auto logado = o.find("loggedIn");
      if (logado == o.end() || !logado->is_boolean() || !logado->get<bool>())
        return {false, t("Conta não conectada.")};
      std::string metodo;
      if (const auto m = o.find("authMethod"); m != o.end() && m->is_string()) metodo = base::aparar(m->get<std::string>());
      return {true, resumoDaContaOficial(campoDoStatus(o, {"email", "emailAddress", "account"}),
                                         campoDoStatus(o, {"subscriptionType", "subscription", "plan", "planType"}),
                                         campoDoStatus(o, {"orgName", "organizationName"}), metodo, true)};
    }
  }
  if (codigo != 0) return {false, t("Conta não conectada.")};
  std::size_t p = 0;
  while (p <= texto.size()) {
    std::size_t q = texto.find_first_of("\r\n", p);
    if (q == std::string::npos) q = texto.size();
    std::string linha = base::aparar(std::string_view(texto).substr(p, q - p));
    if (!linha.empty()) return {true, linha};
    p = q + 1;
  }
  return {true, t("Conectado")};
}

} // namespace zerezi
