#include "agentes_encontrados/analise.hpp"

#include <glib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "core/segredos/redator_de_segredos.hpp"

namespace zerezi {
namespace {

constexpr const char* kOcultado = "[SEGREDO OCULTADO]";
constexpr const char* kUrlOcultada = "[URL OCULTADA]";
constexpr std::size_t kMaxFerramentas = 40;
constexpr std::size_t kMaxNomesMcp = 80;

struct RegrasDaAnalise {
  base::Regex nome{"^[\\p{L}\\p{Nd}_ .@()-]{1,100}$"};
  base::Regex listaEmBloco{"^tools:[ \\t]*\\r?\\n((?:[ \\t]+-[^\\n]*(?:\\n|$))+)", {.multilinha = true}};
  base::Regex cabecalhoToml{"^[ \\t]*\\[mcp_servers\\.(?:([A-Za-z0-9_-]+)|\"([^\"\\r\\n]*)\"|'([^'\\r\\n]*)')\\]"
                            "[ \\t]*(?:#[^\\r\\n]*)?\\r?$",
                            {.multilinha = true}};
  base::Regex pem{"-----BEGIN [^\\r\\n-]*PRIVATE KEY-----[\\s\\S]*?-----END [^\\r\\n-]*PRIVATE KEY-----"};
  base::Regex atribuicao{"((?<![A-Za-z0-9_])[A-Za-z0-9_]*(?:api[_-]?key|access[_-]?key|private[_-]?key|token|"
                         "password|passwd|senha|secret|authorization)[A-Za-z0-9_]*\\s*[\"'`]*\\s*[:=][ \\t]*)"
                         "[^\\r\\n]*",
                         {.ignorarCaixa = true}};
  base::Regex credencialNoEndereco{"([a-z][a-z0-9+.-]*://)[^\\s/@:]+:[^\\s/@]+@", {.ignorarCaixa = true}};
  base::Regex bearer{"\\bBearer\\s+[A-Za-z0-9._~+/-]+=*", {.ignorarCaixa = true}};
  base::Regex tokens{RedatorDeSegredos::kTokensConhecidos};
  // An address whose credentials were already taken keeps that marker.
  base::Regex endereco{"(https?://)(\\[SEGREDO OCULTADO\\]@)?((?:\\[SEGREDO OCULTADO\\]|[^\\s<>])*)",
                       {.ignorarCaixa = true}};
};

const RegrasDaAnalise& regras() {
  static const RegrasDaAnalise r;
  return r;
}

std::string aparar(std::string_view s) {
  const auto ini = s.find_first_not_of(" \t\r\n\f\v");
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(ini, fim - ini + 1));
}

std::string semAspas(std::string s) {
  if (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.erase(0, 1);
  if (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.pop_back();
  return s;
}

void juntarNome(std::vector<std::string>& lista, std::string nome, std::size_t maximo) {
  if (lista.size() >= maximo || !nomeSeguro(nome)) return;
  if (std::find(lista.begin(), lista.end(), nome) != lista.end()) return;
  lista.push_back(std::move(nome));
}

void nomesDoMapa(const nlohmann::ordered_json* mapa, std::vector<std::string>& lista) {
  if (!mapa || !mapa->is_object()) return;
  for (auto it = mapa->begin(); it != mapa->end(); ++it) juntarNome(lista, it.key(), kMaxNomesMcp);
}

const nlohmann::ordered_json* membro(const nlohmann::ordered_json& o, const char* chave) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(chave);
  return it == o.end() ? nullptr : &*it;
}

void trocarTudo(std::string& s, std::string_view de, std::string_view para) {
  for (auto pos = s.find(de); pos != std::string::npos; pos = s.find(de, pos + para.size()))
    s.replace(pos, de.size(), para);
}

// The marker of an earlier step may sit inside an address; it is carried
// through the parser in its escaped form.
constexpr std::string_view kOcultadoEscapado = "%5BSEGREDO%20OCULTADO%5D";

std::string enderecoLimpo(std::string endereco) {
  trocarTudo(endereco, kOcultado, kOcultadoEscapado);
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_ENCODED, &erro);
  if (!uri) {
    g_clear_error(&erro);
    return {};
  }
  char* limpo = g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri), nullptr, g_uri_get_host(uri),
                           g_uri_get_port(uri), g_uri_get_path(uri), nullptr, nullptr);
  std::string r = limpo ? limpo : "";
  g_free(limpo);
  g_uri_unref(uri);
  trocarTudo(r, kOcultadoEscapado, kOcultado);
  return r;
}

