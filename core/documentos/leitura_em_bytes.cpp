#include "core/documentos/leitura_em_bytes.hpp"

#include <glib.h>

#include <exception>
#include <vector>

#include "base/texto.hpp"
#include "core/documentos/leitores_office.hpp"
#include "core/documentos/pdf_texto.hpp"

namespace zerezi::documentos {

bool tipoDeTexto(const std::string& extensao) {
  // "markdown" and "sh" were read before the longer list came.
  static const char* const tipos[] = {
      "txt",   "md",    "csv",   "tsv",        "json",     "xml",       "yaml",       "yml",    "toml",
      "ini",   "conf",  "cfg",   "env",        "log",      "rtf",       "srt",        "vtt",    "html",
      "htm",   "css",   "scss",  "less",       "svg",      "vue",       "jsx",        "tsx",    "php",
      "py",    "js",    "ts",    "dart",       "java",     "kt",        "kts",        "swift",  "go",
      "rs",    "rb",    "c",     "h",          "cpp",      "hpp",       "cs",         "lua",    "pl",
      "r",     "scala", "sql",   "dockerfile", "gradle",   "properties", "gitignore", "makefile", "patch",
      "diff",  "markdown", "sh"};
  for (const char* t : tipos)
    if (extensao == t) return true;
  return false;
}

std::string_view semBrancoNoFim(std::string_view linha) {
  while (!linha.empty()) {
    // White space is judged by whole code points.
    std::size_t lead = linha.size() - 1;
    while (lead > 0 && linha.size() - lead < 4 && (static_cast<unsigned char>(linha[lead]) & 0xC0) == 0x80) --lead;
    if (!base::apararVista(linha.substr(lead)).empty()) break;
    linha = linha.substr(0, lead);
  }
  return linha;
}

LeituraDoc _fim(std::string texto) {
  if (base::apararVista(texto).empty()) return {{}, std::string("o arquivo não tem texto dentro")};
  return {std::move(texto), std::nullopt};
}

std::string _comoTexto(std::string_view bytes) {
  std::string texto = base::utf8Leniente(bytes);
  if (texto != bytes) {
    // Each byte its own code point.
    texto.clear();
    for (unsigned char b : bytes) {
      if (b < 0x80) {
        texto += static_cast<char>(b);
      } else {
        texto += static_cast<char>(0xC0 | (b >> 6));
        texto += static_cast<char>(0x80 | (b & 0x3F));
      }
    }
  }
  return _enxugar(texto);
}

std::string _enxugar(std::string_view texto) {
  std::vector<std::string_view> saida;
  std::size_t i = 0;
  while (i <= texto.size()) {
    std::size_t fim = texto.find('\n', i);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string_view linha = texto.substr(i, fim - i);
    i = fim + 1;
    const std::string_view semFim = semBrancoNoFim(linha);
    if (semFim.empty() && (saida.empty() || saida.back().empty())) continue;
    saida.push_back(semFim);
  }
  std::string r;
  for (std::size_t k = 0; k < saida.size(); ++k) {
    if (k) r += '\n';
    r += saida[k];
  }
  return base::aparar(r);
}

LeituraDoc lerBytes(const std::string& bytes, const std::string& nome) {
  const std::string extensao = Documentos::extensaoDe(nome);
  // Whatever a reader raises, the file is taken as damaged.
  try {
    if (extensao == "pdf") {
      ResultadoPdf pdf = PdfTexto::extrair(bytes);
      if (pdf.ok()) return {std::move(pdf.texto), std::nullopt};
      return {{}, pdf.erro.value_or("o arquivo não tem texto dentro")};
    }
    if (extensao == "docx") return _fim(_docx(bytes));
    if (extensao == "xlsx") return _fim(_xlsx(bytes));
    if (extensao == "pptx") return _fim(_pptx(bytes));
    if (tipoDeTexto(extensao)) return _fim(_comoTexto(bytes));
  } catch (const std::exception&) {
    return {{}, std::string("o arquivo parece danificado")};
  }
  if (extensao == "doc" || extensao == "xls" || extensao == "ppt")
    return {{}, std::string("formato antigo do Office — precisa de conta para ler no servidor, ou salve como "
                            ".docx, .xlsx ou PDF")};
  return {{}, std::string("formato que o app não sabe ler")};
}

} // namespace zerezi::documentos
