#include "mensagens/estado/origens_e_midia.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cerrno>
#include <regex>

#include <nlohmann/json.hpp>

#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace origens_midia_detalhe {

std::string aparado(std::string_view s) {
  const auto ini = s.find_first_not_of(" \t\n\r\f\v");
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t\n\r\f\v");
  return std::string(s.substr(ini, fim - ini + 1));
}

// A UTF-8 aware search; an invalid pattern or text never matches.
bool casa(const char* padrao, const std::string& texto, std::string* grupo1 = nullptr) {
  GError* erro = nullptr;
  GRegex* re = g_regex_new(padrao, G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT, &erro);
  if (!re) {
    g_clear_error(&erro);
    return false;
  }
  GMatchInfo* info = nullptr;
  const bool ok = g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr) &&
                  g_regex_match_full(re, texto.c_str(), static_cast<gssize>(texto.size()), 0, G_REGEX_MATCH_DEFAULT,
                                     &info, nullptr);
  if (ok && grupo1) {
    gchar* g = g_match_info_fetch(info, 1);
    *grupo1 = g ? g : "";
    g_free(g);
  }
  if (info) g_match_info_free(info);
  g_regex_unref(re);
  return ok;
}

constexpr const char* kComAcento[] = {"á", "à", "â", "ã", "ä", "é", "è", "ê", "ë", "í", "ì", "î", "ï",
                                      "ó", "ò", "ô", "õ", "ö", "ú", "ù", "û", "ü", "ç", "ñ"};
constexpr char kSemAcento[] = "aaaaaeeeeiiiiooooouuuucn";

// The accent fold shared with the template names.
gunichar semAcento(gunichar c) {
  for (std::size_t i = 0; i < std::size(kComAcento); ++i)
    if (g_utf8_get_char(kComAcento[i]) == c) return static_cast<gunichar>(kSemAcento[i]);
  return c;
}

bool pastaPrivada(const std::string& pasta) {
  if (g_mkdir_with_parents(pasta.c_str(), 0700) != 0) return false;
  struct stat st {};
  if (lstat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 07777) != 0700 && st.st_uid == geteuid()) chmod(pasta.c_str(), 0700);
  return true;
}

} // namespace origens_midia_detalhe

namespace om = origens_midia_detalhe;

