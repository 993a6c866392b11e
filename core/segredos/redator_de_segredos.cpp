#include "core/segredos/redator_de_segredos.hpp"

#include <nlohmann/json.hpp>

#include "base/regex.hpp"

namespace zerezi {
namespace {

// Names that count as secret: *db_password*, *API-KEY*, *x-auth-token*; not
// *passwords* nor *tokenizer*. A macro so the patterns join at compile time:
// GCC 12 misread the std::string sums as out of bounds.
#define ZEREZI_REDATOR_CHAVES                                                                                 \
  "(?:[a-z0-9_-]*[_-])?(?:api[_-]?key|access[_-]?token|refresh[_-]?token|client[_-]?secret|private[_-]?key|" \
  "secret|token|password|passwd|senha|authorization|cookie)(?:[_-][a-z0-9_-]*)?"

struct RegrasDoRedator {
  base::Regex bloco{"-----BEGIN [^\\r\\n-]*(?:PRIVATE KEY|CERTIFICATE)[^\\r\\n-]*-----[\\s\\S]*?"
                    "(?:-----END [^\\r\\n-]*(?:PRIVATE KEY|CERTIFICATE)[^\\r\\n-]*-----|$)",
                    {.ignorarCaixa = true}};
  base::Regex credencial{"\\b(Bearer|Basic)\\s+[A-Za-z0-9._~+/=-]{12,}", {.ignorarCaixa = true}};
  base::Regex token{"\\b(?:sk-[A-Za-z0-9_-]{16,}|ghp_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,}|"
                    "xox[baprs]-[A-Za-z0-9-]{16,}|AKIA[A-Z0-9]{16}|AIza[A-Za-z0-9_-]{20,})\\b"};
  base::Regex conhecidos{RedatorDeSegredos::kTokensConhecidos};
  base::Regex jwt{"\\beyJ[A-Za-z0-9_-]{5,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\b"};
  base::Regex yaml{"^([ \\t]*[\"']?\\b(?:" ZEREZI_REDATOR_CHAVES
                   ")\\b[\"']?\\s*:\\s*)[|>][+-]?[^\\r\\n]*(?:\\r?\\n[ \\t]+[^\\r\\n]*)+",
                   {.ignorarCaixa = true, .multilinha = true}};
  // An unterminated quoted value ends with its line.
  base::Regex atribuicao{"([\"']?\\b(?:" ZEREZI_REDATOR_CHAVES
                         ")\\b[\"']?)(\\s*[:=]\\s*)(\"(?:\\\\[\\s\\S]|[^\"\\\\\\r\\n])*(?:\"|$)|"
                         "'(?:''|\\\\[\\s\\S]|[^'\\\\\\r\\n])*(?:'|$)|[^\\n,;}]+)",
                         {.ignorarCaixa = true, .multilinha = true}};
  base::Regex url{"\\b([a-z][a-z0-9+.-]*://[^\\s:/@]+):([^\\s@/]{3,})@", {.ignorarCaixa = true}};

