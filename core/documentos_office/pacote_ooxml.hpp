#pragma once
// An Office file's zip package held in memory: its parts by name, in the
// order they were stored, read from and written back to bytes.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zerezi::ooxml {

// Office files above this size are neither read nor written.
inline constexpr std::size_t kMaximoDoArquivo = 20u * 1024u * 1024u;

class Pacote {
public:
  // Throws std::runtime_error with a text for the model when the bytes are
  // not a zip package, pass 20 MB, or unpack to far more than that.
  static Pacote ler(const std::string& bytes);

  bool tem(const std::string& nome) const;
  // Throws when the package has no such part.
  const std::string& parte(const std::string& nome) const;
  // Replaces the part, or adds it at the end.
  void por(const std::string& nome, std::string conteudo);
  void remover(const std::string& nome);
  const std::vector<std::pair<std::string, std::string>>& partes() const { return partes_; }
  // The names of the ppt/slides/slide<N>.xml parts by N, ties as stored:
  // the k-th is what readers call slide k and what an edit of slide k changes.
  std::vector<std::string> slides() const;

  // The zip bytes, "[Content_Types].xml" first as office programs expect;
  // throws when the result passes 20 MB.
  std::string gravar() const;

private:
  std::vector<std::pair<std::string, std::string>> partes_;
};

} // namespace zerezi::ooxml
