#include "ui/moldura/lateral/rotulo_do_grupo.hpp"

#include <glib.h>

#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

const char* nomeDoMes(int mes) {
  static const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                       "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  return kMeses[mes - 1];
}

// Only plain digits: "m:2024-3x" is not a month.
bool numero(const std::string& s, int& n) {
  if (s.empty() || s.size() > 6) return false;
  n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return true;
}

} // namespace

std::string rotuloDoGrupo(const std::string& chave, const std::vector<Projeto>& recentes, int anoAtual) {
  if (chave == "fixadas") return t("Fixadas");
  if (chave == "hoje") return t("Hoje");
  if (chave == "ontem") return t("Ontem");
  if (chave == "semana") return t("Últimos 7 dias");
  if (chave == "mes") return t("Este mês");
  if (chave == "p:") return t("Chats");
  if (chave.rfind("p:", 0) == 0) {
    const std::string nome = chave.substr(2);
    for (const auto& p : recentes) {
      if (p.nome != nome) continue;
      std::string rotulo = p.apelido.empty() ? p.nome : p.apelido;
      if (p.onde == OndeMora::ssh) rotulo += "  ·  SSH " + p.host;
      return rotulo;
    }
    return nome;
  }
  if (chave.rfind("m:", 0) == 0) {
    const auto traco = chave.find('-', 2);
    int ano = 0, mes = 0;
    if (traco != std::string::npos && numero(chave.substr(2, traco - 2), ano) && numero(chave.substr(traco + 1), mes) &&
        mes >= 1 && mes <= 12) {
      std::string rotulo = t(nomeDoMes(mes));
      if (ano != anoAtual) rotulo += " " + std::to_string(ano);
      return rotulo;
    }
  }
  return chave;
}

std::string rotuloDoGrupo(const std::string& chave) {
  GDateTime* agora = g_date_time_new_now_local();
  const int ano = g_date_time_get_year(agora);
  g_date_time_unref(agora);
  return rotuloDoGrupo(chave, Projetos::instance().recentes, ano);
}

} // namespace zerezi
