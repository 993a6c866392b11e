#pragma once
// Documents the person attaches or the account brings back: their
// extension, type, local copy and readable text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// A document's text as a reader made it: the text ("" when none) or the
// reason it could not be read.
struct LeituraDoc {
  std::string texto;
  std::optional<std::string> erro;
  // No reason and some text that is not white space.
  bool ok() const;
};

class Documentos {
public:
  // The extension of a file name, lower case, without the dot ("dockerfile",
  // "makefile" and "gitignore" are their own); "" when none.
  static std::string extensaoDe(const std::string& nome);
  // The MIME type a name suggests; "application/octet-stream" when unknown.
  static std::string mimeDe(const std::string& nome);
  // "PDF", "Word", "Excel", "PowerPoint", "CSV" or the extension in upper case.
  static std::string rotuloDe(const std::string& nome);
  // Whether the media library keeps a file of this name (no programs, scripts
  // or archives; a name without extension neither).
  static bool permitidoNaBiblioteca(const std::string& nome);
  static bool ehImagemRaster(const std::string& nome);
  // The text of a document's bytes, its kind told by the extension of
  // `nome`; never raises. Blocking: run on a worker.
  static LeituraDoc lerBytes(const std::string& bytes, const std::string& nome);
  // Stores a cloud file's bytes in the library's nuvem folder as "<id>.<ext>";
  // the local path. Raises ErroDeFormato for an id other than 32 lower-case
  // hex digits, a kind the library does not keep, or 0 or over 20 MiB.
  static base::Tarefa<std::string> guardarDaNuvem(std::vector<std::uint8_t> bytes, std::string idDaNuvem,
                                                  std::string nome);
  // The readable text of a document, or the reason it has none: LeituraDoc
  // with the reason named motivo, as its readers know it.
  struct Leitura {
    std::string texto;
    std::optional<std::string> motivo;
    bool ok() const;
  };
  // The file read on a worker: "o arquivo sumiu da pasta", "passa do teto de
  // tamanho" (over 20 MiB), "não consegui abrir o arquivo", or lerBytes.
  static base::Tarefa<Leitura> ler(std::string caminho);
  // The text as the model receives it: between a heading and an end line
  // naming the document, cut at 60,000 characters with a note.
  static std::string paraOModelo(const std::string& nome, const std::string& texto);
  // A file size for a person: "<n> B", "<n> KB" rounded, "<n> MB" with one
  // decimal in the interface language's separator.
  static std::string tamanhoEscrito(std::int64_t bytes);
};

namespace documentos {
// For a background worker: lerBytes of (bytes, file name).
LeituraDoc lerDocumentoNoFundo(const std::pair<std::string, std::string>& par);
} // namespace documentos

} // namespace zerezi
