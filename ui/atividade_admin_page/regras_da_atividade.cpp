#include "ui/atividade_admin_page/regras_da_atividade.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi::atividade {

const char* rotuloDaOrdem(OrdemAtividade ordem) {
  switch (ordem) {
  case OrdemAtividade::tokensHoje: return "Tokens hoje";
  case OrdemAtividade::tokensPeriodo: return "Tokens no período";
  case OrdemAtividade::tempoOnline: return "Tempo online";
  case OrdemAtividade::aparelhos: return "Aparelhos";
  }
  return "Tokens hoje";
}

const char* chaveDaOrdem(OrdemAtividade ordem) {
  switch (ordem) {
  case OrdemAtividade::tokensHoje: return "tokens_hoje";
  case OrdemAtividade::tokensPeriodo: return "tokens_periodo";
  case OrdemAtividade::tempoOnline: return "segundos_online";
  case OrdemAtividade::aparelhos: return "aparelhos_online";
  }
  return "tokens_hoje";
}

long long inteiro(const json& v) {
  double d = 0;
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    const std::string s = base::aparar(v.get<std::string>());
    char* fim = nullptr;
    d = g_ascii_strtod(s.c_str(), &fim);
    if (s.empty() || (fim && *fim)) return 0;
  } else {
    return 0;
  }
  if (!std::isfinite(d)) return 0;
  d = std::trunc(d);
  if (d > 9.2e18 || d < -9.2e18) return 0;
  return static_cast<long long>(d);
}

const json& membro(const json& objeto, const char* chave) {
  static const json nulo;
  if (!objeto.is_object()) return nulo;
  auto it = objeto.find(chave);
  return it == objeto.end() ? nulo : *it;
}

std::string texto(const json& objeto, const char* chave) {
  const json& v = membro(objeto, chave);
  if (v.is_null()) return {};
  return v.is_string() ? v.get<std::string>() : v.dump();
}

std::vector<json> lista(const json& dados, const char* chave) {
  std::vector<json> r;
  const json& v = membro(dados, chave);
  if (!v.is_array()) return r;
  for (const json& e : v)
    if (e.is_object()) r.push_back(e);
  return r;
}

json resumo(const json& dados) {
  const json& v = membro(dados, "resumo");
  return v.is_object() ? v : json::object();
}

namespace regras_da_atividade_detalhe {

std::vector<std::string> nomesEm(const json& conta, const char* listaChave, const char* nomeChave) {
  std::vector<std::string> r;
  const json& v = membro(conta, listaChave);
  if (!v.is_array()) return r;
  for (const json& e : v)
    if (e.is_object()) r.push_back(texto(e, nomeChave));
  return r;
}

std::string juntar(const std::vector<std::string>& partes, const char* sep) {
  std::string r;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i) r += sep;
    r += partes[i];
  }
  return r;
}

std::string minusculasUtf8(const std::string& s) {
  gchar* m = g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size()));
  std::string r = m ? m : "";
  g_free(m);
  return r;
}

