#include "mensagens/estado/origens_e_midia.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace origens_midia_detalhe {

std::string aparado(std::string_view s) {
  const auto ini = s.find_first_not_of(" \t\n\r\f\v");
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t\n\r\f\v");
  return std::string(s.substr(ini, fim - ini + 1));
}

// A search that hits a limit counts as no match.
bool casa(const base::Regex& re, const std::string& texto, std::string* grupo1 = nullptr) {
  try {
    const auto m = re.buscar(texto);
    if (!m) return false;
    if (grupo1) *grupo1 = m->grupo(1) ? m->grupo(1)->texto : "";
    return true;
  } catch (const base::ErroDeRegex&) {
    return false;
  }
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
  // Narrow a folder others may read; never widen one.
  if ((st.st_mode & 077) != 0 && st.st_uid == geteuid()) chmod(pasta.c_str(), st.st_mode & 0700);
  return true;
}

} // namespace origens_midia_detalhe

namespace om = origens_midia_detalhe;

std::string hostDaOrigem(std::string_view texto) {
  std::string s = om::aparado(texto);
  if (s.empty() || !g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return {};
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p))
    if (g_unichar_isspace(g_utf8_get_char(p))) return {};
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
  static const base::Regex kPagina("(?:^| · )página: (https?://[^\\s·]+)");
  if (!om::casa(kPagina, std::string(nota), &endereco)) return {};
  return hostDaOrigem(endereco);
}

std::string nomeDaOrigem(std::string_view apelido, std::string_view canal, std::string_view origemNome,
                         std::string_view pista, std::string_view site) {
  if (canal == "site") {
    if (auto h = hostDaOrigem(site); !h.empty()) return h;
    if (auto h = hostDaOrigem(apelido); !h.empty()) return h;
    const std::string a = om::aparado(apelido);
    if (a.find("://") != std::string::npos) return {};
    // Something address-like that is not a plain name.
    static const base::Regex kCaminho("[?#]|(?:^|\\s)\\S*[/\\\\]\\S+");
    static const base::Regex kCredenciais("(?:^|\\s)[^\\s@]+:[^\\s@]*@");
    static const base::Regex kEsquema("^[a-zA-Z][a-zA-Z0-9+.-]*:(?:[^\\s]|$)");
    if (om::casa(kCaminho, a) || om::casa(kCredenciais, a) || om::casa(kEsquema, a)) return {};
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
  static const base::Regex kImproprio(
      "\\b(?:vai tomar no cu|dar o cu|comer (?:seu|teu) cu|filh[oa] d[ae] puta|seu (?:merda|lixo|idiota)|fuck "
      "you|suck my dick|puta madre|sexo explicito)\\b");
  return kImproprio.testar(dobrado);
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
