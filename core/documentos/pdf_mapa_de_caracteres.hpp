#pragma once
// A PDF font's ToUnicode map, read from its CMap text: the code of each
// character a content stream shows, to the text it stands for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi::leitor_pdf {

// Filled in file order, then closed once; the last text given to a code wins.
class MapaDeCodigos {
public:
  void por(std::uint32_t codigo, std::string_view texto);
  // Sorts the codes for lookup; nothing more is put in after.
  void fechar();
  std::optional<std::string_view> achar(std::uint32_t codigo) const;
  // No code was mapped: a font with this map shows nothing.
  bool vazio() const { return !algum_; }
  // A code no string can reach (above two bytes) still counts as mapped.
  void marcar() { algum_ = true; }

private:
  struct Entrada {
    std::uint32_t codigo;
    std::uint32_t inicio;
    std::uint32_t tamanho;
  };
  std::vector<Entrada> entradas_;
  std::string textos_;
  bool algum_ = false;
};

struct CMap {
  int bytes = 1;
  MapaDeCodigos mapa;
};

// The codes a CMap maps, its ranges expanded. `restante` is what the maps of
// one file may still take in bytes; past it ErroDeTetoDoPdf is raised, so a
// few bytes of ranges cannot fill the memory.
CMap lerCMap(std::string_view texto, std::size_t& restante);

// Shared with the reader of content streams.
int valorHex(char c);
void utf8De(std::uint32_t cp, std::string& s);

} // namespace zerezi::leitor_pdf
