#include "core/mencoes/busca_de_mencoes.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <set>

#include "base/texto.hpp"

namespace zerezi {

namespace {

bool comeca(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool termina(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

bool segmentoSecreto(std::string_view seg) {
  constexpr std::array<std::string_view, 3> prefixos{".env", "id_rsa", "id_ed25519"};
  constexpr std::array<std::string_view, 2> trechos{"secret", "credential"};
  constexpr std::array<std::string_view, 9> nomes{".git",         ".claude", ".codex",         ".gemini",          "auth.json",
                                                  "node_modules", "build",   "key.properties", "local.properties"};
  constexpr std::array<std::string_view, 8> fins{".pem", ".key", ".p12", ".pfx", ".keystore", ".jks", ".db", ".sqlite"};
  if (seg == "..") return true;
  for (auto p : prefixos)
    if (comeca(seg, p)) return true;
  for (auto t : trechos)
    if (seg.find(t) != std::string_view::npos) return true;
  for (auto n : nomes)
    if (seg == n) return true;
  for (auto f : fins)
    if (termina(seg, f)) return true;
  return false;
}

std::u16string utf16(std::string_view s) {
  const std::string valido = base::utf8Leniente(s);
  glong n = 0;
  gunichar2* u = g_utf8_to_utf16(valido.data(), static_cast<glong>(valido.size()), nullptr, &n, nullptr);
  if (!u) return {};
  std::u16string r(reinterpret_cast<const char16_t*>(u), static_cast<std::size_t>(n));
  g_free(u);
  return r;
}

} // namespace

bool BuscaDeMencoes::caminhoPublicavel(std::string_view caminho) {
  std::string p(caminho);
  std::replace(p.begin(), p.end(), '\\', '/');
  p = base::minusculas(p);
  if (comeca(p, "/")) return false;
  if (p.size() >= 2 && g_ascii_isalpha(p[0]) && p[1] == ':') return false;
  std::size_t i = 0;
  while (i <= p.size()) {
    const std::size_t fim = std::min(p.find('/', i), p.size());
    const std::string_view seg(p.data() + i, fim - i);
    // An empty segment ("a//b", "src/", "") names no file of its own.
    if (seg.empty() || segmentoSecreto(seg)) return false;
    i = fim + 1;
  }
  return true;
}

bool BuscaDeMencoes::urlPublicavel(std::string_view texto) {
  const std::string t(texto);
  GUri* uri = g_uri_parse(t.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ok = esquema && (g_ascii_strcasecmp(esquema, "http") == 0 || g_ascii_strcasecmp(esquema, "https") == 0) &&
                  host && *host && !g_uri_get_userinfo(uri) && !g_uri_get_query(uri) && !g_uri_get_fragment(uri);
  g_uri_unref(uri);
  return ok;
}

std::optional<long> BuscaDeMencoes::pontuar(std::string_view consulta, std::string_view texto) {
  const std::u16string q = utf16(base::minusculas(consulta));
  const std::u16string t = utf16(base::minusculas(texto));
  const long n = static_cast<long>(t.size());
  if (q.empty()) return n + 1000;
  if (const auto i = t.find(q); i != std::u16string::npos) return static_cast<long>(i) + n - static_cast<long>(q.size());
  long soma = 100;
  long posicao = -1;
  for (std::size_t k = 0; k < q.size();) {
    // One code point: a surrogate pair is looked for whole.
    const std::size_t largura = (k + 1 < q.size() && q[k] >= 0xD800 && q[k] <= 0xDBFF) ? 2 : 1;
    const auto achado = t.find(q.substr(k, largura), static_cast<std::size_t>(posicao + 1));
    if (achado == std::u16string::npos) return std::nullopt;
    soma += static_cast<long>(achado) - posicao - 1;
    posicao = static_cast<long>(achado);
    k += largura;
  }
  return soma + n;
}

std::vector<MencaoPrompt> BuscaDeMencoes::buscar(std::string_view consulta, const std::vector<MencaoPrompt>& candidatos) {
  struct Pontuada {
    long nota;
    std::string chave;
    const MencaoPrompt* mencao;
  };
  std::set<std::string> vistas;
  std::vector<Pontuada> lista;
  for (const auto& m : candidatos) {
    std::string chave = m.chave();
    if (!vistas.insert(chave).second) continue;
    if (auto nota = pontuar(consulta, m.rotulo + " " + m.caminho)) lista.push_back({*nota, std::move(chave), &m});
  }
  std::stable_sort(lista.begin(), lista.end(), [](const Pontuada& a, const Pontuada& b) {
    if (a.nota != b.nota) return a.nota < b.nota;
    return utf16(a.chave) < utf16(b.chave);
  });
  std::vector<MencaoPrompt> r;
  for (std::size_t i = 0; i < lista.size() && i < kMaximoDeResultados; ++i) r.push_back(*lista[i].mencao);
  return r;
}

} // namespace zerezi
