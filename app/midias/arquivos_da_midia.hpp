#pragma once
// A local file for any media source. Files made from bytes (web, data:,
// account routes) live in a private folder of the cache and are removed
// when their holder lets go of them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class AppState;

namespace midias {

// $XDG_CACHE_HOME (else ~/.cache)/<application>/midias/<process id>, both
// levels created with mode 0700 and narrowed to it when they already exist.
// The first call also removes the folders of processes that are gone.
// Raises ErroDaMidia (arquivo) when it cannot be made.
std::string pastaPrivadaDasMidias();
// Removes every file of this process's folder.
void limparPastaPrivadaDasMidias();

// A local source is the file itself; anything else is a file of ours in
// the private folder, deleted when the last holder goes away.
class ArquivoDaMidia {
public:
  ArquivoDaMidia() = default;
  ArquivoDaMidia(std::string caminho, bool nosso) : caminho_(std::move(caminho)), nosso_(nosso) {}
  ~ArquivoDaMidia();
  ArquivoDaMidia(ArquivoDaMidia&& o) noexcept;
  ArquivoDaMidia& operator=(ArquivoDaMidia&& o) noexcept;
  ArquivoDaMidia(const ArquivoDaMidia&) = delete;
  ArquivoDaMidia& operator=(const ArquivoDaMidia&) = delete;

  const std::string& caminho() const { return caminho_; }
  bool temporario() const { return nosso_; }

private:
  void apagar();
  std::string caminho_;
  bool nosso_ = false;
};

// The bytes of an account route read with the signed-in account's key, or
// none (no account, refused, over the limit, unreachable).
base::Tarefa<std::optional<std::string>> baixarMidiaPrivadaDaConta(AppState& estado, std::string fonte);

// Fails with ErroDaMidia: "arquivo ausente", "acesso indisponível",
// "HTTP <status>", kSessaoEncerrada; or the error of a bad data: address or
// of the file system.
base::Tarefa<ArquivoDaMidia> arquivoDaFonte(AppState& estado, std::string fonte, std::string mime,
                                            std::string nome = {});

// The whole file; throws ErroDaMidia (arquivo) when it cannot be read. For a worker.
std::vector<std::uint8_t> lerBytesDoArquivo(const std::string& caminho);

// The decoded bytes of a "data:" address; throws ErroDaMidia when it does not parse.
std::string bytesDoEnderecoDeDados(const std::string& endereco);

} // namespace midias
} // namespace zerezi
