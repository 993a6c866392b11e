#pragma once
// One build of a project's map, blocking, for a worker thread: the walk, the
// files read again or kept from the previous map, the manifests, and the
// index file written. Touches no shared state.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/inteligencia/mapa_do_projeto.hpp"

namespace zerezi::indice {

inline constexpr std::size_t kMaximoDeArquivos = 5000;
inline constexpr std::int64_t kMaiorArquivo = 512 * 1024;

struct PedidoDeConstrucao {
  std::string raiz;            // normalized
  std::string arquivoDoIndice; // where the previous map is and the new one goes
  std::set<std::string> pendentes;
  std::int64_t agoraMs = 0;
};

struct MapaConstruido {
  MapaDoProjeto mapa;
  std::size_t lidos = 0;    // files read and parsed in this build
  std::size_t mantidos = 0; // entries kept from the previous map
};

// Raises when the root cannot be listed or the index file cannot be written.
MapaConstruido construirMapa(const PedidoDeConstrucao& pedido);

// The previous map in the index file, when it is one of this root.
std::optional<MapaDoProjeto> lerIndice(const std::string& arquivo, const std::string& raiz);
// Compact JSON to `arquivo` + sufixo, flushed to the device, then renamed onto
// `arquivo`; the temporary file is removed when anything fails.
void gravarIndice(const std::string& arquivo, const std::string& sufixo, const MapaDoProjeto& mapa);

// The entry of one file, or none for a file that is unreadable, holds a
// zero byte or is not UTF-8.
std::optional<ArquivoIndexado> _indexar(const std::string& absoluto, const std::string& relativo,
                                        std::int64_t tamanho, std::int64_t modificadoEm);

// Lexically normalized, absolute as given, without a trailing "/".
std::string _normalizar(const std::string& caminho);
// `caminho` relative to `raiz` with "/" separators; the root itself is ".".
std::string _relativo(const std::string& caminho, const std::string& raiz);

} // namespace zerezi::indice
