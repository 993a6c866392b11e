#include "core/markdown/citacoes.hpp"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <set>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/markdown/links_da_conversa.hpp"

namespace zerezi {
namespace {

bool emBrancoAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return g_ascii_isspace(c); });
}

std::string semEspacoFinal(std::string_view s) {
  std::size_t f = s.size();
  while (f > 0 && g_ascii_isspace(s[f - 1])) --f;
  return std::string(s.substr(0, f));
}

std::string linkDaCitacao(const std::string& link) {
  std::string r;
  for (char c : link) {
    if (c == ' ') r += "%20";
    else if (c == '(') r += "%28";
    else if (c == ')') r += "%29";
    else r += c;
  }
  return r;
}

std::string processarLinha(std::string_view linha, const std::vector<WebSource>& fontes) {
  static const base::Regex marcador(R"(^\[(\d{1,2})\](?!\())");
  std::string saida;
  std::size_t i = 0;
  while (i < linha.size()) {
    const char c = linha[i];
    if (c == '`') {
      std::size_t k = i;
      while (k < linha.size() && linha[k] == '`') ++k;
      const std::string corrida(k - i, '`');
      const std::size_t fecho = linha.find(corrida, k);
      if (fecho == std::string_view::npos) {
        saida.append(linha.substr(i));
        return saida;
      }
      saida.append(linha.substr(i, fecho + corrida.size() - i));
      i = fecho + corrida.size();
      continue;
    }
    if (c == '[' && (i == 0 || linha[i - 1] != '!')) {
      if (auto m = marcador.buscar(linha.substr(i))) {
        const int n = std::stoi(m->grupo(1)->texto);
        if (n >= 1 && n <= int(fontes.size())) {
          const std::string& link = fontes[std::size_t(n - 1)].link();
          if (uriWebSeguraDaConversa(link))
            saida += "[" + std::to_string(n) + "](" + linkDaCitacao(link) + ")";
          else
            saida += m->texto();
          i += m->texto().size();
          continue;
        }
      }
    }
    saida += c;
    ++i;
  }
  return saida;
}

const base::Regex& cabecalho() {
  static const base::Regex r(R"(^[ \t]*(?:#{1,6}[ \t]*)?(?:fontes|sources|refer[eê]ncias|references)[ \t]*:[ \t]*)",
                             {.ignorarCaixa = true, .multilinha = true});
  return r;
}

std::optional<base::Correspondencia> ultimoCabecalho(std::string_view texto) {
  auto todas = cabecalho().todas(texto);
  if (todas.empty()) return std::nullopt;
  return todas.back();
}

bool terminaEmLinhaVazia(std::string_view antes) {
  static const base::Regex r(R"(\n\s*\n\s*$)");
  return r.testar(antes);
}

} // namespace

std::string markdownComCitacoesInline(std::string_view texto, const std::vector<WebSource>& fontes) {
  if (texto.empty() || fontes.empty() || texto.find('[') == std::string_view::npos) return std::string(texto);
  std::string saida;
  saida.reserve(texto.size() + 64);
  std::optional<std::string_view> cerca;
  std::size_t ini = 0;
  while (true) {
    std::size_t f = texto.find('\n', ini);
    const std::string_view linha = texto.substr(ini, f == std::string_view::npos ? std::string_view::npos : f - ini);
    std::string_view solta = linha;
    while (!solta.empty() && g_ascii_isspace(solta.front())) solta.remove_prefix(1);
    std::optional<std::string_view> marca;
    if (solta.starts_with("```")) marca = "```";
    else if (solta.starts_with("~~~")) marca = "~~~";
    if (marca) {
      if (!cerca) cerca = marca;
      else if (*cerca == *marca) cerca.reset();
      saida.append(linha);
    } else if (cerca) {
      saida.append(linha);
    } else {
      saida += processarLinha(linha, fontes);
    }
    if (f == std::string_view::npos) break;
    saida += '\n';
    ini = f + 1;
  }
  return saida;
}

