#pragma once
// One file of the media library: a view of one content part of one stored
// message. Nothing is copied for it; the records own only their texts.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

class Message;
class ContentPart;

// File classes, in the order the library lists its type chips (no chip for `outro`).
enum class TipoDoArquivo { imagem, video, documento, codigo, modelo3d, audio, outro };
enum class OrigemImagem { enviada, recebida, gerada };
// The origin choice of the library page.
enum class OrigemDoFiltro { todas, geradas, enviadas, recebidas };
// What the database narrows by: the message role only.
enum class FiltroBiblioteca { todas, enviadas, recebidas };

struct ItemDaBiblioteca {
  std::string id; // "<message id>:<part index>"
  std::string conversaId;
  std::string mensagemId;
  int indice = 0;
  std::int64_t indiceRemoto = -1;
  std::string tituloDaConversa;
  std::string caminho;
  std::string mime;
  std::string nome;
  std::int64_t tamanho = 0;
  std::optional<std::string> cloudId;
  std::string storage = "local";
  OrigemImagem origem = OrigemImagem::enviada;
  std::int64_t criadoEm = 0;
  bool sensivel = false;
  bool remoto = false; // a link to a file that exists only at a remote address
  std::string videoId;
  double duracao = 0;

  // Computed on each call; `videoSemArquivo` looks at the disk.
  TipoDoArquivo tipo() const;
  bool ehImagemRaster() const;
  bool naNuvem() const { return storage == "cloud" && cloudId && !cloudId->empty(); }
  bool videoSemArquivo() const;
  // Links and generated videos are neither deleted nor moved to or from the cloud.
  bool soLeitura() const { return remoto || storage == "video"; }
  friend bool operator==(const ItemDaBiblioteca&, const ItemDaBiblioteca&) = default;
};

// The type and origin filter of the library page; the conversation and the
// period are the page's own.
struct FiltroDaBiblioteca {
  std::set<TipoDoArquivo> tipos; // empty: every type
  OrigemDoFiltro origem = OrigemDoFiltro::todas;

  static const FiltroDaBiblioteca& padrao();
  bool aceita(const ItemDaBiblioteca& item) const;
  bool vazio() const { return tipos.empty() && origem == OrigemDoFiltro::todas; }
  FiltroDaBiblioteca copiar(std::optional<std::set<TipoDoArquivo>> tipos = std::nullopt,
                            std::optional<OrigemDoFiltro> origem = std::nullopt) const;
  friend bool operator==(const FiltroDaBiblioteca&, const FiltroDaBiblioteca&) = default;
};

struct PaginaDaBiblioteca {
  std::vector<ItemDaBiblioteca> itens;
  int proximoOffset = 0;
  bool temMais = false;
};

// The named arguments of the library listing.
struct OpcoesDaBiblioteca {
  FiltroBiblioteca filtro = FiltroBiblioteca::todas;
  std::optional<std::int64_t> inicio;       // ms, inclusive
  std::optional<std::int64_t> fimExclusivo; // ms
  int offset = 0;
};


namespace documentos {
// The extension of the last component, lower case, without its dot; the
// base names Dockerfile, Makefile and gitignore stand as their own; else "".
// The one rule: the document facts of core answer with it too.
std::string extensaoDe(std::string_view nome);
// Executables and packages are never kept in the library; a name without an
// extension is refused too. Only the last extension counts.
bool permitidoNaBiblioteca(std::string_view nome);
// The same rule for an extension already taken (lower case, no dot; "" is refused).
bool extensaoRecusada(std::string_view extensao);
} // namespace documentos

namespace biblioteca {
// The class of a file from its name (the extension decides) or, without an
// extension, from its MIME text.
TipoDoArquivo tipoDoArquivo(std::string_view nomeOuCaminho, std::string_view mime);
// Who a file of a message came from: the person, a generator, or an answer.
OrigemImagem origemDaParte(const Message& mensagem, const ContentPart& parte);
OrigemImagem origemDaImagem(const Message& mensagem);
// The values' own names, used in display keys ("biblioteca-tipo-imagem").
std::string_view nomeDoTipo(TipoDoArquivo tipo);
std::string_view nomeDaOrigem(OrigemDoFiltro origem);
// The library folder of the home folder (<home>/.zerezi/biblioteca), or its
// subfolder `sub`; created private when missing. Raises std::runtime_error
// when the user has no home folder.
std::string pastaDasMidias(std::string_view sub = {});
// The folders whose files belong to the library: only these may be deleted
// when no message refers to a file any more.
std::vector<std::string> raizesDasMidias();
// True when `caminho` names an entry inside one of those folders, with its
// parent folders resolved (so ".." and links of folders cannot lead out).
bool dentroDasPastasDeMidia(const std::string& caminho);
} // namespace biblioteca

} // namespace zerezi
