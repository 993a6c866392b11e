#include "core/documentos/documentos.hpp"

#include <cmath>
#include <map>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "textos/numero_curto.hpp"

namespace zerezi {

std::string Documentos::extensaoDe(const std::string& nome) {
  const auto barra = nome.find_last_of("/\\");
  const std::string base = barra == std::string::npos ? nome : nome.substr(barra + 1);
  const std::string baixo = base::minusculasAscii(base);
  if (baixo == "dockerfile" || baixo == "makefile" || baixo == "gitignore") return baixo;
  const auto ponto = base.rfind('.');
  if (ponto == std::string::npos || ponto == 0 || ponto + 1 == base.size()) return {};
  return base::minusculasAscii(base.substr(ponto + 1));
}

std::string Documentos::mimeDe(const std::string& nome) {
  static const std::map<std::string, std::string> tipos = {
      {"png", "image/png"},        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},        {"webp", "image/webp"},      {"pdf", "application/pdf"},
      {"txt", "text/plain"},       {"md", "text/markdown"},     {"csv", "text/csv"},
      {"json", "application/json"}, {"html", "text/html"},      {"xml", "application/xml"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"mp4", "video/mp4"},        {"mp3", "audio/mpeg"},       {"wav", "audio/wav"},
  };
  auto it = tipos.find(extensaoDe(nome));
  return it == tipos.end() ? "application/octet-stream" : it->second;
}

std::string Documentos::paraOModelo(const std::string& nome, const std::string& texto) {
  constexpr std::size_t kMaximo = 60000;
  std::string r = std::string("[") + t("Documento anexado") + ": " + nome + "]\n";
  if (base::comprimentoUtf16(texto) > kMaximo) {
    r += base::cortarUtf16(texto, kMaximo);
    r += std::string("\n[") + t("documento cortado aqui: é maior que cabe numa mensagem") + "]";
  } else {
    r += texto;
  }
  r += std::string("\n[") + t("fim do documento") + ": " + nome + "]";
  return r;
}

std::string Documentos::tamanhoEscrito(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  // A size that rounds to 1024 KB is written as the megabyte it is.
  const double kb = static_cast<double>(bytes) / 1024.0;
  if (std::llround(kb) < 1024) return std::to_string(std::llround(kb)) + " KB";
  return formatos::numeroCurto(kb / 1024.0, 1) + " MB";
}

} // namespace zerezi
