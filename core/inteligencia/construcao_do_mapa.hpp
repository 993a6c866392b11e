#pragma once
// One build of a project's map, blocking, for a worker thread: the walk, the
// files read again or kept from the previous map, the manifests, and the
// index file written. Touches no shared state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/inteligencia/mapa_do_projeto.hpp"

namespace zerezi::indice {

inline constexpr std::size_t kMaximoDeArquivos = 5000;
inline constexpr std::int64_t kMaiorArquivo = 512 * 1024;

// Which file the index file is: the one this process wrote, unless changed.
struct MarcaDoArquivo {
  std::uint64_t dispositivo = 0, inode = 0;
  std::int64_t tamanho = 0, modificadoNs = 0;
  bool operator==(const MarcaDoArquivo&) const = default;
};

struct PedidoDeConstrucao {
  std::string raiz;            // normalized
  std::string arquivoDoIndice; // where the previous map is and the new one goes
  std::set<std::string> pendentes;
  std::int64_t agoraMs = 0;
  // The map last written to the index file, with that file's mark: while the
  // file still bears it, the map serves as the previous one unread.
  std::shared_ptr<const MapaDoProjeto> gravado;
  MarcaDoArquivo marcaDoGravado;
};

struct MapaConstruido {
  MapaDoProjeto mapa;
  std::size_t lidos = 0;    // files read and parsed in this build
  std::size_t mantidos = 0; // entries kept from the previous map
  MarcaDoArquivo marca;     // of the index file written
};

// Raises when the root cannot be listed or the index file cannot be written.
MapaConstruido construirMapa(const PedidoDeConstrucao& pedido);

// The previous map in the index file, when it is one of this root.
std::optional<MapaDoProjeto> lerIndice(const std::string& arquivo, const std::string& raiz);
// None when the file cannot be examined.
std::optional<MarcaDoArquivo> marcaDe(const std::string& arquivo);
// The index file's text: MapaDoProjeto::toJson as compact JSON, written
// straight out (a map of 5,000 files is too big to build as a JSON tree on
// every turn).
std::string _textoDoIndice(const MapaDoProjeto& mapa);
// Compact JSON to `arquivo` + sufixo, flushed to the device, then renamed onto
// `arquivo`; the temporary file is removed when anything fails.
MarcaDoArquivo gravarIndice(const std::string& arquivo, const std::string& sufixo, const MapaDoProjeto& mapa);

// The entry of one file, or none for a file that is unreadable, holds a
// zero byte or is not UTF-8.
std::optional<ArquivoIndexado> _indexar(const std::string& absoluto, const std::string& relativo,
                                        std::int64_t tamanho, std::int64_t modificadoEm);

// Lexically normalized, absolute as given, without a trailing "/".
std::string _normalizar(const std::string& caminho);
// `caminho` relative to `raiz` with "/" separators; the root itself is ".".
std::string _relativo(const std::string& caminho, const std::string& raiz);

} // namespace zerezi::indice
