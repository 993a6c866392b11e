#include "core/documentos/documentos.hpp"

#include <cmath>
#include <map>

#include "base/texto.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "textos/idioma.hpp"
#include "textos/numero_curto.hpp"

namespace zerezi {

std::string Documentos::extensaoDe(const std::string& nome) { return documentos::extensaoDe(nome); }

std::string Documentos::mimeDe(const std::string& nome) {
  const std::string e = extensaoDe(nome);
  // Scripts are read as text but are not typed as text: they are not documents.
  if (documentos::tipoDeTexto(e) && e != "sh") return "text/plain";
  static const std::map<std::string, std::string> tipos = {
      {"pdf", "application/pdf"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"doc", "application/msword"},
      {"xls", "application/vnd.ms-excel"},
      {"dxf", "image/vnd.dxf"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"webp", "image/webp"},
      {"gif", "image/gif"},
      // Media the library and the cloud already store under these types.
      {"mp4", "video/mp4"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
  };
  auto it = tipos.find(e);
  return it == tipos.end() ? "application/octet-stream" : it->second;
}

std::string Documentos::rotuloDe(const std::string& nome) {
  const std::string e = extensaoDe(nome);
  if (e == "pdf") return "PDF";
  if (e == "docx" || e == "doc") return "Word";
  if (e == "xlsx" || e == "xls") return "Excel";
  if (e == "pptx" || e == "ppt") return "PowerPoint";
  if (e == "csv") return "CSV";
  std::string r = e;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool Documentos::permitidoNaBiblioteca(const std::string& nome) { return documentos::permitidoNaBiblioteca(nome); }

bool Documentos::ehImagemRaster(const std::string& nome) {
  const std::string e = extensaoDe(nome);
  return e == "jpg" || e == "jpeg" || e == "png" || e == "webp" || e == "gif";
}

LeituraDoc Documentos::lerBytes(const std::string& bytes, const std::string& nome) {
  return documentos::lerBytes(bytes, nome);
}

bool LeituraDoc::ok() const { return !erro && !base::apararVista(texto).empty(); }

bool Documentos::Leitura::ok() const { return !motivo && !base::apararVista(texto).empty(); }

namespace documentos {

LeituraDoc lerDocumentoNoFundo(const std::pair<std::string, std::string>& par) {
  return lerBytes(par.first, par.second);
}

} // namespace documentos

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
