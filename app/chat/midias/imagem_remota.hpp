#pragma once
// Images of messages that came from the account: inline images kept as
// local files, and the local copy of a cloud image already on disk.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/content_part.hpp"

namespace zerezi::imagem_compacta {

struct ImagemEmCache {
  std::string path;
  std::string mime;
  std::int64_t tamanho = 0;
};

// A "data:image/…;base64," address of 1 to 3,145,728 decoded bytes, stored
// once under the library's imagens/remotas as the SHA-256 of its bytes. None
// for any other address or a write that fails.
std::optional<ImagemEmCache> cachearImagemRemota(const std::string& endereco);

// The SHA-256 of local files, each file read once however often it is asked.
class SomasDosArquivos {
public:
  // Lower-case hex; empty when the file cannot be read.
  const std::string& de(const std::string& caminho);

private:
  std::map<std::string, std::string> feitas_;
};

// The first local image part (not in the cloud, not in `usadas`, with a
// source or a generated path) whose file has exactly `tamanho` bytes and
// the SHA-256 `sha256` (hexadecimal). None without a hash: the size alone
// does not tell two images apart.
std::optional<ContentPart> copiaLocalDaMesmaImagem(const std::vector<ContentPart>& partes,
                                                   const std::vector<ContentPart>& usadas, std::int64_t tamanho,
                                                   std::string_view sha256, SomasDosArquivos& somas);

// The text without the Markdown images that point at one of `enderecos`.
std::string textoSemAImagemAnexada(const std::string& texto, const std::vector<std::string>& enderecos);

} // namespace zerezi::imagem_compacta
