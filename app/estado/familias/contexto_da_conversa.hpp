#pragma once
// What one turn sends to a provider as history: the stored messages of the
// conversation with its summary in front, attachments carried the way the
// provider and model can take them, mentions, authors and recent tool work.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "core/documentos/documentos.hpp"

namespace zerezi {

class ContentPart;
class Conversation;
class Message;
class ProviderProfile;
struct OutMessage;
struct DecisoesDoContexto;

// What the turn knows that the stored records do not.
struct OpcoesDoContexto {
  bool modoPlano = false; // plan mode is active for the turn
};

// Whether a path stored in a message part may be read for the context.
enum class AcessoAoArquivo {
  legivel,
  ausente,       // inside the allowed folders, but not there (or not a file)
  foraDasPastas, // neither in the library nor attached by the person here
};

class ContextoDaConversa : public FamiliaDoEstado<ContextoDaConversa> {
public:
  ContextoDaConversa();
  ~ContextoDaConversa();

  // Never fails as a whole: an attachment that cannot be read is skipped or
  // replaced by a notice. Taken by value: the task is lazy.
  base::Tarefa<std::vector<OutMessage>> _buildContext(ProviderProfile perfil, Conversation conversa,
                                                      std::vector<Message> mensagens, OpcoesDoContexto opcoes = {});

  // The extracted text of a "doc" part, or none.
  base::Tarefa<std::optional<std::string>> _textoDoDocumento(ContentPart parte, std::string conversaId = {});
  // The text OCR read in an "image" part ("" when it holds none), or none.
  base::Tarefa<std::optional<std::string>> _textoDaImagemPorOcr(ContentPart parte, std::string conversaId = {});
  // The server's stored-attachment mark of an "image" part, or none.
  base::Tarefa<std::optional<std::string>> _marcaDeAnexoDaImagem(ContentPart parte, std::string conversaId = {});
  // A failure under `chave` ("ocr:<path>", "anexo:<path>") less than 10 minutes ago.
  bool _falhouHaPouco(const std::string& chave) const;
  // A switched-on MCP server of the maker's service is offered in the conversation.
  bool _mcpDaCasaNaConversa(const Conversation& conversa) const;

  // Parts rebuilt from the account service or a shared chat can name any
  // file, so only the library folders and the files the person attached in
  // the conversation (recorded here when attached) are read. Symbolic links
  // and ".." are resolved first.
  void permitirAnexoDaPessoa(const std::string& conversaId, const std::string& caminho);
  AcessoAoArquivo _acessoAoArquivo(const std::string& caminho, const std::string& conversaId) const;

  // The remote reading the context uses, in place of the maker's server
  // (tests give their own).
  struct ExtracaoDoContexto {
    std::function<bool()> disponivel;
    std::function<base::Tarefa<LeituraDoc>(std::string bytes, std::string mime)> lerImagem;
    std::function<base::Tarefa<LeituraDoc>(std::string bytes, std::string mime)> guardarAnexo;
  };
  std::optional<ExtracaoDoContexto> extracaoDoContexto;
  // Epoch milliseconds; the wall clock when empty.
  std::function<std::int64_t()> relogioDoContexto;

  // For the life of the process, never saved.
  std::map<std::string, std::string> _ocrPorImagem;
  std::map<std::string, std::pair<std::int64_t, std::string>> _marcasDeAnexo;
  std::map<std::string, std::int64_t> _falhasRecentes;

private:
  std::int64_t _agoraDoContexto() const;
  bool _extratorDisponivel() const;
  base::Tarefa<LeituraDoc> _lerImagemRemota(std::string bytes, std::string mime);
  base::Tarefa<LeituraDoc> _guardarAnexoRemoto(std::string bytes, std::string mime);
  // The file's bytes when it may be read and reads; none otherwise.
  base::Tarefa<std::optional<std::string>> _lerArquivo(std::string caminho, std::string conversaId);
  // The text Documentos.ler gives of the file when it may be read; none otherwise.
  base::Tarefa<std::optional<std::string>> _lerDocumento(std::string caminho, std::string conversaId);
  base::Tarefa<OutMessage> _mensagemDoHistorico(const Message& m, std::string conversaId,
                                                const DecisoesDoContexto& d);

  std::map<std::string, std::set<std::string>> anexosDaPessoa_;
};

// The family inside the one state, for callers that include only this header.
ContextoDaConversa& contextoDaConversa(AppState& estado);
const ContextoDaConversa& contextoDaConversa(const AppState& estado);

// Whether PDFs may travel as files in this turn.
// `ziVidu`: the provider is the maker's account service; `zu`: the turn is in ZU mode.
struct RotaDoTurno {
  bool ziVidu = false;
  bool zu = false;
};
bool pdfViajaComoArquivo(RotaDoTurno rota, const std::string& modelo);
// A message's parts with its text replaced and its other parts kept.
std::vector<ContentPart> combinarTextoEMidias(const std::string& texto, const std::vector<ContentPart>& partes);

} // namespace zerezi
