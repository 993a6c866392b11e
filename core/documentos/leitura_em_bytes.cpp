#include "core/documentos/leitura_em_bytes.hpp"

#include <glib.h>

#include "base/texto.hpp"

namespace zerezi::documentos {

bool tipoDeTexto(const std::string& extensao) {
  static const char* const tipos[] = {"txt",  "md",   "markdown", "csv", "tsv", "json", "html", "htm",
                                      "xml",  "yaml", "yml",      "log", "ini", "toml", "sql",  "py",
                                      "js",   "ts",   "c",        "h",   "cpp", "hpp",  "java", "go",
                                      "rs",   "sh",   "css",      "rb",  "php", "kt",   "swift",
                                      "dockerfile", "makefile", "gitignore"};
  for (const char* t : tipos)
    if (extensao == t) return true;
  return false;
}

LeituraDoc lerBytes(const std::string& bytes, const std::string& nome) {
  const std::string extensao = Documentos::extensaoDe(nome);
  if (extensao == "doc" || extensao == "xls" || extensao == "ppt")
    return {{}, std::string("formato antigo do Office — precisa de conta para ler no servidor, ou salve como "
                            ".docx, .xlsx ou PDF")};
  if (!tipoDeTexto(extensao)) return {{}, std::string("formato que o app não sabe ler")};
  if (bytes.find('\0') != std::string::npos ||
      !g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
    return {{}, std::string("o arquivo parece danificado")};
  std::string texto = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
  if (base::aparar(texto).empty()) return {{}, std::string("o arquivo não tem texto dentro")};
  return {std::move(texto), std::nullopt};
}

} // namespace zerezi::documentos