bool contem(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace regras_da_atividade_detalhe
using namespace regras_da_atividade_detalhe;

std::vector<std::string> nomesPlataformas(const json& conta) { return nomesEm(conta, "ambientes", "plataforma"); }

std::vector<std::string> nomesLinguagens(const json& conta) { return nomesEm(conta, "linguagens", "linguagem"); }

std::vector<std::string> nomesPlanos(const json& conta) { return {texto(conta, "plano")}; }

bool temFiltros(const Filtros& f) {
  return !f.busca.empty() || !f.plano.empty() || !f.plataforma.empty() || !f.linguagem.empty();
}

std::vector<json> usuariosVisiveis(const std::vector<json>& contas, const Filtros& f) {
  const std::string agulha = minusculasUtf8(base::aparar(f.busca));
  std::vector<json> r;
  for (const json& c : contas) {
    const auto linguagens = nomesLinguagens(c);
    const auto plataformas = nomesPlataformas(c);
    if (!agulha.empty()) {
      const std::string palheiro =
          minusculasUtf8(texto(c, "nome") + " " + juntar(linguagens, " ") + " " + juntar(plataformas, " "));
      if (palheiro.find(agulha) == std::string::npos) continue;
    }
    if (!f.linguagem.empty() && !contem(linguagens, f.linguagem)) continue;
    if (!f.plataforma.empty() && !contem(plataformas, f.plataforma)) continue;
    if (!f.plano.empty() && texto(c, "plano") != f.plano) continue;
    r.push_back(c);
  }
  const char* chave = chaveDaOrdem(f.ordem);
  std::stable_sort(r.begin(), r.end(),
                   [chave](const json& a, const json& b) { return inteiro(membro(a, chave)) > inteiro(membro(b, chave)); });
  return r;
}

std::vector<std::string> opcoes(const std::vector<json>& contas,
                                const std::function<std::vector<std::string>(const json&)>& extrator) {
  std::set<std::string> r;
  for (const json& c : contas)
    for (std::string& v : extrator(c))
      if (!base::aparar(v).empty()) r.insert(std::move(v));
  return {r.begin(), r.end()};
}

std::string numero(const json& v) {
  const long long n = inteiro(v);
  std::string digitos = std::to_string(n < 0 ? -static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n));
  std::string r;
  const std::size_t primeiro = digitos.size() % 3 == 0 ? 3 : digitos.size() % 3;
  r = digitos.substr(0, primeiro);
  for (std::size_t i = primeiro; i < digitos.size(); i += 3) r += "." + digitos.substr(i, 3);
  return n < 0 ? "-" + r : r;
}