std::string hostDaOrigem(std::string_view texto) {
  std::string s = om::aparado(texto);
  if (s.empty() || !g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return {};
  for (char c : s)
    if (g_ascii_isspace(c)) return {};
  if (s.find("://") == std::string::npos) s = "https://" + s;
  GUri* uri = g_uri_parse(s.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string r;
  const char* esquema = g_uri_get_scheme(uri);
  const char* usuario = g_uri_get_userinfo(uri);
  const char* host = g_uri_get_host(uri);
  const std::string e = esquema ? esquema : "";
  if ((g_ascii_strcasecmp(e.c_str(), "http") == 0 || g_ascii_strcasecmp(e.c_str(), "https") == 0) &&
      (!usuario || !*usuario) && host) {
    const std::string h = host;
    if (h.find('.') != std::string::npos && h.find('*') == std::string::npos) {
      gchar* baixo = g_utf8_strdown(h.c_str(), -1);
      r = baixo;
      g_free(baixo);
    }
  }
  g_uri_unref(uri);
  return r;
}

std::vector<std::string> dominiosDaOrigem(const nlohmann::json& valor) {
  std::vector<std::string> r;
  if (!valor.is_array()) return r;
  for (const auto& e : valor) {
    if (!e.is_string()) continue;
    auto h = hostDaOrigem(e.get<std::string>());
    if (!h.empty() && std::find(r.begin(), r.end(), h) == r.end()) r.push_back(std::move(h));
  }
  return r;
}

std::string hostDaNotaDoSite(std::string_view nota) {
  static constexpr std::string_view kInicio = "Visitante do site · ";
  if (nota.substr(0, kInicio.size()) != kInicio) return {};
  std::string endereco;
  if (!om::casa("(?:^| · )página: (https?://[^\\s·]+)", std::string(nota), &endereco)) return {};
  return hostDaOrigem(endereco);
}

std::string nomeDaOrigem(std::string_view apelido, std::string_view canal, std::string_view origemNome,
                         std::string_view pista, std::string_view site) {
  if (canal == "site") {
    if (auto h = hostDaOrigem(site); !h.empty()) return h;
    if (auto h = hostDaOrigem(apelido); !h.empty()) return h;
    const std::string a = om::aparado(apelido);
    if (a.find("://") != std::string::npos) return {};
    if (om::casa("[?#]|(?:^|\\s)\\S*[/\\\\]\\S+", a)) return {};
    if (om::casa("(?:^|\\s)[^\\s@]+:[^\\s@]*@", a)) return {};
    if (om::casa("^[a-zA-Z][a-zA-Z0-9+.-]*:(?:[^\\s]|$)", a)) return {};
    return a;
  }
  const std::string nome = om::aparado(origemNome);
  const std::string base = nome.empty() ? om::aparado(apelido) : nome;
  const std::string p = om::aparado(pista);
  if (!p.empty() && base.find(p) == std::string::npos) return base + " · " + p;
  return base;
}

std::string rotuloUnico(std::string_view rotulo, std::int64_t contagem, std::set<std::string>& usados,
                        std::string_view detalhe) {
  const std::string d = om::aparado(detalhe);
  std::string base(rotulo);
  if (usados.count(base) && !d.empty() && base.find(d) == std::string::npos) base += " · " + d;
  std::string candidato = base;
  for (int n = 2; usados.count(candidato); ++n) candidato = base + " #" + std::to_string(n);
  usados.insert(candidato);
  return candidato + " (" + std::to_string(contagem) + ")";
}

bool previaImpropriaDoVisitante(std::string_view texto) {
  if (texto.empty()) return false;
  gchar* baixo = g_utf8_make_valid(texto.data(), static_cast<gssize>(texto.size()));
  gchar* minusculo = g_utf8_strdown(baixo, -1);
  g_free(baixo);
  std::string dobrado;
  bool separar = false;
  for (const char* p = minusculo; *p; p = g_utf8_next_char(p)) {
    gunichar c = om::semAcento(g_utf8_get_char(p));
    switch (c) {
    case '0': c = 'o'; break;
    case '1': c = 'i'; break;
    case '3': c = 'e'; break;
    case '4':
    case '@': c = 'a'; break;
    case '5':
    case '$': c = 's'; break;
    case '7': c = 't'; break;
    default: break;
    }
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (separar && !dobrado.empty()) dobrado += ' ';
      separar = false;
      dobrado += static_cast<char>(c);
    } else {
      separar = true;
    }
  }
  g_free(minusculo);
  static const std::regex kImproprio(
      "\\b(?:vai tomar no cu|dar o cu|comer (?:seu|teu) cu|filh[oa] d[ae] puta|seu (?:merda|lixo|idiota)|fuck "
      "you|suck my dick|puta madre|sexo explicito)\\b");
  return std::regex_search(dobrado, kImproprio);
}

std::filesystem::path arquivoDaMidia(std::string_view contaId, std::string_view midiaId) {
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty()) return {};
  const std::string mensagens = suporte + "/mensagens";
  const std::string pasta = mensagens + "/midia";
  // Customer media stay readable by this user alone.
  om::pastaPrivada(mensagens);
  om::pastaPrivada(pasta);
  const std::string chave = std::string(contaId) + "|" + std::string(midiaId);
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(chave.data()),
                                           chave.size());
  const std::string nome = std::string(hex).substr(0, 32);
  g_free(hex);
  return std::filesystem::path(pasta) / nome;
}

void guardarMidiaNoAparelho(std::string_view contaId, std::string_view midiaId, std::string_view bytes) {
  if (midiaId.empty()) return;
  const auto destino = arquivoDaMidia(contaId, midiaId);
  if (destino.empty()) return;
  std::string modelo = destino.string() + ".XXXXXX";
  // Created 0600 from its first byte, then put in place whole.
  const int fd = g_mkstemp_full(modelo.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return;
  bool ok = true;
  std::size_t feito = 0;
  while (ok && feito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else feito += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || g_rename(modelo.c_str(), destino.c_str()) != 0) g_unlink(modelo.c_str());
}

} // namespace zerezi