std::pair<std::vector<WebSource>, std::string> separarBibliografiaTextual(std::string_view texto) {
  std::pair<std::vector<WebSource>, std::string> nada{{}, std::string(texto)};
  if (emBrancoAscii(texto)) return nada;
  auto h = ultimoCabecalho(texto);
  if (!h) return nada;
  const std::string_view antes = texto.substr(0, h->inicio());
  if (!emBrancoAscii(antes) && !terminaEmLinhaVazia(antes)) return nada;
  const std::string_view depois = texto.substr(h->fim());
  static const base::Regex link(R"(\[([^\]\n]+)\]\((https?://[^\s)]+)\))");
  const auto links = link.todas(depois);
  if (links.empty()) return nada;
  std::size_t pos = 0;
  std::string resto;
  for (const auto& m : links) {
    resto.append(depois.substr(pos, m.inicio() - pos));
    pos = m.fim();
  }
  resto.append(depois.substr(pos));
  static const base::Regex soSeparadores(R"(^[\s,;:.•\-–—]*$)");
  if (!soSeparadores.testar(resto)) return nada;
  std::vector<WebSource> fontes;
  std::set<std::string> vistos;
  for (const auto& m : links) {
    auto u = uriWebSeguraDaConversa(m.grupo(2)->texto);
    if (!u || !vistos.insert(*u).second) continue;
    fontes.emplace_back(m.grupo(1)->texto, *u, "", hostDoLink(*u));
  }
  if (fontes.empty()) return nada;
  return {std::move(fontes), semEspacoFinal(antes)};
}

std::string textoSemBibliografiaDuplicada(std::string_view texto, const std::vector<WebSource>& fontes) {
  const std::string igual(texto);
  if (emBrancoAscii(texto) || fontes.empty()) return igual;
  auto h = ultimoCabecalho(texto);
  if (!h) return igual;
  const std::string_view antes = texto.substr(0, h->inicio());
  if (!terminaEmLinhaVazia(antes)) return igual;
  const std::string secao = base::aparar(texto.substr(h->inicio()));
  std::vector<std::string> entradas;
  std::size_t ini = 0;
  bool primeira = true;
  while (ini <= secao.size()) {
    std::size_t f = secao.find('\n', ini);
    if (f == std::string::npos) f = secao.size();
    std::string linha = secao.substr(ini, f - ini);
    if (primeira) linha = cabecalho().substituir(linha, "");
    primeira = false;
    linha = base::aparar(linha);
    if (!linha.empty()) entradas.push_back(std::move(linha));
    ini = f + 1;
  }
  if (entradas.empty()) return igual;
  static const base::Regex marca(
      R"((?:\[\d+\]|[①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳]|https?://|\b(?:www\.)?[a-z0-9-]+(?:\.[a-z0-9-]+)+\b))",
      {.ignorarCaixa = true});
  for (const auto& e : entradas)
    if (!marca.testar(e)) return igual;
  return semEspacoFinal(antes);
}

int numeroDaCitacao(std::string_view rotulo, std::string_view destino, const std::vector<WebSource>& fontes) {
  static const base::Regex r(R"(^\[?(\d{1,2})\]?$)");
  auto m = r.buscar(rotulo);
  if (!m) return 0;
  const int n = std::stoi(m->grupo(1)->texto);
  if (n < 1 || n > int(fontes.size())) return 0;
  const auto a = uriWebSeguraDaConversa(destino);
  const auto b = uriWebSeguraDaConversa(fontes[std::size_t(n - 1)].link());
  return a && b && *a == *b ? n : 0;
}

std::string hostDaFonte(std::string_view link) {
  const std::string h = hostDoLink(link);
  return h.empty() ? std::string(link) : h;
}

std::string rotuloDaFonteInline(const WebSource& fonte, int numero) {
  if (std::string s = base::aparar(fonte.siteName()); !s.empty()) return s;
  if (std::string h = base::aparar(hostDaFonte(fonte.link())); !h.empty()) return h;
  if (std::string t = base::aparar(fonte.title()); !t.empty()) return t;
  return "[" + std::to_string(numero) + "]";
}

std::string rotuloCurtoDaFonte(std::string_view rotulo) {
  const std::string valido = base::utf8Leniente(rotulo);
  if (g_utf8_strlen(valido.c_str(), gssize(valido.size())) <= 24) return valido;
  const char* fim = g_utf8_offset_to_pointer(valido.c_str(), 23);
  return std::string(valido.c_str(), fim) + "…";
}

double larguraDoCartaoFonte(double w, bool pequenos) {
  if (pequenos) return std::clamp(w * 0.72, 174.0, 218.0);
  if (w >= 720) return std::clamp((w - 16) / 3, 220.0, 276.0);
  return std::clamp(w * 0.82, 220.0, 260.0);
}

} // namespace zerezi