  base::Regex email{"[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}"};
  base::Regex telefone{"(?<![0-9A-Za-z_])\\+?\\(?[0-9](?:[ ().-]*[0-9]){7,14}(?![0-9A-Za-z_])"};
  base::Regex pastaPosix{"(?:/home/|/Users/)[^\\\\/\\s]+", {.ignorarCaixa = true}};
  base::Regex pastaWindows{"\\b[A-Za-z]:[\\\\/](?:Users|Usuários|Documents and Settings)[\\\\/][^\\\\/\\s]+",
                           {.ignorarCaixa = true}};
  // A value that is a calendar day and nothing else, as the metric events
  // record them.
  base::Regex dia{"^[0-9]{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[12][0-9]|3[01])\\z"};
};

const RegrasDoRedator& regrasDoRedator() {
  static const RegrasDoRedator r;
  return r;
}

std::string redatorAtribuicoes(const base::Regex& padrao, const std::string& texto) {
  const std::string marcador = RedatorDeSegredos::kMarcador;
  std::string r;
  std::size_t ate = 0;
  for (const auto& m : padrao.todas(texto)) {
    const std::string& valor = m.grupo(3)->texto;
    r.append(texto, ate, m.inicio() - ate);
    ate = m.fim();
    // A value an earlier rule already took ("Authorization: Bearer <marker>")
    // keeps its scheme word.
    if (valor.find(marcador) != std::string::npos) {
      r += m.texto();
      continue;
    }
    r += m.grupo(1)->texto + m.grupo(2)->texto;
    const char aspa = valor[0];
    if (aspa == '"' || aspa == '\'') {
      r += aspa + marcador + aspa;
    } else {
      r += marcador;
    }
  }
  r.append(texto, ate, std::string::npos);
  return r;
}

template <typename F>
nlohmann::ordered_json redatorPercorrer(const nlohmann::ordered_json& v, F&& texto) {
  if (v.is_string()) return texto(v.get<std::string>());
  if (v.is_array()) {
    nlohmann::ordered_json r = nlohmann::ordered_json::array();
    for (const auto& item : v) r.push_back(redatorPercorrer(item, texto));
    return r;
  }
  if (v.is_object()) {
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    for (auto it = v.begin(); it != v.end(); ++it) r[it.key()] = redatorPercorrer(it.value(), texto);
    return r;
  }
  return v;
}

} // namespace

std::string RedatorDeSegredos::redigir(std::string_view texto) {
  std::string r(texto);
  if (r.empty()) return r;
  const auto& g = regrasDoRedator();
  const std::string m = kMarcador;
  r = g.bloco.substituir(r, m);
  r = g.credencial.substituir(r, "$1 " + m);
  r = g.token.substituir(r, m);
  r = g.conhecidos.substituir(r, m);
  r = g.jwt.substituir(r, m);
  r = g.yaml.substituir(r, "$1" + m);
  r = redatorAtribuicoes(g.atribuicao, r);
  r = g.url.substituir(r, "$1:" + m + "@");
  return r;
}

nlohmann::ordered_json RedatorDeSegredos::redigirValor(const nlohmann::ordered_json& valor) {
  return redatorPercorrer(valor, [](const std::string& s) { return redigir(s); });
}

std::vector<OutMessage> RedatorDeSegredos::mensagens(const std::vector<OutMessage>& lista) {
  std::vector<OutMessage> r;
  r.reserve(lista.size());
  for (const auto& original : lista) {
    OutMessage m = original;
    m.content = redigir(m.content);
    for (auto& p : m.pedidos) {
      p.argumentos = ValorJson(redigirValor(p.argumentos.json()));
      p.textoBruto = redigir(p.textoBruto);
    }
    for (auto& resposta : m.respostas) {
      resposta.texto = redigir(resposta.texto);
      resposta.detalhe = redigir(resposta.detalhe);
      resposta.diff = redigir(resposta.diff);
      resposta.midias.clear();
    }
    r.push_back(std::move(m));
  }
  return r;
}

std::string RedatorDeSegredos::sanitizarDiagnostico(std::string_view texto) {
  const auto& g = regrasDoRedator();
  std::string r = redigir(texto);
  r = g.email.substituir(r, "[E-MAIL REDIGIDO]");
  r = g.telefone.substituir(r, "[TELEFONE REDIGIDO]");
  // The folder goes with the name: "/home/ana/proj" becomes "<marker>/proj".
  r = g.pastaPosix.substituir(r, "[PASTA DO USUÁRIO]");
  r = g.pastaWindows.substituir(r, "[PASTA DO USUÁRIO]");
  return r;
}

nlohmann::ordered_json RedatorDeSegredos::jsonSeguro(const nlohmann::ordered_json& valor) {
  return redatorPercorrer(valor, [](const std::string& s) { return sanitizarDiagnostico(s); });
}

std::string RedatorDeSegredos::codificarDiagnostico(const nlohmann::ordered_json& mapa) {
  // The phone rule takes "2026-12-19" for a number; support needs the days,
  // and a value that is only a day names nobody.
  const auto& g = regrasDoRedator();
  const auto seguro = redatorPercorrer(mapa, [&g](const std::string& s) {
    return g.dia.testar(s) ? s : sanitizarDiagnostico(s);
  });
  return seguro.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace zerezi
