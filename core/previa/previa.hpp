#pragma once
// What can be previewed as a page, and the files a preview opens.
#include <string>
#include <string_view>

#include "base/tarefa.hpp"

namespace zerezi {

// Where HTML previews open, in the order screens list them.
enum class DestinoPrevia { zerezi, navegadorPadrao, edge, chrome };
inline constexpr DestinoPrevia kDestinosPrevia[] = {DestinoPrevia::zerezi, DestinoPrevia::navegadorPadrao,
                                                    DestinoPrevia::edge, DestinoPrevia::chrome};
// The stored name ("navegadorPadrao").
const char* nomeDe(DestinoPrevia d);

struct Previa {
  // The language (trimmed, any case) is a page or picture format, or the
  // content starts like one.
  static bool ehVisivel(std::string_view linguagem, std::string_view conteudo);

  // Writes `conteudo` to a new "previa-<ms>.<extensao>" in the "previas"
  // folder of the application-support folder, removing older previews
  // first; answers the file's path. File-system errors are thrown.
  static base::Tarefa<std::string> gravar(std::string conteudo, std::string extensao);

  // The setting "destino_previa"; zerezi when absent or unknown.
  static DestinoPrevia destinoPadrao();
  static base::Tarefa<void> definirDestinoPadrao(DestinoPrevia destino);
};

} // namespace zerezi
