#include "app/galeria/midia.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <cctype>

namespace zerezi::galeria {

namespace {

std::string minusculo(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

std::string_view aparado(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

} // namespace

TipoDeMidia tipoDaMidia(std::string_view mime, std::string_view nome) {
  const std::string m = minusculo(aparado(mime.substr(0, mime.find(';'))));
  const auto ponto = nome.rfind('.');
  const std::string e = ponto == std::string_view::npos ? std::string() : minusculo(nome.substr(ponto + 1));
  if (m.starts_with("image/") && m != "image/svg+xml") return TipoDeMidia::imagem;
  if (m == "application/pdf" || e == "pdf") return TipoDeMidia::pdf;
  if (m.starts_with("video/")) return TipoDeMidia::video;
  if (m.starts_with("audio/")) return TipoDeMidia::audio;
  if (m.starts_with("text/") || m == "application/json" || m == "application/xml") return TipoDeMidia::texto;
  for (const char* x : {"txt", "md", "csv", "json", "xml", "log", "yaml", "yml"})
    if (e == x) return TipoDeMidia::texto;
  return TipoDeMidia::documento;
}

std::string tempoEscrito(std::int64_t milissegundos) {
  const std::int64_t s = std::max<std::int64_t>(0, milissegundos) / 1000;
  char b[32];
  std::snprintf(b, sizeof b, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return b;
}

double valorDoControle(std::int64_t posicaoMs, std::int64_t duracaoMs) {
  if (duracaoMs <= 0) return 0.0;
  return std::clamp(static_cast<double>(posicaoMs) / static_cast<double>(duracaoMs), 0.0, 1.0);
}

std::int64_t destinoDoControle(std::int64_t duracaoMs, double valor) {
  return std::llround(static_cast<double>(duracaoMs) * std::clamp(valor, 0.0, 1.0));
}

PosicaoDaGaleria::PosicaoDaGaleria(int quantidade, int indice)
    : quantidade_(std::max(quantidade, 0)), atual_(std::clamp(indice, 0, std::max(quantidade - 1, 0))) {}

bool PosicaoDaGaleria::ir(int delta) {
  const int alvo = std::clamp(atual_ + delta, 0, std::max(quantidade_ - 1, 0));
  if (alvo == atual_) return false;
  atual_ = alvo;
  escala_ = 1.0;
  return true;
}

void PosicaoDaGaleria::ampliar(double fator) { escala_ = std::clamp(escala_ * fator, 1.0, 6.0); }

void PosicaoDaGaleria::alternarZoom() { escala_ = escala_ > 1.0 ? 1.0 : 2.5; }

} // namespace zerezi::galeria
