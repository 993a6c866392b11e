#include "data/registros/uri_leniente.hpp"

#include <cctype>
#include <vector>

#include "base/texto.hpp"

namespace zerezi {
namespace {

bool letra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digito(char c) { return c >= '0' && c <= '9'; }
bool hex(char c) { return digito(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters kept as they are in path, query and fragment.
bool permitido(unsigned char c) {
  if (letra(static_cast<char>(c)) || digito(static_cast<char>(c))) return true;
  return std::string_view("-._~!$&'()*+,;=:@/?").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string codificar(std::string_view s) {
  static const char* digitos = "0123456789ABCDEF";
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '%' && i + 2 < s.size() && hex(s[i + 1]) && hex(s[i + 2])) {
      r += '%';
      r += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i + 1])));
      r += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i + 2])));
      i += 2;
    } else if (permitido(c)) {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += digitos[c >> 4];
      r += digitos[c & 0xF];
    }
  }
  return r;
}

std::string semSegmentosDePonto(std::string_view caminho) {
  if (caminho.find('.') == std::string_view::npos) return std::string(caminho);
  std::vector<std::string_view> saida;
  bool absoluto = caminho.starts_with('/');
  std::string_view resto = absoluto ? caminho.substr(1) : caminho;
  bool terminaEmPasta = false;
  while (true) {
    auto barra = resto.find('/');
    std::string_view seg = resto.substr(0, barra);
    bool ultimo = barra == std::string_view::npos;
    terminaEmPasta = false;
    if (seg == ".") {
      terminaEmPasta = ultimo;
    } else if (seg == "..") {
      if (!saida.empty()) saida.pop_back();
      terminaEmPasta = ultimo;
    } else {
      saida.push_back(seg);
    }
    if (ultimo) break;
    resto = resto.substr(barra + 1);
  }
  std::string r = absoluto ? "/" : "";
  for (std::size_t i = 0; i < saida.size(); ++i) {
    if (i) r += '/';
    r += saida[i];
  }
  if (terminaEmPasta && !saida.empty()) r += '/';
  return r;
}

} // namespace

std::optional<UriLeniente> analisarUri(std::string_view texto) {
  UriLeniente u;
  std::string_view s = texto;
  if (auto h = s.find('#'); h != std::string_view::npos) {
    u.fragmento = std::string(s.substr(h + 1));
    s = s.substr(0, h);
  }
  auto doisPontos = s.find(':');
  auto separador = s.find_first_of("/?");
  if (doisPontos != std::string_view::npos && (separador == std::string_view::npos || doisPontos < separador)) {
    std::string_view esquema = s.substr(0, doisPontos);
    if (esquema.empty() || !letra(esquema[0])) return std::nullopt;
    for (char c : esquema) {
      if (!letra(c) && !digito(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    u.esquema = base::minusculasAscii(esquema);
    s = s.substr(doisPontos + 1);
  }
  if (auto q = s.find('?'); q != std::string_view::npos) {
    u.consulta = std::string(s.substr(q + 1));
    s = s.substr(0, q);
  }
  if (s.starts_with("//")) {
    u.temAutoridade = true;
    s = s.substr(2);
    auto fim = s.find('/');
    std::string_view autoridade = s.substr(0, fim);
    s = fim == std::string_view::npos ? std::string_view{} : s.substr(fim);
    if (auto arroba = autoridade.rfind('@'); arroba != std::string_view::npos) {
      u.usuario = std::string(autoridade.substr(0, arroba));
      autoridade = autoridade.substr(arroba + 1);
    }
    std::string_view portaTexto;
    bool temPorta = false;
    if (autoridade.starts_with('[')) {
      auto fecha = autoridade.find(']');
      if (fecha == std::string_view::npos) return std::nullopt;
      u.host = std::string(autoridade.substr(0, fecha + 1));
      std::string_view depois = autoridade.substr(fecha + 1);
      if (!depois.empty()) {
        if (depois[0] != ':') return std::nullopt;
        temPorta = true;
        portaTexto = depois.substr(1);
      }
    } else {
      auto dp = autoridade.rfind(':');
      u.host = std::string(autoridade.substr(0, dp));
      if (dp != std::string_view::npos) {
        temPorta = true;
        portaTexto = autoridade.substr(dp + 1);
      }
    }
    if (temPorta) {
      for (char c : portaTexto) {
        if (!digito(c)) return std::nullopt;
      }
      u.porta = std::string(portaTexto);
    }
  }
  u.caminho = std::string(s);
  return u;
}

std::string textoNormalizado(const UriLeniente& u) {
  std::string r;
  if (u.esquema) r += *u.esquema + ":";
  if (u.temAutoridade) {
    r += "//";
    if (u.usuario) r += codificar(*u.usuario) + "@";
    std::string host = base::minusculasAscii(u.host);
    r += host.starts_with('[') ? host : codificar(host);
    bool portaPadrao = u.porta && ((u.esquema == "http" && *u.porta == "80") ||
                                   (u.esquema == "https" && *u.porta == "443"));
    if (u.porta && !u.porta->empty() && !portaPadrao) r += ":" + *u.porta;
  }
  r += codificar(u.esquema ? semSegmentosDePonto(u.caminho) : u.caminho);
  if (u.consulta) r += "?" + codificar(*u.consulta);
  if (u.fragmento) r += "#" + codificar(*u.fragmento);
  return r;
}

} // namespace zerezi
