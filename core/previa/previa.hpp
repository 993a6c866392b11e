#pragma once
// What can be previewed as a page, and the files a preview opens.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "core/previa/navegadores_instalados.hpp"

namespace zerezi {

class Store;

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
  // folder of the application-support folder, first trimming the folder to
  // its ten newest files; answers the file's path. File-system errors are thrown.
  static base::Tarefa<std::string> gravar(std::string conteudo, std::string extensao);

  // A file name or path ("a/b.HTML", "c:\\x\\y.svg", ".html") whose last
  // extension is a page or picture format.
  static bool ehArquivoVisivel(std::string_view nome);

  // The local file an address or path should point to but that is not
  // there ("(vazio)" for a blank address), or none.
  static std::optional<std::string> arquivoAusente(std::string_view uri, std::optional<std::string> caminhoLocal);

  // The folder to serve for a local file: the innermost local project that
  // holds it, else the file's own folder.
  static std::string raizDoArquivo(const std::string& arquivo);

  // The preview-server address of a local file, served from raizDoArquivo.
  static base::Tarefa<std::string> enderecoLocal(std::string arquivo);

  // Starts `executavel` detached with the http(s) address as its only
  // argument; false for any other address or when it cannot start.
  static bool abrirCom(const std::string& uri, const std::string& executavel);

  // The installed desktop browsers, in detection order.
  static base::Tarefa<std::vector<NavegadorInstalado>> navegadoresInstalados();
  static bool abrirCom(const std::string& uri, const NavegadorInstalado& navegador);

  // Opens an address, or a local file through the preview server, outside
  // the application: the desktop's default browser, or the installed Edge
  // (preferred over Chrome when both are asked) or Chrome. Never fails:
  // false when nothing opened.
  static base::Tarefa<bool> abrirUriFora(std::string uri, std::optional<std::string> caminhoLocal,
                                         bool preferirChrome = false, bool preferirEdge = false);
  // The desktop's URL-opening facility for http(s) addresses; the screens
  // install it. Without it nothing opens in the default browser.
  using AbrirNoNavegadorPadrao = std::function<base::Tarefa<bool>(std::string)>;
  static AbrirNoNavegadorPadrao& abrirNoNavegadorPadrao();

  // The setting "destino_previa"; zerezi when absent or unknown.
  static DestinoPrevia destinoPadrao(const Store& store);
  static base::Tarefa<void> definirDestinoPadrao(Store& store, DestinoPrevia destino);
};

} // namespace zerezi
