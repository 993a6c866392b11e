#pragma once
// The bridge's line reader: bytes in the order they arrived, out come the
// lines. No socket and no loop, so any byte stream can be fed to it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

// What one stream's reader keeps between reads: the bytes of a character
// cut by a read, the unfinished line and its length in characters.
struct LeitorDeLinhas {
  std::string bytesPendentes;
  std::string buffer;
  std::size_t guardados = 0;
};

struct LinhasLidas {
  // The non-empty lines ended in these bytes, without their "\n".
  std::vector<std::string> linhas;
  // A line passed `limite` characters: it was not kept, nor anything after
  // it, and the stream is to be closed.
  bool excedeu = false;
};

// Decodes `bytes` as UTF-8 with malformed sequences replaced and splits at
// each "\n". A line longer than `limite` characters, ended or not, stops the
// reading there.
LinhasLidas lerLinhas(LeitorDeLinhas& leitor, std::string_view bytes, std::size_t limite);

// The characters of a valid UTF-8 text, a NUL among them.
std::size_t caracteresDaLinha(std::string_view linha);

} // namespace zerezi
