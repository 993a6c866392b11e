#include "app/desktop/contrato_aviso.hpp"

#include <glib.h>

#include <stdexcept>
#include <vector>

namespace zerezi::contrato_aviso {

namespace {

std::string escaparXml(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F)) continue;
    switch (ch) {
    case '&': r += "&amp;"; break;
    case '<': r += "&lt;"; break;
    case '>': r += "&gt;"; break;
    case '"': r += "&quot;"; break;
    case '\'': r += "&apos;"; break;
    default: r += ch;
    }
  }
  return r;
}

// "/" and "\" both separate segments; each segment is percent-encoded.
std::string enderecoDoArquivo(const std::string& caminho) {
  if (caminho.empty() || (caminho[0] != '/' && caminho[0] != '\\'))
    throw std::invalid_argument("Avatar precisa ser um arquivo local");
  std::string r = "file://";
  std::string segmento;
  auto fechar = [&] {
    gchar* e = g_uri_escape_string(segmento.c_str(), nullptr, FALSE);
    r += e;
    g_free(e);
    segmento.clear();
  };
  for (std::size_t i = 1; i < caminho.size(); ++i) {
    if (caminho[i] == '/' || caminho[i] == '\\') {
      r += '/';
      fechar();
      continue;
    }
    segmento += caminho[i];
  }
  r += '/';
  fechar();
  return r;
}

} // namespace

std::string xmlDoToast(const std::string& imagem, const std::string& texto, const std::string& titulo) {
  const std::string endereco = enderecoDoArquivo(imagem);
  return "<toast><visual><binding template=\"ToastGeneric\">"
         "<image placement=\"appLogoOverride\" hint-crop=\"circle\" src=\"" +
         escaparXml(endereco) + "\"/><text>" + escaparXml(titulo) + "</text><text>" + escaparXml(texto) +
         "</text></binding></visual></toast>";
}

std::string iniciaisDoAviso(std::string_view nome) {
  std::vector<std::string_view> palavras;
  std::size_t i = 0;
  auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < nome.size()) {
    while (i < nome.size() && branco(nome[i])) ++i;
    const std::size_t inicio = i;
    while (i < nome.size() && !branco(nome[i])) ++i;
    if (i > inicio) palavras.push_back(nome.substr(inicio, i - inicio));
  }
  if (palavras.empty()) return "O";
  auto primeira = [](std::string_view p) {
    const std::string s(p);
    if (!g_utf8_validate(s.c_str(), static_cast<gssize>(s.size()), nullptr)) return std::string(1, s[0]);
    const gunichar c = g_unichar_toupper(g_utf8_get_char(s.c_str()));
    char buf[8] = {};
    const int n = g_unichar_to_utf8(c, buf);
    return std::string(buf, static_cast<std::size_t>(n));
  };
  std::string r = primeira(palavras.front());
  if (palavras.size() >= 2) r += primeira(palavras.back());
  return r;
}

} // namespace zerezi::contrato_aviso