std::string hora(const json& v) {
  const long long s = inteiro(v);
  if (s < 1) return "—";
  const std::time_t t = static_cast<std::time_t>(s);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

std::string duracao(const json& v) {
  const long long s = std::max(0LL, inteiro(v));
  const long long h = s / 3600;
  const long long m = (s % 3600) / 60;
  if (h == 0) return m >= 1 ? std::to_string(m) + "min" : std::to_string(s) + "s";
  return std::to_string(h) + "h " + std::to_string(m) + "min";
}

std::optional<bool> mascararPadrao(const json& dados) {
  const json& v = membro(membro(dados, "visor"), "mascarar_padrao");
  if (v.is_boolean()) return v.get<bool>();
  return std::nullopt;
}

std::string nome(const json& conta, std::size_t indice, bool mascarado) {
  if (mascarado) return std::string(t("Conta protegida")) + " " + std::to_string(indice + 1);
  const std::string n = base::aparar(texto(conta, "nome"));
  return n.empty() ? std::string(t("Conta sem nome")) : n;
}

std::string iniciais(const std::string& nome) {
  std::string r;
  int palavras = 0;
  const std::string n = base::aparar(nome);
  const char* p = n.c_str();
  while (*p && palavras < 2) {
    while (*p && g_unichar_isspace(g_utf8_get_char(p))) p = g_utf8_next_char(p);
    if (!*p) break;
    const gunichar c = g_unichar_toupper(g_utf8_get_char(p));
    char buf[8];
    r.append(buf, static_cast<std::size_t>(g_unichar_to_utf8(c, buf)));
    ++palavras;
    while (*p && !g_unichar_isspace(g_utf8_get_char(p))) p = g_utf8_next_char(p);
  }
  return r;
}

const char* rotuloDaCategoria(const std::string& categoria) {
  if (categoria == "visitante") return "Visitante (sem conta)";
  if (categoria == "qa_interno") return "QA interno";
  if (categoria == "revisao_loja") return "Revisão da loja";
  if (categoria == "equipe") return "Equipe";
  return nullptr;
}

std::string iconePlataforma(const std::string& plataforma) {
  const std::string p = minusculasUtf8(plataforma);
  if (p.find("android") != std::string::npos) return "phone-symbolic";
  if (p.find("windows") != std::string::npos) return "video-display-symbolic";
  if (p.find("linux") != std::string::npos) return "computer-symbolic";
  if (p.find("mac") != std::string::npos || p.find("ios") != std::string::npos) return "computer-laptop-symbolic";
  if (p.find("web") != std::string::npos) return "web-browser-symbolic";
  return "multimedia-player-symbolic";
}

std::string textoDoAmbiente(const json& ambiente) {
  std::string nome = base::aparar(texto(ambiente, "plataforma"));
  std::string r = nome.empty() ? std::string(t("Plataforma não informada")) : nome;
  if (const std::string versao = base::aparar(texto(ambiente, "versao")); !versao.empty()) r += " · v" + versao;
  const json& q = membro(ambiente, "quantidade");
  const long long quantidade = q.is_null() ? 1 : inteiro(q);
  if (quantidade > 1) r += " · ×" + std::to_string(quantidade);
  return r;
}

std::vector<std::string> textosDasLinguagens(const json& conta) {
  std::vector<std::string> r;
  for (const json& l : lista(conta, "linguagens")) {
    if (r.size() >= kLinguagensPorConta) break;
    r.push_back(texto(l, "linguagem") + " · " + numero(membro(l, "arquivos")));
  }
  return r;
}

// The top paid edition, then the two middle ones, by the words their labels use.
AdminTone tomDoPlano(const std::string& plano) {
  const std::string p = minusculasUtf8(plano);
  auto tem = [&](const char* f) { return p.find(f) != std::string::npos; };
  if (tem("max") || tem("ultra")) return AdminTone::warning;
  if (tem("pro") || tem("plus")) return AdminTone::brand;
  if (tem("admin")) return AdminTone::success;
  return AdminTone::neutral;
}

namespace regras_da_atividade_detalhe {

std::string nomeOuTraco(const json& e, std::initializer_list<const char*> chaves) {
  for (const char* c : chaves)
    if (std::string v = texto(e, c); !v.empty()) return v;
  return "—";
}

RankingCard vazio() { return {true, t("Ainda não há dados neste período"), {}}; }

} // namespace regras_da_atividade_detalhe
using namespace regras_da_atividade_detalhe;

RankingCard rankingModelos(const std::vector<json>& lista) {
  if (lista.empty()) return vazio();
  RankingCard r{false, t("Ainda não há dados neste período"), {}};
  int i = 0;
  for (const json& e : lista) {
    RankingData d;
    d.posicao = ++i;
    d.nome = nomeOuTraco(e, {"nome", "modelo"});
    d.valor = inteiro(membro(e, "total"));
    d.textoDoValor = numero(membro(e, "total"));
    d.detalhes = {numero(membro(e, "chamadas")) + " " + t("chamadas"),
                  numero(membro(e, "usuarios")) + " " + t("contas no período")};
    if (inteiro(membro(e, "visitante_chamadas")) > 0)
      d.detalhes.push_back("+ " + numero(membro(e, "visitante_chamadas")) + " " + t("respostas a visitantes sem conta"));
    d.modelo = texto(e, "modelo");
    r.linhas.push_back(std::move(d));
  }
  return r;
}

RankingCard rankingLinguagens(const std::vector<json>& lista) {
  if (lista.empty()) return vazio();
  RankingCard r{false, t("Ainda não há dados neste período"), {}};
  int i = 0;
  for (const json& e : lista) {
    RankingData d;
    d.posicao = ++i;
    d.nome = nomeOuTraco(e, {"linguagem"});
    d.valor = inteiro(membro(e, "usuarios"));
    d.textoDoValor = numero(membro(e, "usuarios")) + " " + t("usuários");
    d.detalhes = {numero(membro(e, "arquivos")) + " " + t("arquivos")};
    d.linguagem = true;
    r.linhas.push_back(std::move(d));
  }
  return r;
}

long long maiorValor(const RankingCard& card) {
  long long m = 1;
  for (const auto& l : card.linhas) m = std::max(m, l.valor);
  return m;
}

} // namespace zerezi::atividade
