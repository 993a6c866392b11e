#include "ia_local/servidor_local/medidor_api.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace zerezi {

namespace medidor_utf8 {

constexpr const char* kSubstituto = "\xEF\xBF\xBD";

// Length of the sequence a lead byte announces, 0 when it cannot lead one.
std::size_t tamanho(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// Whether the i-th continuation byte (1-based) may follow the lead byte.
bool continua(unsigned char lider, std::size_t i, unsigned char c) {
  if ((c & 0xC0) != 0x80) return false;
  if (i != 1) return true;
  if (lider == 0xE0) return c >= 0xA0;
  if (lider == 0xED) return c <= 0x9F;
  if (lider == 0xF0) return c >= 0x90;
  if (lider == 0xF4) return c <= 0x8F;
  return true;
}

// Decodes into `saida`, bad sequences becoming U+FFFD; an unfinished sequence
// at the end stays in `pendente` for the next chunk.
void decodificar(std::string& pendente, std::string_view bytes, std::string& saida) {
  std::string junto;
  std::string_view v = bytes;
  if (!pendente.empty()) {
    junto = pendente + std::string(bytes);
    pendente.clear();
    v = junto;
  }
  std::size_t i = 0;
  while (i < v.size()) {
    const auto c = static_cast<unsigned char>(v[i]);
    const std::size_t n = tamanho(c);
    if (n == 1) {
      saida.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    if (n == 0) {
      saida += kSubstituto;
      ++i;
      continue;
    }
    std::size_t j = 1;
    while (j < n && i + j < v.size() && continua(c, j, static_cast<unsigned char>(v[i + j]))) ++j;
    if (j == n) {
      saida.append(v.substr(i, n));
      i += n;
    } else if (i + j == v.size()) {
      pendente.assign(v.substr(i));
      return;
    } else {
      saida += kSubstituto;
      i += j;
    }
  }
}

std::string_view aparar(std::string_view s) {
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

} // namespace medidor_utf8

void MedidorApi::adicionar(std::string_view bytes, bool sse) {
  sse_ = sse;
  if (estourou_) return;
  medidor_utf8::decodificar(pendente_, bytes, texto_);
  if (texto_.size() > kMaxTexto) {
    estourou_ = true;
    texto_.clear();
    texto_.shrink_to_fit();
    pendente_.clear();
    return;
  }
  if (!sse_) return;
  std::size_t inicio = 0;
  for (std::size_t lf = texto_.find('\n'); lf != std::string::npos; lf = texto_.find('\n', inicio)) {
    const auto linha = medidor_utf8::aparar(std::string_view(texto_).substr(inicio, lf - inicio));
    if (linha.substr(0, 5) == "data:") medir(linha.substr(5));
    inicio = lf + 1;
  }
  texto_.erase(0, inicio);
}

void MedidorApi::terminar() {
  if (estourou_) return;
  if (!pendente_.empty()) {
    texto_ += medidor_utf8::kSubstituto;
    pendente_.clear();
  }
  if (!sse_) medir(texto_);
  texto_.clear();
}

void MedidorApi::medir(std::string_view texto) {
  const auto j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  if (const auto u = j.find("usage"); u != j.end() && u->is_object()) {
    if (const auto t = u->find("completion_tokens"); t != u->end() && t->is_number_integer()) {
      completionTokens_ = t->get<std::int64_t>();
    }
  }
  if (const auto t = j.find("timings"); t != j.end() && t->is_object()) {
    if (const auto p = t->find("predicted_per_second"); p != t->end() && p->is_number()) {
      const double v = p->get<double>();
      if (std::isfinite(v) && v >= 0) predictedPerSecond_ = v;
    }
  }
}

} // namespace zerezi
