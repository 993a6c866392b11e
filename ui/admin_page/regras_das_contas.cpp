#include "ui/admin_page/regras_das_contas.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <set>
#include <string_view>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"

namespace zerezi::regras_das_contas {

using nlohmann::json;

namespace {

std::string minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string aparado(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

// A string member as it stands, without a copy ("" for anything else).
std::string_view vista(const json& conta, const char* chave) {
  if (!conta.is_object()) return {};
  auto it = conta.find(chave);
  if (it == conta.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

char baixa(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool terminaSemCaixa(std::string_view s, std::string_view fim) {
  if (s.size() < fim.size()) return false;
  for (std::size_t i = 0; i < fim.size(); ++i)
    if (baixa(s[s.size() - fim.size() + i]) != fim[i]) return false;
  return true;
}

bool comecaSemCaixa(std::string_view s, std::string_view inicio) {
  if (s.size() < inicio.size()) return false;
  for (std::size_t i = 0; i < inicio.size(); ++i)
    if (baixa(s[i]) != inicio[i]) return false;
  return true;
}

std::string minusculasUtf8(std::string_view s) {
  gchar* m = g_utf8_strdown(s.data(), static_cast<gssize>(s.size()));
  std::string r = m ? m : "";
  g_free(m);
  return r;
}

// `agulha` already lower-cased; accented capitals too.
bool contemSemCaixa(std::string_view s, const std::string& agulha) {
  if (agulha.empty()) return true;
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    if (s.size() < agulha.size()) return false;
    for (std::size_t i = 0; i + agulha.size() <= s.size(); ++i)
      if (comecaSemCaixa(s.substr(i), agulha)) return true;
    return false;
  }
  return minusculasUtf8(s).find(agulha) != std::string::npos;
}

} // namespace

std::string texto(const json& conta, const char* chave) {
  if (!conta.is_object()) return {};
  auto it = conta.find(chave);
  if (it == conta.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::int64_t inteiro(const json& conta, const char* chave) {
  if (!conta.is_object()) return 0;
  auto it = conta.find(chave);
  if (it == conta.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double d = std::trunc(it->get<double>());
    return std::isfinite(d) ? static_cast<std::int64_t>(d) : 0;
  }
  return 0;
}

bool online(const json& conta) {
  if (!conta.is_object()) return false;
  auto it = conta.find("online");
  return it != conta.end() && it->is_boolean() && it->get<bool>();
}

bool ehDeSistema(const json& conta) {
  const std::string_view e = vista(conta, "email");
  for (const char* fim : {"@example.com", ".invalid", ".invalido", ".local"})
    if (terminaSemCaixa(e, fim)) return true;
  const std::string_view n = vista(conta, "nome");
  for (const char* inicio : {"qa ", "ctf ", "teste "})
    if (comecaSemCaixa(n, inicio)) return true;
  return n.size() == 9 && comecaSemCaixa(n, "convidado");
}

bool ehMinha(const json& conta, const std::string& meuEmail) {
  const std::string meu = minusculas(meuEmail);
  return !meu.empty() && meu == minusculas(texto(conta, "email"));
}

std::vector<const json*> visiveis(const std::vector<json>& contas, const Filtros& f) {
  const std::string busca = minusculasUtf8(aparado(f.busca));
  std::vector<const json*> r;
  for (const json& c : contas) {
    if (!f.mostrarTecnicas && busca.empty() && ehDeSistema(c)) continue;
    if (!busca.empty() && !contemSemCaixa(vista(c, "nome"), busca) && !contemSemCaixa(vista(c, "email"), busca))
      continue;
    const std::string_view papel = vista(c, "papel");
    if (f.tipo == "admins" && papel != "admin") continue;
    if (f.tipo == "suspensas" && papel != "pending") continue;
    if (f.tipo == "usuarios" && (papel == "admin" || papel == "pending")) continue;
    if (!f.modelo.empty() && vista(c, "modelo_principal") != f.modelo) continue;
    if (f.aba == "online" && !online(c)) continue;
    if (f.aba == "ranking" && papel == "pending") continue;
    r.push_back(&c);
  }
  if (f.aba == "ranking")
    std::stable_sort(r.begin(), r.end(), [](const json* a, const json* b) {
      const auto ca = inteiro(*a, "chamadas_30_dias"), cb = inteiro(*b, "chamadas_30_dias");
      if (ca != cb) return ca > cb;
      return inteiro(*a, "tokens_30_dias") > inteiro(*b, "tokens_30_dias");
    });
  return r;
}

std::size_t escondidas(const std::vector<json>& contas, bool mostrarTecnicas) {
  if (mostrarTecnicas) return 0;
  return static_cast<std::size_t>(std::count_if(contas.begin(), contas.end(), ehDeSistema));
}

std::vector<std::string> modelos(const std::vector<json>& contas) {
  std::set<std::string> nomes;
  for (const json& c : contas)
    if (auto m = aparado(texto(c, "modelo_principal")); !m.empty()) nomes.insert(m);
  return {nomes.begin(), nomes.end()};
}

Contadores contar(const std::vector<json>& contas, std::int64_t agora) {
  Contadores r;
  r.contas = contas.size();
  for (const json& c : contas) {
    if (online(c)) ++r.online;
    if (inteiro(c, "ativo_em") >= agora - 604800) ++r.ativos7d;
    r.tokensHoje += inteiro(c, "tokens_hoje");
  }
  return r;
}

std::string nome(const json& conta, std::size_t indice, bool protegido) {
  if (protegido) return std::string(t("Conta protegida")) + " " + std::to_string(indice + 1);
  const std::string n = aparado(texto(conta, "nome"));
  return n.empty() ? t("Conta sem nome") : n;
}

std::string email(const json& conta, bool protegido) {
  if (protegido) return t("Identidade protegida");
  return texto(conta, "email");
}

std::string ultimoAcesso(const json& conta, std::int64_t agora) {
  const std::int64_t quando = inteiro(conta, "ativo_em");
  if (quando < 1) return t("Nunca acessou");
  const std::int64_t passou = agora - quando;
  if (passou < 60) return t("agora");
  if (passou < 3600) return std::to_string(passou / 60) + " " + t("min atrás");
  if (passou < 86400) return std::to_string(passou / 3600) + " h " + t("atrás");
  if (passou < 30 * 86400) return std::to_string(passou / 86400) + " " + t("dias atrás");
  const std::time_t tt = static_cast<std::time_t>(quando);
  std::tm local{};
  localtime_r(&tt, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &local);
  return buf;
}

std::string numero(std::int64_t valor) { return formatos::formatarNumero(static_cast<double>(valor)); }

std::string linhaDoAviso(std::int64_t criadoEm, std::int64_t lidos) {
  const std::time_t tt = static_cast<std::time_t>(criadoEm);
  std::tm local{};
  localtime_r(&tt, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m %H:%M", &local);
  return std::string(buf) + "  ·  " + std::to_string(lidos) + " " + (lidos == 1 ? t("pessoa leu") : t("pessoas leram"));
}

void selecionarFiltro(Filtros& f, const std::string& valor) {
  const auto dois = valor.find(':');
  if (dois == std::string::npos) return;
  const std::string tipo = valor.substr(0, dois), resto = valor.substr(dois + 1);
  if (tipo == "papel") {
    f.tipo = resto;
  } else if (tipo == "modelo") {
    f.modelo = resto;
  } else if (tipo == "limpar") {
    f.tipo = "todos";
    f.modelo.clear();
  }
}

} // namespace zerezi::regras_das_contas