std::string limparEnderecos(const std::string& texto) {
  std::string r;
  std::size_t ate = 0;
  for (const auto& m : regras().endereco.todas(texto)) {
    r.append(texto, ate, m.inicio() - ate);
    ate = m.fim();
    const std::string esquema = m.grupo(1)->texto;
    const bool comCredencial = m.grupo(2).has_value();
    const std::string limpo = enderecoLimpo(esquema + m.grupo(3)->texto);
    if (limpo.empty()) {
      r += kUrlOcultada;
    } else if (comCredencial) {
      r += esquema + kOcultado + "@" + limpo.substr(esquema.size());
    } else {
      r += limpo;
    }
  }
  r.append(texto, ate, std::string::npos);
  return r;
}

} // namespace

bool nomeSeguro(std::string_view texto) { return regras().nome.testar(texto); }

std::string _campo(std::string_view texto, std::string_view chave) {
  if (!texto.starts_with("---\n") && !texto.starts_with("---\r\n")) return {};
  const auto fim = texto.find("\n---", 4);
  if (fim == std::string_view::npos) return {};
  std::string_view frente = texto.substr(0, fim);
  std::size_t pos = 0;
  while (pos <= frente.size()) {
    auto quebra = frente.find('\n', pos);
    if (quebra == std::string_view::npos) quebra = frente.size();
    std::string_view linha = frente.substr(pos, quebra - pos);
    if (linha.size() > chave.size() && linha.starts_with(chave) && linha[chave.size()] == ':')
      return semAspas(aparar(linha.substr(chave.size() + 1)));
    pos = quebra + 1;
  }
  return {};
}

std::vector<std::string> _ferramentas(std::string_view texto) {
  std::string valor = _campo(texto, "tools");
  if (valor.empty()) {
    if (auto m = regras().listaEmBloco.buscar(texto)) {
      std::string_view bloco = m->grupo(1)->texto;
      std::size_t pos = 0;
      while (pos < bloco.size()) {
        auto quebra = bloco.find('\n', pos);
        if (quebra == std::string_view::npos) quebra = bloco.size();
        std::string linha = aparar(bloco.substr(pos, quebra - pos));
        if (!linha.empty() && linha.front() == '-') linha = aparar(std::string_view(linha).substr(1));
        if (!valor.empty()) valor += ",";
        valor += linha;
        pos = quebra + 1;
      }
    }
  }
  std::vector<std::string> r;
  std::string peca;
  auto fechar = [&] {
    juntarNome(r, semAspas(aparar(peca)), kMaxFerramentas);
    peca.clear();
  };
  for (char c : valor) {
    if (c == ',' || c == '[' || c == ']') {
      fechar();
    } else {
      peca += c;
    }
  }
  fechar();
  return r;
}

std::vector<std::string> nomesMcp(std::string_view texto, bool toml) {
  std::vector<std::string> r;
  if (toml) {
    for (const auto& m : regras().cabecalhoToml.todas(texto)) {
      for (std::size_t g = 1; g <= 3; ++g) {
        if (m.grupo(g)) {
          juntarNome(r, m.grupo(g)->texto, kMaxNomesMcp);
          break;
        }
      }
    }
    return r;
  }
  const auto raiz = nlohmann::ordered_json::parse(texto.begin(), texto.end(), nullptr, false);
  if (!raiz.is_object()) return r;
  nomesDoMapa(membro(raiz, "mcpServers"), r);
  nomesDoMapa(membro(raiz, "servers"), r);
  if (const auto* projetos = membro(raiz, "projects"); projetos && projetos->is_object()) {
    int vistos = 0;
    for (auto it = projetos->begin(); it != projetos->end() && vistos < 80; ++it, ++vistos)
      nomesDoMapa(membro(it.value(), "mcpServers"), r);
  }
  if (const auto* mcp = membro(raiz, "mcp")) nomesDoMapa(membro(*mcp, "servers"), r);
  return r;
}

std::string redigirRegras(std::string_view texto) {
  const auto& g = regras();
  std::string r(texto);
  r = g.pem.substituir(r, kOcultado);
  r = g.atribuicao.substituir(r, std::string("$1") + kOcultado);
  r = g.credencialNoEndereco.substituir(r, std::string("$1") + kOcultado + "@");
  r = g.bearer.substituir(r, std::string("Bearer ") + kOcultado);
  r = g.tokens.substituir(r, kOcultado);
  return limparEnderecos(r);
}

} // namespace zerezi
